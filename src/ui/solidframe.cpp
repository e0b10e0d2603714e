#include "solidframe.h"

#include <QFrame>
#include <QPalette>

void useSolidFrame(QFrame *frame)
{
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    // A plain box is drawn in the window-text colour; the outline colour of
    // the other fields (Fusion's) is the window colour darkened.
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Window).darker(140));
    frame->setPalette(palette);
}
