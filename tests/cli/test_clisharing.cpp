// One catalogue shared by several programs: identify never waits for a writer
// (an import running meanwhile, another program's open write), a writer that
// gives up waiting says why, and a catalogue on a read-only share is identified
// and exported while an import is refused at once. The tool runs as a program.
#include "catalogueconnection.h"
#include "catalogueschema.h"
#include "chromwriter.h"
#include "exchangexml.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ChromWriter;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    qint64 ms = 0;
};

// velmarident with the arguments; as root, `unprivileged` runs it as nobody.
Run velmarident(const QStringList &arguments, bool unprivileged = false)
{
    QString program = QStringLiteral(VELMARIDENT_EXE);
    QStringList args = arguments;
    if (unprivileged && ::geteuid() == 0) {
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
        program = QStringLiteral("setpriv");
    }
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        return run;
    }
    run.ms = timer.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The type "Бензины" with two grades over the components A and B.
void fillCatalogue(const QString &path)
{
    ScriptedDialogs dialogs;
    TDBModule module(path);
    const int theme = module.InsertTheme(QStringLiteral("Бензины"), {});
    const int wide = module.InsertMix(QStringLiteral("Широкий"), {}, theme);
    module.InsertComponent(wide, 0, 10, QStringLiteral("A"), QStringLiteral("А"), false, false);
    const int narrow = module.InsertMix(QStringLiteral("Узкий"), {}, theme);
    module.InsertComponent(narrow, 6, 10, QStringLiteral("A"), QStringLiteral("А"), false, false);
    module.InsertComponent(narrow, 1, 3, QStringLiteral("B"), QStringLiteral("Б"), false, false);
}

QString writeChrom(const QString &path)
{
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    ChromImage image;
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(1000, 7)};
    image.addIdent(0, 8, 8, 8, 8);
    image.addIdent(1, 2, 2, 2, 2);
    image.syncCounts();
    if (!writeFile(path, image.write()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// An exchange file of one type with `grades` grades of `components` components.
void writeBigExchangeFile(const QString &path, int grades, int components)
{
    ExchangeTheme theme;
    theme.name = QStringLiteral("Большой");
    for (int g = 0; g < grades; ++g) {
        ExchangeMix mix;
        mix.name = QStringLiteral("Сорт %1").arg(g);
        for (int c = 0; c < components; ++c)
            mix.components.append({0.5, 2.5, QStringLiteral("C%1").arg(c), QStringLiteral("к")});
        mix.divides.append({0, 1, QStringLiteral("C0"), QStringLiteral("C1")});
        theme.mixes.append(mix);
    }
    ExchangeXml::writeFile(path, {theme});
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestCliSharing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifyWhileAnotherProgramWrites();
    void identifyDuringALongImport();
    void writerGivesUpAndSaysWhy();
    void readOnlyShare();

private:
    Run identify(const QString &db, bool unprivileged = false)
    {
        return velmarident({"--db", db, "identify", "--type", "Бензины", m_chrom}, unprivileged);
    }

    QTemporaryDir m_dir;
    QString m_chrom;
};

void TestCliSharing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Reachable by the unprivileged user of the read-only share case.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadOther | QFile::ExeOther);
    m_chrom = writeChrom(m_dir.filePath(QStringLiteral("sample.chr")));
    QFile::setPermissions(m_chrom, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
}

// Another program holds the write lock with its changes not yet committed:
// every identify answers at once, from the committed catalogue.
void TestCliSharing::identifyWhileAnotherProgramWrites()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    const QString name = CatalogueConnection::uniqueName();
    {
        QSqlDatabase writer = CatalogueConnection::open(catalogue.path(), name);
        QSqlQuery query(writer);
        QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(query.exec(QStringLiteral("DELETE FROM Components")));
        for (int i = 0; i < 20; ++i) {
            const Run run = identify(catalogue.path());
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY2(run.out.contains(QStringLiteral("Узкий")), qPrintable(run.out));
            QVERIFY2(run.ms < 2000,
                     qPrintable(QStringLiteral("identify waited %1 ms").arg(run.ms)));
        }
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
    }
    CatalogueConnection::close(name);
}

// An import of a large file runs in one process; identify runs again and again
// meanwhile, and none of them fails.
void TestCliSharing::identifyDuringALongImport()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    const QString big = m_dir.filePath(QStringLiteral("big.xml"));
    writeBigExchangeFile(big, 2000, 150);

    QProcess import;
    import.start(QStringLiteral(VELMARIDENT_EXE), {"--db", catalogue.path(), "import-type", big});
    QVERIFY(import.waitForStarted());
    int runs = 0;
    QStringList failures;
    QElapsedTimer timer;
    timer.start();
    // waitForFinished(0) notices the end of the import; its state alone would not
    // change without an event loop.
    while (!import.waitForFinished(0) && timer.elapsed() < 120000) {
        const Run run = identify(catalogue.path());
        ++runs;
        if (run.exitCode != 0 || !run.out.contains(QStringLiteral("Узкий")))
            failures << QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err);
    }
    QCOMPARE(import.state(), QProcess::NotRunning);
    QVERIFY2(import.exitStatus() == QProcess::NormalExit && import.exitCode() == 0,
             import.readAllStandardError().constData());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    qInfo("%d identify runs during the %lld ms import, none failed", runs, timer.elapsed());
    QVERIFY2(runs >= 3, "the import was too short to overlap with identify");

    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    QCOMPARE(module.ThemeTable.recordCount(), 2);
}

// An import waits for another program's write as long as the busy timeout
// allows, then ends with a message that says why, changing nothing.
void TestCliSharing::writerGivesUpAndSaysWhy()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    const QString small = m_dir.filePath(QStringLiteral("small.xml"));
    writeBigExchangeFile(small, 1, 2);
    const QString name = CatalogueConnection::uniqueName();
    {
        QSqlDatabase writer = CatalogueConnection::open(catalogue.path(), name);
        QSqlQuery query(writer);
        QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(query.exec(QStringLiteral("DELETE FROM Divides")));
        const Run run = velmarident({"--db", catalogue.path(), "import-type", small});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("База данных занята другой программой: её запись "
                                                 "не закончилась за время ожидания")),
                 qPrintable(run.err));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
    }
    CatalogueConnection::close(name);
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    QCOMPARE(module.ThemeTable.recordCount(), 1);
}

// A catalogue in a folder this user may not write (a read-only share): identify
// and export work, an import is refused at once naming the file, and no side
// file is left in the folder. As root the commands run as nobody.
void TestCliSharing::readOnlyShare()
{
    QTemporaryDir share;
    const QString db = share.filePath(QStringLiteral("velmarbase2.db"));
    CatalogueSchema::createFile(db);
    fillCatalogue(db);
    const QString out = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    QVERIFY(::chmod(QFile::encodeName(out).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(db).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(share.path()).constData(), 0555) == 0);
    struct Restore {
        QString folder;
        ~Restore() { ::chmod(QFile::encodeName(folder).constData(), 0700); }
    } restore{share.path()};
    if (::geteuid() == 0 && velmarident({"--help"}, true).exitCode != 0)
        QSKIP("the tool is out of reach of the unprivileged user");
    if (::geteuid() != 0 && ::access(QFile::encodeName(share.path()).constData(), W_OK) == 0)
        QSKIP("this user may write into read-only folders");
    const QStringList before = filesIn(share.path());

    const Run identified = identify(db, true);
    QVERIFY2(identified.exitCode == 0, qPrintable(identified.err));
    QVERIFY2(identified.out.contains(QStringLiteral("Узкий")), qPrintable(identified.out));

    const QString xml = out + QStringLiteral("/petrol.xml");
    const Run exported = velmarident({"--db", db, "export-type", "--type", "Бензины", xml}, true);
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QCOMPARE(ExchangeXml::readFile(xml).at(0).mixes.size(), 2);

    const Run imported = velmarident({"--db", db, "import-type", xml}, true);
    QCOMPARE(imported.exitCode, 2);
    QVERIFY2(imported.err.contains(
                 QStringLiteral("Каталог %1 открыт только для чтения: изменения не сохраняются.")
                     .arg(db)),
             qPrintable(imported.err));
    QVERIFY2(imported.ms < 2000, "the refusal waited");

    QCOMPARE(filesIn(share.path()), before);
}

QTEST_GUILESS_MAIN(TestCliSharing)
#include "test_clisharing.moc"
