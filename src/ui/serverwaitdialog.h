#pragma once

#include "connectioncontroller.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class ServerProbe;

// The small window shown while the program waits for its catalogue's server:
// the address (without a password), a running bar, the seconds waited out of
// the connect_timeout, and "Отмена". The connection is tried without holding
// up the event loop (ServerProbe), so the window keeps repainting and the
// cancel acts at once. A server that answers within showAfterMs never shows
// the window at all.
//
// With offerRetry(), a server that refuses or does not answer leaves the
// window open: it says so in Russian (the server's own words in the
// tooltip), and offers "Повторить" and a button that gives up ("Выход" at
// the start, "Отмена" in the window).
//
// Usage: ServerWaitDialog wait(address); switch (wait.run()) …; then open the
// catalogue as usual.
class ServerWaitDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Answered, Failed, Cancelled };

    static constexpr int DefaultShowAfterMs = 300;

    // Throws CatalogueError for an address that cannot be used (a password in
    // it): nothing is shown or sent then.
    explicit ServerWaitDialog(const QString &location, int showAfterMs = DefaultShowAfterMs,
                              QWidget *parent = nullptr);
    ~ServerWaitDialog() override;

    // A failed connection is said in the window with "Повторить" and
    // giveUpText; run() then ends only when the server answered or the
    // operator gave up (Cancelled, failure() naming the last reason).
    void offerRetry(const QString &giveUpText);

    // The window's wait for a lost server (ConnectionController): this
    // window over parent, with "Повторить" and "Отмена" after a failure.
    static ConnectionController::WaitForServer windowWait(QWidget *parent);

    // Connects and waits, the event loop running, until the server answered,
    // refused, did not answer within the time-out or "Отмена" was pressed.
    Outcome run();
    // The message of the last failed attempt (the address and the server's
    // reason); empty when none failed.
    QString failure() const { return m_failure; }
    // True while a connection is being tried.
    bool isConnecting() const;
    // True while the window says that the last attempt failed.
    bool showsFailure() const;

    QLabel *ElapsedLabel() const { return m_elapsed; }
    QLabel *FailureLabel() const { return m_failureLabel; }
    QPushButton *CancelButton() const { return m_cancel; }
    QPushButton *RetryButton() const { return m_retry; }

signals:
    // The window now says that an attempt failed (offerRetry only).
    void failureShown();

private:
    void showElapsed();
    void startTrying();
    void showFailure(const QString &message);

    ServerProbe *m_probe;
    QLabel *m_heading;
    QProgressBar *m_bar;
    QLabel *m_elapsed;
    QLabel *m_failureLabel;
    QPushButton *m_retry;
    QPushButton *m_cancel;
    QTimer *m_tick;
    QElapsedTimer m_clock;
    QString m_failure;
    QString m_giveUpText;
    int m_showAfterMs;
};
