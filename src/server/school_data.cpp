#include "server/school_data.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "core/app/app_steps.h"
#include "core/app/start_up.h"
#include "core/hub/list_records.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/installation/season.h"
#include "core/installation/sound_check.h"
#include "core/installation/sound_cues.h"
#include "core/platform/file_paths.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"
#include "core/records/statistics.h"

namespace numora {

namespace {

// How long a rebuild waits for the readers of the state before the current one.
constexpr auto kLongestSpareWait = std::chrono::milliseconds(250);

std::string SoundTablePath(const InstallationSettings& installation) {
  return installation.soundFolder + "新音ファイル.txt";
}

}  // namespace

FileStamp StampOf(const std::string& utf8Path) {
  FileStamp stamp;
#ifndef _WIN32
  // One look at the file: every request compares the installation's five files, so the three
  // separate looks of the portable way below cost a class thousands of system calls per round.
  struct stat status {};
  if (::stat(utf8Path.c_str(), &status) != 0) {
    return stamp;
  }
  stamp.exists = true;
  stamp.size = static_cast<uintmax_t>(status.st_size);
  stamp.changed = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  stamp.id.volume = static_cast<uint64_t>(status.st_dev);
  stamp.id.file = static_cast<uint64_t>(status.st_ino);
  return stamp;
#else
  std::error_code error;
  const std::filesystem::path path = PathOf(utf8Path);
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    return stamp;
  }
  const auto changed = std::filesystem::last_write_time(path, error);
  if (error) {
    return stamp;
  }
  stamp.exists = true;
  stamp.size = size;
  stamp.changed = static_cast<int64_t>(changed.time_since_epoch().count());
  FileIdOf(utf8Path, stamp.id);
  return stamp;
#endif
}

SchoolState::SchoolState(const SchoolState& other)
    : app(std::make_unique<AppState>(*other.app)),
      listed(other.listed),
      isListed(other.isListed),
      records(other.records),
      cueFiles(other.cueFiles),
      levelBestSound(other.levelBestSound),
      goalSound(other.goalSound),
      key(other.key),
      change(other.change) {}

std::shared_ptr<const HubRankings> SchoolState::Rankings(HubList list,
                                                         const std::string& filterText) const {
  const std::lock_guard<std::mutex> lock(rankingsMutex_);
  for (const auto& kept : rankings_) {
    if (kept->rankings.list == list && kept->rankings.options.filterText == filterText) {
      return kept;
    }
  }
  auto made = std::make_shared<HubRankings>();
  made->rankings = BuildSharedRankings(app->catalogue, app->roster, app->stats, list, filterText);
  made->lineJson.resize(made->rankings.levels.size());
  made->lineBytes.resize(made->rankings.levels.size());
  for (std::size_t level = 0; level < made->rankings.levels.size(); ++level) {
    for (const RankingRow& row : made->rankings.levels[level]) {
      made->lineJson[level].push_back(nlohmann::json(row.text).dump());
      made->lineBytes[level] += made->lineJson[level].back().size();
    }
  }
  std::shared_ptr<const HubRankings> built = std::move(made);
  if (rankings_.size() < kKeptRankings) {
    rankings_.push_back(built);
  }
  return built;
}

std::shared_ptr<const HubLevelParts> SchoolState::LevelParts(
    const std::function<HubLevelParts(const SchoolState&)>& make) const {
  const std::lock_guard<std::mutex> lock(rankingsMutex_);
  if (!levelParts_) {
    levelParts_ = std::make_shared<const HubLevelParts>(make(*this));
  }
  return levelParts_;
}

void SchoolState::ForgetRankings() {
  const std::lock_guard<std::mutex> lock(rankingsMutex_);
  rankings_.clear();
  levelParts_.reset();
}

Result<std::shared_ptr<SchoolData>> SchoolData::Open(const std::string& programFolder,
                                                     Services& services, ServerLog& log) {
  std::shared_ptr<SchoolData> school(new SchoolData(services, log));
  school->programFolder_ = programFolder;
  auto state = std::make_shared<SchoolState>();
  const Result<std::string> setUp = SetUpPathsAndSettings(*state->app, programFolder);
  if (!setUp.ok()) {
    return setUp.failure();
  }
  if (!setUp.value().empty()) {
    log.Line(setUp.value());
  }
  // Every pupil of the server sees the catalogue a confirmed name sets up.
  SetUpCatalogue(state->app->catalogue);
  school->installation_ = state->app->installation;
  school->FindSounds(*state);
  school->Refresh(*state, school->CurrentKey(), 0);
  school->current_ = std::move(state);
  return school;
}

SchoolKey SchoolData::CurrentKey() const {
  const InstallationSettings& inst = installation_;
  SchoolKey key;
  key.results = StampOf(ResultsFilePath(inst));
  key.roster = StampOf(RosterFilePath(inst));
  key.standards = StampOf(LevelStandardsPath(inst));
  key.sounds = StampOf(SoundTablePath(inst));
  key.settings = StampOf(ProgramSettingsPath(inst));
  key.today = services_.clock.Today();
  return key;
}

bool SchoolData::Unchanged(const SchoolKey& built, const SchoolKey& now) const {
  if (appending_.load() > 0) {
    SchoolKey ownAppend = now;
    ownAppend.results = built.results;
    return built == ownAppend;
  }
  return built == now;
}

std::shared_ptr<const SchoolState> SchoolData::Current() const {
  const std::lock_guard<std::mutex> lock(pointerMutex_);
  return current_;
}

bool SchoolData::UpToDate(const SchoolState& state, uint64_t change, const SchoolKey& now) const {
  return state.change >= change && Unchanged(*state.key, now);
}

std::shared_ptr<const SchoolState> SchoolData::Fresh(uint64_t change) {
  while (true) {
    std::shared_ptr<const SchoolState> state = Current();
    if (UpToDate(*state, std::max(change, changes_.load()), CurrentKey())) {
      return state;
    }
    // Not held while waiting: the rebuild may be waiting for this very state's readers.
    state.reset();
    std::unique_lock<std::mutex> lock(rebuildMutex_);
    if (rebuilding_) {
      // The readers that need a rebuild in progress wait for it together and are woken at once
      // when it is done, then look again: a class whose runs were just stored would otherwise
      // take the lock one request after another, each waiting for the ones before it to be
      // given the processor.
      const uint64_t seen = rebuildsDone_;
      rebuilt_.wait(lock, [&] { return rebuildsDone_ != seen; });
      continue;
    }
    rebuilding_ = true;
    lock.unlock();
    std::shared_ptr<const SchoolState> rebuilt;
    try {
      rebuilt = RebuildIfStale(change);
    } catch (...) {
      EndRebuild();
      throw;
    }
    EndRebuild();
    return rebuilt;
  }
}

void SchoolData::EndRebuild() {
  {
    const std::lock_guard<std::mutex> lock(rebuildMutex_);
    rebuilding_ = false;
    ++rebuildsDone_;
  }
  rebuilt_.notify_all();
}

std::shared_ptr<const SchoolState> SchoolData::RebuildIfStale(uint64_t change) {
  // Compared again now that this reader alone may rebuild: another one may have rebuilt the data
  // since it was looked at.
  std::shared_ptr<const SchoolState> state = Current();
  const uint64_t changeNow = changes_.load();
  const SchoolKey now = CurrentKey();
  if (UpToDate(*state, std::max(change, changeNow), now)) {
    return state;
  }
  // The state before the current one is rebuilt once the readers that still hold it are done
  // (each holds it for the moment of one request); only a reader that keeps it long makes a copy
  // of the current one necessary. So at most two states live side by side.
  std::shared_ptr<SchoolState> next;
  const auto waitFrom = std::chrono::steady_clock::now();
  while (!next) {
    {
      const std::lock_guard<std::mutex> lock(pointerMutex_);
      if (spare_ && spare_.use_count() == 1) {
        next = std::move(spare_);
        break;
      }
      if (!spare_ || std::chrono::steady_clock::now() - waitFrom > kLongestSpareWait) {
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!next) {
    next = std::make_shared<SchoolState>(*state);
  }
  Refresh(*next, now, changeNow);
  const std::lock_guard<std::mutex> lock(pointerMutex_);
  spare_ = std::move(current_);
  current_ = next;
  return next;
}

void SchoolData::Refresh(SchoolState& state, const SchoolKey& now, uint64_t change) {
  state.ForgetRankings();
  const bool first = !state.key.has_value();
  if (!first && (now.standards != state.key->standards || now.sounds != state.key->sounds ||
                 now.settings != state.key->settings)) {
    if (ReloadInstallation(state)) {
      log_.Line("レベル基準、音の表と設定を読み直しました。");
    }
  }
  if (first || now.roster != state.key->roster || now.today != state.key->today) {
    ReadRoster(state);
  }
  if (first || state.change != change || now.results != state.key->results ||
      now.today != state.key->today || now.standards != state.key->standards) {
    Rebuild(state);
  }
  state.key = now;
  state.change = change;
}

bool SchoolData::ReloadInstallation(SchoolState& state) {
  auto fresh = std::make_unique<AppState>();
  const Result<std::string> setUp = SetUpPathsAndSettings(*fresh, programFolder_);
  if (!setUp.ok()) {
    log_.Line("読み直せませんでした（前の内容のまま続けます）: " + setUp.failure().message);
    return false;
  }
  AppState& app = *state.app;
  SetUpCatalogue(fresh->catalogue);
  app.installation = fresh->installation;
  SetSeasonColour(app.installation, services_.clock.Today());
  app.catalogue = fresh->catalogue;
  app.sound = fresh->sound;
  FindSounds(state);
  return true;
}

void SchoolData::ReadRoster(SchoolState& state) {
  AppState& app = *state.app;
  const double today = services_.clock.Today();
  // The season's colour of the selection screen and the hub, as the start-up picks it.
  SetSeasonColour(app.installation, today);
  ComputeSchoolYear(app.installation, app.roster, today);
  RosterReading reading = numora::ReadRoster(app.installation, app.roster, today);
  if (!reading.fileRead || !reading.leftOut.empty()) {
    log_.Line(RosterNotice(reading));
  }
  state.listed = std::move(reading.listed);
  std::fill(state.isListed.begin(), state.isListed.end(), false);
  for (const RosterEntry& e : state.listed) {
    if (e.pupilNumber >= 1 && e.pupilNumber < kPupilSlots) {
      state.isListed[static_cast<std::size_t>(e.pupilNumber)] = true;
    }
  }
}

void SchoolData::Rebuild(SchoolState& state) {
  AppState& app = *state.app;
  const Result<Notices> rebuilt = RebuildStatistics(app, services_);
  ++rebuilds_;
  if (!rebuilt.ok()) {
    log_.Line("成績ファイルを読めませんでした: " + rebuilt.failure().message);
  } else {
    for (const Notice& n : rebuilt.value()) {
      log_.Line(n.title + ": " + n.text);
    }
  }
  ListRecords records = ReadListRecords(app.installation, app.stats, services_);
  if (records.failure) {
    log_.Line(records.failure->message);
  }
  state.records = std::move(records.records);
}

void SchoolData::FindSounds(SchoolState& state) {
  AppState& app = *state.app;
  const std::vector<std::string> problems = CheckSoundFiles(app.installation, app.sound);
  for (const std::string& p : problems) {
    log_.Line(p);
  }
  for (int cue = 1; cue <= 10; ++cue) {
    state.cueFiles[static_cast<std::size_t>(cue)] = PlayableVariants(app.sound, cue);
  }
  state.levelBestSound = app.sound.reportedFiles.count("最高1.wav") == 0;
  state.goalSound = app.sound.reportedFiles.count("合格.wav") == 0;
}

}  // namespace numora
