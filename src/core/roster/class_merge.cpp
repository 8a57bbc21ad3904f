/*
 * Reads the school's roster bytes, class data and the pupil numbers of stored runs into one
 * SchoolRoster. It then plans a class-list merge or a year closing on that snapshot without
 * writing anything, turns each plan into preview text, and finally writes it. The plans copy the
 * class data and change only the copy; the writers take the same SchoolRoster, so the order of
 * calls is read, plan, preview, then write. WriteClassMerge refuses to write when the roster's
 * bytes differ from those read, and it writes the class file before it appends the new pupils'
 * lines to the roster.
 */
#include "core/roster/class_merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/file_replace.h"
#include "core/platform/output_file.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/records/results_store.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// A name as two lists may write it differently: without blanks of either width.
std::string NameKey(std::string_view name) {
  std::string out;
  const std::string trimmed = TrimSpaces(name);
  for (size_t i = 0; i < trimmed.size();) {
    if (trimmed.compare(i, kWideSpace.size(), kWideSpace) == 0) {
      i += kWideSpace.size();
    } else if (trimmed[i] == ' ' || trimmed[i] == '\t') {
      ++i;
    } else {
      out += trimmed[i++];
    }
  }
  return out;
}

bool Enrolled(const PupilClass& c) {
  // Any other standing, such as graduated, counts as not enrolled.
  return c.standing == PupilStanding::kEnrolled;
}

}  // namespace

SchoolKind SchoolKindOf(const InstallationSettings& installation) {
  // The setting is checked for 中 before 小, so a value that holds both counts as lower secondary.
  // Only when neither appears does the school name decide, and a name without 中学 falls to primary.
  if (installation.schoolKind.find("中") != std::string::npos) {
    return SchoolKind::kLowerSecondary;
  }
  if (installation.schoolKind.find("小") != std::string::npos) {
    return SchoolKind::kPrimary;
  }
  return installation.schoolName.find("中学") != std::string::npos ? SchoolKind::kLowerSecondary
                                                                   : SchoolKind::kPrimary;
}

ImportOptions ImportOptionsFor(const InstallationSettings& installation, bool merge) {
  ImportOptions options;
  options.merge = merge;
  options.kind = SchoolKindOf(installation);
  const Value& month = installation.schoolYearStartMonth;
  // The start month is taken only when the setting is a number from 1 to 12; otherwise the option
  // keeps its default.
  if (month.IsNumber() && month.Number() >= 1 && month.Number() <= 12) {
    options.startMonth = static_cast<int>(month.Number());
  }
  return options;
}

int TopGrade(SchoolKind kind) {
  // These are grades on GradeNumber's continuous scale, where lower secondary is 7 to 9.
  return kind == SchoolKind::kLowerSecondary ? 9 : 6;
}

Result<SchoolRoster> ReadSchoolRoster(const InstallationSettings& installation, Services& services,
                                      double today) {
  SchoolRoster school;
  const std::string rosterPath = RosterFilePath(installation);
  int error = 0;
  // A missing roster is not an error: rosterBytes stays empty, and WriteClassMerge later compares
  // the file against that.
  if (PathExists(rosterPath) && !ReadWholeFile(rosterPath, school.rosterBytes, error)) {
    return Failure{FailureKind::kFailed,
                   std::string("名簿「") + kRosterFileName + "」を読めません（" +
                       SystemErrorText(error) + "）。何も変えていません: " + ShownPath(rosterPath),
                   error};
  }
  // A damaged class file is never written over: the merge would lose its data.
  const Result<ClassData> classes = ReadClassFile(installation);
  if (!classes) {
    return classes.failure();
  }
  // The reading supplies names and birth years, while the class data and its year are then taken
  // from the class file read above.
  const RosterReading reading = ReadRoster(installation, school.tables, today);
  school.entryPupils = reading.entryPupils;
  school.tables.classes = classes.value().pupils;
  school.tables.classYear = classes.value().schoolYear;
  // The results file is read when it is there, and also while another copy's deletion has it
  // standing aside (the reading then meets that copy's hold and waits or gives the conflict back);
  // only a file that is not there at all means that no pupil has a run.
  const std::string resultsPath = ResultsFilePath(installation);
  if (PathExists(resultsPath) || PathExists(ReplacingNameOf(resultsPath))) {
    const Result<std::vector<ResultRecord>> records = ReadAllResultRecords(installation, services);
    if (!records) {
      return records.failure();
    }
    // Only the numbers are kept; they are reserved so that a new pupil never gets a number that
    // already has runs.
    for (const ResultRecord& r : records.value()) {
      school.pupilsWithRuns.insert(r.pupilNumber);
    }
  }
  return school;
}

std::string ClassPlaceText(const PupilClass& c, int birthYear, int schoolYear) {
  if (c.classText.empty()) {
    return {};
  }
  const int grade = GradeNumber(schoolYear, birthYear);
  std::string text;
  // Grades 7 to 9 print as 1 to 3, and a grade outside 1..9 gets no year prefix. Example: grade 8
  // with attendance 3 gives "2年", then ClassLabel of the class text, then " 3番"; attendance 0 adds
  // nothing.
  if (grade >= 1 && grade <= 9) {
    text = std::to_string(grade <= 6 ? grade : grade - 6) + "年";
  }
  text += ClassLabel(c.classText);
  if (c.attendance > 0) {
    text += " " + std::to_string(c.attendance) + "番";
  }
  return text;
}

std::string ClassPlaceText(const RosterTables& tables, int pupil, int schoolYear) {
  // There is no range check here, so pupil must index both classes and birthYears.
  const auto p = static_cast<size_t>(pupil);
  return ClassPlaceText(tables.classes[p], tables.birthYears[p], schoolYear);
}

ClassMerge PlanClassMerge(const SchoolRoster& school, const RosterImport& list, int schoolYear) {
  ClassMerge merge;
  merge.schoolYear = schoolYear;
  merge.classes.schoolYear = schoolYear;
  // Starts from the current class data, so pupils the list does not touch keep theirs; only
  // matched and new pupils change below.
  merge.classes.pupils = school.tables.classes;
  const RosterTables& t = school.tables;
  // Every number that names a child somewhere: never given to another.
  std::set<int> taken(school.pupilsWithRuns.begin(), school.pupilsWithRuns.end());
  std::set<int> inRoster;
  // Roster numbers from 1 up to kPupilSlots - 1 are both reserved and the only candidates for
  // matching; numbers outside that range are ignored.
  for (const int64_t n : school.entryPupils) {
    if (n >= 1 && n < kPupilSlots) {
      taken.insert(static_cast<int>(n));
      inRoster.insert(static_cast<int>(n));
    }
  }
  // Slot 0 is skipped. A class-file slot with any data, or with a standing other than enrolled, is
  // taken even without a roster line, so its history is never handed to a new child.
  for (size_t p = 1; p < t.classes.size(); ++p) {
    const PupilClass& c = t.classes[p];
    if (!c.studentId.empty() || !c.classText.empty() || !c.kana.empty() || !Enrolled(c)) {
      taken.insert(static_cast<int>(p));
    }
  }
  // New numbers start above the highest taken one. Example: with 12, 40 and 41 taken, the first
  // new pupil gets 42 and the next gets 43.
  int next = taken.empty() ? 1 : *taken.rbegin() + 1;
  // Once next reaches kPupilSlots, the lambda hands out the lowest free number instead. It returns
  // 0 when every slot is taken, and that row is then reported as a problem.
  const auto newNumber = [&]() {
    if (next < kPupilSlots) {
      taken.insert(next);
      return next++;
    }
    for (int n = 1; n < kPupilSlots; ++n) {
      if (taken.insert(n).second) {
        return n;
      }
    }
    return 0;
  };
  std::map<int, int> matchedLine;  // pupil number → line of the list
  for (const ImportedPupil& row : list.pupils) {
    MergedPupil m;
    m.row = row;
    const std::string at = std::to_string(row.line) + " 行目: ";
    std::vector<int> candidates;
    // A 学籍番号 match is tried first, among roster pupils only; when it finds nobody, matching falls
    // back to name and birth year.
    if (!row.studentId.empty()) {
      for (const int p : inRoster) {
        if (t.classes[static_cast<size_t>(p)].studentId == row.studentId) {
          candidates.push_back(p);
        }
      }
      m.match = MatchKind::kByStudentId;
    }
    // Names are compared through NameKey, and a teacher matches on the name alone. A roster pupil
    // whose own 学籍番号 is set is matched by name only when the row has no 学籍番号.
    if (candidates.empty()) {
      m.match = MatchKind::kByNameAndBirthYear;
      const bool teacher = IsTeacher(row.name);
      for (const int p : inRoster) {
        const auto slot = static_cast<size_t>(p);
        const std::string& id = t.classes[slot].studentId;
        if (NameKey(t.names[slot]) == NameKey(row.name) &&
            (teacher || t.birthYears[slot] == row.birthYear) &&
            (id.empty() || row.studentId.empty())) {
          candidates.push_back(p);
        }
      }
    }
    // More than one candidate stops this row with a problem that lists their numbers. The row is
    // never recorded as matched, so those pupils can also appear among the missing.
    if (candidates.size() > 1) {
      std::string numbers;
      for (const int p : candidates) {
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(p);
      }
      std::string problem = at;
      problem += "「" + row.name + "」に当たる人が名簿に ";
      problem += std::to_string(candidates.size()) + " 人います（番号 " + numbers;
      problem += "）。学籍番号の列を入れて見分けられるようにしてください。";
      merge.problems.push_back(std::move(problem));
      continue;
    }
    if (candidates.empty()) {
      m.match = MatchKind::kNew;
      m.pupilNumber = newNumber();
      if (m.pupilNumber == 0) {
        merge.problems.push_back(at + "名簿の番号（1〜5000）がもう空いていません。");
        continue;
      }
      // A name that contains a comma is quoted so that the new roster line keeps its field count.
      const std::string name =
          row.name.find(',') == std::string::npos ? row.name : "\"" + row.name + "\"";
      merge.appendedRoster += std::to_string(m.pupilNumber) + "," + std::to_string(row.birthYear) +
                              ",0,0," + name + ",0,,\r\n";
    } else {
      m.pupilNumber = candidates.front();
      const auto slot = static_cast<size_t>(m.pupilNumber);
      // When a later row resolves to a pupil an earlier row already took, the later row is
      // refused, and the message names the first row's line.
      if (const auto it = matchedLine.find(m.pupilNumber); it != matchedLine.end()) {
        merge.problems.push_back(at + "番号 " + std::to_string(m.pupilNumber) + "「" +
                                 TrimSpaces(t.names[slot]) + "」には " +
                                 std::to_string(it->second) + " 行目がもう当たっています。");
        continue;
      }
      // A 学籍番号 match whose birth year disagrees is refused rather than moving the pupil to another
      // grade; teachers are exempt from this check.
      if (!IsTeacher(row.name) && t.birthYears[slot] != row.birthYear) {
        merge.problems.push_back(at + "学籍番号 " + row.studentId + " の「" +
                                 TrimSpaces(t.names[slot]) + "」は名簿では " +
                                 std::to_string(t.birthYears[slot]) +
                                 " 年度生まれです。学年か学籍番号を確かめてください。");
        continue;
      }
      m.classBefore = ClassPlaceText(t, m.pupilNumber, schoolYear);
      // A pupil who was not enrolled is enrolled again below and is listed as coming back in the
      // preview.
      m.comesBack = !Enrolled(t.classes[slot]);
    }
    // Only rows that received a number reach this point, so refused rows never reserve a pupil.
    matchedLine.emplace(m.pupilNumber, row.line);
    PupilClass& c = merge.classes.pupils[static_cast<size_t>(m.pupilNumber)];
    // An empty 学籍番号 or kana in the row keeps the stored value. Class and attendance are replaced
    // even when empty if the list has class columns, which clears a class the list leaves blank.
    if (!row.studentId.empty()) {
      c.studentId = row.studentId;
    }
    if (!row.kana.empty()) {
      c.kana = row.kana;
    }
    if (!row.classText.empty() || list.classColumns) {
      c.classText = row.classText;
      c.attendance = row.attendance;
    }
    c.standing = PupilStanding::kEnrolled;
    merge.pupils.push_back(m);
  }
  // Who of the list's grades is not in it: in one of its classes, or in no class at all.
  std::set<int> grades;
  std::set<std::pair<int, std::string>> classes;
  // Grades and (grade, class) pairs come only from the accepted rows, so the class of a refused
  // row does not count.
  for (const MergedPupil& m : merge.pupils) {
    const int grade = GradeNumber(schoolYear, m.row.birthYear);
    grades.insert(grade);
    classes.emplace(grade, m.row.classText);
  }
  for (const int p : inRoster) {
    const auto slot = static_cast<size_t>(p);
    const PupilClass& c = t.classes[slot];
    const int grade = GradeNumber(schoolYear, t.birthYears[slot]);
    // A roster pupil is a candidate for missing only when unmatched, enrolled, not a teacher and
    // in a grade the list covers. Of those, pupils in a class the list contains, or in no class,
    // are reported; pupils in another class of that grade are not.
    if (matchedLine.count(p) != 0 || !Enrolled(c) || IsTeacher(t.names[slot]) ||
        grades.count(grade) == 0) {
      continue;
    }
    if (c.classText.empty() || classes.count({grade, c.classText}) != 0) {
      merge.missing.push_back(p);
    }
  }
  return merge;
}

Result<std::string> WriteClassMerge(const InstallationSettings& installation,
                                    const SchoolRoster& school, const ClassMerge& merge,
                                    const std::string& stamp) {
  const std::string rosterPath = RosterFilePath(installation);
  std::string now;
  int error = 0;
  // The roster is read again and compared byte for byte with the snapshot. Any change since
  // ReadSchoolRoster refuses the write, so the appended numbers cannot clash with lines added in
  // between.
  if (PathExists(rosterPath) && !ReadWholeFile(rosterPath, now, error)) {
    return Failure{FailureKind::kFailed,
                   "名簿を読めないため、何も書きませんでした（" + SystemErrorText(error) +
                       "）: " + ShownPath(rosterPath),
                   error};
  }
  if (now != school.rosterBytes) {
    return Failure{FailureKind::kRefused,
                   "確かめている間に名簿が書き換えられました。何も書いていません。"
                   "もう一度取り込みを始めてください: " +
                       ShownPath(rosterPath)};
  }
  bool convertible = true;
  // The conversion runs before anything is written, so one name that cannot be written in CP932
  // stops the whole merge.
  const std::string appended = Utf8ToCp932(merge.appendedRoster, &convertible);
  if (!convertible) {
    return Failure{FailureKind::kRefused,
                   "名簿ファイル（Shift_JIS）に書けない字があるため、何も書いていません。"};
  }
  std::string kept;
  // The copy of the old roster is made only when lines are appended to a roster that exists;
  // otherwise kept stays empty and is returned that way.
  if (!merge.appendedRoster.empty() && !now.empty()) {
    kept = installation.dataRootFolder + "新名簿_" + stamp + "まで.txt";
    if (const Result<WriteEnd> made = WriteNewFile(kept, now, true, nullptr); !made) {
      return Failure{made.failure().kind, made.failure().message +
                                              "\n今の名簿の控えを作れないため、何も書いていま"
                                              "せん。"};
    }
  }
  // The class file is written first. If the roster write then fails, the message says that only
  // the class list changed, and a rerun gives the same pupils the same numbers.
  if (const Result<void> classes = WriteClassFile(installation, merge.classes); !classes) {
    return classes.failure();
  }
  if (!merge.appendedRoster.empty()) {
    std::string bytes = now;
    // A roster without a final newline gets CR LF first, so the first appended line starts on a
    // line of its own.
    if (!bytes.empty() && bytes.back() != '\n') {
      bytes += "\r\n";
    }
    bytes += appended;
    const Result<OutputEnd> written = WriteOutputFile(rosterPath, bytes);
    if (!written) {
      return Failure{written.failure().kind,
                     "名簿を書き込めません（" + written.failure().message +
                         "）。学級名簿だけが新しくなりました。名簿を開いているプログラムを閉じて"
                         "から、もう一度取り込んでください（同じ人は同じ番号のままです）。",
                     written.failure().systemError};
    }
  }
  return kept;
}

int DefaultClosingYear(const InstallationSettings& installation, double today) {
  // The year that ended, or is about to end: run in March or in April it is the same one, and a
  // second run finds it closed (the class data then belongs to the next year).
  constexpr double kTwoMonths = 61;
  RosterTables then;
  // Example, with a school year starting in April: run in early April, 61 days back falls in early
  // February, inside the year that ends in March. Run in March, it falls in January of that same
  // year.
  ComputeSchoolYear(installation, then, std::floor(today) - kTwoMonths);
  return then.schoolYear;
}

NewYearPlan PlanNewYear(const InstallationSettings& installation, const SchoolRoster& school,
                        int closingYear) {
  NewYearPlan plan;
  plan.closingYear = closingYear;
  plan.topGrade = TopGrade(SchoolKindOf(installation));
  plan.after.schoolYear = closingYear + 1;
  plan.after.pupils = school.tables.classes;
  const RosterTables& t = school.tables;
  // Class data already dated to a later year means this year was closed before, so nothing else is
  // planned.
  if (t.classYear > closingYear) {
    plan.problems.push_back(std::to_string(closingYear) + " 年度はもう締めてあります（学級名簿は " +
                            std::to_string(t.classYear) + " 年度のものです）。");
    return plan;
  }
  // An existing kept file for this year also counts as already closed.
  if (PathExists(ClassYearFilePath(installation, closingYear))) {
    plan.problems.push_back("「" + ShownPath(ClassYearFilePath(installation, closingYear)) +
                            "」がもうあります。" + std::to_string(closingYear) +
                            " 年度はもう締めてあります。");
    return plan;
  }
  std::set<int> seen;
  for (const int64_t n : school.entryPupils) {
    // Each roster number is handled once even when the roster repeats it, and numbers out of range
    // are skipped.
    if (n < 1 || n >= kPupilSlots || !seen.insert(static_cast<int>(n)).second) {
      continue;
    }
    const auto slot = static_cast<size_t>(n);
    PupilClass& c = plan.after.pupils[slot];
    // Pupils who are not enrolled, and teachers, keep their class data as it is.
    if (!Enrolled(c) || IsTeacher(t.names[slot])) {
      continue;
    }
    // Pupils in the top grade of the closing year become graduated; for example, a primary pupil
    // in grade 6. Other pupils count as moved on only when they had a class or an attendance
    // number to clear.
    if (GradeNumber(closingYear, t.birthYears[slot]) == plan.topGrade) {
      plan.graduates.push_back(static_cast<int>(n));
      c.standing = PupilStanding::kGraduated;
    } else if (!c.classText.empty() || c.attendance != 0) {
      ++plan.movedOn;
    }
    // Next year's lists give the new classes; the student number and the reading stay.
    c.classText.clear();
    c.attendance = 0;
  }
  return plan;
}

Result<std::string> ApplyNewYear(const InstallationSettings& installation,
                                 const SchoolRoster& school, const NewYearPlan& plan) {
  const std::string kept = ClassYearFilePath(installation, plan.closingYear);
  ClassData before;
  before.schoolYear = plan.closingYear;
  before.pupils = school.tables.classes;
  // The old class data from the snapshot is saved first under the closing year's name. The new
  // class data is written only after that file was created, so a failure leaves the class file as
  // it was.
  if (const Result<WriteEnd> made = WriteNewFile(kept, ClassFileText(before), true, nullptr);
      !made) {
    return Failure{made.failure().kind, made.failure().message + "\n" +
                                            std::to_string(plan.closingYear) +
                                            " 年度の学級名簿を残せないため、何も変えていません。"};
  }
  if (const Result<void> written = WriteClassFile(installation, plan.after); !written) {
    return written.failure();
  }
  return kept;
}

Result<void> SetPupilStanding(const InstallationSettings& installation, const SchoolRoster& school,
                              int pupil, PupilStanding standing) {
  // Only a number on the roster can change. The rest of the class data is written back exactly as
  // the snapshot holds it.
  if (std::find(school.entryPupils.begin(), school.entryPupils.end(), pupil) ==
      school.entryPupils.end()) {
    return Failure{FailureKind::kRefused,
                   "番号 " + std::to_string(pupil) + " の人は名簿にいません。何も変えていません。"};
  }
  ClassData data;
  data.schoolYear = school.tables.classYear;
  data.pupils = school.tables.classes;
  data.pupils[static_cast<size_t>(pupil)].standing = standing;
  return WriteClassFile(installation, data);
}

std::string PupilLineText(const RosterTables& tables, int pupil, int schoolYear) {
  const auto slot = static_cast<size_t>(pupil);
  const std::string grade = GradeLabel(GradeNumber(schoolYear, tables.birthYears[slot]));
  const std::string place = ClassPlaceText(tables, pupil, schoolYear);
  // A grade with no label shows as －, and a pupil without a class gets no last tab field.
  return "番号 " + std::to_string(pupil) + "\t" + TrimWideBlanks(tables.names[slot]) + "\t" +
         (grade.empty() ? "－" : grade) + (place.empty() ? "" : "\t" + place);
}

std::string MergePreviewText(const SchoolRoster& school, const ClassMerge& merge) {
  std::string out;
  // Lists the pupils of one match kind under a title, which is printed only before the first such
  // pupil. The place shown is built from the list row, not from the class data.
  const auto section = [&](const char* title, MatchKind kind) {
    bool any = false;
    for (const MergedPupil& m : merge.pupils) {
      if (m.match != kind) {
        continue;
      }
      if (!any) {
        out += std::string(title) + "\n";
        any = true;
      }
      PupilClass now;
      now.classText = m.row.classText;
      now.attendance = m.row.attendance;
      const std::string grade = GradeLabel(GradeNumber(merge.schoolYear, m.row.birthYear));
      const std::string place = ClassPlaceText(now, m.row.birthYear, merge.schoolYear);
      out += "  " + std::to_string(m.row.line) + " 行目 → 番号 " + std::to_string(m.pupilNumber) +
             "\t" + m.row.name + "\t" + (grade.empty() ? "－" : grade) + "\t" +
             (place.empty() ? "組なし" : place);
      // For matched pupils, the old place is added only when it differs from the new one. Name
      // matches also show the roster's name so the teacher can compare it with the list's.
      if (kind != MatchKind::kNew && m.classBefore != place) {
        out += "（今まで " + (m.classBefore.empty() ? std::string("組なし") : m.classBefore) + "）";
      }
      if (kind == MatchKind::kByNameAndBirthYear) {
        out += "\t名簿では「" +
               TrimWideBlanks(school.tables.names[static_cast<size_t>(m.pupilNumber)]) + "」";
      }
      out += "\n";
    }
  };
  section("新しく加える人（今までにない新しい番号をつけます）:", MatchKind::kNew);
  section("学籍番号で今の名簿の人と同じとした人（組と出席番号を新しくします）:",
          MatchKind::kByStudentId);
  section(
      "名前と生まれ年度で今の名簿の人と同じとした人（同じ人か確かめてください。"
      "ちがう人なら学籍番号の列を入れてください）:",
      MatchKind::kByNameAndBirthYear);
  // Pupils coming back are listed after the three sections, with their heading printed once before
  // the first of them.
  bool back = false;
  for (const MergedPupil& m : merge.pupils) {
    if (m.comesBack) {
      out += std::string(back ? "" : "転出・卒業から在籍に戻す人:\n") + "  " +
             PupilLineText(school.tables, m.pupilNumber, merge.schoolYear) + "\n";
      back = true;
    }
  }
  if (!merge.missing.empty()) {
    out +=
        "この名簿にいない人（消しません。記録もそのままです。転出した人は転出にしてください）:\n";
    for (const int p : merge.missing) {
      out += "  " + PupilLineText(school.tables, p, merge.schoolYear) + "\n";
    }
  }
  return out;
}

std::string NewYearPreviewText(const InstallationSettings& installation, const SchoolRoster& school,
                               const NewYearPlan& plan) {
  const int year = plan.closingYear;
  std::string out = std::to_string(year) + " 年度を締めます。今の学級名簿を「" +
                    ShownPath(ClassYearFilePath(installation, year)) + "」として残し、" +
                    std::to_string(plan.movedOn) +
                    " 人の組と出席番号を空けます（新しい年度の名簿を取り込むと入ります）。"
                    "記録はだれのものも動きません。\n";
  // With no graduates, the preview ends after its first paragraph.
  if (plan.graduates.empty()) {
    return out + "卒業にする人はいません。\n";
  }
  out += "卒業にする人（" + std::to_string(year) + " 年度の" + GradeLabel(plan.topGrade) + "、" +
         std::to_string(plan.graduates.size()) +
         " 人。名前の一覧に出なくなります。記録は残ります）:\n";
  for (const int p : plan.graduates) {
    out += "  " + PupilLineText(school.tables, p, year) + "\n";
  }
  return out;
}

}  // namespace numora
