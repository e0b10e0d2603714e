#include "tmainidentform.h"

#include "version.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>

TMainIdentForm::TMainIdentForm(QWidget *parent)
    : QMainWindow(parent)
    , m_pages(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("Идентификация смесей") + QStringLiteral("  v.")
                   + GetExeVersion());
    setCentralWidget(m_pages);
    statusBar()->showMessage(QString());
    resize(890, 627);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMainIdentForm::BringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}
