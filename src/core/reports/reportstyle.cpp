#include "reportstyle.h"

namespace ReportStyles {

CellStyle valueHeader()
{
    CellStyle style;
    style.fill = QColor(0xE4, 0xE4, 0xE4);
    style.font.bold = true;
    // The window-text colour; black on every standard palette, and a report
    // must not depend on the desktop's theme.
    style.font.color = Qt::black;
    style.frame = {ReportFrame::All, QColor(0x80, 0x80, 0x80), 0.5};
    style.hAlign = CellStyle::HAlign::Center;
    return style;
}

CellStyle value()
{
    CellStyle style;
    style.fill = Qt::white;
    style.frame = {ReportFrame::All, QColor(0xC0, 0xC0, 0xC0), 0.5};
    return style;
}

CellStyle subTopicHeader()
{
    CellStyle style;
    style.font.size = 13;
    style.font.bold = true;
    return style;
}

} // namespace ReportStyles
