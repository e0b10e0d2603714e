// Reading methods: from a stream, from a method file, with stored sizes that
// differ from the defined ones and with damaged counts.

#include "samples.h"
#include "scripteddialogs.h"

#include "tchrommodule.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

using namespace ChromWriter;

class TestMethodReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsNamesAndCalibration();
    void storedSizes_data();
    void storedSizes();
    void noComponentsTwoGroups();
    void zeroPointsKeepEarlierList();
    void countsAboveCapacity();
    void absurdCounts_data();
    void absurdCounts();
    void everyTruncation();
    void checkedNameLookup();
    void methodFile();
    void missingMethodFile();
    void unopenableMethodFile();

private:
    // Loads through the module, then shows what it met as the window does.
    bool loadFile(const QString &path, bool signal, bool method, bool old);
    bool loadStream(QIODevice &stream, bool signal, bool method, bool old);
    void loadMethodStream(QIODevice &stream);
    void loadMethodFile(const QString &path);
    void showProblems();
    void load(const QByteArray &bytes);
    ScriptedDialogs dialogs;
    std::unique_ptr<TChromModule> module;
};

bool TestMethodReader::loadFile(const QString &path, bool signal, bool method, bool old)
{
    const bool loaded = module->LoadChromFile(path, signal, method, old);
    showProblems();
    return loaded;
}

bool TestMethodReader::loadStream(QIODevice &stream, bool signal, bool method, bool old)
{
    const bool loaded = module->LoadChromFromStream(stream, signal, method, old);
    showProblems();
    return loaded;
}

void TestMethodReader::loadMethodStream(QIODevice &stream)
{
    module->LoadMethodFromStream(stream);
    showProblems();
}

void TestMethodReader::loadMethodFile(const QString &path)
{
    module->LoadMethodFile(path);
    showProblems();
}

void TestMethodReader::showProblems()
{
    for (const VelmarError &problem : module->LoadProblems())
        dialogs.show(problem);
}

void TestMethodReader::init()
{
    dialogs.clear();
    module = std::make_unique<TChromModule>();
}

void TestMethodReader::load(const QByteArray &bytes)
{
    ByteStream stream(bytes);
    loadMethodStream(stream.buffer);
}

namespace {
QStringList compNames(const TChromModule &m)
{
    QStringList names;
    for (int i = 0; i < m.method.iMax_Comp; ++i)
        names << RecordText(m.methCOMPS[i].CompInfo.szComp_Name);
    return names;
}
QStringList groupNames(const TChromModule &m)
{
    QStringList names;
    for (int i = 0; i < m.method.iMax_Group; ++i)
        names << RecordText(m.methGROUPS[i].GroupInfo.szGroup_Name);
    return names;
}
const QStringList sampleComps = {QStringLiteral("Метан"), QStringLiteral("Этан"),
                                 QStringLiteral("Пропан")};
const QStringList sampleGroups = {QStringLiteral("Сумма C4"), QStringLiteral("Сумма C5+")};
} // namespace

void TestMethodReader::readsNamesAndCalibration()
{
    QCOMPARE(fieldValue(module->method.iMax_Comp), 0);
    load(sampleMethod().write());
    QCOMPARE(compNames(*module), sampleComps);
    QCOMPARE(groupNames(*module), sampleGroups);
    QCOMPARE(RecordText(module->method.szName), QStringLiteral("Газ природный"));
    QCOMPARE(fieldValue(module->method.bPrint_Econ), rec::Boolean(1));
    QCOMPARE(module->methCOMPS[2].GradPointList.size(), size_t(3));
    QCOMPARE(fieldValue(module->methCOMPS[2].GradPointList[2].dGrad_Conc), 3.0);
    QCOMPARE(fieldValue(module->methCOMPS[2].GradPointList[2].dGrad_Error[9]), 0.5);
    QCOMPARE(module->methGROUPS[0].GradPointList.size(), size_t(1));
    QCOMPARE(fieldValue(module->methGROUPS[1].GroupInfo.iGroup_NumC), 4);
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!module->LastMethodReadFailed());
}

void TestMethodReader::storedSizes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("stored");
    // Larger sizes pad with fill bytes that must be skipped; smaller ones cut
    // the far end of the record, which must then read as zero.
    const char *fields[] = {"method", "comp",      "compGrad",  "compPoint",
                            "group",  "groupGrad", "groupPoint"};
    const int defined[] = {15902, 733, 883, 302, 702, 883, 302};
    for (int i = 0; i < 7; ++i) {
        QTest::addRow("%s longer", fields[i]) << QString::fromLatin1(fields[i]) << defined[i] + 98;
        QTest::addRow("%s shorter", fields[i]) << QString::fromLatin1(fields[i]) << defined[i] - 8;
    }
    QTest::newRow("method 16000") << QStringLiteral("method") << 16000;
    QTest::newRow("method 15000") << QStringLiteral("method") << 15000;
    QTest::newRow("compPoint 310") << QStringLiteral("compPoint") << 310;
}

void TestMethodReader::storedSizes()
{
    QFETCH(QString, field);
    QFETCH(int, stored);
    MethodImage image = sampleMethod();
    TYPE_METHOD &m = image.method;
    const size_t offset =
        field == QLatin1String("method")      ? offsetof(TYPE_METHOD, iLong_Method)
        : field == QLatin1String("comp")      ? offsetof(TYPE_METHOD, iLong_Comp)
        : field == QLatin1String("compGrad")  ? offsetof(TYPE_METHOD, iLong_Comp_Grad)
        : field == QLatin1String("compPoint") ? offsetof(TYPE_METHOD, iLong_Comp_Point)
        : field == QLatin1String("group")     ? offsetof(TYPE_METHOD, iLong_Group)
        : field == QLatin1String("groupGrad") ? offsetof(TYPE_METHOD, iLong_Group_Grad)
                                              : offsetof(TYPE_METHOD, iLong_Group_Point);
    setField(m, offset, rec::Integer(stored));
    load(image.write());

    QCOMPARE(compNames(*module), sampleComps);
    QCOMPARE(groupNames(*module), sampleGroups);
    QCOMPARE(module->methCOMPS[2].GradPointList.size(), size_t(3));
    QCOMPARE(fieldValue(module->methCOMPS[2].GradPointList[1].dGrad_Conc), 2.0);
    QCOMPARE(fieldValue(module->methGROUPS[0].GradPointList[0].dGrad_Conc), 1.0);
    const bool cut = [&] {
        if (field == QLatin1String("method"))
            return stored < 15902;
        if (field.endsWith(QLatin1String("Point")))
            return stored < 302;
        return stored < (field == QLatin1String("comp")    ? 733
                         : field == QLatin1String("group") ? 702
                                                           : 883);
    }();
    const auto expect = [&](const QString &kind, double value, double whole) {
        QCOMPARE(value, field == kind && cut ? 0.0 : whole);
    };
    expect(QStringLiteral("method"), module->method.bPrint_Econ, 1);
    expect(QStringLiteral("comp"), module->methCOMPS[0].CompInfo.dComp_CalorCoef, 7.5);
    expect(QStringLiteral("compGrad"), module->methCOMPS[0].GradInfo.dComp_CoefConstInt, 3.25);
    expect(QStringLiteral("compPoint"), module->methCOMPS[0].GradPointList[1].dGrad_Error[9], 0.5);
    expect(QStringLiteral("group"), module->methGROUPS[1].GroupInfo.iGroup_NumC, 4);
    expect(QStringLiteral("groupGrad"), module->methGROUPS[1].GradInfo.dGroup_CoefConstInt, 1.75);
    expect(QStringLiteral("groupPoint"), module->methGROUPS[0].GradPointList[0].dGrad_Error[9],
           0.25);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMethodReader::noComponentsTwoGroups()
{
    MethodImage image = sampleMethod();
    image.comps.clear();
    image.syncCounts();
    load(image.write());
    QCOMPARE(fieldValue(module->method.iMax_Comp), 0);
    QCOMPARE(groupNames(*module), sampleGroups);
}

void TestMethodReader::zeroPointsKeepEarlierList()
{
    load(sampleMethod().write());
    MethodImage image = sampleMethod();
    image.comps[0].points.clear();
    image.syncCounts();
    load(image.write());
    // No points now: the list keeps the two points of the earlier read.
    QCOMPARE(module->methCOMPS[0].GradPointList.size(), size_t(2));
    QCOMPARE(fieldValue(module->methCOMPS[0].GradInfo.iNum_PointAll), 0);
    QCOMPARE(compNames(*module), sampleComps);
}

void TestMethodReader::countsAboveCapacity()
{
    // 1003 components, each with a point: the first 1000 are held, the surplus
    // is read past, and the groups after them are still found.
    MethodImage image;
    for (int i = 0; i < 1003; ++i)
        image.addComp(QStringLiteral("C%1").arg(i), 1);
    image.addGroup(QStringLiteral("После"), 2);
    load(image.write());
    QCOMPARE(fieldValue(module->method.iMax_Comp), 1000);
    QCOMPARE(module->MethodCompName(999), QStringLiteral("C999"));
    QCOMPARE(module->MethodCompName(1000), QString());
    QCOMPARE(groupNames(*module), QStringList{QStringLiteral("После")});
    QCOMPARE(module->methGROUPS[0].GradPointList.size(), size_t(2));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMethodReader::absurdCounts_data()
{
    QTest::addColumn<int>("comps");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("sizes");
    QTest::addColumn<int>("error"); // 0 none, 1 the method error, 2 either
    // Entries claimed past the end of the file read garbage point counts from
    // its last byte; whether those exceed what the file can hold depends on
    // that byte, so such rows may end either way, but never hang or crash.
    QTest::newRow("2e9 components") << 2000000000 << 1 << 1 << 733 << 2;
    QTest::newRow("2e9 groups") << 1 << 2000000000 << 1 << 733 << 2;
    QTest::newRow("2e9 entries of size 0") << 2000000000 << 2000000000 << 1 << 0 << 2;
    QTest::newRow("negative counts") << -7 << INT_MIN << 1 << 733 << 0;
    QTest::newRow("2e9 points") << 2 << 1 << 2000000000 << 733 << 1;
    QTest::newRow("negative sizes") << 3 << 2 << 1 << -100 << 0;
}

void TestMethodReader::absurdCounts()
{
    QFETCH(int, comps);
    QFETCH(int, groups);
    QFETCH(int, points);
    QFETCH(int, sizes);
    QFETCH(int, error);
    MethodImage image = sampleMethod();
    image.comps[1].grad.iNum_PointAll = points;
    image.method.iMax_Comp = comps;
    image.method.iMax_Group = groups;
    image.method.iLong_Comp = sizes;
    image.method.iLong_Group = sizes;
    if (error == 1)
        dialogs.expect(ScriptedDialogs::Kind::Error, QStringLiteral("Ошибка загрузки метода"));
    else if (error == 2)
        dialogs.allow(ScriptedDialogs::Kind::Error, QStringLiteral("Ошибка загрузки метода"));
    load(image.write());
    QVERIFY(module->method.iMax_Comp >= 0 && module->method.iMax_Comp <= 1000);
    QVERIFY(module->method.iMax_Group >= 0 && module->method.iMax_Group <= 600);
    if (error == 1) {
        QVERIFY(module->LastMethodReadFailed());
        // The component before the damaged one stays; nothing after it.
        QCOMPARE(dialogs.texts(ScriptedDialogs::Kind::Error),
                 QStringList{QStringLiteral("Ошибка загрузки метода")});
        QVERIFY2(dialogs.errorDetails().value(0).startsWith(
                     QStringLiteral("the file cannot hold the records it claims")),
                 qPrintable(dialogs.errorDetails().value(0)));
        QCOMPARE(fieldValue(module->method.iMax_Comp), 1);
        QCOMPARE(module->MethodCompName(0), QStringLiteral("Метан"));
        QCOMPARE(fieldValue(module->method.iMax_Group), 0);
    } else if (error == 0) {
        QVERIFY(!module->LastMethodReadFailed());
        QVERIFY(dialogs.shown.isEmpty());
    }
}

void TestMethodReader::everyTruncation()
{
    // A method cut at any byte reads as far as it goes, without a message.
    const QByteArray whole = sampleMethod().write();
    for (qsizetype cut = 0; cut < whole.size(); cut += (cut < 16000 ? 97 : 13)) {
        load(whole.left(cut));
        QVERIFY(module->method.iMax_Comp <= 3);
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMethodReader::checkedNameLookup()
{
    load(sampleMethod().write());
    QCOMPARE(module->MethodCompName(2), QStringLiteral("Пропан"));
    QCOMPARE(module->MethodCompName(3), QString()); // past the method's entries
    QCOMPARE(module->MethodCompName(-1), QString());
    QCOMPARE(module->MethodCompName(INT_MAX), QString());
    QCOMPARE(module->MethodGroupName(1), QStringLiteral("Сумма C5+"));
    QCOMPARE(module->MethodGroupName(2), QString());
}

void TestMethodReader::methodFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gas.met"));
    QVERIFY(writeFile(path, sampleMethod().write()));
    // A read-only file loads: the reader never asks for write access.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    loadMethodFile(path);
    QCOMPARE(compNames(*module), sampleComps);
    // The file is not held open: it can be replaced at once.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::remove(path));
}

void TestMethodReader::missingMethodFile()
{
    load(sampleMethod().write());
    QTemporaryDir dir;
    loadMethodFile(dir.filePath(QStringLiteral("none.met")));
    loadMethodFile(dir.path()); // a folder is no method file either
    QCOMPARE(compNames(*module), sampleComps);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestMethodReader::unopenableMethodFile()
{
    load(sampleMethod().write());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pipe.met"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    try {
        loadMethodFile(path);
        QFAIL("a pipe was read as a method");
    } catch (const ChromFileError &e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Невозможно открыть файл ") + path));
    }
    QCOMPARE(compNames(*module), sampleComps);
}

QTEST_GUILESS_MAIN(TestMethodReader)
#include "test_methodreader.moc"
