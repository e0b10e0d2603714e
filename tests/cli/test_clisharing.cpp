// One catalogue shared by several programs: identify never waits for a writer
// (another program's open write, however large), a writer that gives up waiting
// says why, and a catalogue on a read-only share is identified and exported
// while an import is refused at once. The tool runs as a program. Nothing here
// measures time: the test holds the write lock itself, and a command that must
// not wait gets --busy-timeout 0 (it would fail at once if it had to wait), one
// that must not wait for a lock held for ever gets a long one (it would hang).
#include "catalogueconnection.h"
#include "catalogueschema.h"
#include "chromwriter.h"
#include "exchangexml.h"
#include "moduletables.h"
#include "recordfields.h"
#include "scripteddialogs.h"
#include "tdbmodule.h"
#include "tempcatalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        return run;
    }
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

// Every connection that writes holds the write lock from the start of a
// transaction to its end, as the test holds it.
class HeldWrite
{
public:
    explicit HeldWrite(const QString &path)
        : m_name(CatalogueConnection::uniqueName())
        , m_db(CatalogueConnection::open(path, m_name))
        , m_query(m_db)
    {
        if (!m_query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            qFatal("cannot take the write lock");
    }
    ~HeldWrite()
    {
        m_query.exec(QStringLiteral("ROLLBACK"));
        m_query = QSqlQuery();
        m_db = QSqlDatabase();
        CatalogueConnection::close(m_name);
    }
    bool exec(const QString &sql) { return m_query.exec(sql); }

private:
    QString m_name;
    QSqlDatabase m_db;
    QSqlQuery m_query;
};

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
    void identifyWhileALargeChangeIsUncommitted();
    void writerGivesUpAndSaysWhy();
    void readOnlyShare();

private:
    // identify with --busy-timeout 0: it fails at once if it has to wait.
    Run identify(const QString &db, bool unprivileged = false)
    {
        return velmarident(
            {"--db", db, "--busy-timeout", "0", "identify", "--type", "Бензины", m_chrom},
            unprivileged);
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
// identify answers without waiting, from the committed catalogue.
void TestCliSharing::identifyWhileAnotherProgramWrites()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    HeldWrite writer(catalogue.path());
    QVERIFY(writer.exec(QStringLiteral("DELETE FROM Components")));
    const Run run = identify(catalogue.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Узкий")), qPrintable(run.out));
}

// A change far larger than the page cache (as a large import) stays in the
// writer's memory until it commits: the file is untouched meanwhile and
// identify does not wait for it; once committed, the next command sees it.
void TestCliSharing::identifyWhileALargeChangeIsUncommitted()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    const qint64 size = QFileInfo(catalogue.path()).size();
    {
        HeldWrite writer(catalogue.path());
        QVERIFY(writer.exec(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Большой')")));
        QVERIFY(writer.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 2000) INSERT INTO Mixs (Name, Theme) SELECT 'Сорт ' || i, "
                           "(SELECT max(Theme) FROM Themes) FROM n")));
        QVERIFY(writer.exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 50) INSERT INTO Components (Mix, Name, GostName, MinConc, "
                           "MaxConc) SELECT Mix, 'C' || i, 'компонент ' || i, 0.5, 2.5 "
                           "FROM Mixs, n WHERE Name LIKE 'Сорт %'")));
        QCOMPARE(QFileInfo(catalogue.path()).size(), size);

        const Run run = identify(catalogue.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Узкий")), qPrintable(run.out));
        const Run before =
            velmarident({"--db", catalogue.path(), "--busy-timeout", "0", "export-type", "--type",
                         "Большой", m_dir.filePath(QStringLiteral("large.xml"))});
        QCOMPARE(before.exitCode, 2);

        QVERIFY(writer.exec(QStringLiteral("COMMIT")));
    }
    const Run after =
        velmarident({"--db", catalogue.path(), "--busy-timeout", "0", "export-type", "--type",
                     "Большой", m_dir.filePath(QStringLiteral("large.xml"))});
    QVERIFY2(after.exitCode == 0, qPrintable(after.err));
    QCOMPARE(ExchangeXml::readFile(m_dir.filePath(QStringLiteral("large.xml"))).at(0).mixes.size(),
             2000);
}

// An import waits for another program's write as long as the busy timeout
// allows, then ends with a message that says why, changing nothing.
void TestCliSharing::writerGivesUpAndSaysWhy()
{
    TempCatalogue catalogue;
    fillCatalogue(catalogue.path());
    const QString small = m_dir.filePath(QStringLiteral("small.xml"));
    writeBigExchangeFile(small, 1, 2);
    {
        HeldWrite writer(catalogue.path());
        QVERIFY(writer.exec(QStringLiteral("DELETE FROM Divides")));
        const Run run =
            velmarident({"--db", catalogue.path(), "--busy-timeout", "200", "import-type", small});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("База данных занята другой программой: её запись "
                                                 "не закончилась за время ожидания")),
                 qPrintable(run.err));
    }
    ScriptedDialogs dialogs;
    TDBModule module(catalogue.path());
    QCOMPARE(ThemeTable(module).recordCount(), 1);
}

// A catalogue in a folder this user may not write (a read-only share): identify
// and export work, an import is refused at once naming the file and the missing
// right, and no side file is left in the folder. As root the commands run as
// nobody.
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

    // An editor holds the write lock for as long as the import may wait: a
    // refusal that waited for it would never end.
    {
        QVERIFY(::chmod(QFile::encodeName(share.path()).constData(), 0755) == 0);
        HeldWrite editor(db);
        QVERIFY(editor.exec(QStringLiteral("DELETE FROM Divides")));
        QVERIFY(::chmod(QFile::encodeName(share.path()).constData(), 0555) == 0);
        const Run imported =
            velmarident({"--db", db, "--busy-timeout", "600000", "import-type", xml}, true);
        QCOMPARE(imported.exitCode, 2);
        QVERIFY2(imported.err.contains(
                     QStringLiteral("Каталог %1 открыт только для чтения: изменения не "
                                    "сохраняются. Нет права записи в ")
                         .arg(db)),
                 qPrintable(imported.err));
        QVERIFY(::chmod(QFile::encodeName(share.path()).constData(), 0755) == 0);
    }
    QCOMPARE(filesIn(share.path()), before);
}

QTEST_GUILESS_MAIN(TestCliSharing)
#include "test_clisharing.moc"
