#pragma once

#include <QString>
#include <vector>

// One type offered for name synchronisation; Enabled = the type is chosen.
struct ThemeMemoryRow {
    int Theme = 0;
    QString Name;
    bool Enabled = false;
};

using TThemeMemoryList = std::vector<ThemeMemoryRow>;
