/*
 * Builds the file names offered by save dialogs. Each part is cleaned by NamePart, the non-empty
 * parts are joined with "_", and the day count is formatted as a year-month-day date.
 */
#include "core/admin/output_names.h"

#include <cstdio>

#include "core/platform/dates.h"
#include "core/platform/utf8_text.h"

namespace numora {

namespace {

// A part of a file name: no blanks, no character Windows refuses in a name.
std::string NamePart(std::string_view text) {
  // Ideographic spaces are dropped as whole sequences before single bytes are tested, so their
  // multi-byte form is never split.
  const std::string trimmed = TrimWideBlanks(text);
  std::string part;
  size_t i = 0;
  while (i < trimmed.size()) {
    if (trimmed.compare(i, kWideSpace.size(), kWideSpace) == 0) {
      i += kWideSpace.size();
      continue;
    }
    const char c = trimmed[i++];
    if (c == ' ' || c == '\t' || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' ||
        c == '"' || c == '<' || c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20) {
      continue;
    }
    part += c;
  }
  return part;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view extension) {
  std::string name;
  for (const std::string& p : parts) {
    if (p.empty()) {
      continue;
    }
    // For example, {"a", "", "b"} with "pdf" gives "a_b.pdf": an empty part adds neither text nor
    // "_".
    name += (name.empty() ? "" : "_") + p;
  }
  return name + "." + std::string(extension);
}

std::string GradeOf(const RosterTables& roster, int pupil) {
  // A pupil outside the grades table gives an empty grade, which Joined then leaves out.
  return pupil >= 0 && static_cast<size_t>(pupil) < roster.grades.size()
             ? NamePart(roster.grades[static_cast<size_t>(pupil)])
             : std::string();
}

}  // namespace

std::string FileNameDate(double day) {
  const CivilDate d = ToCivil(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string ChartPdfName(const RosterTables& roster, const std::vector<int>& pupils, double day) {
  if (pupils.size() == 1) {
    const int p = pupils.front();
    const std::string name = p >= 0 && static_cast<size_t>(p) < roster.names.size()
                                 ? NamePart(roster.names[static_cast<size_t>(p)])
                                 : std::string();
    return Joined({"個人タイム", GradeOf(roster, p), name, FileNameDate(day)}, "pdf");
  }
  // The grade is kept only while every pupil shares the first one's. An empty list gives no grade
  // and "0人".
  std::string grade = pupils.empty() ? std::string() : GradeOf(roster, pupils.front());
  for (int p : pupils) {
    if (GradeOf(roster, p) != grade) {
      grade.clear();
    }
  }
  return Joined({"個人タイム", grade, std::to_string(pupils.size()) + "人", FileNameDate(day)},
                "pdf");
}

std::string BrowserPdfName(std::string_view findText, double day) {
  return Joined({"成績一覧", NamePart(findText), FileNameDate(day)}, "pdf");
}

std::string BrowserCsvName(double day) {
  return Joined({"成績一覧", FileNameDate(day)}, "csv");
}

}  // namespace numora
