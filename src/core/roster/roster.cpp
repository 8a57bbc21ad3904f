/*
 * Reads the roster file entry by entry into the shared RosterTables and derives the grade rules
 * (school year, grade number, label, mark, filter) that those tables and the name list use.
 * ReadRoster sets the school year first, because every entry's grade label depends on it, and then
 * reads the class file, so that each listed entry can be checked against the pupil's standing.
 * Every entry is eight fields read in a fixed order. k counts the pupils placed in the list order
 * and is stepped back for each entry that ends up unlisted, so it finishes as the list count.
 * RosterNotice turns a reading into the user's message, and RosterNotReadYet treats a schoolYear
 * of 0 as not yet read.
 */
#include "core/roster/roster.h"

#include <cmath>

#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/saturate.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/roster/class_file.h"

namespace numora {

namespace {

// After this many left-out entries have been named, the notice gives only a count of the rest.
constexpr int kMaxNamedProblems = 10;

// A numeric field as the 16-bit integer it is read into: rounded to the nearest integer, ties to
// even. Values beyond the 16-bit range are kept as they are so that range checks see them.
int64_t IntegerField(double value) {
  // NaN and infinities have no integer value, so they read as 0.
  if (!std::isfinite(value)) {
    return 0;
  }
  // Under the default rounding mode, ties go to even: 2.5 becomes 2 and 3.5 becomes 4.
  return SaturatingCast<int64_t>(std::nearbyint(value));
}

// Out-of-range values become 0 instead of wrapping, so 40000 is stored as 0. The range checks in
// ReadRoster therefore use the wide value read before narrowing.
int16_t Narrow(int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) {
    return 0;
  }
  return static_cast<int16_t>(value);
}

}  // namespace

int SchoolYearOf(double date, int startMonth) {
  const CivilDate d = ToCivil(date);
  // With start month 4, a date in March 2024 belongs to school year 2023 and a date in April 2024
  // to 2024.
  return d.month < startMonth ? d.year - 1 : d.year;
}

void ComputeSchoolYear(const InstallationSettings& installation, RosterTables& roster,
                       double today) {
  const auto startMonth =
      static_cast<int>(IntegerField(installation.schoolYearStartMonth.Number()));
  roster.schoolYear = SchoolYearOf(today, startMonth);
}

int GradeNumber(int schoolYear, int birthYear) {
  // School year 2024 and birth year 2017 give 1 (first year of primary). Birth year 2018 gives 0,
  // which GradeLabel shows as 幼３.
  return schoolYear - birthYear - 6;
}

std::string GradeLabel(int grade) {
  // The index is the grade number: 0 is the pre-school label, 1–6 primary, 7–9 lower secondary and
  // 10 the first upper-secondary year. The empty result for other grades means "no label" to the
  // callers.
  static const char* const kLabels[] = {"幼３", "小１", "小２", "小３", "小４", "小５",
                                        "小６", "中１", "中２", "中３", "高１"};
  if (grade < 0 || grade > 10) {
    return {};
  }
  return kLabels[grade];
}

std::string GradeMark(int grade) {
  static const char* const kMarks[] = {"①", "②", "③", "④", "⑤", "⑥", "Ⅰ", "Ⅱ", "Ⅲ"};
  if (grade >= 1 && grade <= 9) {
    // kMarks starts at grade 1, hence the −1.
    return kMarks[grade - 1];
  }
  return "　";
}

bool GradeFilterPasses(std::string_view filterText, int grade) {
  if (filterText == "全学年") {
    return true;
  }
  if (filterText == "小学生全体") {
    return grade >= 1 && grade <= 6;
  }
  if (filterText == "中学生全体") {
    return grade >= 7 && grade <= 9;
  }
  // The group texts are tested first. Any other text must equal the grade's own label, and the
  // empty check keeps an empty filter text from matching a grade that has no label.
  const std::string label = GradeLabel(grade);
  return !label.empty() && filterText == label;
}

std::string RosterText(std::string_view text) {
  return FitChars(text, kRosterTextChars);
}

bool IsTeacher(std::string_view pupilName) {
  return pupilName.find("★") != std::string_view::npos ||
         pupilName.find("先生") != std::string_view::npos;
}

std::string RosterFilePath(const InstallationSettings& installation) {
  return installation.dataRootFolder + kRosterFileName;
}

RosterReading ReadRoster(const InstallationSettings& installation, RosterTables& roster,
                         double today) {
  RosterReading reading;
  // The school year of today.
  ComputeSchoolYear(installation, roster, today);
  // The file.
  reading.path = RosterFilePath(installation);
  // When the roster cannot be opened, the count goes to 0 and the error number is kept for
  // RosterNotice. The class file is then not read at all.
  FieldReader in(reading.path);
  int k = 0;
  if (!in.ok()) {
    roster.count = 0;
    reading.readError = in.errorNumber();
    return reading;
  }
  reading.fileRead = true;
  if (const Result<ClassData> classes = ReadClassFile(installation); classes) {
    roster.classes = classes.value().pupils;
    roster.classYear = classes.value().schoolYear;
  } else {
    // Without the class data every pupil is listed, as an older program copy lists them.
    reading.classProblem = classes.failure().message;
    // One default entry per pupil slot keeps roster.classes indexable by any pupil number in
    // range.
    roster.classes.assign(kPupilSlots, PupilClass{});
    roster.classYear = 0;
  }
  const bool statusTwoListed = installation.rosterStatusTwoActive;
  // entryNumber counts every entry, for the messages; k counts only pupils placed in the list.
  int entryNumber = 0;
  // Eight fields an entry until the end of the file.
  while (!in.AtEnd()) {
    ++entryNumber;
    ++k;
    // All eight fields are read before any check, even for an entry that is then skipped, so that
    // the next entry starts on its own first field.
    const int64_t pupil = IntegerField(in.NextNumber());
    const int64_t birthYear = IntegerField(in.NextNumber());
    RosterEntry e;
    e.extraNumber1 = Narrow(IntegerField(in.NextNumber()));
    e.extraNumber2 = Narrow(IntegerField(in.NextNumber()));
    // Control characters in a hand-edited roster would act on a terminal or disturb a list line:
    // they are shown as "�" wherever names appear; the file itself is left as it is.
    e.name = RosterText(WithoutControlCharacters(in.NextText()));
    const int64_t status = IntegerField(in.NextNumber());
    e.extraText1 = RosterText(WithoutControlCharacters(in.NextText()));
    e.extraText2 = RosterText(WithoutControlCharacters(in.NextText()));
    // Every entry's number is recorded here, including the ones that are later left out.
    reading.entryPupils.push_back(pupil);
    e.pupilNumber = Narrow(pupil);
    e.birthYear = Narrow(birthYear);
    e.status = Narrow(status);
    // Status 0 is always listed, and status 2 only when the installation enables it. A listed
    // entry is stored with status 0.
    bool listed = status == 0 || (status == 2 && statusTwoListed);
    if (listed) {
      e.status = 0;
    }

    auto leaveOut = [&](const char* reason) {
      reading.leftOut.push_back({entryNumber, pupil, TrimSpaces(e.name), reason});
    };

    // A pupil number outside the tables cannot be placed anywhere.
    if (pupil < 1 || pupil > kMaxListedPupils) {
      // The wide value is tested, so 70000 is rejected here instead of being narrowed to 0.
      leaveOut("番号が 1～5000 の範囲にありません");
      // This undoes the ++k above, so k counts placed pupils only.
      --k;
      continue;
    }
    const auto p = static_cast<size_t>(pupil);
    // Names and birth years are stored for every in-range entry, even for entries that end up
    // unlisted.
    roster.names[p] = e.name;
    roster.birthYears[p] = e.birthYear;
    // Order slots exist only up to kMaxListedPupils; a pupil beyond that is left out just below.
    if (k <= kMaxListedPupils) {
      roster.order[static_cast<size_t>(k)] = e.pupilNumber;
    }
    const std::string label = GradeLabel(GradeNumber(roster.schoolYear, e.birthYear));
    // A grade outside 0–10 has no label, so that pupil's slot keeps whatever label it already
    // held.
    if (!label.empty()) {
      roster.grades[p] = label;
    }

    // Pupils who have left are counted in leftSchool but not named in leftOut.
    if (listed && roster.classes[p].standing != PupilStanding::kEnrolled) {
      ++reading.leftSchool;
      --k;
      continue;
    }
    // The wide birth year is tested: 201 or 20150 leaves the entry out.
    if (listed && (birthYear < 1000 || birthYear > 9999)) {
      leaveOut("生まれ年が４けたの数字ではありません");
      listed = false;
    }
    if (listed && k > kMaxListedPupils) {
      leaveOut("載せられる人数（5000人）を超えています");
      listed = false;
    }
    if (!listed) {
      --k;
      continue;
    }
    reading.listed.push_back(std::move(e));
  }
  // The number of listed pupils.
  roster.count = static_cast<int>(k);
  return reading;
}

std::string RosterNotice(const RosterReading& reading) {
  // An unreadable file outranks everything else. With nothing left out, the result is only the
  // class-file problem, which is empty when all went well.
  if (!reading.fileRead) {
    return std::string("名簿ファイル「") + kRosterFileName + "」が見つからないか読めません（" +
           SystemErrorText(reading.readError) +
           "）。名前の一覧は空になります。ファイルの場所と読み取りの権限を確かめてください。\n" +
           ShownPath(reading.path);
  }
  if (reading.leftOut.empty()) {
    return reading.classProblem;
  }
  std::string text = std::string("名簿ファイル「") + kRosterFileName + "」の次の" +
                     std::to_string(reading.leftOut.size()) +
                     "件は名前の一覧に載せていません。名簿を直してください。\n" +
                     ShownPath(reading.path);
  int shown = 0;
  for (const RosterProblem& p : reading.leftOut) {
    // With 13 entries left out, ten are named and then the line "…ほか3件" ends the list.
    if (shown == kMaxNamedProblems) {
      text += "\n…ほか" + std::to_string(reading.leftOut.size() - kMaxNamedProblems) + "件";
      break;
    }
    text += "\n" + std::to_string(p.entry) + "件目（番号 " + std::to_string(p.pupilNumber) + "「" +
            Quoted(p.name) + "」）：" + p.reason;
    ++shown;
  }
  // The class-file problem always comes last, after the named entries.
  if (!reading.classProblem.empty()) {
    text += '\n';
    text += reading.classProblem;
  }
  return text;
}

bool RosterNotReadYet(const RosterTables& roster) {
  return roster.schoolYear == 0;
}

}  // namespace numora
