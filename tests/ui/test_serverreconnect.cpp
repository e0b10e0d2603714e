// The window on a server catalogue whose server went away under it, on Qt's
// offscreen platform against a real server of the test's own: after a
// restart, the next edit reconnects and is stored once; while the server is
// down, the edit stays in its grid marked unsaved, and is stored by
// «Подключиться снова» or dropped by «Отменить изменения».
#include "cataloguecontroller.h"
#include "cataloguegrid.h"
#include "cataloguegridmodel.h"
#include "cataloguestatus.h"
#include "connectioncontroller.h"
#include "examplecatalogue.h"
#include "locatedcatalogue.h"
#include "serverwaitdialog.h"
#include "testserver.h"
#include "windowfixture.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Answers the wait window each time it says that the server did not answer:
// the next of the steps is run on it (from the event loop).
class WaitAnswers : public QObject
{
public:
    using Step = std::function<void(ServerWaitDialog &)>;
    explicit WaitAnswers(QList<Step> steps)
        : m_steps(std::move(steps))
    {
        qApp->installEventFilter(this);
    }
    int answered() const { return m_answered; }
    int left() const { return int(m_steps.size()); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *wait = qobject_cast<ServerWaitDialog *>(object);
        if (!wait || m_watched.contains(wait))
            return false;
        m_watched << wait;
        connect(wait, &ServerWaitDialog::failureShown, this, [this, wait] {
            QTimer::singleShot(0, this, [this, wait = QPointer<ServerWaitDialog>(wait)] {
                if (!wait || m_steps.isEmpty())
                    return;
                ++m_answered;
                m_steps.takeFirst()(*wait);
            });
        });
        return false;
    }

private:
    QList<Step> m_steps;
    QList<ServerWaitDialog *> m_watched;
    int m_answered = 0;
};

void giveUp(ServerWaitDialog &wait)
{
    QVERIFY(wait.RetryButton()->isVisible());
    QCOMPARE(wait.CancelButton()->text(), QStringLiteral("Отмена"));
    wait.CancelButton()->click();
}

} // namespace

class TestServerReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editAfterRestartIsStoredOnce();
    void editKeptWhileServerIsDown_data();
    void editKeptWhileServerIsDown();

private:
    // The diesel's first component's upper limit, as the grid shows it.
    QModelIndex limitCell() const;
    // The same, as the server holds it.
    double storedLimit() const;
    qint64 auditEntries() const;
    qint64 value(const QString &sql) const;
    // Types the limit into the grid and leaves the page, which stores the row.
    void typeLimit(const QString &text);

    std::unique_ptr<LocatedCatalogue> m_catalogue;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<ProgramServices> m_services;
    TDBModule *m_db = nullptr;
    std::unique_ptr<TMainIdentForm> m_form;
    int m_component = 0;
    bool m_serverDown = false;
};

void TestServerReconnect::initTestCase()
{
    if (const QString why = LocatedCatalogue::unavailable(LocatedCatalogue::server());
        !why.isEmpty())
        QSKIP(qPrintable(why));
    useTestSettings();
    LocatedCatalogue::fill([](const QString &file) { ExampleCatalogue::create(file); },
                           LocatedCatalogue::Start::NoFile);
}

void TestServerReconnect::init()
{
    m_catalogue = std::make_unique<LocatedCatalogue>(LocatedCatalogue::server(),
                                                     LocatedCatalogue::Content::Filled);
    m_dialogs.shown.clear();
    m_services = std::make_unique<ProgramServices>(m_catalogue->path(), m_dialogs);
    m_db = &m_services->module();
    m_form = std::make_unique<TMainIdentForm>(m_services->controllers(), m_dialogs);
    m_form->FormCreate();
    QVERIFY(m_db->GoToType(m_db->Store().types().last().key));
    QCOMPARE(m_db->ThemeTable().asString(QStringLiteral("Name")), ExampleNames::diesel);
    m_form->MainPageControl()->setCurrentIndex(TMainIdentForm::ComponentPage);
    QVERIFY(limitCell().isValid());
    m_component = m_db->ComponentTable().asInt(QStringLiteral("Component"));
}

void TestServerReconnect::cleanup()
{
    TestServer &server = LocatedCatalogue::testServer();
    // A case that failed half-way leaves the server running for the next.
    if (m_serverDown)
        server.startAgain();
    m_serverDown = false;
    m_form.reset();
    m_db = nullptr;
    m_services.reset();
    m_catalogue.reset();
}

QModelIndex TestServerReconnect::limitCell() const
{
    CatalogueGridModel *components = m_form->CompGrid()->gridModel();
    return components->index(0, components->columnOf(QStringLiteral("MaxConc")));
}

qint64 TestServerReconnect::value(const QString &sql) const
{
    return LocatedCatalogue::testServer().value(m_catalogue->database(), sql).toLongLong();
}

double TestServerReconnect::storedLimit() const
{
    return LocatedCatalogue::testServer()
        .value(
            m_catalogue->database(),
            QStringLiteral("SELECT MaxConc FROM Components WHERE Component = %1").arg(m_component))
        .toDouble();
}

qint64 TestServerReconnect::auditEntries() const
{
    return value(QStringLiteral("SELECT count(*) FROM AuditTrail"));
}

void TestServerReconnect::typeLimit(const QString &text)
{
    CatalogueGridModel *components = m_form->CompGrid()->gridModel();
    QVERIFY(components->flags(limitCell()) & Qt::ItemIsEditable);
    QVERIFY(components->setData(limitCell(), text));
    m_form->MainPageControl()->setCurrentIndex(TMainIdentForm::MixPage);
}

// The server restarts under the open window (its connection is ended); the
// next edit meets the broken connection, reconnects without a word (the
// server answers at once) and is stored once.
void TestServerReconnect::editAfterRestartIsStoredOnce()
{
    TestServer &server = LocatedCatalogue::testServer();
    const qint64 entries = auditEntries();
    QVERIFY2(server.shutDown(), qPrintable(server.error()));
    m_serverDown = true;
    QVERIFY2(server.startAgain(), qPrintable(server.error()));
    m_serverDown = false;

    typeLimit(QStringLiteral("7,25"));

    QVERIFY2(m_dialogs.shown.isEmpty(),
             qPrintable(m_dialogs.texts(ScriptedDialogs::Kind::Error).join(QLatin1Char('\n'))));
    QCOMPARE(storedLimit(), 7.25);
    QCOMPARE(auditEntries(), entries + 1);
    QVERIFY(!m_form->Connection().isLost());
    QCOMPARE(m_db->ComponentTable().state(), TResultSet::State::Browse);
    QTRY_VERIFY(!m_form->CatalogueStatusText().contains(QStringLiteral("потеряна")));
    QVERIFY(m_form->CatalogueStatusText().startsWith(QStringLiteral("Каталог: postgresql://")));

    // The connection made again goes on working: a second edit, a second entry.
    m_form->MainPageControl()->setCurrentIndex(TMainIdentForm::ComponentPage);
    typeLimit(QStringLiteral("7,5"));
    QCOMPARE(storedLimit(), 7.5);
    QCOMPARE(auditEntries(), entries + 2);
}

void TestServerReconnect::editKeptWhileServerIsDown_data()
{
    QTest::addColumn<bool>("store"); // «Подключиться снова»; otherwise «Отменить изменения»
    QTest::newRow("stored on reconnecting") << true;
    QTest::newRow("discarded") << false;
}

// The server is down at the edit: the wait window says so with «Повторить»
// and «Отмена»; given up, the typed value stays in the grid, its row marked
// "*", and the status bar says it is not stored, with the two links.
void TestServerReconnect::editKeptWhileServerIsDown()
{
    QFETCH(bool, store);
    TestServer &server = LocatedCatalogue::testServer();
    const qint64 entries = auditEntries();
    const double before = storedLimit();
    QVERIFY2(server.shutDown(), qPrintable(server.error()));
    m_serverDown = true;

    // The first answer tries again (the server is still down), the second
    // gives up; the third gives up the wait of the closing question below.
    WaitAnswers answers(
        {[](ServerWaitDialog &wait) { wait.RetryButton()->click(); }, giveUp, giveUp});
    typeLimit(QStringLiteral("8,75"));
    QCOMPARE(answers.answered(), 2);
    QVERIFY2(m_dialogs.shown.isEmpty(),
             qPrintable(m_dialogs.texts(ScriptedDialogs::Kind::Error).join(QLatin1Char('\n'))));

    QVERIFY(m_form->Connection().isLost());
    QVERIFY(m_form->Connection().hasUnsavedEdits());
    QCOMPARE(m_db->ComponentTable().state(), TResultSet::State::Edit);
    CatalogueGridModel *components = m_form->CompGrid()->gridModel();
    QCOMPARE(limitCell().data().toString(), QStringLiteral("8,75"));
    QCOMPARE(components->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
             QStringLiteral("*"));
    QTRY_VERIFY(m_form->CatalogueStatusText().contains(
        QStringLiteral("связь с сервером потеряна, изменение не сохранено")));
    QVERIFY(m_form->CatalogueStatusText().contains(QStringLiteral("Подключиться снова")));
    QVERIFY(m_form->CatalogueStatusText().contains(QStringLiteral("Отменить изменения")));

    // Closing the window now would ask first: storing the edit waits for the
    // server again, and given up, the edit is still not stored.
    QCoreApplication::processEvents(); // the action above is over
    QVERIFY(!m_form->CatalogueCommands().storePendingEdits());
    QCOMPARE(answers.answered(), 3);
    QCOMPARE(m_db->ComponentTable().state(), TResultSet::State::Edit);
    QVERIFY2(server.startAgain(), qPrintable(server.error()));
    m_serverDown = false;
    CatalogueStatus *status = m_form->CatalogueStatusLabel();
    if (store) {
        emit status->linkActivated(QString(CatalogueStatus::ReconnectLink));
        QCOMPARE(storedLimit(), 8.75);
        QCOMPARE(auditEntries(), entries + 1);
    } else {
        emit status->linkActivated(QString(CatalogueStatus::DiscardLink));
        QCOMPARE(m_db->ComponentTable().state(), TResultSet::State::Browse);
        QCOMPARE(m_db->ComponentTable().asDouble(QStringLiteral("MaxConc")), before);
        emit status->linkActivated(QString(CatalogueStatus::ReconnectLink));
        QCOMPARE(storedLimit(), before);
        QCOMPARE(auditEntries(), entries);
    }
    QVERIFY(!m_form->Connection().isLost());
    QCOMPARE(m_db->ComponentTable().state(), TResultSet::State::Browse);
    QVERIFY(m_dialogs.shown.isEmpty());
    QTRY_VERIFY(!m_form->CatalogueStatusText().contains(QStringLiteral("потеряна")));
    // The row is no longer marked as being edited.
    QVERIFY(components->headerData(0, Qt::Vertical, Qt::DisplayRole).toString()
            != QStringLiteral("*"));
}

QTEST_MAIN(TestServerReconnect)
#include "test_serverreconnect.moc"
