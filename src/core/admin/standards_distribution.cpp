#include "core/admin/standards_distribution.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/installation/table_sizes.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/records/correction_journal.h"
#include "core/records/results_file.h"

namespace numora {

namespace {

constexpr int kPupilValues = 65536;  // every 16-bit pupil number
constexpr int kPupilBias = 32768;

// seconds ÷ 10 rounded down, within [0, top].
int Bucket(int32_t seconds, int top) {
  if (seconds < 0) {
    return 0;
  }
  return static_cast<int>(std::min<int32_t>(seconds / 10, top));
}

// Records read from the file per piece: about 180 kB.
constexpr size_t kPieceRecords = 4096;

std::string UnreadableText(const std::string& utf8Path, const std::string& failure) {
  return "成績ファイル「成績累積データ.dat」を読めません（" + failure +
         "）。分布は表示できません。\n" + ShownPath(utf8Path);
}

}  // namespace

LevelDistributionBuilder::LevelDistributionBuilder(int level)
    : best_(kPupilValues), seen_(kPupilValues) {
  result_.level = level;
}

void LevelDistributionBuilder::Add(const unsigned char* records, size_t count) {
  const int level = result_.level;
  if (level == 0) {
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* r = records + i * kResultRecordSize;
    if (RecordLevel(r) != level) {
      continue;
    }
    const int32_t seconds = RecordSeconds(r);
    ++result_.runCount;
    ++result_.allRuns[static_cast<size_t>(Bucket(seconds, kDistributionBuckets - 1))];
    const int biased = RecordPupil(r) + kPupilBias;  // 0 … 65535
    const auto pupil = static_cast<size_t>(biased);
    if (seen_[pupil] == 0 || seconds < best_[pupil]) {
      best_[pupil] = seconds;
      seen_[pupil] = 1;
    }
  }
}

LevelDistribution LevelDistributionBuilder::Finish() {
  for (size_t p = 0; p < seen_.size(); ++p) {
    if (seen_[p] != 0) {
      ++result_.bestTimes[static_cast<size_t>(Bucket(best_[p], kBestTimeTopBucket))];
    }
  }
  return result_;
}

LevelDistribution ComputeLevelDistribution(const unsigned char* records, size_t count, int level) {
  LevelDistributionBuilder builder(level);
  builder.Add(records, count);
  return builder.Finish();
}

int64_t StarUnit(const std::array<int64_t, kDistributionBuckets>& counts) {
  const int64_t most = *std::max_element(counts.begin(), counts.end());
  return std::max<int64_t>(1, most / 10);
}

std::string BucketLine(int bucket, int64_t count, int64_t unit) {
  std::string label = std::to_string(10 * bucket);
  if (label.size() < 4) {
    label.insert(0, 4 - label.size(), ' ');
  }
  std::string line = label + "～";
  // count ÷ unit + 0.5, rounded down, in whole numbers.
  const int64_t stars = (2 * count + unit) / (2 * unit);
  for (int64_t s = 0; s < stars; ++s) {
    line += "★";
  }
  return line;
}

namespace {

std::vector<std::string> Lines(std::string heading,
                               const std::array<int64_t, kDistributionBuckets>& counts) {
  const int64_t unit = StarUnit(counts);
  std::vector<std::string> lines;
  lines.reserve(kDistributionBuckets + 1);
  heading += "（★=" + std::to_string(unit) + "）";
  lines.push_back(std::move(heading));
  for (int b = 0; b < kDistributionBuckets; ++b) {
    lines.push_back(BucketLine(b, counts[static_cast<size_t>(b)], unit));
  }
  return lines;
}

}  // namespace

std::vector<std::string> AllRunsLines(const LevelDistribution& d) {
  return Lines("レベル" + std::to_string(d.level) + " 今まで" + std::to_string(d.runCount) + "回  ",
               d.allRuns);
}

std::vector<std::string> BestTimeLines(const LevelDistribution& d) {
  return Lines("レベル" + std::to_string(d.level) + " ", d.bestTimes);
}

Result<DistributionReading> ReadLevelDistribution(const std::string& utf8Path, Services& services,
                                                  int level) {
  DistributionReading reading;
  std::string failure;
  std::vector<unsigned char> piece;
  const Result<void> status = RetryOnConflict(services, kReaderRetry, [&]() {
    LevelDistributionBuilder builder(level);
    ResultsFile file;
    reading.fileMissing = false;
    Result<void> s = file.OpenForReading(utf8Path);
    std::error_code ec;
    if (FailedWith(s, FailureKind::kFailed) && !std::filesystem::exists(PathOf(utf8Path), ec) &&
        !ec) {
      reading.fileMissing = true;
      reading.distribution = builder.Finish();
      return Result<void>();
    }
    uint32_t count = 0;
    if (s) {
      const Result<uint32_t> records = file.RecordCount();
      s = records ? Result<void>() : Result<void>(records.failure());
      count = records.valueOr(0);
    }
    // Only the records there at the start: appends made meanwhile are for the next refresh.
    for (uint32_t done = 0; s && done < count;) {
      const size_t n = std::min<size_t>(kPieceRecords, count - done);
      piece.resize(n * kResultRecordSize);
      // Shortened while being read: read it again.
      s = RereadWhenShortened(
          file.ReadAt(ResultRecordOffset(done + 1), piece.data(), piece.size()));
      if (s) {
        builder.Add(piece.data(), n);
        done += static_cast<uint32_t>(n);
      }
    }
    if (s) {
      reading.distribution = builder.Finish();
    } else {
      failure = s.failure().message;
    }
    return s;
  });
  if (!status) {
    return Failure{FailureKind::kFailed, UnreadableText(utf8Path, failure),
                   status.failure().systemError};
  }
  return reading;
}

// --- Every level in one pass ---------------------------------------------------------------------

namespace {

// No run yet. A run of exactly this many seconds (a damaged record) is kept with the other
// unusual records instead, so that the table needs only 32 bits per entry.
constexpr int32_t kNoBest = std::numeric_limits<int32_t>::max();

}  // namespace

DistributionTallies::DistributionTallies() : played_(kLevelSlots), best_(kNoBest) {}

void DistributionTallies::Clear() {
  std::fill(played_.begin(), played_.end(), RunTally{});
  best_.Fill(kNoBest);
  otherLevels_.clear();
  otherBest_.clear();
}

void DistributionTallies::Add(const unsigned char* records, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* r = records + i * kResultRecordSize;
    const int level = RecordLevel(r);
    const int pupil = RecordPupil(r);
    const int32_t seconds = RecordSeconds(r);
    if (level == 0) {
      continue;  // level 0 marks a record without a level: never counted
    }
    if (!IsLevelPupilSlot(level, pupil) || seconds == kNoBest) {
      AddOther(level, pupil, seconds);
      continue;
    }
    RunTally& tally = played_[static_cast<size_t>(level)];
    ++tally.runCount;
    ++tally.allRuns[static_cast<size_t>(Bucket(seconds, kDistributionBuckets - 1))];
    int32_t& best = best_(level, pupil);
    best = std::min(best, seconds);
  }
}

void DistributionTallies::AddOther(int level, int pupil, int32_t seconds) {
  RunTally& tally =
      IsPlayedLevel(level) ? played_[static_cast<size_t>(level)] : otherLevels_[level];
  ++tally.runCount;
  ++tally.allRuns[static_cast<size_t>(Bucket(seconds, kDistributionBuckets - 1))];
  const auto [place, added] = otherBest_.try_emplace({level, pupil}, seconds);
  if (!added) {
    place->second = std::min(place->second, seconds);
  }
}

LevelDistribution DistributionTallies::Level(int level) const {
  LevelDistribution d;
  d.level = level;
  if (level == 0) {
    return d;
  }
  const RunTally* tally = nullptr;
  if (IsPlayedLevel(level)) {
    tally = &played_[static_cast<size_t>(level)];
    for (int p = 0; p < kPupilSlots; ++p) {
      const int32_t best = best_(level, p);
      if (best != kNoBest) {
        ++d.bestTimes[static_cast<size_t>(Bucket(best, kBestTimeTopBucket))];
      }
    }
  } else if (const auto found = otherLevels_.find(level); found != otherLevels_.end()) {
    tally = &found->second;
  }
  if (tally != nullptr) {
    d.runCount = tally->runCount;
    d.allRuns = tally->allRuns;
  }
  for (auto it = otherBest_.lower_bound({level, std::numeric_limits<int>::min()});
       it != otherBest_.end() && it->first.first == level; ++it) {
    const int pupil = it->first.second;
    if (best_(level, pupil) != kNoBest) {  // kNoBest too outside the table
      continue;  // a run of kNoBest seconds, beaten by the pupil's best in the table
    }
    ++d.bestTimes[static_cast<size_t>(Bucket(it->second, kBestTimeTopBucket))];
  }
  return d;
}

// --- Kept between refreshes
// -----------------------------------------------------------------------

DistributionFiles DistributionFilesOf(const InstallationSettings& installation) {
  return {ResultsFilePath(installation), CorrectionLogPath(installation),
          PendingCorrectionPath(installation)};
}

namespace {

// What a look at a file's directory entry tells: whether it is there, its length and when it was
// last written (in the file system's own ticks).
struct FileLook {
  bool exists = false;
  int64_t size = 0;
  int64_t writeTime = 0;
};

FileLook LookAt(const std::string& utf8Path) {
  namespace fs = std::filesystem;
  FileLook look;
  std::error_code ec;
  const fs::path path = PathOf(utf8Path);
  const auto size = fs::file_size(path, ec);
  if (ec) {
    return look;
  }
  const auto written = fs::last_write_time(path, ec);
  if (ec) {
    return look;
  }
  look.exists = true;
  look.size = static_cast<int64_t>(size);
  look.writeTime = static_cast<int64_t>(written.time_since_epoch().count());
  return look;
}

bool Exists(const std::string& utf8Path) {
  std::error_code ec;
  return std::filesystem::exists(PathOf(utf8Path), ec);
}

}  // namespace

void DistributionCache::Forget() {
  if (valid_ || records_ != 0) {
    ++generation_;
  }
  valid_ = false;
  records_ = 0;
  tallies_.Clear();
}

Result<DistributionCache::AttemptEnd> DistributionCache::Attempt(const DistributionFiles& files) {
  // Looked at before the records are read: whatever changes after these looks is caught by the
  // next refresh.
  const FileLook log = LookAt(files.correctionLog);
  const bool pendingBefore = Exists(files.pendingCorrection);
  FileId id;
  const bool identified = FileIdOf(files.results, id);
  const int64_t writeTime = LookAt(files.results).writeTime;

  // A file replaced while it was read: read again at once, with the system's reason when it gave
  // one.
  auto replaced = [](std::string reason) {
    return Failure{FailureKind::kStale, std::move(reason)};
  };
  ResultsFile file;
  const Result<void> opened = file.OpenForReading(files.results);
  if (FailedWith(opened, FailureKind::kFailed) && !Exists(files.results)) {
    Forget();
    return AttemptEnd::kMissing;
  }
  if (!opened) {
    return opened.failure();
  }
  const Result<uint32_t> records = file.RecordCount();
  if (!records) {
    return records.failure();
  }
  const uint32_t count = records.value();
  // Reads 44 bytes of record n into out.
  auto readRecord = [&file](uint32_t n, std::array<unsigned char, kResultRecordSize>& out) {
    return file.ReadAt(ResultRecordOffset(n), out.data(), out.size());
  };

  bool same = valid_ && identified && id == id_ && !correctionUnderWay_ &&
              log.exists == logExists_ && log.size == logSize_ && log.writeTime == logWriteTime_ &&
              count >= records_ && (count != records_ || writeTime == writeTime_);
  if (same && records_ > 0) {
    std::array<unsigned char, kResultRecordSize> first{};
    std::array<unsigned char, kResultRecordSize> last{};
    same = readRecord(1, first) && readRecord(records_, last) && first == first_ && last == last_;
  }
  if (!same) {
    Forget();
  }
  const uint32_t from = records_;
  lastReadRecords_ = 0;
  // Only the records there now: appends made meanwhile are for the next refresh.
  std::vector<unsigned char> piece;
  valid_ = false;  // until the read is complete
  for (uint32_t done = from; done < count;) {
    const size_t n = std::min<size_t>(kPieceRecords, count - done);
    piece.resize(n * kResultRecordSize);
    const Result<void> s = file.ReadAt(ResultRecordOffset(done + 1), piece.data(), piece.size());
    if (!s) {
      Forget();
      if (FailedWithError(s, kErrorShortFile)) {
        return replaced(s.failure().message);  // shortened while read
      }
      return s.failure();
    }
    tallies_.Add(piece.data(), n);
    done += static_cast<uint32_t>(n);
    lastReadRecords_ += static_cast<uint32_t>(n);
  }
  if (count > 0) {
    Result<void> ends = readRecord(1, first_);
    if (ends) {
      ends = readRecord(count, last_);
    }
    if (!ends) {
      Forget();
      return replaced(ends.failure().message);
    }
  }
  // A file put in its place meanwhile (a deletion): what was read may be either file.
  FileId after;
  const bool identifiedAfter = FileIdOf(files.results, after);
  if (identified != identifiedAfter || (identified && after != id)) {
    Forget();
    return replaced({});
  }
  if (count != from) {
    ++generation_;
  }
  // A file the system gives no identity for is counted, but read whole at every refresh.
  valid_ = identified;
  id_ = id;
  records_ = count;
  writeTime_ = writeTime;
  logExists_ = log.exists;
  logSize_ = log.size;
  logWriteTime_ = log.writeTime;
  // A correction seen under way may rewrite a record after it was read here.
  correctionUnderWay_ = pendingBefore || Exists(files.pendingCorrection);
  return AttemptEnd::kCounted;
}

Result<DistributionReading> DistributionCache::Read(const DistributionFiles& files,
                                                    Services& services, int level) {
  DistributionReading reading;
  std::string failure;
  const Result<void> status = RetryOnConflict(services, kReaderRetry, [&]() -> Result<void> {
    reading.fileMissing = false;
    failure.clear();
    // A file replaced while it was read is read again at once; only a busy file is waited for.
    Result<AttemptEnd> s = Failure{FailureKind::kStale, {}};
    for (int tries = 0; tries < 3 && FailedWith(s, FailureKind::kStale); ++tries) {
      s = Attempt(files);
      if (!s && !s.failure().message.empty()) {
        failure = s.failure().message;
      }
    }
    if (s) {
      reading.fileMissing = s.value() == AttemptEnd::kMissing;
      return {};
    }
    Failure failed = s.failure();
    if (failed.kind == FailureKind::kStale) {
      failed.kind = FailureKind::kConflict;  // replaced again and again: waited for as busy
    }
    return failed;
  });
  if (!status) {
    Forget();
    // Another program copy holding the file stays a conflict, for a caller that reads again later.
    return Failure{status.failure().kind == FailureKind::kConflict ? FailureKind::kConflict
                                                                   : FailureKind::kFailed,
                   UnreadableText(files.results, failure), status.failure().systemError};
  }
  reading.distribution = tallies_.Level(level);
  return reading;
}

DistributionPanel::Update DistributionPanel::Refresh(const DistributionFiles& files,
                                                     Services& services, int level) {
  return Show(files, Read(files, services, level), level);
}

Result<DistributionReading> DistributionPanel::Read(const DistributionFiles& files,
                                                    Services& services, int level) {
  ++refreshes_;
  return cache_.Read(files, services, level);
}

DistributionPanel::Update DistributionPanel::Show(const DistributionFiles& files,
                                                  const Result<DistributionReading>& read,
                                                  int level) {
  Update update;
  std::string problem;
  if (!read) {
    problem = read.failure().message;
  } else if (read.value().fileMissing) {
    problem =
        "成績ファイル「成績累積データ.dat」はまだありません（記録された成績はありません）。\n" +
        files.results;
  }
  if (!problem.empty() && problem != told_) {
    told_ = problem;
    update.tell = problem;
  }
  if (!read) {
    shown_ = false;
    update.redraw = true;
    update.allRuns = {"成績ファイルを読めません"};
    return update;
  }
  if (shown_ && level == level_ && cache_.generation() == generation_) {
    return update;  // the same counts of the same level are shown already
  }
  shown_ = true;
  level_ = level;
  generation_ = cache_.generation();
  update.redraw = true;
  update.allRuns = AllRunsLines(read.value().distribution);
  update.bestTimes = BestTimeLines(read.value().distribution);
  return update;
}

}  // namespace numora
