#include "textlayouter.h"

#include "reportfonts.h"
#include "reportunits.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr double PixelsPerUnit = ReportUnits::LayoutDpi / ReportUnits::PerInch;

QString fontKey(const ReportFont &font)
{
    return QStringLiteral("%1|%2|%3").arg(font.family).arg(font.size).arg(font.bold);
}

// Line breaks of the text in the layout's own separator; carriage returns go.
QString normalised(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('\r'));
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

} // namespace

double TextLayouter::Block::height(const CellStyle &style) const
{
    const double lines = double(this->lines.size());
    return lines * lineHeight - style.lineSpacing + 2 * style.gapY;
}

TextLayouter::TextLayouter()
    : m_device(1, 1, QImage::Format_RGB32)
{
    const int dotsPerMeter = int(std::lround(ReportUnits::LayoutDpi / 0.0254));
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

TextLayouter::~TextLayouter() = default;

TextLayouter::FontEntry &TextLayouter::fontFor(const ReportFont &font)
{
    // Cells in a row mostly share one font.
    if (m_lastEntry && font == m_lastFont)
        return *m_lastEntry;
    const QString key = fontKey(font);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        FontEntry entry;
        entry.id = int(m_fonts.size());
        entry.font = QFont(ReportFonts::font(font), &m_device);
        const QFontMetricsF metrics(entry.font, &m_device);
        entry.ascent = metrics.ascent() / PixelsPerUnit;
        entry.height = metrics.height() / PixelsPerUnit;
        it = m_fonts.emplace(key, entry).first;
    }
    m_lastFont = font;
    m_lastEntry = &it->second;
    return it->second;
}

double TextLayouter::textWidth(const QString &text, const ReportFont &font)
{
    FontEntry &entry = fontFor(font);
    return QFontMetricsF(entry.font, &m_device).horizontalAdvance(text) / PixelsPerUnit;
}

const TextLayouter::Block &TextLayouter::layout(const QString &text, const CellStyle &style,
                                                double width)
{
    const double inner = std::max(1.0, width - 2 * style.gapX);
    FontEntry &entry = fontFor(style.font);
    // Font, width in thousandths of a unit, line spacing, text.
    m_key.resize(0);
    m_key += QChar(char16_t(entry.id));
    m_key += QString::number(qint64(std::llround(inner * 1000)));
    m_key += QLatin1Char('|');
    m_key += QString::number(qint64(std::llround(style.lineSpacing * 1000)));
    m_key += QLatin1Char('|');
    m_key += text;
    if (const auto it = m_cache.find(m_key); it != m_cache.end())
        return it->second;
    QString key = m_key;

    Block block;
    block.ascent = entry.ascent;
    block.fontHeight = entry.height;
    block.lineHeight = entry.height + style.lineSpacing;

    const QString laid = normalised(text);
    const QFontMetricsF metrics(entry.font, &m_device);
    const double innerPixels = inner * PixelsPerUnit;
    const double oneLine =
        laid.contains(QChar::LineSeparator) ? -1 : metrics.horizontalAdvance(laid);
    if (oneLine >= 0 && oneLine <= innerPixels) {
        // Most cells hold one short line: no layout needed.
        block.lines.push_back(text);
        block.widths.push_back(oneLine / PixelsPerUnit);
    } else {
        QTextLayout layout(laid, entry.font, &m_device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(innerPixels);
            QString part = laid.mid(line.textStart(), line.textLength());
            while (part.endsWith(QChar::LineSeparator))
                part.chop(1);
            block.lines.push_back(part);
            block.widths.push_back(
                metrics.horizontalAdvance(part.trimmed().isEmpty() ? QString() : part)
                / PixelsPerUnit);
        }
        layout.endLayout();
        if (block.lines.empty()) {
            block.lines.push_back(QString());
            block.widths.push_back(0);
        }
    }
    return m_cache.emplace(std::move(key), std::move(block)).first->second;
}

std::vector<PreparedLine> TextLayouter::place(const Block &block, const CellStyle &style,
                                              const QRectF &rect, int first, int count)
{
    std::vector<PreparedLine> result;
    const int last = std::min(int(block.lines.size()), first + count);
    if (first >= last)
        return result;
    const double textHeight = (last - first) * block.lineHeight - style.lineSpacing;
    double top = rect.top() + style.gapY;
    if (style.vAlign == CellStyle::VAlign::Center)
        top = rect.top() + (rect.height() - textHeight) / 2;
    else if (style.vAlign == CellStyle::VAlign::Bottom)
        top = rect.bottom() - style.gapY - textHeight;
    const double inner = rect.width() - 2 * style.gapX;
    for (int i = first; i < last; ++i) {
        const QString &text = block.lines[std::size_t(i)];
        if (text.trimmed().isEmpty()) {
            top += block.lineHeight;
            continue;
        }
        double x = rect.left() + style.gapX;
        const double width = block.widths[std::size_t(i)];
        if (style.hAlign == CellStyle::HAlign::Center)
            x += (inner - width) / 2;
        else if (style.hAlign == CellStyle::HAlign::Right)
            x += inner - width;
        result.push_back({text, QPointF(x, top + block.ascent)});
        top += block.lineHeight;
    }
    return result;
}
