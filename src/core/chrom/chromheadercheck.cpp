#include "chromheadercheck.h"

namespace ChromHeaderCheck {

namespace {

// A record size: not negative, at most MostStoredFactor times the defined
// size, and positive when its section holds any record.
QString recordSizeFault(const char *what, qint64 stored, qint64 defined, bool hasRecords)
{
    const qint64 most = defined * MostStoredFactor;
    if (stored < 0 || stored > most || (hasRecords && stored == 0))
        return QStringLiteral("размер записи %1 %2 байт (допустимо от %3 до %4)")
            .arg(QString::fromUtf8(what))
            .arg(stored)
            .arg(hasRecords ? 1 : 0)
            .arg(most);
    return {};
}

QString negativeFault(const char *what, qint64 value, qint64 least)
{
    if (value < least)
        return QStringLiteral("%1: %2, меньше нуля").arg(QString::fromUtf8(what)).arg(value);
    return {};
}

} // namespace

QString versionFault(int version)
{
    if (version < OldestVersion || version > CurrentVersion)
        return QStringLiteral("версия формата %1 программе не известна (известны %2–%3)")
            .arg(version)
            .arg(OldestVersion)
            .arg(CurrentVersion);
    return {};
}

QString headerSizeFault(qint64 storedSize)
{
    const qint64 most = qint64(sizeof(INFORM_CHROM)) * MostStoredFactor;
    if (storedSize < ShortestHeader || storedSize > most)
        return QStringLiteral("заголовок записан в %1 байтах (у хроматограммы от %2 до %3)")
            .arg(storedSize)
            .arg(ShortestHeader)
            .arg(most);
    return {};
}

QString structureFault(const INFORM_CHROM &h)
{
    // Copies: no reference into a packed record.
    qint64 peaks = 0;
    for (int c = 0; c < 10; ++c) {
        const qint64 last = h.iChrom_NP[c];
        if (QString fault = negativeFault("число пиков канала", last + 1, 0); !fault.isEmpty())
            return fault;
        peaks += last + 1;
    }
    const qint64 idents = qint64(h.iChrom_Ident) + 1;
    const qint64 groups = qint64(h.iChrom_Group) + 1;
    const qint64 journal = h.iNum_Journal;
    const struct {
        const char *what;
        qint64 value;
    } counts[] = {
        {"число идентифицированных компонентов", idents},
        {"число идентифицированных групп", groups},
        {"число записей журнала", journal},
        {"длина метода", h.lSize_Method},
        {"длина текста расчёта", h.iLong_Calc},
        {"число точек сигнала", h.lChrom_Long},
    };
    for (const auto &count : counts)
        if (QString fault = negativeFault(count.what, count.value, 0); !fault.isEmpty())
            return fault;

    const struct {
        const char *what;
        qint64 stored;
        qint64 defined;
        bool hasRecords;
    } records[] = {
        {"пика", h.iLong_Peak, qint64(sizeof(INFORM_PEAK)), peaks > 0},
        {"компонента", h.iLong_Ident, qint64(sizeof(INFORM_IDENT)), idents > 0},
        {"группы", h.iLong_Group, qint64(sizeof(INFORM_IDENT)), groups > 0},
        {"статистики", h.iLong_Static, qint64(sizeof(INFORM_STATIC)),
         idents > 0 && h.bOut_Static != 0},
        {"журнала", h.iLong_Journal, qint64(sizeof(INFORM_JOURNAL)), journal > 0},
    };
    for (const auto &record : records)
        if (QString fault =
                recordSizeFault(record.what, record.stored, record.defined, record.hasRecords);
            !fault.isEmpty())
            return fault;
    return {};
}

} // namespace ChromHeaderCheck
