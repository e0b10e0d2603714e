/*
 * Turns the dataset's range setting into an inclusive, 0-based row span.
 */
#include "reportdataset.h"

#include <algorithm>

bool ReportDataset::rangeRows(int startRow, int &first, int &last) const
{
    const int rows = rowCount();
    if (rows <= 0)
        return false;
    first = 0;
    if (rangeBegin == RangeBegin::Current)
        first = std::clamp(startRow, 0, rows - 1);
    switch (rangeEnd) {
    case RangeEnd::Last:
        last = rows - 1;
        break;
    case RangeEnd::Current:
        last = first;
        break;
    case RangeEnd::Count:
        if (rangeEndCount <= 0)
            return false;
        // The walk stops earlier at the last row.
        last = int(std::min<qint64>(qint64(first) + rangeEndCount - 1, rows - 1));
        break;
    }
    return first <= last;
}
