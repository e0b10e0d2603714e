#pragma once

// Stream helpers of the chromatogram module's readers (internal). Each takes
// the stream's size from the caller: a load asks for it once.

#include "tchrommodule.h"

#include <QIODevice>

#include <algorithm>

namespace RecordStream {

// Moves to pos, kept within 0 … size of the stream: positions computed from
// damaged sizes may point anywhere.
inline void seekTo(QIODevice &stream, qint64 size, qint64 pos)
{
    pos = std::clamp<qint64>(pos, 0, std::max<qint64>(size, 0));
    if (stream.pos() != pos)
        stream.seek(pos);
}

// A stored size as a byte count: negative sizes count as 0.
inline qint64 storedSize(qint64 size)
{
    return std::max<qint64>(size, 0);
}

// Where count records of stored size stored, read one after another with
// ReadStruct from the current position, would leave the stream; used to step
// over records that are not kept. 64-bit throughout, so no count or size can
// overflow.
inline void skipRecords(QIODevice &stream, qint64 size, qint64 count, qint64 stored)
{
    if (count <= 0)
        return;
    const qint64 last = std::max<qint64>(size - 1, 0);
    const qint64 pos = stream.pos();
    const qint64 step = storedSize(stored);
    qint64 target = last;
    if (step == 0)
        target = pos;
    else if (pos < last && count <= (last - pos) / step)
        target = pos + count * step;
    seekTo(stream, size, std::min(target, last));
}

// Reads count records of stored size stored into items[0 … count - 1]. Once a
// record leaves the position where it found it (a zero stored size, or the
// stream's last byte reached) every further record would read the same bytes,
// so the rest are copies of it.
template <typename Record>
void readRecords(QIODevice &stream, qint64 size, Record *items, qint64 count, int stored)
{
    for (qint64 i = 0; i < count; ++i) {
        const qint64 before = stream.pos();
        TChromModule::ReadStruct(stream, size, items[i], stored);
        if (stream.pos() == before) {
            std::fill(items + i + 1, items + count, items[i]);
            return;
        }
    }
}

} // namespace RecordStream
