#pragma once

#include <algorithm>
#include <vector>

// The middle value of a benchmark's timed runs (the upper middle for an even
// count): steadier than the mean on a machine that other work disturbs.
template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
