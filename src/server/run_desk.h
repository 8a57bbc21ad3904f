#pragma once

// Hands out runs and takes them back. A run is handed out with ten targets drawn by the drill's
// rule under a random, unguessable id, noted in the ledger. A finished run comes back as the
// page's presses with their times; it is replayed through the core's drill, its time and points
// worked out again, refused when it cannot be, and stored through the core's run recording under
// the results file's lock, once per id: a run sent again is answered as stored, not stored again.
//
// Runs finished at the same moment are stored together: the first request to find no store in
// progress stores every run waiting (one sync of the ledger before the appends, one after, one
// rebuild of the statistics for all their evaluations) while the others wait for it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/drill/played_run.h"
#include "core/platform/services.h"
#include "server/posted_run.h"
#include "server/run_ledger.h"
#include "server/school_data.h"
#include "server/server_log.h"

namespace numora {

// An answer for the page: the HTTP status and the JSON body ({"error": text} for a refusal).
struct DeskAnswer {
  int status = 200;
  nlohmann::json body;
};

// How much later than the server's own measure a page may say the run ended: the time the
// request took on the way, and the page's clock starting a moment after the run was handed out.
inline constexpr int64_t kArrivalSlackMs = 3000;

// Random bytes from the system's secure source, as lower-case hexadecimal.
std::string SecureRandomHex(std::size_t bytes);

// The record of a store the ledger left unsettled: the first record not claimed yet of the run's
// pupil, level and time after the record count noted, written on the day of the note or later.
StoreFinder ResultsFileFinder(const InstallationSettings& installation, Services& services);

class RunDesk {
 public:
  RunDesk(SchoolData& school, RunLedger& ledger, Services& services, ServerLog& log)
      : school_(school), ledger_(ledger), services_(services), log_(log) {}

  // Hands out a run of the level to the pupil (sinceSeconds: since the pupil chose the name).
  DeskAnswer Start(int pupil, int level, int32_t sinceSeconds, const std::string& client);
  // Takes a finished run back.
  DeskAnswer Finish(const std::string& id, const PostedRun& run, const std::string& client);

  // The server's clock in milliseconds since 1970 (local time, as the clock gives it).
  int64_t NowMs() const;
  // Stores made so far and the groups they were made in.
  int storedRuns() const { return storedRuns_; }
  int storeGroups() const { return storeGroups_; }

 private:
  struct Waiting {
    IssuedRun run;
    int32_t seconds = 0;
    bool timedOut = false;
    bool done = false;
    bool again = false;   // stored before, by an earlier request
    uint64_t change = 0;  // the school data's change that includes it
    std::optional<StoredRun> stored;
    std::string failure;
  };
  DeskAnswer Refuse(int status, const std::string& why, const std::string& logText,
                    const std::string& client);
  void Store(Waiting& waiting);
  void StoreGroup(const std::vector<Waiting*>& group);
  void StoreRuns(const std::vector<Waiting*>& toStore);
  DeskAnswer Stored(const IssuedRun& run, const StoredRun& stored, bool again, uint64_t change);

  SchoolData& school_;
  RunLedger& ledger_;
  Services& services_;
  ServerLog& log_;
  std::mutex queueMutex_;
  std::condition_variable queueChanged_;
  std::vector<Waiting*> queue_;
  bool storing_ = false;
  std::atomic<int> storedRuns_{0};
  std::atomic<int> storeGroups_{0};
};

}  // namespace numora
