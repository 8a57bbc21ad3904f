#pragma once

// The installation a server serves and everything its pages show, kept in step with the files
// that desktop copies and numora-data share. The statistics and the records of the run lists are
// rebuilt once per change of the results file (or of the day), the roster read once per change of
// the roster file, and the level standards, the sound table and the program's settings read
// again when their files change: never once per request. Readers share the data; storing runs takes
// it alone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_state.h"
#include "core/platform/file_identity.h"
#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/roster/roster.h"
#include "server/server_log.h"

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

// What the pages are built from.
struct SchoolState {
  std::unique_ptr<AppState> app = std::make_unique<AppState>();
  std::vector<RosterEntry> listed;  // the listed pupils of the roster, in file order
  std::vector<bool> isListed = std::vector<bool>(kPupilSlots);
  std::vector<ResultEntry> records;  // the newest records, for the run lists
  // The sound files the page may play: per cue (1..10) the base names of its playable files, and
  // whether the two fixed sounds are playable.
  std::array<std::vector<std::string>, 11> cueFiles;
  bool levelBestSound = false;  // "最高1.wav"
  bool goalSound = false;       // "合格.wav"

  bool Listed(int pupil) const {
    return pupil >= 1 && pupil < kPupilSlots && isListed[static_cast<std::size_t>(pupil)];
  }
};

class SchoolData {
 public:
  // Sets up the installation of the program folder as the program's start-up does, and reads
  // the results, the roster and the sounds once. A failure names the file that is missing or
  // malformed.
  static Result<std::shared_ptr<SchoolData>> Open(const std::string& programFolder,
                                                  Services& services, ServerLog& log);

  // Runs f on the data, brought up to date with the files first, shared with other readers.
  template <typename F>
  auto Read(F&& f) {
    EnsureFresh();
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    return f(static_cast<const SchoolState&>(state_));
  }
  // The results file was changed through this server (runs were stored): the next read rebuilds
  // the statistics even when the file's stamp looks the same.
  void ResultsChanged() {
    const std::unique_lock<std::shared_mutex> lock(mutex_);
    forceRebuild_ = true;
  }

  const InstallationSettings& installation() const { return state_.app->installation; }
  // How often the statistics have been rebuilt since the server started.
  int rebuilds() const { return rebuilds_.load(); }

 private:
  struct Key {
    FileStamp results;
    FileStamp roster;
    FileStamp standards;
    FileStamp sounds;
    FileStamp settings;  // the program's own settings (the privacy setting)
    double today = 0;
    bool operator==(const Key&) const = default;
  };
  SchoolData(Services& services, ServerLog& log) : services_(services), log_(log) {}
  Key CurrentKey() const;
  void EnsureFresh();
  void RefreshLocked();
  bool ReloadInstallation();
  void ReadRosterLocked();
  void RebuildLocked();
  void FindSounds();

  Services& services_;
  ServerLog& log_;
  std::string programFolder_;
  mutable std::shared_mutex mutex_;
  SchoolState state_;
  std::optional<Key> key_;
  bool forceRebuild_ = false;
  std::atomic<int> rebuilds_{0};
};

}  // namespace numora
