// Reports and exports read the catalogue in one view, in a file and on a
// server: another program's commit that falls between their statements is
// wholly out of what they print or write. On a server it commits and stays
// out; on a file it cannot commit until the reads are done (the writer here
// does not wait, so it is refused).
#include "catalogueconnection.h"
#include "chromwriter.h"
#include "exchangecatalogue.h"
#include "identificationsession.h"
#include "locatedcatalogue.h"
#include "moduletables.h"
#include "printreports.h"
#include "recordfields.h"
#include "reportinspect.h"
#include "scripteddialogs.h"
#include "storeconnection.h"
#include "tchrommodule.h"
#include "tdbmodule.h"
#include "tdbreports.h"
#include "treportvisibe.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <libpq-events.h>
#include <libpq-fe.h>

#include <functional>
#include <memory>

namespace {

// Another program's connection to the catalogue, which does not wait for a
// lock (busy timeout 0).
class OtherProgram
{
public:
    explicit OtherProgram(const QString &location)
        : m_name(CatalogueConnection::uniqueName())
        , m_db(CatalogueConnection::open(location, m_name, 0))
    {
    }
    ~OtherProgram()
    {
        m_db = QSqlDatabase();
        CatalogueConnection::close(m_name);
    }
    bool run(const QString &sql)
    {
        QSqlQuery query(m_db);
        return query.exec(sql);
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The change the other program commits: the last grade's components go.
const QString dropLastGrade =
    QStringLiteral("DELETE FROM Components WHERE Mix = (SELECT Mix FROM Mixs WHERE Name = 'Г3')");

// Runs a function once, at the first result a server connection receives
// whose first columns are the named ones (the answer to one statement).
class AfterResult
{
public:
    AfterResult(const QSqlDatabase &db, QStringList columns, std::function<void()> then)
        : m_columns(std::move(columns))
        , m_then(std::move(then))
    {
        const QVariant handle = db.driver()->handle();
        PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
        QVERIFY(PQregisterEventProc(connection, &AfterResult::event, "after-result", this));
    }

private:
    static int event(PGEventId id, void *info, void *passThrough)
    {
        auto *self = static_cast<AfterResult *>(passThrough);
        if (id != PGEVT_RESULTCREATE || self->m_done)
            return 1;
        const PGresult *result = static_cast<PGEventResultCreate *>(info)->result;
        if (PQnfields(result) < self->m_columns.size())
            return 1;
        for (int i = 0; i < self->m_columns.size(); ++i)
            if (QString::fromUtf8(PQfname(result, i))
                    .compare(self->m_columns.at(i), Qt::CaseInsensitive)
                != 0)
                return 1;
        self->m_done = true;
        self->m_then();
        return 1;
    }

    QStringList m_columns;
    std::function<void()> m_then;
    bool m_done = false;
};

} // namespace

class TestReportSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { LocatedCatalogue::addLocations(); }
    void initTestCase();
    void init();
    void cleanup();

    void reportsKeepOneView_data();
    void reportsKeepOneView();
    void exportKeepsOneView();

private:
    ScriptedDialogs m_dialogs;
    QTemporaryDir m_dir;
    QString m_chrom;
    std::unique_ptr<LocatedCatalogue> m_catalogue;
};

void TestReportSnapshot::initTestCase()
{
    // Three grades of one type, each demanding A and B, each with its own
    // standard names; the chromatogram fits all three.
    LocatedCatalogue::fill([](const QString &file) {
        ScriptedDialogs dialogs;
        TDBModule module(file);
        const int type = module.InsertTheme(QStringLiteral("Бензины"), {});
        for (const QString grade : {"Г1", "Г2", "Г3"}) {
            const int mix = module.InsertMix(grade, {}, type);
            module.InsertComponent(mix, 0, 10, QStringLiteral("A"), QStringLiteral("A ") + grade,
                                   false, false);
            module.InsertComponent(mix, 0, 10, QStringLiteral("B"), QStringLiteral("B ") + grade,
                                   false, false);
        }
    });
    using namespace ChromWriter;
    MethodImage method;
    method.addComp(QStringLiteral("A"));
    method.addComp(QStringLiteral("B"));
    ChromImage image;
    image.setMethod(method);
    image.signal = {std::vector<rec::Integer>(100, 7)};
    image.addIdent(0, 4, 4, 4, 4);
    image.addIdent(1, 5, 5, 5, 5);
    image.syncCounts();
    m_chrom = m_dir.filePath(QStringLiteral("probe.chr"));
    QVERIFY(writeFile(m_chrom, image.write()));
}

void TestReportSnapshot::init()
{
    QFETCH_GLOBAL(QString, location);
    if (const QString reason = LocatedCatalogue::unavailable(location); !reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_catalogue = std::make_unique<LocatedCatalogue>(location, LocatedCatalogue::Content::Filled);
    m_dialogs.clear();
}

void TestReportSnapshot::cleanup()
{
    m_catalogue.reset();
}

// The other program drops the last grade's components as the report moves
// from the first grade to the next: the report still prints every grade
// with both its components.
void TestReportSnapshot::reportsKeepOneView_data()
{
    QTest::addColumn<bool>("result");
    QTest::newRow("catalogue report") << false;
    QTest::newRow("result report, all grades") << true;
}

void TestReportSnapshot::reportsKeepOneView()
{
    QFETCH(bool, result);
    TDBModule module(m_catalogue->path(), nullptr, 0);
    TChromModule chrom;
    TReportVisibe switches;
    TDBReports reports(module, switches);
    PrintReports printing(reports, chrom);
    IdentificationSession session(module, chrom);
    QVERIFY(ThemeTable(module).locate(QStringLiteral("Name"), QStringLiteral("Бензины")));
    if (result) {
        QVERIFY(session.load(m_chrom, 1, false).problems.isEmpty());
        session.identify();
        QCOMPARE(module.ResultTable().count(), 3);
        session.prepareReports(printing);
        printing.Settings.ResultPrintTypeSelect = 1;
        printing.Settings.ResultDetailBox = {true, false, false, false};
    } else {
        printing.Settings.PrintTypeSelect = 1;
        printing.Settings.MixDetailBox = {true, true, true};
    }

    OtherProgram other(m_catalogue->path());
    bool changed = false;
    bool tried = false;
    module.SetAllowScrollEvent(true);
    connect(&module, &TDBModule::gradeScrolled, this, [&] {
        if (tried)
            return;
        tried = true;
        changed = other.run(dropLastGrade);
    });
    const PreparedReport report = result ? printing.PrintResultReport() : printing.PrintMixReport();
    QVERIFY(tried);
    QCOMPARE(changed, m_catalogue->isServer());

    // Every grade with both its components.
    const QStringList texts = ReportInspect::texts(report);
    for (const QString grade : {"Г1", "Г2", "Г3"})
        for (const QString component : {"A ", "B "})
            QVERIFY2(texts.contains(component + grade), qPrintable(texts.join(QLatin1Char('|'))));
    if (m_catalogue->isServer() && !result) {
        // Afterwards the catalogue report shows the change.
        QVERIFY(!ReportInspect::texts(printing.PrintMixReport()).contains(QStringLiteral("A Г3")));
    }
}

// On a server the other program replaces the type's grades just after the
// export read the grade list: the export still writes the type as it was,
// not the old grades with the new grades' components.
void TestReportSnapshot::exportKeepsOneView()
{
    if (!m_catalogue->isServer())
        QSKIP("a file's export holds its read lock from the first statement to the last");
    TDBModule module(m_catalogue->path(), nullptr, 0);
    OtherProgram other(m_catalogue->path());
    bool changed = false;
    const AfterResult hook(moduleConnection(module), {"Mix", "Name", "Comment"}, [&] {
        changed =
            other.run(QStringLiteral("DELETE FROM Mixs"))
            && other.run(QStringLiteral("INSERT INTO Mixs (Name, Theme) VALUES ('Новый', 1)"))
            && other.run(QStringLiteral("INSERT INTO Components (Mix, Name, GostName, MinConc, "
                                        "MaxConc) SELECT Mix, 'C', 'C', 1, 2 FROM Mixs"));
    });
    const QList<ExchangeTheme> themes = ExchangeCatalogue::read(moduleConnection(module), {1});
    QVERIFY(changed);
    QCOMPARE(themes.size(), 1);
    QCOMPARE(themes.first().mixes.size(), 3);
    for (const ExchangeMix &mix : themes.first().mixes) {
        QCOMPARE(mix.components.size(), 2);
        QCOMPARE(mix.components.first().gostName, QStringLiteral("A ") + mix.name);
    }
}

QTEST_MAIN(TestReportSnapshot)
#include "test_reportsnapshot.moc"
