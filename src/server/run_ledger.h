#pragma once

// The server's own record of the runs it has handed out and stored, so that a finished run is
// stored once however often a page sends it, also across restarts of the server. It is the file
// "サーバー受付記録.txt" in the program's data folder, which older program copies do not know
// and leave alone. One ASCII line per event, ended by CR LF:
//
//   I <run id> <handed out, ms since 1970> <pupil> <level> <the ten targets, comma-separated>
//   P <run id> <complete records in the results file before> <seconds> <ms since 1970>
//   S <run id> <seconds> <flags> <ms since 1970>
//   F <run id> <ms since 1970>
//
// I: a run handed out. P: its record is about to be appended to the results file (written and
// synced before the append). S: it is stored; the flags are four digits 0 or 1: a new personal
// best, a new level best, the level cleared before, timed out. F: the append did not happen.
// A P without S or F (the server stopped between the two) is settled when the file is opened: the
// results file is searched for the record after the count the P line noted.
//
// The server holds the file's lock while it runs, so a second server on the same data folder
// is refused instead of handing out runs the first one does not know.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/locked_file.h"
#include "core/platform/result.h"

namespace numora {

inline constexpr const char* kLedgerFileName = "サーバー受付記録.txt";
// Runs handed out longer ago than this are not kept in memory when the ledger opens; a page that
// sends one of them is told that the run is not known.
inline constexpr int64_t kLedgerMemoryDays = 60;

// A run as it was handed out.
struct IssuedRun {
  std::string id;  // 32 lower-case hexadecimal digits
  int64_t issuedMs = 0;
  int pupil = 0;
  int level = 0;
  std::vector<int> targets;
};

// What storing a run did.
struct StoredRun {
  int32_t seconds = 0;
  bool newPersonalBest = false;
  bool newLevelBest = false;
  bool clearedBefore = false;
  bool timedOut = false;
};

// A store about to be made: the run, its time and the results file's record count before.
struct PendingStore {
  std::string id;
  uint32_t recordsBefore = 0;
  int32_t seconds = 0;
};

// A P line left without its outcome, for the check of the results file when the ledger opens.
struct UnsettledStore {
  IssuedRun run;
  PendingStore pending;
  int64_t pendingMs = 0;
};
// The number of the record in the results file that an unsettled store wrote, 0 when it wrote
// none; records already claimed by other unsettled stores are passed over. A failure when the
// file cannot be read (the ledger then refuses to open, so that nothing is stored twice).
using StoreFinder =
    std::function<Result<uint32_t>(const UnsettledStore&, const std::set<uint32_t>& claimed)>;

class RunLedger {
 public:
  // Opens (creating) and locks the ledger at utf8Path, reads it and settles unsettled stores.
  static Result<std::shared_ptr<RunLedger>> Open(const std::string& utf8Path,
                                                 const StoreFinder& finder, int64_t nowMs);

  // Notes a run handed out. Written through to the file (not synced).
  Result<void> Issue(const IssuedRun& run);
  // The run handed out under the id, if any.
  std::optional<IssuedRun> Find(const std::string& id) const;
  // What storing it did, once it is stored.
  std::optional<StoredRun> Stored(const std::string& id) const;

  // Notes stores about to be made, synced to the disk before any of them is appended.
  Result<void> BeginStores(const std::vector<PendingStore>& stores, int64_t nowMs);
  // Notes each store's outcome (none: not stored), written through (not synced: the P line
  // settles a lost one).
  Result<void> EndStores(const std::vector<std::pair<std::string, std::optional<StoredRun>>>& done,
                         int64_t nowMs);

  std::size_t issuedCount() const;

 private:
  struct Entry {
    IssuedRun run;
    std::optional<PendingStore> pending;
    int64_t pendingMs = 0;
    std::optional<StoredRun> stored;
  };
  RunLedger() = default;
  void ReadLine(const std::string& line);
  Result<void> Append(const std::string& lines, bool sync);

  mutable std::mutex mutex_;  // the entries
  std::mutex fileMutex_;      // the file: held while writing and syncing, without the entries
  LockedFile file_;
  int64_t length_ = 0;
  std::unordered_map<std::string, Entry> entries_;
};

// True for 32 lower-case hexadecimal digits.
bool IsRunId(const std::string& text);

}  // namespace numora
