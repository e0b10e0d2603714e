// The window that waits for the catalogue's server, on Qt's offscreen
// platform: against a server that never answers (it repaints and "Отмена"
// ends the wait at once; the time-out gives its message) and against a real
// server of the test's own; and the About window on a server catalogue.
#include "cataloguecontroller.h"
#include "catalogueerror.h"
#include "moduletables.h"
#include "scripteddialogs.h"
#include "serverconnection.h"
#include "serverwaitdialog.h"
#include "silentserver.h"
#include "tdbmodule.h"
#include "testserver.h"
#include "tfabout.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Counts the paints of a widget; at the first one, what the test wants done
// then, from the event loop.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget &widget, std::function<void()> atFirstPaint)
        : m_atFirstPaint(std::move(atFirstPaint))
    {
        widget.installEventFilter(this);
    }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_paints++ == 0)
            QTimer::singleShot(0, m_atFirstPaint);
        return false;
    }

private:
    std::function<void()> m_atFirstPaint;
    int m_paints = 0;
};

} // namespace

class TestServerWait : public QObject
{
    Q_OBJECT

private slots:
    // The window shows and paints while the connection is still being tried;
    // "Отмена" ends the wait at once and closes the connection.
    void cancelWhileServerIsSilent()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        // A time-out no test run reaches: only the cancel ends this wait.
        ServerWaitDialog wait(silent.url(600), 0);
        bool connectingWhenPainted = false;
        QString elapsedText;
        PaintWatch watch(wait, [&] {
            connectingWhenPainted = wait.isConnecting();
            elapsedText = wait.ElapsedLabel()->text();
            QTest::mouseClick(wait.CancelButton(), Qt::LeftButton);
        });
        QCOMPARE(wait.run(), ServerWaitDialog::Outcome::Cancelled);
        QVERIFY(watch.paints() > 0);
        QVERIFY(connectingWhenPainted);
        QVERIFY2(elapsedText.endsWith(QStringLiteral("из 600 с")), qPrintable(elapsedText));
        QVERIFY(!wait.isVisible());
        QVERIFY(!wait.isConnecting());
        QVERIFY(silent.clientClosed());
        QVERIFY(wait.failure().isEmpty());
    }

    // "Отмена" answers the keyboard as well: Esc, and Enter, since it is the
    // window's only button and has the focus.
    void keyboardCancels_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Esc") << int(Qt::Key_Escape);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
    }
    void keyboardCancels()
    {
        QFETCH(int, key);
        SilentServer silent;
        QVERIFY(silent.isListening());
        // A key that does not reach "Отмена" ends the wait at the time-out.
        ServerWaitDialog wait(silent.url(60), 0);
        QWidget *focused = nullptr;
        PaintWatch watch(wait, [&] {
            focused = wait.focusWidget();
            QTest::keyClick(focused ? focused : &wait, Qt::Key(key));
        });
        QCOMPARE(wait.run(), ServerWaitDialog::Outcome::Cancelled);
        QCOMPARE(focused, wait.CancelButton());
        QVERIFY(!wait.isConnecting());
        QVERIFY(silent.clientClosed());
    }

    // Without a cancel, the wait ends at the address's connect_timeout with
    // the message saying so.
    void silentServerTimesOut()
    {
        SilentServer silent;
        ServerWaitDialog wait(silent.url(2), 0);
        QCOMPARE(wait.run(), ServerWaitDialog::Outcome::Failed);
        QVERIFY2(wait.failure().startsWith(QStringLiteral("Невозможно открыть базу данных : ")
                                           + silent.url(2)),
                 qPrintable(wait.failure()));
        QVERIFY2(wait.failure().contains(QStringLiteral("не ответил за 2 с")),
                 qPrintable(wait.failure()));
        QVERIFY(!wait.isVisible());
        QVERIFY(!wait.isConnecting());
    }

    // A server that answers ends the wait; one that refuses the login says why.
    void realServer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::newRow("answers") << TestServer::superuser()
                                 << int(ServerWaitDialog::Outcome::Answered) << QString();
        QTest::newRow("unknown login")
            << "nobody_here" << int(ServerWaitDialog::Outcome::Failed) << "\"nobody_here\"";
    }
    void realServer()
    {
        QFETCH(QString, user);
        QFETCH(int, outcome);
        QFETCH(QString, reason);
        if (!m_server) {
            m_server = std::make_unique<TestServer>();
            QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
            m_database = m_server->createDatabase();
        }
        ServerWaitDialog wait(m_server->url(m_database, user));
        QCOMPARE(int(wait.run()), outcome);
        QVERIFY2(wait.failure().contains(reason), qPrintable(wait.failure()));
        QVERIFY(!wait.isVisible());
        QVERIFY(!wait.isConnecting());
    }

    // The About window names a server catalogue by its address and revision,
    // as it names a file.
    void aboutNamesServerCatalogue()
    {
        if (!m_server) {
            m_server = std::make_unique<TestServer>();
            QVERIFY2(m_server->isRunning(), qPrintable(m_server->error()));
        }
        const QString database = m_server->createDatabase();
        const QString url = m_server->url(database);
        ServerConnection::createCatalogue(url);
        m_server->exec(database, QStringLiteral("INSERT INTO Themes (Name) VALUES ('Газ')"));
        const qint64 revision =
            m_server->value(database, QStringLiteral("SELECT Revision FROM CatalogueRevision"))
                .toLongLong();
        QVERIFY(revision > 0);
        ScriptedDialogs dialogs;
        TDBModule module(url);
        CatalogueUndo undo(storeOf(module));
        CatalogueController catalogue(module, undo, dialogs);
        TFAbout about;
        about.ShowCatalogue(catalogue);
        QCOMPARE(about.CatalogueLabel()->text(),
                 QStringLiteral("Каталог: %1, ревизия %2").arg(url).arg(revision));
    }

    // An address too long for the screen (it has no spaces to wrap at) is
    // shortened in the middle, whole in the tooltip; the window still fits.
    void longAddressFitsTheScreen()
    {
        const QString folder = QStringLiteral("/srv/") + QString(300, QLatin1Char('x'));
        const QString address = QStringLiteral("postgresql://lab@/velmar?host=%1").arg(folder);
        ServerWaitDialog wait(address);
        const auto *label = wait.findChild<QLabel *>(QStringLiteral("ServerAddress"));
        QVERIFY(label);
        QCOMPARE(label->toolTip(), address);
        QVERIFY(label->text().startsWith(QStringLiteral("postgresql://lab@/velmar?host=/srv/")));
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(wait.sizeHint().width()
                < QGuiApplication::primaryScreen()->availableSize().width());
    }

    // A password in the address is refused before anything is shown or sent.
    void passwordRefused()
    {
        try {
            ServerWaitDialog wait(QStringLiteral("postgresql://lab:Secret42@/velmar?host=/none"));
            QFAIL("accepted");
        } catch (const CatalogueError &error) {
            QVERIFY(error.message().contains(QStringLiteral("~/.pgpass")));
            QVERIFY(!error.message().contains(QStringLiteral("Secret42")));
        }
    }

    // With a retry offered, a server that is down is said in the window, in
    // Russian, with «Повторить» and the give-up button; «Повторить» tries
    // again (and fails again), the give-up button ends the wait.
    void failureOffersRetry()
    {
        QTemporaryDir noServer;
        QVERIFY(noServer.isValid());
        const QString address =
            QStringLiteral("postgresql://lab@/velmar?host=%1&port=5432").arg(noServer.path());
        ServerWaitDialog wait(address, 0);
        wait.offerRetry(QStringLiteral("Выход"));
        int failures = 0;
        QStringList buttons;
        QString said;
        QWidget *focused = nullptr;
        connect(&wait, &ServerWaitDialog::failureShown, this, [&] {
            ++failures;
            QTimer::singleShot(0, this, [&] {
                QVERIFY(wait.isVisible());
                QVERIFY(wait.showsFailure());
                QVERIFY(!wait.isConnecting());
                buttons = QStringList{wait.RetryButton()->isVisible() ? wait.RetryButton()->text()
                                                                      : QString(),
                                      wait.CancelButton()->text()};
                said = wait.FailureLabel()->text();
                focused = wait.focusWidget();
                if (failures == 1)
                    QTest::keyClick(focused, Qt::Key_Return); // «Повторить» has the focus
                else
                    wait.CancelButton()->click();
            });
        });
        QCOMPARE(wait.run(), ServerWaitDialog::Outcome::Cancelled);
        QCOMPARE(failures, 2);
        QCOMPARE(buttons, (QStringList{QStringLiteral("Повторить"), QStringLiteral("Выход")}));
        QCOMPARE(focused, wait.RetryButton());
        QVERIFY2(said.contains(QStringLiteral("нажмите «Повторить»")), qPrintable(said));
        // The server's own words (libpq's) stay out of the text, for IT in failure().
        QVERIFY(!said.contains(QStringLiteral("connection")));
        QVERIFY2(wait.failure().startsWith(QStringLiteral("Невозможно открыть базу данных : ")
                                           + address),
                 qPrintable(wait.failure()));
        QVERIFY(!wait.isVisible());
    }

    void cleanupTestCase() { m_server.reset(); }

private:
    std::unique_ptr<TestServer> m_server;
    QString m_database;
};

QTEST_MAIN(TestServerWait)
#include "test_serverwait.moc"
