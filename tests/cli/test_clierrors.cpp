// The tool's error path: whatever kind of error a command meets, every line it
// writes to stderr starts with "velmarident: ", multi-line messages of the
// program included, and the exit code tells wrong usage from unusable input.
#include "chromwriter.h"
#include "recordfields.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ChromWriter;

class TestCliErrors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLinePrefixed_data();
    void everyLinePrefixed();

private:
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

namespace {

const QString Diesel = QStringLiteral("Дизельное топливо");

struct Run {
    int exitCode;
    QString err;
};

Run velmarident(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELMARIDENT_EXE), arguments);
    if (!process.waitForFinished(60000))
        return {-1, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardError())};
}

ChromImage chrom()
{
    MethodImage method;
    method.addComp(QStringLiteral("Метан"), 1);
    ChromImage image;
    image.setMethod(method);
    image.addIdent(0, 90.5, 90.5, 90.5, 90.5);
    return image;
}

} // namespace

void TestCliErrors::initTestCase()
{
    QVERIFY(dir.isValid());
    const Run init = velmarident({QStringLiteral("init-db"), path(QStringLiteral("example.db")),
                                  QStringLiteral("--example")});
    QVERIFY2(init.exitCode == 0, qPrintable(init.err));
    QVERIFY(writeFile(path(QStringLiteral("gas.chr")), chrom().write()));
    ChromImage old = chrom();
    old.header.bChrom_Version = 13;
    QVERIFY(writeFile(path(QStringLiteral("old.chr")), old.write()));
    ChromImage oneChannel = chrom();
    oneChannel.header.bNum_BasWrk = 1;
    QByteArray huge = oneChannel.write();
    patchField(huge, offsetof(INFORM_CHROM, lChrom_Long), rec::Integer(2000000000));
    QVERIFY(writeFile(path(QStringLiteral("huge.chr")), huge));
    QVERIFY(writeFile(path(QStringLiteral("text.db")), "no catalogue\n"));
    QVERIFY(writeFile(path(QStringLiteral("bad.xml")), "<USER><THEME>"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.chr"))).constData(), 0600), 0);
}

void TestCliErrors::everyLinePrefixed_data()
{
    // "@name" is a file of the test folder.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("usage: unknown command") << QStringList{"frobnicate"} << 1 << "unknown command";
    QTest::newRow("usage: missing value")
        << QStringList{"--db", "@example.db", "identify", "--type"} << 1
        << "option --type needs a value";
    QTest::newRow("file: missing")
        << QStringList{"chrom", "@none.chr"} << 2 << ": No such file or directory";
    QTest::newRow("file: folder") << QStringList{"chrom", "@folder"} << 2
                                  << "Это папка, а не файл.";
    QTest::newRow("file: FIFO") << QStringList{"method", "@pipe.chr"} << 2
                                << "Это именованный канал (FIFO), а не файл.";
    QTest::newRow("file: device in a batch")
        << QStringList{"--db", "@example.db", "identify", "--type", Diesel, "/dev/null"} << 2
        << "Это устройство, а не файл.";
    QTest::newRow("catalogue: a device")
        << QStringList{"--db", "/dev/null", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "Невозможно открыть базу данных";
    QTest::newRow("catalogue: not SQLite")
        << QStringList{"--db", "@text.db", "identify", "--type", Diesel, "@gas.chr"} << 2
        << "Невозможно открыть базу данных";
    QTest::newRow("catalogue: no such type")
        << QStringList{"--db", "@example.db", "identify", "--type", "Керосин", "@gas.chr"} << 2
        << "Керосин";
    QTest::newRow("obsolete chromatogram")
        << QStringList{"chrom", "@old.chr"} << 2 << "Версия формата хроматограммы не совпадает";
    QTest::newRow("damaged chromatogram")
        << QStringList{"chrom", "--signal", "@huge.chr"} << 2 << "Ошибка приема хроматограммы: ";
    QTest::newRow("exchange file")
        << QStringList{"--db", "@example.db", "import-type", "@bad.xml"} << 2 << "bad.xml";
    QTest::newRow("write: no such folder")
        << QStringList{"--db",   "@example.db", "export-type",
                       "--type", Diesel,        "@folder/none/out.xml"}
        << 2 << "out.xml";
    QTest::newRow("report: catalogue") << QStringList{"--db",   "/dev/null", "report", "catalogue",
                                                      "--type", Diesel,      "-o",     "@out.pdf"}
                                       << 2 << "Невозможно открыть базу данных";
}

void TestCliErrors::everyLinePrefixed()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    for (QString &argument : arguments)
        if (argument.startsWith(QLatin1Char('@')))
            argument = path(argument.mid(1));
    const Run run = velmarident(arguments);
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.err.endsWith(QLatin1Char('\n')));
    const QStringList lines = run.err.chopped(1).split(QLatin1Char('\n'));
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QLatin1String("velmarident: ")), qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1Char('\r')), qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestCliErrors)
#include "test_clierrors.moc"
