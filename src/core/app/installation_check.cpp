/*
 * Checks an installation already set up, writing one report line per finding; the checking
 * functions return their count of "✗" problems. CheckInstallationTexts decodes each readable
 * hand-edited text file for its encoding and bad lines, then checks the school-year month.
 * CheckStandardsValues range-checks each played level's standards. ResultsStartUpNotice builds a
 * start-up message from write access and the newest undamaged stored run date. CheckGroupSharing
 * checks group write access on Posix data folders.
 */
#include "core/app/installation_check.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "core/admin/correction_log.h"
#include "core/installation/installation.h"
#include "core/platform/accounts.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/platform/value.h"
#include "core/records/correction_journal.h"
#include "core/records/level_standards.h"
#include "core/records/record_checks.h"
#include "core/records/results_store.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"

namespace numora {

namespace {

// The longest sane target or minimum time: the longest a best time can be, just below the mark of
// no best time.
constexpr int32_t kLongestStandardTime = kNoBestTime - 1;

// Pairs the name shown in messages with the path to read.
struct TextFile {
  const char* label;  // 「パスデータ.txt」 etc.
  std::string path;
};

// Lists the given line numbers and adds how many more there were: lines {3, 7} with total 5 give
// "3、7行目ほか3行".
std::string LineList(const std::vector<int>& lines, size_t total) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += (i == 0 ? "" : "、") + std::to_string(lines[i]);
  }
  text += "行目";
  if (total > lines.size()) {
    text += "ほか" + std::to_string(total - lines.size()) + "行";
  }
  return text;
}

// A whole number within [lo, hi].
bool WholeWithin(double v, double lo, double hi) {
  // NaN and infinities fail the isfinite test and 2.5 fails the floor test, so only whole numbers
  // in range pass.
  return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
}

}  // namespace

int CheckInstallationTexts(const InstallationSettings& installation, std::ostream& report) {
  int problems = 0;
  const std::string root = installation.dataRootFolder;
  const TextFile files[] = {
      {"パスデータ.txt", installation.programFolder + ".." + kFolderSeparator + "パスデータ.txt"},
      {"共通データ.txt", root + "共通データ.txt"},
      {"新名簿.txt", root + kRosterFileName},
      {"新音ファイル.txt", installation.soundFolder + "新音ファイル.txt"},
      {"タイム回数データ.txt", LevelStandardsPath(installation)},
  };
  for (const TextFile& f : files) {
    std::string bytes;
    if (!ReadWholeFile(f.path, bytes)) {
      // Skipping it keeps this report to files that could be read.
      continue;  // a file that cannot be read is reported where it is read
    }
    const DecodedText text = DecodeTextFile(bytes);
    const std::string where = ShownPath(f.path);
    // Any encoding other than CP932 is a UTF-8 variant here; the BOM variant is named in the
    // message.
    if (text.encoding != TextEncoding::Cp932) {
      ++problems;
      report << "✗ 「" << f.label << "」は UTF-8"
             << (text.encoding == TextEncoding::Utf8WithBom ? "（BOM 付き）" : "")
             << " で保存されています。このプログラムは正しく読みますが、古い版のプログラムは"
                "読めません。メモ帳の「名前を付けて保存」で文字コードを ANSI にして保存し直して"
                "ください: "
             << where << "\n";
    }
    if (text.invalidLineCount > 0) {
      ++problems;
      // The encoding named is the one the file was decoded as; LineList shows the collected lines
      // plus how many more were counted.
      report << "✗ 「" << f.label << "」の " << LineList(text.invalidLines, text.invalidLineCount)
             << "に、" << (text.encoding == TextEncoding::Cp932 ? "Shift-JIS（CP932）" : "UTF-8")
             << " として正しくない文字があります（「\uFFFD」として読みます）。その行を書き直して"
                "ください: "
             << where << "\n";
    }
  }
  const Value& month = installation.schoolYearStartMonth;
  // A value that is not a number, or not a whole number within 1–12 such as 4.5 or 13, counts as
  // one problem.
  if (!month.IsNumber() || !WholeWithin(month.Number(), 1, 12)) {
    ++problems;
    report << "✗ 「共通データ.txt」の1番目の項目（学年の始まる月）「" << Quoted(month.Text())
           << "」が 1～12 の数ではありません。学年が正しく計算されません: "
           << ShownPath(root + "共通データ.txt") << "\n";
  }
  return problems;
}

int CheckStandardsValues(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                         int lastLevel, std::ostream& report) {
  int problems = 0;
  const std::string where = ShownPath(LevelStandardsPath(installation));
  auto check = [&](int level, const char* column, double v, double lo, double hi,
                   const std::string& text) {
    // NaN is never within bounds, so any value passed as NaN is always reported.
    if (std::isfinite(v) && v >= lo && v <= hi) {
      return;
    }
    ++problems;
    std::ostringstream bounds;
    bounds << FormatNumber(lo) << "～" << FormatNumber(hi);
    report << "✗ 基準データファイル「タイム回数データ.txt」のレベル" << level << "の「" << column
           << "」「" << Quoted(text) << "」が範囲（" << bounds.str()
           << "）を外れています。基準を直してください: " << where << "\n";
  };
  auto general = [&](int level, const char* column, const Value& v, double lo, double hi) {
    // An empty optional column is allowed; text that is not a number becomes NaN and is reported
    // with its own text.
    if (v.IsEmpty()) {
      return;
    }
    check(level, column, v.IsNumber() ? v.Number() : NAN, lo, hi, v.Text());
  };
  // Stops at lastLevel or before kLevelSlots, whichever comes first, so the index stays below
  // kLevelSlots.
  for (int level = 1; level <= lastLevel && level < kLevelSlots; ++level) {
    const LevelStandard& s = catalogue.standards[static_cast<size_t>(level)];
    check(level, "目標Time", s.targetTime, 1, kLongestStandardTime, std::to_string(s.targetTime));
    check(level, "最低Time", s.minimumTime, 1, kLongestStandardTime, std::to_string(s.minimumTime));
    check(level, "ｸﾘｱﾎﾟｲﾝﾄ", s.clearPoints, 0, 9999999, std::to_string(s.clearPoints));
    check(level, "ｸﾘｱ回数", s.clearCount, 0, 9999, std::to_string(s.clearCount));
    // The multiplier is shown through FormatSingle; the other fixed columns go through
    // std::to_string of the stored value.
    check(level, "ﾎﾟｲﾝﾄ倍率", s.pointMultiplier, 0, 100, FormatSingle(s.pointMultiplier));
    general(level, "禁回", s.overPracticeCount, 0, 9999999);
    general(level, "禁点", s.overPracticePoints, 0, 9999999);
    general(level, "判期間", s.passPeriodDays, 0, 36500);
    general(level, "禁期間", s.overPracticePeriodDays, 0, 36500);
  }
  return problems;
}

std::string ResultsStartUpNotice(const InstallationSettings& installation, Services& services) {
  const std::string path = ResultsFilePath(installation);
  std::string notice;
  // The write-access notice comes first; the clock notice is joined to it with a blank line.
  if (!AccountCanWrite(path)) {
    const std::string account = AccountName();
    notice = "このアカウント" + (account.empty() ? std::string() : "（" + account + "）") +
             "では成績ファイルに書き込めません。このまま練習しても、記録は残りません。"
             "先生に知らせてください（Linux では、アカウントをデータのグループに入れます。"
             "README の「Linux のアカウント」を見てください）: " +
             ShownPath(path);
  }
  // The newest run of the window the hub reads, against this computer's clock.
  std::vector<unsigned char> buffer;
  const NewestRecords read =
      ReadNewestRecords(path, services, RetryPolicy{0, 0, 0}, kScanWindowRecords, buffer);
  double newest = -1;
  // A failed read leaves the loop unrun, so newest stays -1 and no clock notice follows.
  for (uint32_t i = 0; read.status && i < read.records; ++i) {
    const unsigned char* p = buffer.data() + static_cast<size_t>(i) * kResultRecordSize;
    const double date = RecordRunDate(p);
    // Damaged records are skipped, so a garbled date cannot trigger the notice.
    if (RecordDamage(date, RecordRunTime(p), RecordSeconds(p)) == nullptr && date > newest) {
      newest = date;
    }
  }
  const double now = services.clock.Now();
  // Dates are day numbers, so the clock must be more than a whole day behind: with now 100.5, a
  // newest date of 102 gives a notice and 101.5 does not.
  if (newest > now + 1) {
    notice += (notice.empty() ? "" : "\n\n") + std::string("このパソコンの時計（") +
              FormatShortDate(now) + "）は、成績ファイルのいちばん新しい記録の日付（" +
              FormatShortDate(newest) +
              "）より1日以上遅れています。日付と時刻を確かめてください。時計が進んでいた"
              "パソコンの記録は、その日付になるまで「今日」にも「最近の何日」の集計にも入りません"
              "（numora-data check で一覧できます）。";
  }
  return notice;
}

int CheckGroupSharing(const InstallationSettings& installation, std::ostream& report) {
  const std::string group = SharingGroupOf(installation.dataRootFolder);
  if (group.empty()) {
    // With no sharing group, only a Posix installation outside the development layout gets a "※"
    // advice line, and nothing counts as a problem.
    if (!installation.developmentLayout && kNativePathStyle == PathStyle::Posix) {
      report << "※ データのフォルダはグループで共有されていません。生徒がそれぞれのアカウントで"
                "使うときは、numora-data init --group で作るか、README の「Linux のアカウント」"
                "のとおりにしてください: "
             << ShownPath(installation.dataRootFolder) << "\n";
    }
    return 0;
  }
  int problems = 0;
  // The data root, the data folder and four files in them, each checked for group write access.
  const std::string paths[] = {installation.dataRootFolder,
                               installation.dataFolder,
                               ResultsFilePath(installation),
                               CorrectionLogPath(installation),
                               installation.dataRootFolder + "新名簿.txt",
                               LevelStandardsPath(installation)};
  for (const std::string& path : paths) {
    if (const std::string problem = GroupWriteProblem(path, group); !problem.empty()) {
      report << "✗ 「" << ShownPath(path) << "」は、" << problem
             << "。グループの生徒のアカウントでは記録できません。root で chgrp -R " << group
             << " と chmod -R g+w（フォルダには g+s も）を実行してください。\n";
      ++problems;
    }
  }
  // The "※" confirmation line appears only when every path passed.
  if (problems == 0) {
    report << "※ データのフォルダはグループ「" << group
           << "」で共有され、そのグループの人は記録を書き込めます。\n";
  }
  return problems;
}

}  // namespace numora
