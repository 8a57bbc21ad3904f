// The standards editor's distribution panel over a big school's results file of 1 and 10 million
// records (44 and 440 MB): the refresh that read the whole file for one level at every key press,
// and the kept distribution of every level: the first refresh (one pass over the file), a key
// press that moves to another level, a key press that stays on the level (a typed digit), and a
// refresh after a run was appended. Each reports wall and CPU time and the peak heap (peak_MB).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "big_school.h"
#include "core/admin/standards_distribution.h"
#include "core/platform/field_reader.h"
#include "core/records/results_file.h"
#include "heap_meter.h"
#include "support/fakes.h"

namespace {

using numora::bench::HeapPeakBytes;
using numora::bench::ResetHeapPeak;

constexpr int64_t kMillion = 1000000;

// One results file at a time (the 10M file is 440 MB), written when a benchmark asks for another
// size and removed when the program ends.
class BigResultsFile {
 public:
  BigResultsFile()
      : dir_(std::filesystem::temp_directory_path() /
             ("numora_distribution_bench_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    files_.results = numora::PathText(dir_ / "results.dat");
    files_.correctionLog = numora::PathText(dir_ / "log.txt");
    files_.pendingCorrection = numora::PathText(dir_ / "pending.txt");
  }
  ~BigResultsFile() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  BigResultsFile(const BigResultsFile&) = delete;
  BigResultsFile& operator=(const BigResultsFile&) = delete;

  const numora::DistributionFiles& Of(int64_t records) {
    if (records != records_) {
      numora::bench::WriteBigSchoolResults(files_.results, records);
      records_ = records;
    }
    return files_;
  }

 private:
  std::filesystem::path dir_;
  numora::DistributionFiles files_;
  int64_t records_ = 0;
};

const numora::DistributionFiles& ResultsOf(int64_t records) {
  static BigResultsFile file;
  return file.Of(records);
}

void ReportPeak(benchmark::State& state) {
  state.counters["peak_MB"] = static_cast<double>(HeapPeakBytes()) / 1e6;
}

// What every refresh did before the distribution was kept: the whole file read for one level.
void BM_RefreshRereadingTheFile(benchmark::State& state) {
  const numora::DistributionFiles& files = ResultsOf(state.range(0));
  numora::FakeServices fakes;
  ResetHeapPeak();
  for (auto _ : state) {
    const numora::Result<numora::DistributionReading> r =
        numora::ReadLevelDistribution(files.results, fakes.services, 2);
    benchmark::DoNotOptimize(r);
    if (!r || r.value().distribution.runCount == 0) {
      state.SkipWithError("the results file was not read");
      break;
    }
  }
  ReportPeak(state);
}

// The editor opens: every level's distribution in one pass, and the lists of row 1.
void BM_FirstRefresh(benchmark::State& state) {
  const numora::DistributionFiles& files = ResultsOf(state.range(0));
  numora::FakeServices fakes;
  ResetHeapPeak();
  for (auto _ : state) {
    numora::DistributionCache cache;
    const numora::Result<numora::DistributionReading> r = cache.Read(files, fakes.services, 1);
    if (!r || r.value().distribution.runCount == 0) {
      state.SkipWithError("the results file was not read");
      break;
    }
    auto all = numora::AllRunsLines(r.value().distribution);
    auto best = numora::BestTimeLines(r.value().distribution);
    benchmark::DoNotOptimize(all);
    benchmark::DoNotOptimize(best);
    if (all.empty()) {
      state.SkipWithError("the results file was not read");
      break;
    }
  }
  ReportPeak(state);
}

// Up or Down: the file is looked at, the kept counts give the other level, its lists are built.
void BM_KeyMovingToAnotherLevel(benchmark::State& state) {
  const numora::DistributionFiles& files = ResultsOf(state.range(0));
  numora::FakeServices fakes;
  numora::DistributionCache cache;
  static_cast<void>(cache.Read(files, fakes.services, 1));
  int level = 1;
  ResetHeapPeak();
  for (auto _ : state) {
    level = level % numora::bench::kBigSchoolLevels + 1;
    const numora::Result<numora::DistributionReading> r = cache.Read(files, fakes.services, level);
    if (!r) {
      state.SkipWithError("the results file was not read");
      break;
    }
    auto all = numora::AllRunsLines(r.value().distribution);
    auto best = numora::BestTimeLines(r.value().distribution);
    benchmark::DoNotOptimize(all);
    benchmark::DoNotOptimize(best);
    if (cache.lastReadRecords() != 0) {
      state.SkipWithError("the file was read again");
      break;
    }
  }
  ReportPeak(state);
}

// A typed digit: the file is looked at, nothing changed, the lists stay as they are.
void BM_KeyOnTheSameLevel(benchmark::State& state) {
  const numora::DistributionFiles& files = ResultsOf(state.range(0));
  numora::FakeServices fakes;
  numora::DistributionCache cache;
  static_cast<void>(cache.Read(files, fakes.services, 3));
  const uint64_t shown = cache.generation();
  ResetHeapPeak();
  for (auto _ : state) {
    const numora::Result<numora::DistributionReading> r = cache.Read(files, fakes.services, 3);
    benchmark::DoNotOptimize(r);
    if (cache.generation() != shown) {
      state.SkipWithError("the counts changed");
      break;
    }
  }
  ReportPeak(state);
}

// A run was appended since the last refresh (by this or another program copy): only it is read.
void BM_KeyAfterAnAppend(benchmark::State& state) {
  const numora::DistributionFiles& files = ResultsOf(state.range(0));
  numora::FakeServices fakes;
  numora::DistributionCache cache;
  static_cast<void>(cache.Read(files, fakes.services, 3));
  ResetHeapPeak();
  for (auto _ : state) {
    state.PauseTiming();
    const numora::Result<void> appended = numora::AppendRecordToFile(
        files.results, fakes.services, numora::bench::BigSchoolRecord(7, 10));
    if (!appended) {
      state.SkipWithError(appended.failure().message.c_str());
      break;
    }
    state.ResumeTiming();
    const numora::Result<numora::DistributionReading> r = cache.Read(files, fakes.services, 3);
    if (!r) {
      state.SkipWithError("the results file was not read");
      break;
    }
    auto all = numora::AllRunsLines(r.value().distribution);
    auto best = numora::BestTimeLines(r.value().distribution);
    benchmark::DoNotOptimize(all);
    benchmark::DoNotOptimize(best);
    if (cache.lastReadRecords() != 1) {
      state.SkipWithError("more than the appended run was read");
      break;
    }
  }
  ReportPeak(state);
}

void BM_DistributionLines(benchmark::State& state) {
  numora::LevelDistribution d;
  d.level = 1;
  for (size_t b = 0; b < d.allRuns.size(); ++b) d.allRuns[b] = static_cast<int64_t>(b * 37 % 500);
  for (auto _ : state) {
    auto all = numora::AllRunsLines(d);
    auto best = numora::BestTimeLines(d);
    benchmark::DoNotOptimize(all);
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_DistributionLines);

// Every benchmark on the 1M file, then every one on the 10M file, so that each file is written
// once. The whole-file passes at 10M run once per repetition.
const bool registered = [] {
  for (const int64_t records : {kMillion, 10 * kMillion}) {
    const bool big = records > kMillion;
    auto whole = [&](const char* name, void (*fn)(benchmark::State&)) {
      auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(records)->Unit(benchmark::kMillisecond);
      if (big) {
        b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
      } else {
        b->Repetitions(5)->ReportAggregatesOnly(true);
      }
    };
    auto key = [&](const char* name, void (*fn)(benchmark::State&)) {
      return benchmark::RegisterBenchmark(name, fn)
          ->Arg(records)
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    };
    whole("BM_RefreshRereadingTheFile", BM_RefreshRereadingTheFile);
    whole("BM_FirstRefresh", BM_FirstRefresh);
    key("BM_KeyMovingToAnotherLevel", BM_KeyMovingToAnotherLevel);
    key("BM_KeyOnTheSameLevel", BM_KeyOnTheSameLevel);
    // Each append is flushed to the disk, outside the timing: a fixed number of them.
    key("BM_KeyAfterAnAppend", BM_KeyAfterAnAppend)->Iterations(100);
  }
  return true;
}();

}  // namespace
