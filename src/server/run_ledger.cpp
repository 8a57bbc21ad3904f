/*
 * Keeps the ledger of issued and stored runs as a map from id to entry, loaded from an append-only
 * line file and mirrored by each later write. Open locks and reads the file, ends a cut-off last
 * line, forgets old runs and settles outcome-less P lines through the caller's finder. Writes go
 * to the file first, under fileMutex_ at the tracked length_, then to the map under mutex_.
 * BeginStores must come before the appends it announces, and EndStores after them.
 */
#include "server/run_ledger.h"

#include <algorithm>
#include <sstream>
#include <tuple>

#include "core/records/sentinels.h"

namespace numora {

namespace {

// The digits run in the order personal best, level best, cleared before, timed out: a new personal
// best that timed out gives "1001".
std::string Flags(const StoredRun& s) {
  std::string f;
  for (bool b : {s.newPersonalBest, s.newLevelBest, s.clearedBefore, s.timedOut}) {
    f += b ? '1' : '0';
  }
  return f;
}

std::optional<StoredRun> ParseStored(int32_t seconds, const std::string& flags) {
  // Anything but exactly four 0/1 digits gives no outcome, so a damaged S line leaves the run
  // unstored in memory.
  if (flags.size() != 4 || flags.find_first_not_of("01") != std::string::npos) {
    return std::nullopt;
  }
  StoredRun s;
  s.seconds = seconds;
  s.newPersonalBest = flags[0] == '1';
  s.newLevelBest = flags[1] == '1';
  s.clearedBefore = flags[2] == '1';
  s.timedOut = flags[3] == '1';
  return s;
}

// "3,5,7" gives {3, 5, 7}; any piece stoi rejects, an empty one included, empties the whole list.
std::vector<int> ParseTargets(const std::string& text) {
  std::vector<int> targets;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    try {
      targets.push_back(std::stoi(part));
    } catch (...) {
      return {};
    }
  }
  return targets;
}

}  // namespace

bool IsRunId(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Result<std::shared_ptr<RunLedger>> RunLedger::Open(const std::string& utf8Path,
                                                   const StoreFinder& finder, int64_t nowMs) {
  // Uses new rather than make_shared because the constructor is private.
  std::shared_ptr<RunLedger> ledger(new RunLedger());
  if (Result<void> opened = ledger->file_.Open(utf8Path); !opened.ok()) {
    return opened.failure();
  }
  if (Result<void> locked = ledger->file_.TryLock(); !locked.ok()) {
    Failure f = locked.failure();
    if (f.kind == FailureKind::kConflict) {
      f.message = "このデータフォルダは、ほかのヌモラ サーバーが使っています（" + utf8Path +
                  "）。同じデータフォルダにはサーバーを一つだけ起動してください。";
    }
    return f;
  }
  const Result<int64_t> length = ledger->file_.Length();
  if (!length.ok()) {
    return length.failure();
  }
  std::string text(static_cast<std::size_t>(length.value()), '\0');
  if (!text.empty()) {
    if (Result<void> read = ledger->file_.ReadAt(0, text.data(), text.size()); !read.ok()) {
      return read.failure();
    }
  }
  ledger->length_ = length.value();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Lines end in CR LF, and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    ledger->ReadLine(line);
  }
  // A line cut short by a stop in the middle of a write is left behind a line break of its own.
  if (!text.empty() && text.back() != '\n') {
    // The break is synced, so the next appended line starts on its own.
    if (Result<void> mended = ledger->Append("\r\n", true); !mended.ok()) {
      return mended.failure();
    }
  }
  // Runs handed out long ago are forgotten: no page keeps a finished run that long unsent.
  const int64_t oldest = nowMs - kLedgerMemoryDays * 24LL * 3600 * 1000;
  std::erase_if(ledger->entries_, [oldest](const auto& item) {
    const Entry& e = item.second;
    return e.run.issuedMs < oldest && !(e.pending && !e.stored);
  });
  // Unsettled stores in the order they were noted, each claiming its own record.
  std::vector<const Entry*> unsettled;
  for (const auto& [id, entry] : ledger->entries_) {
    if (entry.pending && !entry.stored) {
      unsettled.push_back(&entry);
    }
  }
  // Sorting by note time, issue time, then id fixes the order, so the earliest note claims a
  // matching record first.
  std::sort(unsettled.begin(), unsettled.end(), [](const Entry* a, const Entry* b) {
    return std::tie(a->pendingMs, a->run.issuedMs, a->run.id) <
           std::tie(b->pendingMs, b->run.issuedMs, b->run.id);
  });
  std::set<uint32_t> claimed;
  std::vector<std::pair<std::string, std::optional<StoredRun>>> settled;
  for (const Entry* entry : unsettled) {
    const Result<uint32_t> found =
        finder(UnsettledStore{entry->run, *entry->pending, entry->pendingMs}, claimed);
    if (!found.ok()) {
      return found.failure();
    }
    std::optional<StoredRun> stored;
    // When no record is found, the outcome stays empty; EndStores writes it as F and drops the
    // pending store.
    if (found.value() != 0) {
      claimed.insert(found.value());
      // The flags of a store that was cut short are not known: the run counts as stored, plain.
      stored = StoredRun{entry->pending->seconds, false, false, false,
                         entry->pending->seconds >= kCountsAsTimeOutFrom};
    }
    settled.emplace_back(entry->run.id, stored);
  }
  if (!settled.empty()) {
    if (Result<void> ended = ledger->EndStores(settled, nowMs); !ended.ok()) {
      return ended.failure();
    }
  }
  return ledger;
}

void RunLedger::ReadLine(const std::string& line) {
  std::istringstream in(line);
  std::string kind;
  std::string id;
  // Lines with an unknown kind or a malformed id are skipped, cut-off ones included.
  if (!(in >> kind >> id) || !IsRunId(id)) {
    return;
  }
  if (kind == "I") {
    IssuedRun run;
    std::string targets;
    if (in >> run.issuedMs >> run.pupil >> run.level >> targets) {
      run.id = id;
      run.targets = ParseTargets(targets);
      entries_[id].run = run;
    }
    return;
  }
  auto found = entries_.find(id);
  if (found == entries_.end()) {
    return;
  }
  Entry& entry = found->second;
  if (kind == "P") {
    PendingStore p;
    p.id = id;
    if (in >> p.recordsBefore >> p.seconds >> entry.pendingMs) {
      entry.pending = p;
    }
  } else if (kind == "S") {
    int32_t seconds = 0;
    std::string flags;
    if (in >> seconds >> flags) {
      entry.stored = ParseStored(seconds, flags);
    }
  } else if (kind == "F") {
    entry.pending.reset();
  }
}

Result<void> RunLedger::Append(const std::string& lines, bool sync) {
  const std::lock_guard<std::mutex> lock(fileMutex_);
  // Writes at the tracked end; length_ advances only after a successful write, so the next write
  // overwrites a failed one.
  if (Result<void> written = file_.WriteAt(length_, lines.data(), lines.size()); !written.ok()) {
    return written.failure();
  }
  length_ += static_cast<int64_t>(lines.size());
  return sync ? file_.Sync() : Result<void>();
}

// Targets are joined as "3,5,7", the form ParseTargets reads back.
Result<void> RunLedger::Issue(const IssuedRun& run) {
  std::string targets;
  for (int t : run.targets) {
    if (!targets.empty()) {
      targets += ',';
    }
    targets += std::to_string(t);
  }
  const std::string line = "I " + run.id + " " + std::to_string(run.issuedMs) + " " +
                           std::to_string(run.pupil) + " " + std::to_string(run.level) + " " +
                           targets + "\r\n";
  // After a failed write the run is not entered in memory either.
  if (Result<void> written = Append(line, false); !written.ok()) {
    return written;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  entries_[run.id].run = run;
  return {};
}

std::optional<IssuedRun> RunLedger::Find(const std::string& id) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return found->second.run;
}

std::optional<StoredRun> RunLedger::Stored(const std::string& id) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(id);
  if (found == entries_.end()) {
    return std::nullopt;
  }
  return found->second.stored;
}

Result<void> RunLedger::BeginStores(const std::vector<PendingStore>& stores, int64_t nowMs) {
  std::string lines;
  for (const PendingStore& p : stores) {
    lines += "P " + p.id + " " + std::to_string(p.recordsBefore) + " " + std::to_string(p.seconds) +
             " " + std::to_string(nowMs) + "\r\n";
  }
  // One write and one sync cover the whole group, before memory notes the pending stores.
  if (Result<void> written = Append(lines, true); !written.ok()) {
    return written;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const PendingStore& p : stores) {
    Entry& entry = entries_[p.id];
    entry.pending = p;
    entry.pendingMs = nowMs;
  }
  return {};
}

Result<void> RunLedger::EndStores(
    const std::vector<std::pair<std::string, std::optional<StoredRun>>>& done, int64_t nowMs) {
  std::string lines;
  for (const auto& [id, stored] : done) {
    lines += stored ? "S " + id + " " + std::to_string(stored->seconds) + " " + Flags(*stored) +
                          " " + std::to_string(nowMs) + "\r\n"
                    : "F " + id + " " + std::to_string(nowMs) + "\r\n";
  }
  // Not synced: a line lost to a power cut is settled again from the P line and the results file.
  Result<void> written = Append(lines, false);
  // The outcome holds in memory even when the line could not be written: the record is in the
  // results file (or not) whatever the ledger says, and the next start settles the P line.
  const std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& [id, stored] : done) {
    Entry& entry = entries_[id];
    entry.stored = stored;
    if (!stored) {
      entry.pending.reset();
    }
  }
  return written;
}

// Counts every entry in memory, including runs loaded from the file and not forgotten.
std::size_t RunLedger::issuedCount() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace numora
