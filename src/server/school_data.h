#pragma once

// The installation a server serves and everything its pages show, kept in step with the files
// that desktop copies and numora-data share. The statistics and the records of the run lists are
// rebuilt once per change of the results file (or of the day), the roster read once per change of
// the roster file, and the level standards, the sound table and the program's settings read
// again when their files change: never once per request. Readers share the data; storing runs takes
// it alone.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "core/hub/list_records.h"
#include "core/platform/file_identity.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/roster/roster.h"
#include "server/server_log.h"
#include "server/work_turns.h"

namespace numora {

// What a file looks like from outside: whether it is there, its identity, length and time of
// last change. Two equal stamps mean the file has not changed between them.
struct FileStamp {
  bool exists = false;
  FileId id;
  uintmax_t size = 0;
  int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& utf8Path);

// What the files looked like when a state was built.
struct SchoolKey {
  FileStamp results;
  FileStamp roster;
  FileStamp standards;
  FileStamp sounds;
  FileStamp settings;  // the program's own settings (the privacy setting)
  double today = 0;
  bool operator==(const SchoolKey&) const = default;
};

// The rankings of a ranking list with a grade filter, and each of their lines as a JSON string,
// written once for every answer that shows them.
struct HubRankings {
  SharedRankings rankings;
  std::vector<std::vector<std::string>> lineJson;  // per level, per row of rankings.levels
  std::vector<std::size_t> lineBytes;              // per level, the length of its lines together
};

// The parts of the hub's level columns that are the same for every pupil, written once per state
// by the first hub that needs them (one text per level, index 0 unused).
struct HubLevelParts {
  std::vector<std::string> nameAndNumber;   // the column's "name" and "number" members
  std::vector<std::string> startAndTarget;  // its "start" and "target" members
};

// What the pages are built from: one state, built whole and then only read.
struct SchoolState {
  SchoolState() = default;
  SchoolState(const SchoolState& other);
  SchoolState& operator=(const SchoolState&) = delete;

  std::unique_ptr<AppState> app = std::make_unique<AppState>();
  std::vector<RosterEntry> listed;  // the listed pupils of the roster, in file order
  std::vector<bool> isListed = std::vector<bool>(kPupilSlots);
  std::vector<ResultEntry> records;  // the newest records, for the run lists
  // The sound files the page may play: per cue (1..10) the base names of its playable files, and
  // whether the two fixed sounds are playable.
  std::array<std::vector<std::string>, 11> cueFiles;
  bool levelBestSound = false;   // "最高1.wav"
  bool goalSound = false;        // "合格.wav"
  std::optional<SchoolKey> key;  // the files it was built from
  uint64_t change = 0;           // the server's own changes of the results file it includes

  bool Listed(int pupil) const {
    return pupil >= 1 && pupil < kPupilSlots && isListed[static_cast<std::size_t>(pupil)];
  }
  // The rankings of a ranking list with a grade filter, built from this state by the first hub
  // that shows them and shared by the hubs after it: a class at its hubs ranks each level once
  // per change of the data, not once per pupil.
  std::shared_ptr<const HubRankings> Rankings(HubList list, const std::string& filterText) const;
  // The level columns' parts shared by every pupil's hub: made by make from this state by the
  // first hub that asks, kept until the state is built again.
  std::shared_ptr<const HubLevelParts> LevelParts(
      const std::function<HubLevelParts(const SchoolState&)>& make) const;
  // Forgets the rankings and the level parts: the state is being built again.
  void ForgetRankings();

 private:
  // A few lists and grade filters at most: a class asks for one or two.
  static constexpr std::size_t kKeptRankings = 8;
  mutable std::mutex rankingsMutex_;
  mutable std::vector<std::shared_ptr<const HubRankings>> rankings_;
  mutable std::shared_ptr<const HubLevelParts> levelParts_;
};

// Readers take the current state and keep it as long as they need it; a change is built into
// another state (the one before the last when no reader holds it any more) and then put in its
// place, so that no reader waits for a rebuild unless it needs the rebuilt figures.
class SchoolData {
 public:
  // Sets up the installation of the program folder as the program's start-up does, and reads
  // the results, the roster and the sounds once. A failure names the file that is missing or
  // malformed.
  static Result<std::shared_ptr<SchoolData>> Open(const std::string& programFolder,
                                                  Services& services, ServerLog& log);

  // Runs f on the data, brought up to date with the files first.
  template <typename F>
  auto Read(F&& f) {
    const std::shared_ptr<const SchoolState> state = Fresh(0);
    return f(*state);
  }
  // The same, with f run in its turn at the processor (WorkTurns): for the requests' own work on
  // the data (hubs, name lists, runs handed out and replayed). The data is brought up to date
  // first, without a turn, so that no turn is held while a rebuild is waited for; the state is
  // taken once the turn has come (the current one, as new as that or newer), so that a request
  // waiting in line holds none and a rebuild never waits for it.
  template <typename F>
  auto ReadInTurn(F&& f, WorkTurns::Order order = WorkTurns::Order::kArrival) {
    static_cast<void>(Fresh(0));
    const WorkTurns::Turn turn(turns_, order);
    const std::shared_ptr<const SchoolState> state = Current();
    return f(*state);
  }
  // The same as Read, with the data rebuilt after the server's own change number change at least.
  template <typename F>
  auto ReadAfter(uint64_t change, F&& f) {
    const std::shared_ptr<const SchoolState> state = Fresh(change);
    return f(*state);
  }
  // Runs were stored through this server: the data is rebuilt before it is read again. Gives the
  // change's number for ReadAfter.
  uint64_t ResultsChanged() { return ++changes_; }

  // While this server appends runs (from AppendingRuns until the returned hold ends, after
  // ResultsChanged), a change of the results file alone is its own and rebuilds nothing: the
  // runs are not answered yet, and ResultsChanged has the data rebuilt with all of them. Without
  // it, every reader that looked at the file between the append and ResultsChanged rebuilt the
  // data once more, and the readers after it waited for that rebuild.
  class AppendHold {
   public:
    explicit AppendHold(std::atomic<int>& appending) : appending_(appending) { ++appending_; }
    AppendHold(const AppendHold&) = delete;
    AppendHold& operator=(const AppendHold&) = delete;
    ~AppendHold() { --appending_; }

   private:
    std::atomic<int>& appending_;
  };
  AppendHold AppendingRuns() { return AppendHold(appending_); }

  // The installation's folders and settings as the server started with them.
  const InstallationSettings& installation() const { return installation_; }
  // How often the statistics have been rebuilt since the server started.
  int rebuilds() const { return rebuilds_.load(); }

 private:
  SchoolData(Services& services, ServerLog& log) : services_(services), log_(log) {}
  SchoolKey CurrentKey() const;
  // Whether a state built from the files as built looked is up to date with them now.
  bool Unchanged(const SchoolKey& built, const SchoolKey& now) const;
  std::shared_ptr<const SchoolState> Current() const;
  bool UpToDate(const SchoolState& state, uint64_t change, const SchoolKey& now) const;
  // The current state when it is up to date with the files and includes the server's change
  // number change; otherwise rebuilt first, by this reader or by the one rebuilding already.
  std::shared_ptr<const SchoolState> Fresh(uint64_t change);
  std::shared_ptr<const SchoolState> RebuildIfStale(uint64_t change);
  void EndRebuild();
  void Refresh(SchoolState& state, const SchoolKey& now, uint64_t change);
  bool ReloadInstallation(SchoolState& state);
  void ReadRoster(SchoolState& state);
  void Rebuild(SchoolState& state);
  void FindSounds(SchoolState& state);

  Services& services_;
  ServerLog& log_;
  std::string programFolder_;
  InstallationSettings installation_;
  std::mutex rebuildMutex_;  // the three members below
  std::condition_variable rebuilt_;
  bool rebuilding_ = false;  // one rebuild at a time
  uint64_t rebuildsDone_ = 0;
  mutable std::mutex pointerMutex_;  // the two pointers below
  std::shared_ptr<SchoolState> current_;
  std::shared_ptr<SchoolState> spare_;  // the state before, reused when no reader holds it
  std::atomic<uint64_t> changes_{0};
  std::atomic<int> appending_{0};
  std::atomic<int> rebuilds_{0};
  WorkTurns turns_{WorkTurns::ForThisComputer()};
};

}  // namespace numora
