#include "server/school_data.h"

#include <filesystem>
#include <system_error>

#include "core/app/app_steps.h"
#include "core/app/start_up.h"
#include "core/hub/list_records.h"
#include "core/installation/installation.h"
#include "core/installation/program_settings.h"
#include "core/installation/season.h"
#include "core/installation/sound_check.h"
#include "core/installation/sound_cues.h"
#include "core/records/level_standards.h"
#include "core/records/results_store.h"
#include "core/records/statistics.h"

namespace numora {

namespace {

std::filesystem::path NativePath(const std::string& utf8Path) {
  return std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end()));
}

std::string SoundTablePath(const InstallationSettings& installation) {
  return installation.soundFolder + "新音ファイル.txt";
}

}  // namespace

FileStamp StampOf(const std::string& utf8Path) {
  FileStamp stamp;
  std::error_code error;
  const std::filesystem::path path = NativePath(utf8Path);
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
}

Result<std::shared_ptr<SchoolData>> SchoolData::Open(const std::string& programFolder,
                                                     Services& services, ServerLog& log) {
  std::shared_ptr<SchoolData> school(new SchoolData(services, log));
  school->programFolder_ = programFolder;
  const Result<std::string> setUp = SetUpPathsAndSettings(*school->state_.app, programFolder);
  if (!setUp.ok()) {
    return setUp.failure();
  }
  if (!setUp.value().empty()) {
    log.Line(setUp.value());
  }
  // Every pupil of the server sees the catalogue a confirmed name sets up.
  SetUpCatalogue(school->state_.app->catalogue);
  school->FindSounds();
  const std::unique_lock<std::shared_mutex> lock(school->mutex_);
  school->RefreshLocked();
  return school;
}

SchoolData::Key SchoolData::CurrentKey() const {
  const InstallationSettings& inst = state_.app->installation;
  Key key;
  key.results = StampOf(ResultsFilePath(inst));
  key.roster = StampOf(RosterFilePath(inst));
  key.standards = StampOf(LevelStandardsPath(inst));
  key.sounds = StampOf(SoundTablePath(inst));
  key.settings = StampOf(ProgramSettingsPath(inst));
  key.today = services_.clock.Today();
  return key;
}

void SchoolData::EnsureFresh() {
  {
    const std::shared_lock<std::shared_mutex> lock(mutex_);
    if (!forceRebuild_ && key_ && *key_ == CurrentKey()) {
      return;
    }
  }
  const std::unique_lock<std::shared_mutex> lock(mutex_);
  RefreshLocked();
}

void SchoolData::RefreshLocked() {
  const Key now = CurrentKey();
  const bool first = !key_.has_value();
  if (!first && !forceRebuild_ && *key_ == now) {
    return;
  }
  if (!first && (now.standards != key_->standards || now.sounds != key_->sounds ||
                 now.settings != key_->settings)) {
    if (ReloadInstallation()) {
      log_.Line("レベル基準、音の表と設定を読み直しました。");
    }
  }
  if (first || now.roster != key_->roster || now.today != key_->today) {
    ReadRosterLocked();
  }
  if (first || forceRebuild_ || now.results != key_->results || now.today != key_->today ||
      now.standards != key_->standards) {
    RebuildLocked();
  }
  forceRebuild_ = false;
  key_ = now;
}

bool SchoolData::ReloadInstallation() {
  auto fresh = std::make_unique<AppState>();
  const Result<std::string> setUp = SetUpPathsAndSettings(*fresh, programFolder_);
  if (!setUp.ok()) {
    log_.Line("読み直せませんでした（前の内容のまま続けます）: " + setUp.failure().message);
    return false;
  }
  AppState& app = *state_.app;
  SetUpCatalogue(fresh->catalogue);
  app.installation = fresh->installation;
  SetSeasonColour(app.installation, services_.clock.Today());
  app.catalogue = fresh->catalogue;
  app.sound = fresh->sound;
  FindSounds();
  return true;
}

void SchoolData::ReadRosterLocked() {
  AppState& app = *state_.app;
  const double today = services_.clock.Today();
  // The season's colour of the selection screen and the hub, as the start-up picks it.
  SetSeasonColour(app.installation, today);
  ComputeSchoolYear(app.installation, app.roster, today);
  RosterReading reading = ReadRoster(app.installation, app.roster, today);
  if (!reading.fileRead || !reading.leftOut.empty()) {
    log_.Line(RosterNotice(reading));
  }
  state_.listed = std::move(reading.listed);
  std::fill(state_.isListed.begin(), state_.isListed.end(), false);
  for (const RosterEntry& e : state_.listed) {
    if (e.pupilNumber >= 1 && e.pupilNumber < kPupilSlots) {
      state_.isListed[static_cast<std::size_t>(e.pupilNumber)] = true;
    }
  }
}

void SchoolData::RebuildLocked() {
  AppState& app = *state_.app;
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
  state_.records = std::move(records.records);
}

void SchoolData::FindSounds() {
  AppState& app = *state_.app;
  const std::vector<std::string> problems = CheckSoundFiles(app.installation, app.sound);
  for (const std::string& p : problems) {
    log_.Line(p);
  }
  for (int cue = 1; cue <= 10; ++cue) {
    state_.cueFiles[static_cast<std::size_t>(cue)] = PlayableVariants(app.sound, cue);
  }
  state_.levelBestSound = app.sound.reportedFiles.count("最高1.wav") == 0;
  state_.goalSound = app.sound.reportedFiles.count("合格.wav") == 0;
}

}  // namespace numora
