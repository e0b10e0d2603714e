#include "reportfonts.h"

#include "reporterror.h"
#include "reportunits.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

namespace ReportFonts {

namespace {

QString replacementOf(const QString &family)
{
    // Both Windows sans-serif faces of the layouts share Arial's metrics.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0
        || family.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0
        || family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    return {};
}

bool installed(const QString &family)
{
    if (family.isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

} // namespace

QString resolve(const QString &family)
{
    // Pages may be drawn on several threads at once (page pictures).
    static QMutex lock;
    static QHash<QString, QString> resolved;
    const QMutexLocker locker(&lock);
    if (const auto it = resolved.constFind(family); it != resolved.constEnd())
        return *it;
    QString result;
    if (installed(family))
        result = family;
    else if (const QString replacement = replacementOf(family); installed(replacement))
        result = replacement;
    resolved.insert(family, result);
    return result;
}

QStringList missing(const QStringList &families)
{
    QStringList result;
    for (const QString &family : families) {
        if (!resolve(family).isEmpty())
            continue;
        const QString replacement = replacementOf(family);
        result << (replacement.isEmpty() ? family
                                         : QStringLiteral("%1 (или %2)").arg(family, replacement));
    }
    result.removeDuplicates();
    return result;
}

void require(const QStringList &families)
{
    const QStringList absent = missing(families);
    if (absent.isEmpty())
        return;
    throw ReportError(QStringLiteral("Для отчета нужны шрифты, которые не установлены: %1. "
                                     "В Debian установите пакет fonts-liberation2.")
                          .arg(absent.join(QStringLiteral(", "))));
}

QFont font(const ReportFont &font, double paintScale)
{
    QFont result(resolve(font.family));
    // Units are 1/96 inch and points 1/72. A painter that scales by paintScale
    // would scale the font as well, so its point size is divided by it.
    result.setPointSizeF(font.size * 72.0 / ReportUnits::PerInch / paintScale);
    result.setBold(font.bold);
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

} // namespace ReportFonts
