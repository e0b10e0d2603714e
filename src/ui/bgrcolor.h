#pragma once

#include <QColor>
#include <QtGlobal>

// Colours of the program's look are written as 0xBBGGRR values (blue in the high
// byte, red in the low byte); this turns one into a QColor.
inline QColor bgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
