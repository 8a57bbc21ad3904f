/*
 * Reads the results file for a class report as a state machine driven by repeated Next calls. The
 * first call opens the file and fixes the record count. Each later call reads one piece into a
 * buffer reused for every piece and passes it to the gatherer. A held file yields kWait with a
 * bounded delay. ReadClassReport runs these calls in a loop, and Finish hands over the gathered
 * report once kDone has come.
 */
#include "core/report/report_reading.h"

#include <algorithm>
#include <string>

#include "core/platform/system_error.h"
#include "core/records/result_record.h"
#include "core/records/results_store.h"
#include "core/report/class_report.h"

namespace numora {

// pieceRecords is raised to at least one, so every reading call advances read_ and the loop ends.
ClassReportReading::ClassReportReading(const InstallationSettings& installation,
                                       const LevelCatalogue& catalogue, const RosterTables& roster,
                                       const ReportRequest& request, uint32_t pieceRecords)
    : path_(ResultsFilePath(installation)),
      gatherer_(catalogue, roster, request),
      pieceRecords_(std::max<uint32_t>(pieceRecords, 1)) {}

// Keeps the failure's kind and system error and wraps its message with the results file's name and
// path.
Result<ClassReportReading::Step> ClassReportReading::Fail(const Failure& failure) const {
  return Failure{failure.kind,
                 "成績ファイル「成績累積データ.dat」を読めません（" + failure.message +
                     "）。ファイルとフォルダの読み取り権限を確かめてください: " + path_,
                 failure.systemError};
}

Result<ClassReportReading::Step> ClassReportReading::Next() {
  if (done_) {
    return Step::kDone;
  }
  if (!opened_) {
    const Result<int64_t> length = file_.OpenForReadingMeasured(path_);
    if (!length) {
      const Failure& failure = length.failure();
      if (IsMissingFileError(failure.systemError)) {
        done_ = true;  // no results file yet: nobody has practised
        return Step::kDone;
      }
      if (failure.kind == FailureKind::kConflict) {
        // Another program copy holds the file: tried again after a while, as every reader of the
        // file does, until the readers' patience runs out.
        if (waited_ < kReaderRetry.patienceSeconds) {
          conflict_ = failure;
          // The delay is cut to the patience left, so the waits add up to the patience exactly;
          // with a patience of 10 and a first delay of 3 they would be 3, 3, 3 and 1, and the
          // conflict after that fails.
          delay_ = std::min(kReaderRetry.firstDelaySeconds, kReaderRetry.patienceSeconds - waited_);
          waited_ += delay_;
          return Step::kWait;
        }
      }
      return Fail(failure);
    }
    opened_ = true;
    // Integer division leaves out a partial record at the end of the file; the count is fixed
    // here, so records appended later are not read.
    records_ = static_cast<uint32_t>(
        std::min<int64_t>(length.value() / static_cast<int64_t>(kResultRecordSize), UINT32_MAX));
    // The buffer holds one piece, or the whole file if that is smaller, and at least one record so
    // that it exists even for an empty file.
    buffer_.resize(static_cast<size_t>(std::min(pieceRecords_, std::max<uint32_t>(records_, 1))) *
                   kResultRecordSize);
  }
  if (read_ >= records_) {
    done_ = true;
    file_.Close();
    return Step::kDone;
  }
  // The last piece takes what remains: with 5957 records a piece and a file of 10000 records, the
  // pieces are 5957 and 4043.
  const uint32_t n = std::min(pieceRecords_, records_ - read_);
  const Result<void> got = file_.ReadAt(ResultRecordOffset(read_ + 1), buffer_.data(),
                                        static_cast<size_t>(n) * kResultRecordSize);
  if (!got) {
    file_.Close();
    return Fail(NotRetried(got.failure()));
  }
  gatherer_.AddPiece(reinterpret_cast<const unsigned char*>(buffer_.data()), n);
  read_ += n;
  // Checked again after the read so that the call reading the last piece already returns kDone and
  // closes the file.
  if (read_ >= records_) {
    done_ = true;
    file_.Close();
    return Step::kDone;
  }
  return Step::kMore;
}

double ClassReportReading::Fraction() const {
  if (done_) {
    return 1;
  }
  // Before the opening records_ is 0, and an empty file is already done, so this never divides by
  // zero.
  return records_ == 0 ? 0 : static_cast<double>(read_) / records_;
}

ClassReport ClassReportReading::Finish() {
  return gatherer_.Finish();
}

Result<ClassReport> ReadClassReport(const InstallationSettings& installation,
                                    const LevelCatalogue& catalogue, const RosterTables& roster,
                                    Services& services, const ReportRequest& request) {
  ClassReportReading reading(installation, catalogue, roster, request);
  // kMore loops straight on; kWait waits first, and a declined wait returns the conflict at once.
  for (;;) {
    const Result<ClassReportReading::Step> step = reading.Next();
    if (!step) {
      return step.failure();
    }
    if (step.value() == ClassReportReading::Step::kDone) {
      return reading.Finish();
    }
    if (step.value() == ClassReportReading::Step::kWait &&
        !services.retryWait.Wait(reading.WaitSeconds())) {
      return reading.HeldUp();
    }
  }
}

}  // namespace numora
