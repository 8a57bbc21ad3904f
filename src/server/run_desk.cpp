/*
 * Handles the run requests. Start checks pupil and level against the school data, draws targets
 * from secure random fractions and notes the run in the ledger before answering. Finish looks the
 * run up, replays the posted presses, refuses implausible results and queues the run for storing.
 * Concurrent Finish calls share that queue under queueMutex_: one caller at a time stores the
 * whole waiting group through the ledger's begin and end notes, while the others wait on
 * queueChanged_. Answers are built once the school data includes the stored change.
 */
#include "server/run_desk.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/hub/hub_figures.h"
#include "core/records/results_store.h"
#include "core/records/sentinels.h"
#include "core/records/statistics.h"
#include "server/page_json.h"

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace numora {

namespace {

using nlohmann::json;

// Days between 30 December 1899 and 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

// Fills all n bytes or throws. On Windows a nonzero status is a failure; getrandom may return
// fewer bytes than asked, so the loop continues from where it stopped.
void FillRandom(unsigned char* bytes, std::size_t n) {
#ifdef _WIN32
  if (BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG) !=
      0) {
    throw std::runtime_error("BCryptGenRandom");
  }
#else
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = getrandom(bytes + got, n - got, 0);
    if (r < 0) {
      throw std::runtime_error("getrandom");
    }
    got += static_cast<std::size_t>(r);
  }
#endif
}

// Uniform fractions from the system's secure source: the targets of a run cannot be foreseen
// from the moment it was handed out. Without a state of its own, it serves every request thread
// at once.
class SecureFractions : public Random {
 public:
  void Seed(double /*seed*/) override {}
  // Packs the bytes big-endian and keeps the top 53 bits, a double's precision, scaled by 2^-53,
  // so the result lies in [0, 1). For example, all bytes 0xff give (2^53 − 1)/2^53, just under 1.
  double Next() override {
    unsigned char bytes[8];
    FillRandom(bytes, sizeof bytes);
    uint64_t bits = 0;
    for (unsigned char b : bytes) {
      bits = (bits << 8) | b;
    }
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
  }
};

SecureFractions& Fractions() {
  static SecureFractions fractions;
  return fractions;
}

// Only refusing verdicts have a text; answered and timed-out runs are stored, so they get the
// empty string.
std::string VerdictText(ReplayVerdict verdict) {
  switch (verdict) {
    case ReplayVerdict::kUnsolved:
      return "10問を解き終えていない記録です。";
    case ReplayVerdict::kPressAfterEnd:
      return "終わったあとの操作がふくまれています。";
    case ReplayVerdict::kBadPress:
      return "押したボタンか時刻が正しくありません。";
    case ReplayVerdict::kEndMismatch:
      return "終わり方が記録と合いません。";
    case ReplayVerdict::kNoTargets:
      return "この回の問題と合いません。";
    case ReplayVerdict::kAnswered:
    case ReplayVerdict::kTimedOut:
      break;
  }
  return {};
}

// Seconds at or above kCountsAsTimeOutFrom show as a time-out, and only the id's first eight
// digits are logged.
std::string RunText(const IssuedRun& run, int32_t seconds) {
  return "番号" + std::to_string(run.pupil) + " ﾚﾍﾞﾙ" + std::to_string(run.level) + " " +
         (seconds >= kCountsAsTimeOutFrom ? std::string("時間切れ")
                                          : std::to_string(seconds) + "秒") +
         " run=" + run.id.substr(0, 8);
}

}  // namespace

// Each byte becomes two digits, high nibble first (0x3a gives "3a"), so 16 bytes give the 32
// digits IsRunId accepts.
std::string SecureRandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  FillRandom(raw.data(), raw.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : raw) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// The finder keeps references to installation and services, which must outlive it.
StoreFinder ResultsFileFinder(const InstallationSettings& installation, Services& services) {
  return [&installation, &services](const UnsettledStore& unsettled,
                                    const std::set<uint32_t>& claimed) -> Result<uint32_t> {
    uint32_t found = 0;
    // Turns the note's milliseconds into whole days on the kUnixEpochDays count: pendingMs
    // 86400000 gives floor(1 + 25569) = 25570. Records dated before that day cannot be this
    // store's.
    const double noteDay =
        std::floor(static_cast<double>(unsettled.pendingMs) / 86400000.0 + kUnixEpochDays);
    const ResultsOutcome read = RetryOnResultsFile(
        ResultsFilePath(installation), services, kReaderRetry, ResultsAccess::Read,
        [&](ResultsFile& file, uint32_t records) -> Result<void> {
          // Scans only records after the count the P line noted, skips those claimed by other
          // unsettled stores, and stops at the first match; found stays 0 when nothing matches.
          for (uint32_t n = unsettled.pending.recordsBefore + 1; n <= records && found == 0; ++n) {
            if (claimed.count(n) != 0) {
              continue;
            }
            const Result<ResultRecord> record = ReadRecordAt(file, n);
            if (!record.ok()) {
              return record.failure();
            }
            const ResultRecord& r = record.value();
            if (r.pupilNumber == unsettled.run.pupil && r.level == unsettled.run.level &&
                r.seconds == unsettled.pending.seconds && r.runDate >= noteDay) {
              found = n;
            }
          }
          return {};
        });
    if (!read.status.ok()) {
      return read.status.failure();
    }
    return found;
  };
}

int64_t RunDesk::NowMs() const {
  // Reads the clock as days on the kUnixEpochDays count: 25570.5 is 1.5 days after 1970, giving
  // 129600000 ms.
  return std::llround((services_.clock.Now() - kUnixEpochDays) * 86400000.0);
}

DeskAnswer RunDesk::Refuse(int status, const std::string& why, const std::string& logText,
                           const std::string& client) {
  log_.Line("拒否 " + std::to_string(status) + " " + logText + " (" + client + ")");
  return {status, json{{"error", why}}};
}

DeskAnswer RunDesk::Start(int pupil, int level, int32_t sinceSeconds, const std::string& client) {
  const std::string what = "開始 番号" + std::to_string(pupil) + " ﾚﾍﾞﾙ" + std::to_string(level);
  // Checks run in order, each with its own refusal: pupil listed (404), level in range and timed
  // (404), level enabled for this pupil now (409), targets drawn (404). The kLevelSlots bound
  // keeps the array indexes in range.
  return school_.ReadInTurn([&](const SchoolState& school) -> DeskAnswer {
    const AppState& app = *school.app;
    if (!school.Listed(pupil)) {
      return Refuse(404, "名簿にない番号です。名前を選びなおしてください。", what, client);
    }
    if (level < 1 || level > app.catalogue.levelCount || level >= kLevelSlots ||
        !app.catalogue.levelIsTimed[static_cast<std::size_t>(level)]) {
      return Refuse(404, "このレベルはありません。", what, client);
    }
    const Session session = PupilSession(school, pupil);
    const LevelAvailability availability =
        ComputeLevelAvailability(app.catalogue, session, app.stats);
    if (!availability.enabled[static_cast<std::size_t>(level)]) {
      return Refuse(409, "このレベルは今は始められません。", what + " (やりすぎ禁止)", client);
    }
    IssuedRun run;
    run.targets = DrawRunTargets(level, Fractions());
    if (run.targets.empty()) {
      return Refuse(404, "このレベルには問題が用意されていません。", what, client);
    }
    run.id = SecureRandomHex(16);
    run.issuedMs = NowMs();
    run.pupil = pupil;
    run.level = level;
    // The run is noted before the page sees it; if the note fails, the page gets 503 and no run.
    if (const Result<void> noted = ledger_.Issue(run); !noted.ok()) {
      log_.Line("受付記録に書けません: " + noted.failure().message);
      return {503, json{{"error", noted.failure().message}}};
    }
    json body = json::object();
    body["run"] = RunJson(school, run, sinceSeconds);  // moved in, not copied
    return {200, std::move(body)};
  });
}

DeskAnswer RunDesk::Finish(const std::string& id, const PostedRun& finished,
                           const std::string& client) {
  const std::optional<IssuedRun> issued = ledger_.Find(id);
  if (!issued) {
    return Refuse(404, "この回は、このサーバーが出したものではないか、古すぎます。",
                  "終了 run=" + id.substr(0, 8) + " (知らない回)", client);
  }
  // A run already stored is answered from the ledger's outcome without a replay, marked again,
  // with change 0 since this request stored nothing.
  if (const std::optional<StoredRun> stored = ledger_.Stored(id)) {
    return Stored(*issued, *stored, true, 0);
  }
  const int64_t nowMs = NowMs();
  bool known = false;
  RunReplay replay;
  // Replayed before the hubs waiting for a turn: the run's pupil waits for the store, and the
  // class's stores that are stored in its group wait for it.
  school_.ReadInTurn(
      [&](const SchoolState& school) {
        const AppState& app = *school.app;
        known = school.Listed(issued->pupil) && issued->level >= 1 &&
                issued->level <= app.catalogue.levelCount;
        if (known) {
          // The replay uses the targets the ledger kept for this id, so the result follows the run
          // as it was handed out.
          replay = ReplayRun(app.catalogue, app.stats, issued->pupil, issued->level,
                             issued->targets, finished.presses, finished.end);
        }
        return 0;
      },
      WorkTurns::Order::kBeforeOthers);
  const std::string what = "終了 " + RunText(*issued, replay.recordedTime);
  if (!known) {
    return Refuse(422, "名簿にない番号か、ないレベルの成績です。", what, client);
  }
  if (replay.verdict != ReplayVerdict::kAnswered && replay.verdict != ReplayVerdict::kTimedOut) {
    return Refuse(422, "この成績は記録できません。" + VerdictText(replay.verdict),
                  what + " (" + VerdictName(replay.verdict) + ")", client);
  }
  // The page's end time may not exceed the time since issue plus slack. For example, a run issued
  // at 1,000,000 ms and finished at 1,040,000 ms allows endMs up to 43,000.
  if (replay.endMs > nowMs - issued->issuedMs + kArrivalSlackMs) {
    return Refuse(422,
                  "この成績は記録できません。かかった時間が、問題を受け取ってからの時間より長くなっ"
                  "ています。",
                  what + " (時間が長すぎる: " + std::to_string(replay.endMs) + " ms)", client);
  }
  Waiting waiting;
  waiting.run = *issued;
  waiting.seconds = replay.recordedTime;
  waiting.timedOut = replay.verdict == ReplayVerdict::kTimedOut;
  // Blocks until this run's group is stored. waiting lives on this stack frame and stays valid,
  // because Store returns only after done is set.
  Store(waiting);
  if (!waiting.stored) {
    log_.Line("記録できません " + RunText(*issued, waiting.seconds) + ": " + waiting.failure +
              " (" + client + ")");
    return {503, json{{"error", waiting.failure}}};
  }
  return Stored(*issued, *waiting.stored, waiting.again, waiting.change);
}

// Whoever finds storing_ false takes the whole queue as its group and unlocks while storing, so
// later requests can queue. It then marks the group done and wakes everyone. A request that queued
// meanwhile wakes with done false, finds storing_ false and stores the next group.
void RunDesk::Store(Waiting& waiting) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  queue_.push_back(&waiting);
  while (!waiting.done) {
    if (storing_) {
      queueChanged_.wait(lock);
      continue;
    }
    storing_ = true;
    std::vector<Waiting*> group;
    group.swap(queue_);
    lock.unlock();
    StoreGroup(group);
    lock.lock();
    for (Waiting* w : group) {
      w->done = true;
    }
    storing_ = false;
    queueChanged_.notify_all();
  }
}

void RunDesk::StoreGroup(const std::vector<Waiting*>& group) {
  // A run sent twice at the same moment is stored by its first request; a run a group before
  // this one stored is stored already.
  std::vector<Waiting*> toStore;
  std::unordered_map<std::string, Waiting*> first;
  for (Waiting* w : group) {
    // Three cases: already stored by an earlier group (outcome taken from the ledger), a repeat of
    // an id first seen in this group (filled in below), or the first request for the id, which is
    // stored.
    if (const std::optional<StoredRun> stored = ledger_.Stored(w->run.id)) {
      w->stored = stored;
      w->again = true;
    } else if (!first.emplace(w->run.id, w).second) {
      w->again = true;
    } else {
      toStore.push_back(w);
    }
  }
  if (!toStore.empty()) {
    StoreRuns(toStore);
    // The data is rebuilt with the group's runs before its requests are woken: they find it ready
    // for their evaluations instead of waking only to wait for one of them to rebuild it.
    uint64_t change = 0;
    for (const Waiting* w : toStore) {
      change = std::max(change, w->change);
    }
    if (change != 0) {
      // change is nonzero only if some run was stored; the no-op read waits until the school data
      // includes it.
      school_.ReadAfter(change, [](const SchoolState&) { return 0; });
    }
  }
  for (Waiting* w : group) {
    const auto found = first.find(w->run.id);
    // Each in-group repeat copies its first request's outcome, failure included; requests answered
    // from the ledger already have stored set.
    if (w->again && !w->stored && found != first.end() && found->second != w) {
      w->stored = found->second->stored;
      w->failure = found->second->failure;
      w->change = found->second->change;
    }
  }
  ++storeGroups_;
}

void RunDesk::StoreRuns(const std::vector<Waiting*>& toStore) {
  const InstallationSettings& installation = school_.installation();
  uint32_t before = 0;
  {
    ResultsFile file;
    if (OpenResultsFile(installation, file).ok()) {
      // If the results file cannot be opened or counted, the count falls back to 0. Every P line
      // of the group notes the same count.
      before = file.RecordCount().valueOr(0);
    }
  }
  std::vector<PendingStore> pending;
  std::vector<FinishedRun> runs;
  for (const Waiting* w : toStore) {
    pending.push_back({w->run.id, before, w->seconds});
    runs.push_back({w->run.pupil, w->run.level, w->seconds, w->timedOut});
  }
  // Noted and synced before the records are appended: a stop in between is settled from the
  // results file when the server starts again.
  if (const Result<void> noted = ledger_.BeginStores(pending, NowMs()); !noted.ok()) {
    // Without synced P lines nothing is appended, and every run of the group fails with the
    // ledger's message.
    for (Waiting* w : toStore) {
      w->failure = "受付記録に書けません: " + noted.failure().message;
    }
    return;
  }
  // The statistics are only read (for the best times and whether the level was cleared before),
  // so pupils' hubs are served while the records are written.
  const SchoolData::AppendHold appending = school_.AppendingRuns();
  const std::vector<RunRecording> recordings = school_.Read([&](const SchoolState& school) {
    const AppState& app = *school.app;
    return RecordRuns(app.installation, app.catalogue, app.stats, services_, runs);
  });
  const uint64_t change = school_.ResultsChanged();
  std::vector<std::pair<std::string, std::optional<StoredRun>>> done;
  std::vector<std::string> logLines;
  for (std::size_t i = 0; i < toStore.size(); ++i) {
    Waiting* w = toStore[i];
    // recordings is read by index: one per run, in the order of runs, which follows toStore.
    const RunRecording& recording = recordings[i];
    if (recording.stored) {
      w->stored = StoredRun{w->seconds, recording.newPersonalBest, recording.newLevelBest,
                            recording.clearedBefore, w->timedOut};
      w->change = change;
      logLines.push_back("記録 " + RunText(w->run, w->seconds));
      ++storedRuns_;
    } else {
      w->failure = recording.failure;
    }
    done.emplace_back(w->run.id, w->stored);
  }
  log_.Lines(logLines);
  // A failed S/F note is only logged; the stores stand.
  if (const Result<void> noted = ledger_.EndStores(done, NowMs()); !noted.ok()) {
    log_.Line("受付記録に書けません: " + noted.failure().message);
  }
}

DeskAnswer RunDesk::Stored(const IssuedRun& run, const StoredRun& stored, bool again,
                           uint64_t change) {
  if (again) {
    log_.Line("記録済み（もう一度送られた回） " + RunText(run, stored.seconds));
  }
  // The evaluation's figures include the run: the data rebuilt after it was stored.
  json evaluation = school_.ReadAfter(change, [&](const SchoolState& school) {
    return EvaluationJson(school, run, stored, Fractions());
  });
  return {200, json{{"stored", true}, {"again", again}, {"evaluation", std::move(evaluation)}}};
}

}  // namespace numora
