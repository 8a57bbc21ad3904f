// numora-data roster-import --merge, new-year and pupil-left: class lists that merge into the
// roster, the close of a school year and pupils who leave, never moving a run to another child.

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "cli/command_services.h"
#include "cli/command_usage.h"
#include "cli/data_commands.h"
#include "core/app/app_state.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_clock.h"
#include "core/platform/system_error.h"
#include "core/platform/utf8_text.h"
#include "core/roster/class_file.h"
#include "core/roster/class_merge.h"
#include "core/roster/roster.h"
#include "core/roster/roster_import.h"

namespace numora {

namespace {

std::string PupilLine(const RosterTables& tables, int pupil, int schoolYear) {
  const auto slot = static_cast<size_t>(pupil);
  const std::string grade = GradeLabel(GradeNumber(schoolYear, tables.birthYears[slot]));
  const std::string place = ClassPlaceText(tables, pupil, schoolYear);
  return "番号 " + std::to_string(pupil) + "\t" + TrimSpaces(tables.names[slot]) + "\t" +
         (grade.empty() ? "－" : grade) + (place.empty() ? "" : "\t" + place);
}

void WriteMergePreview(const SchoolRoster& school, const ClassMerge& merge, std::ostream& out) {
  const auto section = [&](const char* title, MatchKind kind, bool comesBack) {
    bool any = false;
    for (const MergedPupil& m : merge.pupils) {
      if (m.match != kind || (comesBack && !m.comesBack)) {
        continue;
      }
      if (!any) {
        out << title << "\n";
        any = true;
      }
      PupilClass now;
      now.classText = m.row.classText;
      now.attendance = m.row.attendance;
      const std::string grade = GradeLabel(GradeNumber(merge.schoolYear, m.row.birthYear));
      const std::string place = ClassPlaceText(now, m.row.birthYear, merge.schoolYear);
      out << "  " << m.row.line << " 行目 → 番号 " << m.pupilNumber << "\t" << m.row.name << "\t"
          << (grade.empty() ? "－" : grade) << "\t" << (place.empty() ? "組なし" : place);
      if (kind != MatchKind::kNew && m.classBefore != place) {
        out << "（今まで " << (m.classBefore.empty() ? "組なし" : m.classBefore) << "）";
      }
      if (kind == MatchKind::kByNameAndBirthYear) {
        out << "\t名簿では「" << TrimSpaces(school.tables.names[static_cast<size_t>(m.pupilNumber)])
            << "」";
      }
      out << "\n";
    }
  };
  section("新しく加える人（今までにない新しい番号をつけます）:", MatchKind::kNew, false);
  section("学籍番号で今の名簿の人と同じとした人（組と出席番号を新しくします）:",
          MatchKind::kByStudentId, false);
  section(
      "名前と生まれ年度で今の名簿の人と同じとした人（同じ人か確かめてください。"
      "ちがう人なら学籍番号の列を入れてください）:",
      MatchKind::kByNameAndBirthYear, false);
  bool back = false;
  for (const MergedPupil& m : merge.pupils) {
    if (m.comesBack) {
      out << (back ? "" : "転出・卒業から在籍に戻す人:\n") << "  "
          << PupilLine(school.tables, m.pupilNumber, merge.schoolYear) << "\n";
      back = true;
    }
  }
  if (!merge.missing.empty()) {
    out << "この名簿にいない人（消しません。記録もそのままです。転出した人は numora-data "
           "pupil-left --pupil 番号 で転出にします）:\n";
    for (const int p : merge.missing) {
      out << "  " << PupilLine(school.tables, p, merge.schoolYear) << "\n";
    }
  }
}

}  // namespace

int RunMergeImport(const std::string& from, const std::string& bytes, AppState& state,
                   const DataOptions& options, double now, std::ostream& out, std::ostream& err) {
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state.installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const SchoolRoster& school = read.value();
  const int schoolYear = school.tables.schoolYear;
  const RosterImport list =
      ParseRosterCsv(bytes, schoolYear, ImportOptionsFor(state.installation, true));
  ClassMerge merge;
  if (list.problems.empty()) {
    merge = PlanClassMerge(school, list, schoolYear);
  }
  const std::vector<std::string>& problems = list.problems.empty() ? merge.problems : list.problems;
  if (!problems.empty()) {
    err << "名簿「" << ShownPath(from) << "」（" << list.encodingName
        << "）に取り込めない行があります:\n";
    for (const std::string& p : problems) {
      err << "  " << p << "\n";
    }
    err << "何も書いていません。名簿を直してから、もう一度実行してください。\n";
    return 1;
  }
  out << "名簿「" << ShownPath(from) << "」（" << list.encodingName << "）を " << schoolYear
      << " 年度の学年で読み、今の名簿に足します。\n";
  WriteMergePreview(school, merge, out);
  if (options.count("write") == 0) {
    out << list.pupils.size()
        << " 人を取り込みます。よければ --write を付けてもう一度実行してください。\n";
    return 0;
  }
  if (const Result<std::string> allowed = RequireDataChangePassword(state.installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  const Result<std::string> written =
      WriteClassMerge(state.installation, school, merge, MomentStamp(now));
  if (!written) {
    err << written.failure().message << "\n";
    return 1;
  }
  if (!written.value().empty()) {
    out << "今の名簿の控え: " << written.value() << "\n";
  }
  out << list.pupils.size() << " 人を取り込みました:\n"
      << RosterFilePath(state.installation) << "\n"
      << ClassFilePath(state.installation) << "\n";
  return 0;
}

int RunNewYearCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kNewYear);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "year", "now"}, {"yes", kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const Result<double> parsedNow = ParseNowOption(options);
  if (!parsedNow) {
    err << parsedNow.failure().message << "\n";
    return 2;
  }
  const double now = parsedNow.value();
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 1;
  }
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state->installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const SchoolRoster& school = read.value();
  int year = DefaultClosingYear(school, state->installation, now);
  if (const std::string* y = OptionValue(options, "year")) {
    const Result<long long> given = ParseWholeNumberOption(*y, 1900, 9999);
    if (!given) {
      return RefuseCommandLine("--year には締める年度を 2025 のように指定してください。", usage,
                               err);
    }
    year = static_cast<int>(given.value());
  }
  const NewYearPlan plan = PlanNewYear(state->installation, school, year);
  if (!plan.problems.empty()) {
    for (const std::string& p : plan.problems) {
      err << p << "\n";
    }
    err << "何も変えていません。\n";
    return 1;
  }
  out << year << " 年度を締めます。今の学級名簿を「"
      << ShownPath(ClassYearFilePath(state->installation, year)) << "」として残し、" << plan.movedOn
      << " 人の組と出席番号を空けます（新しい年度の名簿を roster-import --merge "
      << "で取り込むと入ります）。記録はだれのものも動きません。\n";
  if (plan.graduates.empty()) {
    out << "卒業にする人はいません。\n";
  } else {
    out << "卒業にする人（" << year << " 年度の" << GradeLabel(plan.topGrade) << "、"
        << plan.graduates.size() << " 人。名前の一覧に出なくなります。記録は残ります）:\n";
    for (const int p : plan.graduates) {
      out << "  " << PupilLine(school.tables, p, year) << "\n";
    }
  }
  if (options.count("yes") == 0) {
    out << "よければ --yes を付けてもう一度実行してください。\n";
    return 0;
  }
  if (const Result<std::string> allowed = RequireDataChangePassword(state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  const Result<std::string> done = ApplyNewYear(state->installation, school, plan);
  if (!done) {
    err << done.failure().message << "\n";
    return 1;
  }
  out << year << " 年度を締めました。" << year << " 年度の学級名簿: " << done.value() << "\n";
  return 0;
}

int RunPupilLeftCommand(const DataCommandArgs& args, std::ostream& out, std::ostream& err) {
  const char* usage = UsageLine(DataCommand::kPupilLeft);
  const Result<DataOptions> parsed =
      ParseDataOptions(args, {{"program-folder", "pupil"}, {"back", kPasswordStdinFlag}, 0});
  if (!parsed) {
    return RefuseCommandLine(parsed.failure().message, usage, err);
  }
  DataOptions options = parsed.value();
  const std::string* pupilText = OptionValue(options, "pupil");
  if (pupilText == nullptr) {
    return RefuseCommandLine("--pupil に転出した人の番号を指定してください。", usage, err);
  }
  const Result<long long> pupil = ParsePupilOption(*pupilText);
  if (!pupil) {
    return RefuseCommandLine(pupil.failure().message, usage, err);
  }
  auto state = std::make_unique<AppState>();
  if (!SetUpFromOptions(options, usage, *state, err)) {
    return 1;
  }
  const double now = SystemClock().Now();
  CommandServices tool(err, now);
  const Result<SchoolRoster> read =
      ReadSchoolRoster(state->installation, tool.services(), std::floor(now));
  if (!read) {
    err << read.failure().message << "\n";
    return 1;
  }
  const auto p = static_cast<int>(pupil.value());
  const bool back = options.count("back") != 0;
  if (const Result<std::string> allowed = RequireDataChangePassword(state->installation, options);
      !allowed) {
    return RefusePassword(allowed.failure(), err);
  }
  if (const Result<void> done =
          SetPupilStanding(state->installation, read.value(), p,
                           back ? PupilStanding::kEnrolled : PupilStanding::kMovedAway);
      !done) {
    err << done.failure().message << "\n";
    return 1;
  }
  out << PupilLine(read.value().tables, p, read.value().tables.schoolYear)
      << (back ? "\nを在籍に戻しました。名前の一覧にまた出ます。\n"
               : "\nを転出にしました。名前の一覧には出なくなります。記録は残ります。\n");
  return 0;
}

}  // namespace numora
