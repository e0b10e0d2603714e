#pragma once

#include "foreignchrom.h"

#include <QByteArray>

// Reads a peak table written as CSV or text: a header row naming a component
// column and one to four concentration columns, then one component a row.
//
// - The header row is the first line that is not blank. The component column
//   is the one whose header starts with a word of «Компонент», «Наименование»,
//   Name, Compound, Peak (earlier words preferred; letter case does not
//   matter); the concentration columns, in their order, those whose header
//   starts with «Концентрация», «Конц», Amount, Conc or is "%". Other columns
//   are passed over.
// - The separator is a tab when the header holds one, else ";" when it holds
//   one, else ",". A cell may be quoted with double quotes ("" is a quote).
// - Numbers take a decimal point or a decimal comma.
// - UTF-8 with or without a byte order mark, otherwise Windows-1251.
// - A row without a name is left out and counted; so is a named row whose
//   concentration cells are all blank. A row with some blank and some filled
//   concentrations, a cell that is not a number, a missing or repeated
//   column stop the read with the line and column named (ForeignChromError).
ForeignChrom ReadPeakTable(const QByteArray &bytes);
