#pragma once

#include <QString>

// Texts from files and the catalogue (names, file names, operators) as the
// text output prints them: control characters (ESC, BEL, CR, LF, TAB, DEL,
// the C1 controls) and the Unicode line and paragraph separators are written
// as escapes (\e, \a, \r, \n, \t, \x7F, \u2028), so a name can neither move
// the terminal's cursor, ring its bell or colour it, nor start a line of its
// own that passes for the tool's output. Everything else stays as it is.
QString printableText(const QString &text);
