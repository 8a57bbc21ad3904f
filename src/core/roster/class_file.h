#pragma once

// The program's own class file 学級名簿.txt beside the roster in the data root. The roster keeps
// its format and meaning (the pupil number is the school-wide, never reused key of a child's runs);
// this file adds, per pupil number, the school's student number (学籍番号), the class (組), the
// attendance number (出席番号), the reading of the name (ふりがな) and whether the pupil is still
// at the school (在籍, 転出, 卒業). Older program copies never open it.
//
// The file is UTF-8 with a byte-order mark (so that a spreadsheet opens it right and ふりがな or a
// student number may hold any character), CR LF line ends, comma-separated cells as the program's
// CSV files are written:
//   年度,2026
//   番号,学籍番号,組,出席番号,ふりがな,在籍
//   12,A0012,1,5,やまだ たろう,在籍
// Pupil numbers that have no line are enrolled and without a class. When a school year is closed,
// the year's file is kept aside as 学級名簿_2025年度.txt.

#include <string>
#include <string_view>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/platform/result.h"
#include "core/roster/roster_tables.h"

namespace numora {

inline constexpr const char* kClassFileName = "学級名簿.txt";
inline constexpr const char* kClassFileYearHeading = "年度";
inline constexpr const char* kClassFileHeadings = "番号,学籍番号,組,出席番号,ふりがな,在籍";

// The class data of a whole school, by pupil number.
struct ClassData {
  int schoolYear = 0;
  std::vector<PupilClass> pupils = std::vector<PupilClass>(kPupilSlots);
};

std::string ClassFilePath(const InstallationSettings& installation);
// 学級名簿_2025年度.txt in the data root: the class data of a closed school year.
std::string ClassYearFilePath(const InstallationSettings& installation, int schoolYear);

// "在籍", "転出", "卒業".
const char* StandingText(PupilStanding standing);

// The class file's text for the data (pupils without class data are left out).
std::string ClassFileText(const ClassData& data);
// Parses the class file's bytes. Fails (kRefused) with a Japanese message naming the line and
// what is wrong; shownPath names the file in it.
Result<ClassData> ParseClassFile(std::string_view bytes, const std::string& shownPath);
// Reads the installation's class file; a missing file gives empty class data.
Result<ClassData> ReadClassFile(const InstallationSettings& installation);
// Writes the class file through the one output writer.
Result<void> WriteClassFile(const InstallationSettings& installation, const ClassData& data);

// How a list of pupils for teachers is ordered: as the roster lists them, by class and attendance
// number (pupils without a class after the others), or by ふりがな (pupils without one after the
// others, by name).
enum class PupilOrder { kRoster, kAttendance, kKana };
// "roster", "attendance" (出席番号) or "kana" (ふりがな) as the command line takes them.
bool ParsePupilOrder(std::string_view text, PupilOrder& order);

// Sorts pupil numbers in the order asked for (stable: equal keys keep their order).
void SortPupils(const RosterTables& roster, PupilOrder order, std::vector<int>& pupils);

// 組 as the program keeps it: blanks dropped, full-width digits and letters made half-width, a
// closing "組" dropped ("１組" → "1").
std::string NormalClassText(std::string_view text);
// "1組", or "" for no class.
std::string ClassLabel(std::string_view classText);

}  // namespace numora
