#include "chromformat.h"

#include <QFileInfo>

ChromFormat ChromFormatOf(const QString &path, const QByteArray &head)
{
    if (head.startsWith("CDF") || head.startsWith("\x89HDF\r\n\x1a\n"))
        return ChromFormat::Andi;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cdf") || suffix == QLatin1String("nc"))
        return ChromFormat::Andi;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return ChromFormat::Csv;
    return ChromFormat::Chr;
}

QString ChromFormatKey(ChromFormat format)
{
    switch (format) {
    case ChromFormat::Andi:
        return QStringLiteral("andi");
    case ChromFormat::Csv:
        return QStringLiteral("csv");
    case ChromFormat::Chr:
        break;
    }
    return QStringLiteral("chr");
}

bool IsChromFolderName(const QString &name)
{
    return name.endsWith(QLatin1String(".chr"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".cdf"), Qt::CaseInsensitive);
}

bool IsChromFileName(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == QLatin1String("chr") || suffix == QLatin1String("cdf")
           || suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}
