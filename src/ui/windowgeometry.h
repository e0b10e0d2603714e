#pragma once

#include <QSize>

class QWidget;

// Sizes of top-level windows and dialogs against the screen they open on: a
// window is never larger than the screen's available area (less room for the
// title bar and the frame the window manager adds), so its title-bar buttons,
// scroll bars and lower buttons stay reachable on a small screen or at a large
// scale factor.
namespace WindowGeometry {

// The room a window's client area may take on the widget's screen (the
// primary screen when it has none yet).
QSize available(const QWidget *widget);

// Resizes to the designed size, bounded by the available room, and centres
// the window on its screen.
void fitToScreen(QWidget *window, QSize designed);

// Lowers the window's size (and its minimum size) to the available room when
// it is larger; centres it when it had to shrink.
void keepOnScreen(QWidget *window);

// The width a title bar needs to show the window's title whole, with the
// program's name the title bar adds after it, the window's icon and its
// buttons.
int titleWidth(const QWidget *window);

// Raises the window's minimum width to its title's width, within the
// available room.
void showTitleWhole(QWidget *window);

} // namespace WindowGeometry
