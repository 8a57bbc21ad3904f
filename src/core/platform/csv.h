#pragma once

// Fields of the CSV files the program writes. Every text cell of every CSV goes through CsvField,
// the one place that keeps a spreadsheet from running what a cell holds.

#include <string>
#include <string_view>

namespace numora {

// A text cell as written to a CSV line. A text that a spreadsheet would take for a formula (it
// begins with "=", "+", "-", "@", a tab or a carriage return: a roster name "=1+1" or
// "=cmd|' /C calc'!A0"), also after blanks, gets an apostrophe in front, which Excel and
// LibreOffice Calc both show as text and never evaluate, also when the import trims blanks (a
// leading blank would not hold then). The field is put in double quotes (inner quotes doubled) when
// it holds a comma, a quote or a line break. Numbers and the school code's ="01234" are written by
// their callers, not here.
std::string CsvField(std::string_view text);

// True when a spreadsheet would read the text (after any blanks) as the start of a formula.
bool StartsLikeFormula(std::string_view text);

}  // namespace numora
