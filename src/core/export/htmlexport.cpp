#include "htmlexport.h"

#include "checkedsavefile.h"
#include "exportunits.h"
#include "pictureitem.h"
#include "reportfonts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>

namespace HtmlExport {

namespace {

QString px(double units)
{
    return QString::number(units, 'f', 2) + QStringLiteral("px");
}

QString fontKey(const ReportFont &font)
{
    return QStringLiteral("%1|%2|%3|%4")
        .arg(font.family)
        .arg(font.size)
        .arg(font.bold)
        .arg(font.color.rgb());
}

// The families a browser tries: the one the layout names, then the metric
// twin the report printed with.
QString families(const QString &family)
{
    return QStringLiteral("'%1',Arial,'Liberation Sans',sans-serif").arg(family);
}

// A class per font: a line's box is as tall as the font, so the baseline
// lies the font's ascent below the box's top.
class FontClasses
{
public:
    explicit FontClasses(const PageSource &pages)
    {
        for (int index = 0; index < pages.pageCount(); ++index) {
            const std::shared_ptr<const PreparedPage> page = pages.page(index);
            for (const PreparedItem &item : page->items)
                if (item.kind == PreparedItem::Kind::Text && !item.lines.empty())
                    add(item.font);
        }
    }

    QString css() const { return m_css; }
    QString className(const ReportFont &font) const { return m_classes.value(fontKey(font)); }
    double ascent(const ReportFont &font) const { return m_ascents.value(fontKey(font)); }

private:
    void add(const ReportFont &font)
    {
        const QString key = fontKey(font);
        if (m_classes.contains(key))
            return;
        QFont qfont = ReportFonts::font(font);
        qfont.setPixelSize(1000);
        const QFontMetricsF metrics(qfont);
        const double scale = font.size / 1000.0;
        const double ascent = metrics.ascent() * scale;
        const double height = (metrics.ascent() + metrics.descent()) * scale;
        const QString name = QStringLiteral("f%1").arg(m_classes.size());
        m_classes.insert(key, name);
        m_ascents.insert(key, ascent);
        m_css += QStringLiteral(".%1{font:%2 %3/%4 %5;color:%6}\n")
                     .arg(name, font.bold ? QStringLiteral("bold") : QStringLiteral("normal"),
                          px(font.size), px(height), families(font.family),
                          ExportUnits::hex(font.color));
    }

    QHash<QString, QString> m_classes;
    QHash<QString, double> m_ascents;
    QString m_css;
};

QString box(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4")
        .arg(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
}

QString borders(const ReportFrame &frame)
{
    if (frame.sides == 0)
        return {};
    const QString line =
        QStringLiteral("%1 solid %2").arg(px(frame.width), ExportUnits::hex(frame.color));
    QString css;
    const std::pair<int, const char *> sides[] = {{ReportFrame::Left, "left"},
                                                  {ReportFrame::Top, "top"},
                                                  {ReportFrame::Right, "right"},
                                                  {ReportFrame::Bottom, "bottom"}};
    for (const auto &[side, name] : sides)
        if (frame.sides & side)
            css += QStringLiteral(";border-%1:%2").arg(QLatin1String(name), line);
    return css;
}

void writeItem(QString &html, const PreparedItem &item, const FontClasses &fonts)
{
    switch (item.kind) {
    case PreparedItem::Kind::Gradient:
        html += QStringLiteral("<div class=\"b\" style=\"%1;background:linear-gradient(%2,%3)\">"
                               "</div>\n")
                    .arg(box(item.rect), ExportUnits::hex(item.topColor),
                         ExportUnits::hex(item.bottomColor));
        return;
    case PreparedItem::Kind::Picture: {
        const QColor fill = item.fill.isValid() ? item.fill : QColor(Qt::white);
        html += QStringLiteral("<div class=\"b\" style=\"%1;background:%2%3\">")
                    .arg(box(item.rect), ExportUnits::hex(fill), borders(item.frame));
        const QByteArray png = PictureItem::png(item);
        if (!png.isEmpty())
            html += QStringLiteral("<img alt=\"\" src=\"data:image/png;base64,")
                    + QString::fromLatin1(png.toBase64()) + QStringLiteral("\">");
        html += QStringLiteral("</div>\n");
        return;
    }
    case PreparedItem::Kind::Text:
        break;
    }
    if (item.fill.isValid() || item.frame.sides != 0) {
        html += QStringLiteral("<div class=\"b\" style=\"%1%2%3\"></div>\n")
                    .arg(box(item.rect),
                         item.fill.isValid()
                             ? QStringLiteral(";background:") + ExportUnits::hex(item.fill)
                             : QString(),
                         borders(item.frame));
    }
    if (item.lines.empty())
        return;
    const QString name = fonts.className(item.font);
    const double ascent = fonts.ascent(item.font);
    for (const PreparedLine &line : item.lines)
        html += QStringLiteral("<div class=\"t %1\" style=\"left:%2;top:%3\">%4</div>\n")
                    .arg(name, px(line.baseline.x()), px(line.baseline.y() - ascent),
                         line.text.toHtmlEscaped());
}

} // namespace

void write(const PageSource &pages, const QString &fileName, const ExportProgress &progress)
{
    const FontClasses fonts(pages);
    CheckedSaveFile file(fileName);
    file.create();
    QString html =
        QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"generator\" content=\"VelmarIdent\">\n<title>%1</title>\n"
                       "<style>\n"
                       "body{margin:0;padding:8px;background:#808080}\n"
                       ".page{position:relative;overflow:hidden;background:#ffffff;"
                       "margin:0 0 8px 0}\n"
                       ".b{position:absolute;box-sizing:border-box;overflow:hidden}\n"
                       ".b img{display:block}\n"
                       ".t{position:absolute;white-space:pre}\n")
            .arg(QFileInfo(fileName).completeBaseName().toHtmlEscaped());
    html += fonts.css();
    html += QStringLiteral("</style>\n</head>\n<body>\n");
    file.write(html.toUtf8());
    for (int index = 0; index < pages.pageCount(); ++index) {
        const std::shared_ptr<const PreparedPage> held = pages.page(index);
        const PreparedPage &page = *held;
        html = QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(px(page.size.width()), px(page.size.height()));
        for (const PreparedItem &item : page.items)
            writeItem(html, item, fonts);
        html += QStringLiteral("</div>\n");
        file.write(html.toUtf8());
        progress.pageDone(index + 1, pages.pageCount());
    }
    file.write(QByteArrayLiteral("</body>\n</html>\n"));
    file.commit();
}

void write(const PreparedReport &report, const QString &fileName, const ExportProgress &progress)
{
    write(ReportPages(report), fileName, progress);
}

} // namespace HtmlExport
