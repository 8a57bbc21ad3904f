#pragma once

// Reading the results file for a class report a piece at a time. Each call reads about 256 KB
// and hands it to the report's gatherer, so that a window can show the progress and keep its one
// event loop running between pieces (each piece is the next queued step), while numora-data reads
// all pieces in one go. The record count is taken once at the opening: runs stored meanwhile by
// another program copy are left for the next report.

#include <cstdint>
#include <string>

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/records/results_store.h"
#include "core/report/class_report.h"
#include "core/roster/roster_tables.h"

namespace numora {

class ClassReportReading {
 public:
  // What a step left to do.
  enum class Step {
    kMore,  // read a piece; call again
    kWait,  // the file is held by another program copy: call again after WaitSeconds()
    kDone,  // every record is read: Finish() gives the report
  };

  ClassReportReading(const InstallationSettings& installation, const LevelCatalogue& catalogue,
                     const RosterTables& roster, const ReportRequest& request,
                     uint32_t pieceRecords = kDefaultPieceRecords);

  // Opens the file (first call) or reads the next piece. A missing results file is an empty one.
  // A file that cannot be read, or that stays held longer than the readers' patience, fails with
  // a Japanese message naming it; so does a file that became shorter while being read. The
  // patience is counted in the waits this hands out, which the caller is to keep.
  Result<Step> Next();
  // The seconds to wait before the next call after kWait.
  double WaitSeconds() const { return delay_; }
  // After kWait, for a caller that does not wait: the conflict the opening met, with the message
  // a reader gets when its patience has run out.
  Failure HeldUp() const { return Fail(conflict_).failure(); }
  // How much of the file is read, 0 to 1.
  double Fraction() const;
  // The report made of the records read (only after kDone).
  ClassReport Finish();

  // Records read at a time: about 256 KB, so that a piece leaves room beside the gatherer's cells
  // in the processor's cache (a megabyte pushed them out and cost the report a fifth of its time).
  static constexpr uint32_t kDefaultPieceRecords = (1U << 18) / 44;

 private:
  Result<Step> Fail(const Failure& failure) const;

  std::string path_;
  ReportGatherer gatherer_;
  uint32_t pieceRecords_;
  ResultsFile file_;
  bool opened_ = false;
  bool done_ = false;
  uint32_t records_ = 0;  // complete records at the opening
  uint32_t read_ = 0;     // records read so far
  double waited_ = 0;     // seconds of the waits handed out
  double delay_ = 0;
  Failure conflict_;  // what the last opening that found the file held met
  std::string buffer_;
};

// ReadClassReport (class_report.h) takes these steps one after the other, a held file waited for
// through the services' RetryWait; where that declines, the conflict comes back at once.

}  // namespace numora
