#include "exportformats.h"

#include <QFileInfo>

QString ExportFilter::dialogFilter() const
{
    QStringList patterns;
    for (const QString &suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    return QStringLiteral("%1 (%2)").arg(caption, patterns.join(QLatin1Char(' ')));
}

namespace ExportFormats {

const std::vector<ExportFilter> &all()
{
    // The OpenDocument formats propose no name; all others "1".
    static const std::vector<ExportFilter> filters{
        {ExportFormat::Pdf,
         QStringLiteral("Документ PDF"),
         {QStringLiteral("pdf")},
         QStringLiteral("1"),
         false},
        {ExportFormat::Rtf,
         QStringLiteral("Документ RTF"),
         {QStringLiteral("rtf")},
         QStringLiteral("1"),
         false},
        {ExportFormat::Html,
         QStringLiteral("Страница HTML"),
         {QStringLiteral("html"), QStringLiteral("htm")},
         QStringLiteral("1"),
         false},
        {ExportFormat::Odt,
         QStringLiteral("Текст OpenDocument"),
         {QStringLiteral("odt")},
         QString(),
         false},
        {ExportFormat::Ods,
         QStringLiteral("Таблица OpenDocument"),
         {QStringLiteral("ods")},
         QString(),
         false},
        {ExportFormat::SpreadsheetXml,
         QStringLiteral("Таблица XML (Excel 2003)"),
         {QStringLiteral("xml")},
         QStringLiteral("1"),
         false},
        {ExportFormat::Xlsx,
         QStringLiteral("Книга Excel"),
         {QStringLiteral("xlsx")},
         QStringLiteral("1"),
         false},
        {ExportFormat::Bmp,
         QStringLiteral("Рисунок BMP"),
         {QStringLiteral("bmp")},
         QStringLiteral("1"),
         true},
        {ExportFormat::Jpeg,
         QStringLiteral("Рисунок JPEG"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")},
         QStringLiteral("1"),
         true},
        {ExportFormat::Gif,
         QStringLiteral("Рисунок GIF"),
         {QStringLiteral("gif")},
         QStringLiteral("1"),
         true},
        {ExportFormat::Tiff,
         QStringLiteral("Рисунок TIFF"),
         {QStringLiteral("tif"), QStringLiteral("tiff")},
         QStringLiteral("1"),
         false},
    };
    return filters;
}

const ExportFilter &filter(ExportFormat format)
{
    for (const ExportFilter &filter : all())
        if (filter.format == format)
            return filter;
    return all().front();
}

std::optional<ExportFormat> forFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const ExportFilter &filter : all())
        if (filter.suffixes.contains(suffix))
            return filter.format;
    return std::nullopt;
}

QString pageFileName(const QString &fileName, int page)
{
    if (page <= 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? fileName : fileName.chopped(suffix.size() + 1);
    const QString number = QStringLiteral("_%1").arg(page);
    return suffix.isEmpty() ? base + number : base + number + QLatin1Char('.') + suffix;
}

} // namespace ExportFormats
