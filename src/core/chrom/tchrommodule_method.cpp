// Reading a method: the method record, then each component and each group with
// its calibration record and calibration points.

#include "langtext.h"
#include "recordstream.h"
#include "tchrommodule.h"

#include <QIODevice>

#include <algorithm>
#include <exception>

using namespace RecordStream;

namespace {

// Point lists that entries without points of their own may keep from older
// methods, in bytes, before they are let go.
constexpr qint64 MaxKeptPointBytes = qint64(16) << 20;

// Memory a read may take for its lists: twice the bytes of the stream from
// start, plus 1 MB. A list the file could really hold fits easily; a damaged
// count that would need more is refused instead of exhausting memory.
qint64 budgetFor(qint64 size, qint64 start)
{
    return 2 * std::max<qint64>(size - start, 0) + (qint64(1) << 20);
}

// Reads one component or group of the method. Entries below the capacity are
// read into target; the others into scratch, only to find where the next one
// starts. Points are kept only in target entries.
template <typename Point, typename Entry, typename Info, typename Reserve>
void readEntry(QIODevice &stream, qint64 size, Entry &entry, Info Entry::*info, int infoSize,
               int gradSize, int pointSize, bool keep, const Reserve &reserve)
{
    TChromModule::ReadStruct(stream, size, entry.*info, infoSize);
    TChromModule::ReadStruct(stream, size, entry.GradInfo, gradSize);
    const qint64 points = entry.GradInfo.iNum_PointAll;
    if (points <= 0)
        return; // the list keeps what it held
    if (!keep) {
        skipRecords(stream, size, points, pointSize);
        return;
    }
    reserve(points * qint64(sizeof(Point)));
    entry.GradPointList.resize(size_t(points));
    readRecords(stream, size, entry.GradPointList.data(), points, pointSize);
}

} // namespace

void TChromModule::LoadMethodFromStream(QIODevice &Stream)
{
    loadMethod(Stream, Stream.size());
}

void TChromModule::loadMethod(QIODevice &Stream, qint64 StreamSize)
{
    m_methodReadFailed = false;
    const bool ownBudget = !m_inChromLoad;
    if (ownBudget) {
        m_memoryBudget = budgetFor(StreamSize, Stream.pos());
        m_problems.clear();
    }
    try {
        readMethod(Stream, StreamSize);
    } catch (const std::exception &error) {
        m_methodReadFailed = true;
        m_problems.append(VelmarError(
            GetLangText(QStringLiteral("Ошибка загрузки метода\r\nError of loading method")),
            ChromReadReason(error), VelmarError::Kind::Damaged));
    }
    // Point lists of entries past the new counts belong to older methods and
    // nothing reads them; freeing them keeps a long run of damaged files from
    // piling up memory. Only entries below the marks can hold one: walking
    // all the entries, most of them never used, cost a batch more than
    // reading the method.
    for (int c = MethodCompCount(); c < m_compListsEnd; ++c)
        std::vector<TYPE_COMP_POINT>().swap(methCOMPS[c].GradPointList);
    for (int g = MethodGroupCount(); g < m_groupListsEnd; ++g)
        std::vector<TYPE_GROUP_POINT>().swap(methGROUPS[g].GradPointList);
    m_compListsEnd = std::min(m_compListsEnd, MethodCompCount());
    m_groupListsEnd = std::min(m_groupListsEnd, MethodGroupCount());

    // Entries without points of their own keep an older list. Should those add
    // up to more than a sound method ever needs, they are let go as well: what
    // this read allocated stays, and that is bounded by the file's size.
    qint64 held = 0;
    for (int c = 0; c < m_compListsEnd; ++c)
        held += qint64(methCOMPS[c].GradPointList.capacity() * sizeof(TYPE_COMP_POINT));
    for (int g = 0; g < m_groupListsEnd; ++g)
        held += qint64(methGROUPS[g].GradPointList.capacity() * sizeof(TYPE_GROUP_POINT));
    if (held > MaxKeptPointBytes) {
        for (int c = 0; c < m_compListsEnd; ++c)
            if (methCOMPS[c].GradInfo.iNum_PointAll <= 0)
                std::vector<TYPE_COMP_POINT>().swap(methCOMPS[c].GradPointList);
        for (int g = 0; g < m_groupListsEnd; ++g)
            if (methGROUPS[g].GradInfo.iNum_PointAll <= 0)
                std::vector<TYPE_GROUP_POINT>().swap(methGROUPS[g].GradPointList);
    }
}

void TChromModule::readMethod(QIODevice &Stream, qint64 size)
{
    const qint64 start = Stream.pos();
    TYPE_METHOD prefix{};
    ReadStruct(Stream, size, &prefix, MethodPrefixSize, MethodPrefixSize);
    seekTo(Stream, size, start);
    ReadStruct(Stream, size, method, prefix.iLong_Method);
    seekTo(Stream, size, start + storedSize(method.iLong_Method));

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
        if (keep) // before the read, which may stop half-way with a list filled
            m_compListsEnd = std::max(m_compListsEnd, int(c + 1));
        readEntry<TYPE_COMP_POINT>(Stream, size, keep ? methCOMPS[c] : scratchComp,
                                   &TChromComp::CompInfo, method.iLong_Comp, method.iLong_Comp_Grad,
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
        if (keep)
            m_groupListsEnd = std::max(m_groupListsEnd, int(g + 1));
        readEntry<TYPE_GROUP_POINT>(
            Stream, size, keep ? methGROUPS[g] : scratchGroup, &TChromGroup::GroupInfo,
            method.iLong_Group, method.iLong_Group_Grad, method.iLong_Group_Point, keep, reserve);
        if (keep)
            method.iMax_Group = rec::Integer(g + 1);
        else if (Stream.pos() == before)
            break;
    }
}
