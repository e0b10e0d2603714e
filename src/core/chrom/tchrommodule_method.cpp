// Reading a method: the method record, then each component and each group with
// its calibration record and calibration points.

#include "chrom/langtext.h"
#include "chrom/recordstream.h"
#include "chrom/tchrommodule.h"
#include "common/dialogs.h"

#include <QIODevice>

#include <exception>

using namespace RecordStream;

namespace {

// Memory a read may take for its lists: twice the bytes of the stream from
// start, plus 1 MB. A list the file could really hold fits easily; a damaged
// count that would need more is refused instead of exhausting memory.
qint64 budgetFor(const QIODevice &stream, qint64 start)
{
    return 2 * std::max<qint64>(stream.size() - start, 0) + (qint64(1) << 20);
}

// Reads one component or group of the method. Entries below the capacity are
// read into target; the others into scratch, only to find where the next one
// starts. Points are kept only in target entries.
template <typename Point, typename Entry, typename Info, typename Reserve>
void readEntry(QIODevice &stream, Entry &entry, Info Entry::*info, int infoSize, int gradSize,
               int pointSize, bool keep, const Reserve &reserve)
{
    TChromModule::ReadStruct(stream, entry.*info, infoSize);
    TChromModule::ReadStruct(stream, entry.GradInfo, gradSize);
    const qint64 points = entry.GradInfo.iNum_PointAll;
    if (points <= 0)
        return; // the list keeps what it held
    if (!keep) {
        skipRecords(stream, points, pointSize);
        return;
    }
    reserve(points * qint64(sizeof(Point)));
    entry.GradPointList.resize(size_t(points));
    readRecords(stream, entry.GradPointList.data(), points, pointSize);
}

} // namespace

void TChromModule::LoadMethodFromStream(QIODevice &Stream)
{
    m_methodReadFailed = false;
    const bool ownBudget = !m_inChromLoad;
    if (ownBudget)
        m_memoryBudget = budgetFor(Stream, Stream.pos());
    try {
        readMethod(Stream);
    } catch (const std::exception &) {
        m_methodReadFailed = true;
        if (AllowErrorMessages)
            m_dialogs.error(
                GetLangText(QStringLiteral("Ошибка загрузки метода\r\nError of loading method")));
    }
}

void TChromModule::readMethod(QIODevice &Stream)
{
    const qint64 start = Stream.pos();
    TYPE_METHOD prefix{};
    ReadStruct(Stream, &prefix, MethodPrefixSize, MethodPrefixSize);
    seekTo(Stream, start);
    ReadStruct(Stream, method, prefix.iLong_Method);
    seekTo(Stream, start + storedSize(method.iLong_Method));

    // The counts say what is held: none until read, then at most the capacity.
    const qint64 comps = method.iMax_Comp;
    const qint64 groups = method.iMax_Group;
    method.iMax_Comp = 0;
    method.iMax_Group = 0;
    const auto reserve = [this](qint64 bytes) { reserveMemory(bytes); };

    TChromComp scratchComp;
    for (qint64 c = 0; c < comps; ++c) {
        const bool keep = c < MaxMethodComps;
        const qint64 before = Stream.pos();
        readEntry<TYPE_COMP_POINT>(Stream, keep ? methCOMPS[c] : scratchComp, &TChromComp::CompInfo,
                                   method.iLong_Comp, method.iLong_Comp_Grad,
                                   method.iLong_Comp_Point, keep, reserve);
        if (keep)
            method.iMax_Comp = rec::Integer(c + 1);
        else if (Stream.pos() == before)
            break; // every further surplus component would end where it started
    }

    TChromGroup scratchGroup;
    for (qint64 g = 0; g < groups; ++g) {
        const bool keep = g < MaxMethodGroups;
        const qint64 before = Stream.pos();
        readEntry<TYPE_GROUP_POINT>(
            Stream, keep ? methGROUPS[g] : scratchGroup, &TChromGroup::GroupInfo,
            method.iLong_Group, method.iLong_Group_Grad, method.iLong_Group_Point, keep, reserve);
        if (keep)
            method.iMax_Group = rec::Integer(g + 1);
        else if (Stream.pos() == before)
            break;
    }
}
