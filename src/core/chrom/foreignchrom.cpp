#include "foreignchrom.h"

#include "recordfields.h"

#include <QStringDecoder>

QString DecodeForeignText(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeCp1251(bytes.data(), bytes.size());
}

bool ParseForeignNumber(QString text, double &value)
{
    text = text.trimmed();
    text.remove(QChar(0x00A0)); // a no-break space some programs put between digit groups
    if (text.isEmpty())
        return false;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
