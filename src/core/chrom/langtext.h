#pragma once

#include <QString>

// Selects the language of two-line texts: 1 shows the first (Russian) line,
// 2 the second (English) line. Starts at 0; the first pick turns any value
// other than 1 or 2 into 1.
extern int LangIndex;

// Picks one line of a two-line text "Russian\r\nEnglish" by LangIndex. Lines end
// at CR, LF or CR LF; blanks at either end of a line belong to it.
QString GetLangText(const QString &text);
