#include "serverwaitdialog.h"

#include "catalogueerror.h"
#include "serveraddress.h"
#include "serverprobe.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString cancelText = QStringLiteral("Отмена");

} // namespace

ServerWaitDialog::ServerWaitDialog(const QString &location, int showAfterMs, QWidget *parent)
    : QDialog(parent)
    , m_probe(new ServerProbe(location, this))
    , m_heading(new QLabel(QStringLiteral("Соединение с сервером каталога"), this))
    , m_bar(new QProgressBar(this))
    , m_elapsed(new QLabel(this))
    , m_failureLabel(new QLabel(this))
    , m_retry(new QPushButton(QStringLiteral("Повторить"), this))
    , m_cancel(new QPushButton(cancelText, this))
    , m_tick(new QTimer(this))
    , m_showAfterMs(showAfterMs)
{
    setObjectName(QStringLiteral("ServerWaitDialog"));
    setWindowTitle(QStringLiteral("Соединение с сервером"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(fontMetrics().height() / 2);
    layout->addWidget(m_heading);
    // The address on a line of its own. An address has no spaces to wrap at:
    // one wider than most of the screen is shortened in the middle, and shown
    // whole as the line's tooltip.
    const QString shown = ServerAddress::withoutPassword(location);
    auto *address = new QLabel(this);
    address->setObjectName(QStringLiteral("ServerAddress"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int widest = screen ? screen->availableGeometry().width() * 3 / 5 : 600;
    const QString fitted = address->fontMetrics().elidedText(shown, Qt::ElideMiddle, widest);
    address->setText(fitted);
    if (fitted != shown)
        address->setToolTip(shown);
    layout->addWidget(address);
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    layout->addWidget(m_elapsed);
    // Words wrap within the width the address gives the window.
    m_failureLabel->setObjectName(QStringLiteral("ServerFailure"));
    m_failureLabel->setWordWrap(true);
    m_failureLabel->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    m_failureLabel->hide();
    layout->addWidget(m_failureLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_retry);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_retry->hide();
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_retry, &QPushButton::clicked, this, &ServerWaitDialog::startTrying);
    connect(m_tick, &QTimer::timeout, this, &ServerWaitDialog::showElapsed);
    // A short address leaves the window wide enough to read at a glance.
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);
}

ServerWaitDialog::~ServerWaitDialog() = default;

void ServerWaitDialog::offerRetry(const QString &giveUpText)
{
    m_giveUpText = giveUpText;
}

bool ServerWaitDialog::isConnecting() const
{
    return m_probe->isRunning();
}

bool ServerWaitDialog::showsFailure() const
{
    return !m_failureLabel->isHidden();
}

void ServerWaitDialog::showElapsed()
{
    const qint64 seconds = m_clock.elapsed() / 1000;
    const int limit = m_probe->timeoutSeconds();
    m_elapsed->setText(limit > 0 ? QStringLiteral("Прошло %1 с из %2 с").arg(seconds).arg(limit)
                                 : QStringLiteral("Прошло %1 с").arg(seconds));
}

void ServerWaitDialog::startTrying()
{
    m_heading->setText(QStringLiteral("Соединение с сервером каталога"));
    m_failureLabel->hide();
    m_retry->hide();
    m_bar->show();
    m_elapsed->show();
    m_cancel->setText(cancelText);
    m_cancel->setDefault(true);
    m_cancel->setFocus();
    m_clock.start();
    showElapsed();
    if (isVisible())
        m_tick->start(1000);
    m_probe->start();
}

void ServerWaitDialog::showFailure(const QString &message)
{
    m_tick->stop();
    m_heading->setText(QStringLiteral("Соединиться с сервером каталога не удалось"));
    m_bar->hide();
    m_elapsed->hide();
    // The server's own words (libpq's, in English) are for IT: in the
    // tooltip, and in failure() for the system log.
    m_failureLabel->setText(
        QStringLiteral("Проверьте, что сервер работает и доступен с этого компьютера, и "
                       "нажмите «Повторить»."));
    m_failureLabel->setToolTip(message);
    m_failureLabel->show();
    m_retry->show();
    m_retry->setDefault(true);
    m_cancel->setText(m_giveUpText);
    m_cancel->setDefault(false);
    show();
    m_retry->setFocus();
    emit failureShown();
}

ConnectionController::WaitForServer ServerWaitDialog::windowWait(QWidget *parent)
{
    return [parent](const QString &address, QString &failure) {
        try {
            ServerWaitDialog wait(address, DefaultShowAfterMs, parent);
            wait.offerRetry(cancelText);
            const Outcome outcome = wait.run();
            failure = wait.failure();
            return outcome == Outcome::Answered ? ConnectionController::Wait::Answered
                                                : ConnectionController::Wait::Cancelled;
        } catch (const CatalogueError &error) {
            failure = error.message();
            return ConnectionController::Wait::Failed;
        }
    };
}

ServerWaitDialog::Outcome ServerWaitDialog::run()
{
    QEventLoop loop;
    Outcome outcome = Outcome::Cancelled;
    connect(m_probe, &ServerProbe::answered, &loop, [&] {
        outcome = Outcome::Answered;
        loop.quit();
    });
    connect(m_probe, &ServerProbe::failed, &loop, [&](const QString &message) {
        m_failure = message;
        if (!m_giveUpText.isEmpty()) {
            showFailure(message);
            return;
        }
        outcome = Outcome::Failed;
        loop.quit();
    });
    connect(this, &QDialog::rejected, &loop, [&] {
        m_probe->cancel();
        outcome = Outcome::Cancelled;
        loop.quit();
    });
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, this, [this] {
        showElapsed();
        show();
        if (!showsFailure())
            m_tick->start(1000);
    });

    startTrying();
    showLater.start(m_showAfterMs);
    loop.exec();
    m_tick->stop();
    hide();
    return outcome;
}
