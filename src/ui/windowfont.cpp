#include "windowfont.h"

#include <QApplication>

namespace WindowFont {

QFont font(int pixelSize)
{
    QFont result(QStringLiteral("Arial"));
    result.setPixelSize(pixelSize);
    return result;
}

void applyToApplication()
{
    QApplication::setFont(font());
}

} // namespace WindowFont
