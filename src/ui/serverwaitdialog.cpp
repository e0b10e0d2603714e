#include "serverwaitdialog.h"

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

ServerWaitDialog::ServerWaitDialog(const QString &location, int showAfterMs, QWidget *parent)
    : QDialog(parent)
    , m_probe(new ServerProbe(location, this))
    , m_elapsed(new QLabel(this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_showAfterMs(showAfterMs)
{
    setObjectName(QStringLiteral("ServerWaitDialog"));
    setWindowTitle(QStringLiteral("Соединение с сервером"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(fontMetrics().height() / 2);
    layout->addWidget(new QLabel(QStringLiteral("Соединение с сервером каталога"), this));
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
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    layout->addWidget(m_elapsed);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A short address leaves the window wide enough to read at a glance.
    setMinimumWidth(fontMetrics().averageCharWidth() * 50);
}

ServerWaitDialog::~ServerWaitDialog() = default;

bool ServerWaitDialog::isConnecting() const
{
    return m_probe->isRunning();
}

void ServerWaitDialog::showElapsed()
{
    const qint64 seconds = m_clock.elapsed() / 1000;
    const int limit = m_probe->timeoutSeconds();
    m_elapsed->setText(limit > 0 ? QStringLiteral("Прошло %1 с из %2 с").arg(seconds).arg(limit)
                                 : QStringLiteral("Прошло %1 с").arg(seconds));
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
        outcome = Outcome::Failed;
        m_failure = message;
        loop.quit();
    });
    connect(this, &QDialog::rejected, &loop, [&] {
        m_probe->cancel();
        outcome = Outcome::Cancelled;
        loop.quit();
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, &ServerWaitDialog::showElapsed);
    QTimer showLater;
    showLater.setSingleShot(true);
    connect(&showLater, &QTimer::timeout, this, [this, &tick] {
        showElapsed();
        show();
        tick.start(1000);
    });

    m_clock.start();
    m_probe->start();
    showLater.start(m_showAfterMs);
    loop.exec();
    hide();
    return outcome;
}
