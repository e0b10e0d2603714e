// Reads that make one answer see one state of the catalogue, in a file and on
// a server: another program's commit is either wholly in or wholly out.
#include "cataloguecolumns.h"
#include "catalogueconnection.h"
#include "catalogueerror.h"
#include "identificationsession.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "readsnapshot.h"
#include "scripteddialogs.h"
#include "tchrommodule.h"
#include "tdbmodule.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// A connection of its own, as another program on the same catalogue has.
class Connection
{
public:
    explicit Connection(const QString &location, int busyTimeoutMs = 0)
        : m_name(CatalogueConnection::uniqueName())
        , m_db(CatalogueConnection::open(location, m_name, busyTimeoutMs))
    {
    }
    ~Connection()
    {
        m_db = QSqlDatabase();
        CatalogueConnection::close(m_name);
    }

    QSqlDatabase db() const { return m_db; }

    // Runs a statement; false (with the reason kept) when it fails.
    bool run(const QString &sql)
    {
        QSqlQuery query(m_db);
        const bool done = query.exec(sql);
        m_error = done ? QString() : query.lastError().text();
        return done;
    }
    int count(const QString &table)
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) || !query.next())
            qFatal("%s", qPrintable(query.lastError().text()));
        return query.value(0).toInt();
    }
    QString error() const { return m_error; }

private:
    QString m_name;
    QSqlDatabase m_db;
    QString m_error;
};

} // namespace

class TestReadSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { LocatedCatalogue::addLocations(); }
    void init()
    {
        QFETCH_GLOBAL(QString, location);
        if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        m_catalogue = std::make_unique<LocatedCatalogue>(location);
    }
    void cleanup() { m_catalogue.reset(); }

    // While a snapshot lives, another program's commit does not show in it: a
    // server keeps the old view, a file keeps the writer waiting until the
    // reads are done. Afterwards the change is there.
    void otherCommitsStayOut()
    {
        Connection reader(m_catalogue->path());
        Connection writer(m_catalogue->path());
        const QString insert = QStringLiteral("INSERT INTO Themes (Name) VALUES ('Бензины')");
        {
            const ReadSnapshot snapshot(reader.db());
            QCOMPARE(reader.count(QStringLiteral("Themes")), 0);
            if (m_catalogue->isServer()) {
                QVERIFY2(writer.run(insert), qPrintable(writer.error()));
            } else {
                // No waiting (busy timeout 0): the file is held for the reads.
                QVERIFY(!writer.run(insert));
            }
            QCOMPARE(reader.count(QStringLiteral("Themes")), 0);
        }
        if (!m_catalogue->isServer())
            QVERIFY2(writer.run(insert), qPrintable(writer.error()));
        QCOMPARE(reader.count(QStringLiteral("Themes")), 1);
    }

    // Inside a transaction already open the reads join it, and the snapshot's
    // end leaves that transaction to its owner: rolled back, nothing stays.
    void joinsAnOpenTransaction()
    {
        Connection editor(m_catalogue->path());
        QVERIFY(editor.run(CatalogueConnection::beginWriteStatement(editor.db())));
        QVERIFY(editor.run(QStringLiteral("INSERT INTO Themes (Name) VALUES ('Бензины')")));
        {
            const ReadSnapshot snapshot(editor.db());
            QCOMPARE(editor.count(QStringLiteral("Themes")), 1);
        }
        QVERIFY2(editor.run(QStringLiteral("ROLLBACK")), qPrintable(editor.error()));
        QCOMPARE(editor.count(QStringLiteral("Themes")), 0);
    }

    // Holding a type's grades for a batch reads the grade list again: a grade
    // another program added after the type was chosen is compared too.
    void heldGradesReadTheListAgain()
    {
        {
            Connection editor(m_catalogue->path());
            for (const char *sql :
                 {"INSERT INTO Themes (Name) VALUES ('Бензины')",
                  "INSERT INTO Mixs (Name, Theme) VALUES ('АИ-92', 1)",
                  "INSERT INTO Components (Mix, Name, MinConc, MaxConc, IsGroup, Enabled)"
                  " VALUES (1, 'Бензол', 0, 1, 0, 1)"})
                QVERIFY2(editor.run(QString::fromUtf8(sql)), qPrintable(editor.error()));
        }
        ScriptedDialogs dialogs;
        TDBModule module(m_catalogue->path());
        TChromModule chrom;
        IdentificationSession session(module, chrom);
        QVERIFY(ThemeTable(module).locate(CatalogueColumns::Name, QStringLiteral("Бензины")));
        QCOMPARE(MixTable(module).recordCount(), 1);
        {
            Connection editor(m_catalogue->path());
            for (const char *sql :
                 {"INSERT INTO Mixs (Name, Theme) VALUES ('АИ-95', 1)",
                  "INSERT INTO Components (Mix, Name, MinConc, MaxConc, IsGroup, Enabled)"
                  " VALUES (2, 'Толуол', 0, 5, 0, 1)"})
                QVERIFY2(editor.run(QString::fromUtf8(sql)), qPrintable(editor.error()));
        }
        session.holdGrades();
        const GradeSet &grades = session.heldGrades();
        QCOMPARE(grades.grades.size(), std::size_t(2));
        QCOMPARE(grades.grades.at(1).Name, QStringLiteral("АИ-95"));
        QCOMPARE(grades.grades.at(1).grade.componentRowCount, 1);
    }

private:
    std::unique_ptr<LocatedCatalogue> m_catalogue;
};

QTEST_GUILESS_MAIN(TestReadSnapshot)
#include "test_readsnapshot.moc"
