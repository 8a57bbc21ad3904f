#include "core/records/results_scan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/table_sizes.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/record_checks.h"
#include "core/records/results_file.h"
#include "core/records/statistics_tables.h"

namespace numora {

namespace {

// The Visual-Basic style number of the "index out of range" error the tables would raise.
constexpr int kIndexOutOfRange = 9;

// The kept entries are handed over after every so many records read, while they are still in the
// processor's nearest cache.
constexpr uint32_t kHandOverRecords = 512;

}  // namespace

std::string UnplaceableRecordSentence(int64_t recordNumber) {
  return "成績ファイルの記録番号 " + std::to_string(recordNumber) +
         " は番号またはレベルが範囲外のため、集計から除きました。詳しくは numora-data check "
         "で確かめてください。";
}

std::string DamagedRecordSentence(int64_t recordNumber, const std::string& damage) {
  return "成績ファイルの記録番号 " + std::to_string(recordNumber) + " は壊れているため（" + damage +
         "）、集計から除きました。詳しくは numora-data check で確かめてください。";
}

ScanStep ScanStepOf(ResultsStep step) {
  switch (step) {
    case ResultsStep::kOpening:
      return ScanStep::kOpening;
    case ResultsStep::kMeasuring:
      return ScanStep::kMeasuring;
    case ResultsStep::kWork:
      break;
  }
  return ScanStep::kReading;
}

std::string ScanErrorMessage(ScanStep step, int errorNumber, const std::string& description,
                             double runDate, int64_t recordNumber, double runTime, int pupil,
                             int level, int32_t seconds) {
  const int marker = static_cast<int>(step);
  std::string text = "成績ランダムファイル表示";
  text += std::to_string(marker);
  text += std::to_string(errorNumber);
  text += description;
  text += std::to_string(errorNumber);
  text += "/date" + FormatShortDate(runDate);
  text += "/i=" + std::to_string(recordNumber);
  text += "/time=" + FormatTimeOfDay(runTime);
  text += "/name=";
  text += "/Bangou=" + std::to_string(pupil);
  text += "/level=" + std::to_string(level);
  text += "/time=" + std::to_string(seconds);
  text += "line" + std::to_string(marker);
  return text;
}

Result<Notices> ScanResults(const InstallationSettings& installation, StatisticsTables& stats,
                            ScanWarnings& scanWarnings, Services& services,
                            const KeptEntriesHandler& takeKept) {
  Notices notices;
  for (int level = 1; level < kLevelSlots; ++level) {
    int32_t* const row = &stats.bestTime(level, 1);
    std::fill(row, row + (kPupilSlots - 1), static_cast<int32_t>(kNoBestTime));
  }

  // What an interrupted change or deletion left is settled first where it needs no teacher (a
  // pending correction, a new file whose records are all in the results file, the results file
  // left standing aside); what does need one is told below.
  if (!scanWarnings.interruptedDeleteTold) {
    SettleInterruptedCorrections(installation);
  }

  // One read of the newest complete records.
  std::vector<unsigned char> buffer;
  const std::string path = ResultsFilePath(installation);
  const NewestRecords read =
      ReadNewestRecords(path, services, kScanRetry, kScanWindowRecords, buffer);
  const uint32_t firstRecord = read.firstRecord;
  const uint32_t records = read.records;
  if (!read.status) {
    // One plain sentence first (what is wrong, where, what to do), then the diagnostic text.
    // Another program copy holding the file on the last attempt stays a conflict, so that a
    // caller that waits itself (a window) tries again later.
    const Failure& failed = read.status.failure();
    return Failure{
        failed.kind == FailureKind::kConflict ? FailureKind::kConflict : FailureKind::kFailed,
        "成績ファイル「成績累積データ.dat」を読めないため、プログラムを終了します（" +
            failed.message + "）。ファイルとフォルダの読み取り権限を確かめてください。\n" +
            ShownPath(path) + "\n\n" +
            ScanErrorMessage(ScanStepOf(read.failedStep), failed.systemError, failed.message, 0, 0,
                             0, 0, 0, 0),
        failed.systemError};
  }

  // A safety copy (or a new file) left by an interrupted delete: every other figure is shown as
  // usual, and the user is told once whether anything is missing and what to do.
  if (!scanWarnings.interruptedDeleteTold) {
    const std::string interrupted = DetectInterruptedDelete(installation);
    if (!interrupted.empty()) {
      scanWarnings.interruptedDeleteTold = true;
      notices.push_back({kScanMessageTitle, interrupted});
    }
  }

  int32_t kept = 0;
  const unsigned char* p = buffer.data();
  ResultEntry* entries = stats.resultEntries.data();
  // Positions checked with IsLevelPupilSlot below.
  int32_t* best = stats.bestTime.data();
  int32_t handedOver = 0;
  for (uint32_t i = 0; i < records; ++i, p += kResultRecordSize) {
    if (i % kHandOverRecords == 0 && kept > handedOver && takeKept) {
      takeKept(handedOver + 1, kept);
      handedOver = kept;
    }
    const int16_t pupil = RecordPupil(p);
    const int16_t level = RecordLevel(p);
    const int32_t seconds = RecordSeconds(p);
    const double runDate = RecordRunDate(p);
    if (!IsLevelPupilSlot(level, pupil)) {
      // Cannot be placed in the tables: left out of everything; the user hears of it once.
      if (!scanWarnings.unplaceableRecordTold) {
        scanWarnings.unplaceableRecordTold = true;
        const int64_t recordNumber = static_cast<int64_t>(firstRecord) + i;
        notices.push_back(
            {kScanMessageTitle,
             UnplaceableRecordSentence(recordNumber) + "\n\n" +
                 ScanErrorMessage(ScanStep::kPlacing, kIndexOutOfRange,
                                  "インデックスが有効範囲にありません。", runDate, recordNumber,
                                  RecordRunTime(p), pupil, level, seconds)});
      }
      continue;
    }
    const double runTime = RecordRunTime(p);
    if (const char* damage = RecordDamage(runDate, runTime, seconds)) {
      // A date, time or seconds no run can have: left out like an unplaceable record.
      if (!scanWarnings.damagedRecordTold) {
        scanWarnings.damagedRecordTold = true;
        const int64_t recordNumber = static_cast<int64_t>(firstRecord) + i;
        notices.push_back({kScanMessageTitle, DamagedRecordSentence(recordNumber, damage)});
      }
      continue;
    }
    int32_t& b = best[LevelPupilIndex(level, pupil)];
    if (b > seconds) {
      b = seconds;
    }
    if (runDate < 0 || pupil == 0 || level < 1 || kept >= kMaxResultEntries) {
      continue;
    }
    ResultEntry& e = entries[++kept];
    e.runDate = runDate;
    e.runTime = runTime;
    e.pupilNumber = pupil;
    e.level = level;
    e.seconds = seconds;
  }
  stats.resultEntryCount = kept;
  if (kept > handedOver && takeKept) {
    takeKept(handedOver + 1, kept);
  }

  // The level best covers pupils 1 to 1000 only.
  for (int level = 1; level < kLevelSlots; ++level) {
    const int32_t* row = best + LevelPupilIndex(level, 1);
    stats.bestTimeAll[static_cast<size_t>(level)] =
        std::min(static_cast<int32_t>(kNoBestTime), *std::min_element(row, row + 1000));
  }
  return notices;
}

}  // namespace numora
