#pragma once

// Writes method and chromatogram files from the same records the reader uses,
// for tests, benchmarks and the example chromatograms. Every record is written
// with the stored size found in its header field (iLong_*): a stored size above
// the defined size pads the record with FillByte, a smaller one cuts it, zero or
// negative writes nothing. Counts in the headers are written as they stand, so
// a file can claim more or fewer records than it holds; the add* helpers and
// syncCounts() keep them matching the lists. Cut the bytes anywhere with
// QByteArray::left() to get a truncated file.

#include "chromrecords.h"
#include "methodrecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <cstring>
#include <vector>

namespace ChromWriter {

// Bytes that pad records stored longer than defined: never zero, so a reader
// that takes them into a record shows it.
constexpr char FillByte = char(0xEE);

// Appends the first stored bytes of a record of defined size (padded with
// FillByte beyond it); nothing when stored <= 0.
void appendRecord(QByteArray &out, const void *record, int defined, qint64 stored);
template <typename Record> void appendRecord(QByteArray &out, const Record &record, qint64 stored)
{
    appendRecord(out, &record, int(sizeof(Record)), stored);
}

// Writes bytes to a file; false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);

struct MethodImage {
    struct Comp {
        TYPE_COMP info{};
        TYPE_COMP_GRAD grad{};
        std::vector<TYPE_COMP_POINT> points;
    };
    struct Group {
        TYPE_GROUP info{};
        TYPE_GROUP_GRAD grad{};
        std::vector<TYPE_GROUP_POINT> points;
    };

    // Version 1, stored sizes equal to the defined ones, no entries.
    MethodImage();

    TYPE_METHOD method{};
    std::vector<Comp> comps;
    std::vector<Group> groups;

    // Adds an entry with its name and points (each point's dGrad_Conc numbered
    // 1, 2, …) and raises iMax_Comp / iMax_Group and iNum_PointAll to match.
    Comp &addComp(const QString &name, int points = 0);
    Group &addGroup(const QString &name, int points = 0);
    // Sets iMax_Comp, iMax_Group and every iNum_PointAll from the lists.
    void syncCounts();

    // The method as it stands: method record, then the listed entries.
    QByteArray write() const;
};

struct ChromImage {
    // Version 14, stored sizes equal to the defined ones, no channels, no
    // peaks, no identification records (counts -1), no method, no journal.
    ChromImage();

    INFORM_CHROM header{};
    std::vector<std::vector<rec::Integer>>
        signal;             // per channel; shorter channels are padded with 0
    QByteArray methodBytes; // section 3 as written
    QByteArray calc;        // section 4 as written
    std::array<std::vector<INFORM_PEAK>, 10> peaks;
    std::vector<INFORM_IDENT> idents;
    std::vector<INFORM_IDENT> groups;
    std::vector<INFORM_STATIC> statics;
    std::vector<INFORM_JOURNAL> journal;

    void setMethod(const MethodImage &method) { methodBytes = method.write(); }
    INFORM_IDENT &addIdent(int compIndex, double conc1, double conc2, double conc3, double conc4);
    INFORM_IDENT &addGroup(int groupIndex, double conc1, double conc2, double conc3, double conc4);

    // Sets the header's counts and section lengths from what the image holds:
    // bNum_BasWrk, lChrom_Long, lSize_Method, iLong_Calc, iChrom_NP,
    // iChrom_Ident, iChrom_Group, bOut_Static and iNum_Journal.
    void syncCounts();

    // The file as it stands. The signal is written for bNum_BasWrk channels of
    // lChrom_Long samples, from the lists (0 where they hold nothing); peaks,
    // records and journal entries are the listed ones, with the stored sizes of
    // the header.
    QByteArray write() const;
};

// A record with every byte set to value: shows which bytes a reader took.
template <typename Record> Record filledRecord(unsigned char value)
{
    Record record;
    std::memset(&record, value, sizeof record);
    return record;
}

// Sets the field at offset of a record (offsetof(Record, field)): for tests
// that pick the field from a table. A pointer or reference to a field of a
// packed record may be misaligned; this copies bytes instead.
template <typename Record, typename Value>
void setField(Record &record, std::size_t offset, Value value)
{
    if (offset + sizeof value <= sizeof record)
        std::memcpy(reinterpret_cast<char *>(&record) + offset, &value, sizeof value);
}

// Overwrites the bytes of one field at offset in a written file: for headers
// that claim what the writer could not produce (a signal of INT_MAX samples).
template <typename Value> void patchField(QByteArray &bytes, qsizetype offset, Value value)
{
    if (offset >= 0 && offset + qsizetype(sizeof value) <= bytes.size())
        std::memcpy(bytes.data() + offset, &value, sizeof value);
}

} // namespace ChromWriter
