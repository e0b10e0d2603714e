#include "windowgeometry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowGeometry {

namespace {

// What the window manager adds around the client area: a title bar and a
// frame, scaled with the screen's fonts. A window that knows its frame
// already (shown before) uses it.
QSize frameAllowance(const QWidget *window)
{
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    if (window->isVisible() && known.isValid() && !known.isEmpty())
        return known;
    const int title = window->fontMetrics().height() * 2;
    return QSize(8, title + 8);
}

const QScreen *screenOf(const QWidget *widget)
{
    if (const QScreen *screen = widget->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

void centre(QWidget *window)
{
    if (const QScreen *screen = screenOf(window)) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        const QPoint corner = screen->availableGeometry().topLeft();
        window->move(qMax(frame.left(), corner.x()), qMax(frame.top(), corner.y()));
    }
}

} // namespace

QSize available(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (screen->availableGeometry().size() - frameAllowance(widget))
        .expandedTo(QSize(200, 150));
}

void fitToScreen(QWidget *window, QSize designed)
{
    const QSize room = available(window);
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(designed.boundedTo(room));
    centre(window);
}

void keepOnScreen(QWidget *window)
{
    const QSize room = available(window);
    const QSize size =
        window->isVisible() ? window->size() : window->sizeHint().expandedTo(window->size());
    if (size.width() <= room.width() && size.height() <= room.height())
        return;
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(size.boundedTo(room));
    centre(window);
}

int titleWidth(const QWidget *window)
{
    QString shown = window->windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += QStringLiteral(" — ") + program;
    // Window managers write titles in a bold face of about the window's font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int button = metrics.height() * 2;
    return metrics.horizontalAdvance(shown) + 4 * button;
}

void showTitleWhole(QWidget *window)
{
    const int width = std::min(titleWidth(window), available(window).width());
    window->setMinimumWidth(std::max(window->minimumWidth(), width));
}

} // namespace WindowGeometry
