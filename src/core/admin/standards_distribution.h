#pragma once

// The distribution panel of the standards editor: for one level, every stored run in 10-second
// buckets (0 to 1000 and over) and each pupil's best time in the same buckets (0 to 300 and
// over), as two lists of 102 lines (a heading and 101 bucket lines).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/installation/table_sizes.h"
#include "core/platform/file_identity.h"
#include "core/platform/locked_file.h"
#include "core/platform/services.h"
#include "core/records/result_record.h"

namespace numora {

inline constexpr int kDistributionBuckets = 101;  // 0, 10, … 1000
inline constexpr int kBestTimeTopBucket = 30;     // best times of 300 s and more share " 300"

struct LevelDistribution {
  int level = 0;
  int64_t runCount = 0;                                   // every run stored for the level
  std::array<int64_t, kDistributionBuckets> allRuns{};    // runs per 10-second bucket
  std::array<int64_t, kDistributionBuckets> bestTimes{};  // pupils per bucket of their best time
};

// Counts the runs of one level in whole 44-byte records (records × 44 bytes). Every record of
// the level counts, whatever its pupil number (0 included). The time of a run gives its bucket
// (seconds ÷ 10, rounded down; 100 and above share the last one; a damaged negative time counts
// in the first). Each pupil's best time is the lowest time of that pupil on the level.
// Level 0 is never counted: such records are the ones with no level at all.
LevelDistribution ComputeLevelDistribution(const unsigned char* records, size_t count, int level);

// Builds the same distribution from records given in pieces (the file is read in pieces). The
// best-time buckets need each pupil's minimum over the whole file, so Finish fills them.
class LevelDistributionBuilder {
 public:
  explicit LevelDistributionBuilder(int level);
  void Add(const unsigned char* records, size_t count);
  LevelDistribution Finish();

 private:
  LevelDistribution result_;
  // Lowest time per pupil number (every 16-bit value has its place), and which are set.
  std::vector<int32_t> best_;
  std::vector<unsigned char> seen_;
};

// The all-runs list: "レベル<L> 今まで<n>回  （★=<unit>）" and the 101 bucket lines.
std::vector<std::string> AllRunsLines(const LevelDistribution& d);
// The best-time list: "レベル<L> （★=<unit>）" and the 101 bucket lines.
std::vector<std::string> BestTimeLines(const LevelDistribution& d);

// The star unit of a list: the largest count ÷ 10, rounded down, at least 1.
int64_t StarUnit(const std::array<int64_t, kDistributionBuckets>& counts);
// One bucket line: 10 × bucket right-aligned in 4 characters, "～", and count ÷ unit + 0.5
// (rounded down) stars.
std::string BucketLine(int bucket, int64_t count, int64_t unit);

// The distribution read from a results file.
struct DistributionReading {
  LevelDistribution distribution;
  bool fileMissing = false;  // no results file yet: the counts are all 0
};

// Reads every complete record of the results file at utf8Path, in pieces, without creating the
// file and without a lock. A sharing conflict, or the file being shortened while it is read
// (another copy deleted a record), is retried through the reader's retry policy.
Result<DistributionReading> ReadLevelDistribution(const std::string& utf8Path, Services& services,
                                                  int level);

// Every level's runs tallied in one pass over the records: per level the run count and the runs
// per bucket, per level and pupil the best time. Records may come in any number of pieces, and
// any level's distribution can be taken at any moment, the same as ComputeLevelDistribution
// gives over the records added so far.
class DistributionTallies {
 public:
  DistributionTallies();
  void Add(const unsigned char* records, size_t count);
  LevelDistribution Level(int level) const;
  void Clear();

 private:
  struct RunTally {
    int64_t runCount = 0;
    std::array<int64_t, kDistributionBuckets> allRuns{};
  };
  void AddOther(int level, int pupil, int32_t seconds);

  // Levels 1 to 35 and pupils 0 to 5000 in flat tables; a best time of kNoBest means no run.
  std::vector<RunTally> played_;
  LevelPupilTable<int32_t> best_;
  // Level and pupil numbers outside the tables (damaged records, or levels of another program
  // copy): rare, so kept in maps.
  std::map<int, RunTally> otherLevels_;
  std::map<std::pair<int, int>, int32_t> otherBest_;
};

// The files the editor's distribution depends on: the results file, and the correction log with
// its pending correction, whose changes tell that a record was rewritten in place.
struct DistributionFiles {
  std::string results;
  std::string correctionLog;
  std::string pendingCorrection;
};
DistributionFiles DistributionFilesOf(const InstallationSettings& installation);

// The distribution of every level of one results file, kept between refreshes so that a refresh
// reads only what the file gained since the last one. The whole file is read again when it is no
// longer the same file (a deletion puts a new file in its place), when it is shorter, when a
// record it had already counted differs (the first or the last one, checked every time), when its
// length is unchanged but it was written since, and when the correction log changed or a
// correction was under way (a change rewrites a record in place and logs it, the pending
// correction lying beside the log until the record is written).
class DistributionCache {
 public:
  // The level's distribution as the file holds it now; errors as for ReadLevelDistribution.
  Result<DistributionReading> Read(const DistributionFiles& files, Services& services, int level);
  // Changes whenever the tallies change: the same value means the same counts as before.
  uint64_t generation() const { return generation_; }
  // Records taken from the file by the last Read (0 when nothing had changed).
  uint32_t lastReadRecords() const { return lastReadRecords_; }

 private:
  // How an attempt that did not fail ended.
  enum class AttemptEnd {
    kCounted,  // the tallies hold the file's records
    kMissing,  // there is no results file: nothing is counted
  };
  // One attempt, or its failure: kConflict when the file is busy (try again after a wait), kStale
  // when it was replaced meanwhile (try again at once), else kFailed. The failure's message is the
  // system's reason, empty when the file was replaced without one.
  Result<AttemptEnd> Attempt(const DistributionFiles& files);
  void Forget();

  DistributionTallies tallies_;
  bool valid_ = false;  // the tallies hold the records [1, records_] of the file below
  FileId id_;
  uint32_t records_ = 0;
  int64_t writeTime_ = 0;
  std::array<unsigned char, kResultRecordSize> first_{};  // the first and the last counted record
  std::array<unsigned char, kResultRecordSize> last_{};
  bool logExists_ = false;
  int64_t logSize_ = 0;
  int64_t logWriteTime_ = 0;
  bool correctionUnderWay_ = false;  // a pending correction was seen: read whole next time
  uint64_t generation_ = 0;
  uint32_t lastReadRecords_ = 0;
};

// The editor's two distribution lists, kept between refreshes: each refresh looks at the file
// (DistributionCache) and says whether the lists shown must change, and which problem with the
// results file is to be told (each one once, until another is met).
class DistributionPanel {
 public:
  struct Update {
    bool redraw = false;               // replace the shown lists by the lines below
    std::vector<std::string> allRuns;  // the all-runs list ("成績ファイルを読めません" alone
    std::vector<std::string> bestTimes;  // when the file cannot be read)
    std::string tell;                    // a problem not told before; "" for none
  };
  // Looks at the file and says what changes: Show(Read(...)).
  Update Refresh(const DistributionFiles& files, Services& services, int level);
  // The two halves of a refresh, for a caller that reads again later when another program copy
  // holds the file (Read gives a kConflict failure then, and Show is not called for it).
  Result<DistributionReading> Read(const DistributionFiles& files, Services& services, int level);
  Update Show(const DistributionFiles& files, const Result<DistributionReading>& read, int level);
  // How often the panel looked at the file.
  int refreshes() const { return refreshes_; }

 private:
  DistributionCache cache_;
  bool shown_ = false;  // the lists show level_ at generation_
  int level_ = 0;
  uint64_t generation_ = 0;
  std::string told_;
  int refreshes_ = 0;
};

}  // namespace numora
