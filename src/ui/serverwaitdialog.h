#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

class QLabel;
class QPushButton;
class ServerProbe;

// The small window shown while the program waits for its catalogue's server:
// the address (without a password), a running bar, the seconds waited out of
// the connect_timeout, and "Отмена". The connection is tried without holding
// up the event loop (ServerProbe), so the window keeps repainting and the
// cancel acts at once. A server that answers within showAfterMs never shows
// the window at all.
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

    // Connects and waits, the event loop running, until the server answered,
    // refused, did not answer within the time-out or "Отмена" was pressed.
    Outcome run();
    // The message for Outcome::Failed.
    QString failure() const { return m_failure; }
    // True while a connection is being tried.
    bool isConnecting() const;

    QLabel *ElapsedLabel() const { return m_elapsed; }
    QPushButton *CancelButton() const { return m_cancel; }

private:
    void showElapsed();

    ServerProbe *m_probe;
    QLabel *m_elapsed;
    QPushButton *m_cancel;
    QElapsedTimer m_clock;
    QString m_failure;
    int m_showAfterMs;
};
