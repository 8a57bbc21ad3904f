#pragma once

// The file names the save dialogs offer: what the file holds, for whom, and the day it was made,
// joined by "_" ("個人タイム_小４_吉田太郎_2026-12-13.pdf"). Characters that a file name cannot
// hold on Windows and blanks are left out of the parts.

#include <string>
#include <string_view>
#include <vector>

#include "core/roster/roster_tables.h"

namespace numora {

// "2026-12-13" for a day (days since 30 December 1899).
std::string FileNameDate(double day);

// The printed time charts as a PDF: one pupil "個人タイム_<学年>_<名前>_<日付>.pdf" (without the
// grade for a teacher or a pupil without one); several "個人タイム_<学年>_<人数>人_<日付>.pdf" (the
// grade when they all share it).
std::string ChartPdfName(const RosterTables& roster, const std::vector<int>& pupils, double day);

// The results browser's printed list as a PDF: "成績一覧_<検索の文字>_<日付>.pdf", or
// "成績一覧_<日付>.pdf" when every run is printed.
std::string BrowserPdfName(std::string_view findText, double day);

// The results browser's list as CSV: "成績一覧_<日付>.csv".
std::string BrowserCsvName(double day);

}  // namespace numora
