// Rebuilding the statistics from a full results file (20000 records, 5000 pupils), and appending
// one record to it. Then a big school's file of 1 and 10 million records: the rebuild (which reads
// the newest 20000) beside its floor, the scan it runs and a pass over the entries summing one
// field, also timed in pairs for their ratio; the check of the whole file beside its floor, one
// read of every record in pieces summing one field; and the check of a file of zeros. Each reports
// wall time, CPU time and the peak heap.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "big_school.h"
#include "core/app/app_state.h"
#include "core/app/app_steps.h"
#include "core/platform/dates.h"
#include "core/records/results_check.h"
#include "core/records/results_file.h"
#include "core/records/results_scan.h"
#include "core/records/results_stream.h"
#include "core/records/sentinels.h"
#include "core/records/statistics.h"
#include "heap_meter.h"
#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using numora::AppState;
using numora::FakeServices;
using numora::ResultRecord;

struct FullFile {
  FullFile() {
    folder = fs::temp_directory_path() / ("numora_bench_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    state = std::make_unique<AppState>();
    state->installation.dataFolder = folder.string() + "/";
    for (int level = 1; level <= 4; ++level) {
      auto& s = state->catalogue.standards[static_cast<size_t>(level)];
      s.targetTime = 40 + 10 * level;
      s.minimumTime = 60 + 10 * level;
      s.pointMultiplier = 1.0F + 0.25F * static_cast<float>(level - 1);
      s.passPeriodDays = 7;
      s.overPracticePeriodDays = 3;
    }
    const double today = numora::MakeDate(2026, 12, 10);
    services.clock.SetNow(today + 0.5);
    std::ofstream out(numora::ResultsFilePath(state->installation), std::ios::binary);
    unsigned char bytes[numora::kResultRecordSize];
    for (int i = 0; i < 20000; ++i) {
      ResultRecord r;
      r.runDate = today - (19999 - i) / 200;  // 100 days, 200 runs a day
      r.runTime = 0.4;
      r.pupilNumber = static_cast<int16_t>(1 + (i * 7) % 5000);
      r.level = static_cast<int16_t>(1 + i % 4);
      r.seconds = i % 37 == 0 ? numora::kTimeOutSeconds : 30 + (i * 13) % 90;
      numora::EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
  ~FullFile() { fs::remove_all(folder); }
  fs::path folder;
  std::unique_ptr<AppState> state;
  FakeServices services;
};

void BM_RebuildStatistics(benchmark::State& bench) {
  FullFile file;
  for (auto _ : bench) {
    const bool rebuilt = numora::RebuildStatistics(*file.state, file.services.services).ok();
    benchmark::DoNotOptimize(rebuilt);
    benchmark::DoNotOptimize(file.state->stats.figures.data());
  }
  if (file.state->stats.resultEntryCount != 20000) bench.SkipWithError("not every record kept");
}
BENCHMARK(BM_RebuildStatistics)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AppendOneRecord(benchmark::State& bench) {
  FullFile file;
  for (auto _ : bench) {
    if (!numora::AppendRunRecord(file.state->installation, file.services.services, 12, 2, 45)) {
      bench.SkipWithError("append failed");
      break;
    }
    bench.PauseTiming();
    fs::resize_file(numora::ResultsFilePath(file.state->installation),
                    20000 * numora::kResultRecordSize);
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_AppendOneRecord)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The big school's installation: 35 levels with standards, the clock in the afternoon of the
// file's last day. One results file at a time, written when a benchmark asks for another count and
// removed with the folder at exit.
class BigSchool {
 public:
  BigSchool()
      : folder_(fs::temp_directory_path() / ("numora_big_" + std::to_string(::getpid()))),
        state_(std::make_unique<AppState>()) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    state_->installation.dataFolder = folder_.string() + "/";
    for (int level = 1; level <= numora::bench::kBigSchoolLevels; ++level) {
      auto& s = state_->catalogue.standards[static_cast<size_t>(level)];
      s.targetTime = 40 + level;
      s.minimumTime = 60 + level;
      s.clearPoints = 100;
      s.clearCount = 3;
      s.pointMultiplier = 1.0F + 0.25F * static_cast<float>(level % 4);
      s.passPeriodDays = 7;
      s.overPracticePeriodDays = 3;
    }
    services_.clock.SetNow(numora::bench::BigSchoolToday() + 0.6);
  }
  BigSchool(const BigSchool&) = delete;
  BigSchool& operator=(const BigSchool&) = delete;
  ~BigSchool() { fs::remove_all(folder_); }

  // The state over a results file of count records.
  AppState& With(int64_t count) {
    if (count != records_) {
      numora::bench::WriteBigSchoolResults(path(), count);
      records_ = count;
    }
    return *state_;
  }
  // The state over a results file of mebibytes of zeros, sparse (no disk space taken).
  AppState& WithZeros(int64_t mebibytes) {
    std::ofstream(path(), std::ios::binary | std::ios::trunc).close();
    fs::resize_file(path(), static_cast<std::uintmax_t>(mebibytes) << 20);
    records_ = -1;
    return *state_;
  }
  std::string path() const { return numora::ResultsFilePath(state_->installation); }
  numora::Services& services() { return services_.services; }
  const FakeServices& fakes() const { return services_; }

 private:
  fs::path folder_;
  std::unique_ptr<AppState> state_;
  FakeServices services_;
  int64_t records_ = -1;
};

BigSchool& TheBigSchool() {
  static BigSchool school;
  return school;
}

// The peak heap of the work measured, above what was live before it (the statistics tables).
class PeakMeter {
 public:
  PeakMeter() : live_(numora::bench::HeapLiveBytes()) { numora::bench::ResetHeapPeak(); }
  void Report(benchmark::State& bench) const {
    bench.counters["peak_MB"] =
        static_cast<double>(numora::bench::HeapPeakBytes() - live_) / (1024.0 * 1024.0);
  }

 private:
  std::size_t live_;
};

void BM_RebuildBigSchool(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  AppState& state = school.With(bench.range(0));
  bool rebuilt = numora::RebuildStatistics(state, school.services()).ok();  // the first filling
  const PeakMeter peak;
  for (auto _ : bench) {
    rebuilt = numora::RebuildStatistics(state, school.services()).ok() && rebuilt;
    benchmark::DoNotOptimize(state.stats.figures.data());
  }
  peak.Report(bench);
  if (!rebuilt || state.stats.resultEntryCount != static_cast<int>(numora::kScanWindowRecords)) {
    bench.SkipWithError("the newest records were not all kept");
  }
}

// The rebuild's floor: the scan it runs (the newest records read into the entries and the best
// times), then one pass over those entries summing one field.
bool RunRebuildFloor(BigSchool& school, AppState& state) {
  const bool scanned =
      numora::ScanResults(state.installation, state.stats, state.scanWarnings, school.services())
          .ok();
  int64_t sum = 0;
  for (int i = 1; i <= state.stats.resultEntryCount; ++i) {
    sum += state.stats.resultEntries[static_cast<size_t>(i)].seconds;
  }
  benchmark::DoNotOptimize(sum);
  return scanned;
}

void BM_RebuildFloor(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  AppState& state = school.With(bench.range(0));
  bool scanned = RunRebuildFloor(school, state);
  const PeakMeter peak;
  for (auto _ : bench) {
    scanned = RunRebuildFloor(school, state) && scanned;
  }
  peak.Report(bench);
  if (!scanned) {
    bench.SkipWithError("the results file could not be scanned");
  }
}

// The rebuild and its floor timed back to back in every iteration, in turns first, so that a
// change in the machine's load moves both alike: the medians of each and of their ratio per
// iteration (a steadier reading of the ratio than two separately timed benchmarks on a busy
// machine).
void BM_RebuildOverFloorPaired(benchmark::State& bench) {
  using Clock = std::chrono::steady_clock;
  BigSchool& school = TheBigSchool();
  AppState& state = school.With(bench.range(0));
  bool done = numora::RebuildStatistics(state, school.services()).ok();
  const auto floor = [&]() { done = RunRebuildFloor(school, state) && done; };
  const auto rebuild = [&]() {
    done = numora::RebuildStatistics(state, school.services()).ok() && done;
    benchmark::DoNotOptimize(state.stats.figures.data());
  };
  std::vector<double> floors;
  std::vector<double> rebuilds;
  std::vector<double> ratios;
  bool floorFirst = true;
  for (auto _ : bench) {
    const Clock::time_point start = Clock::now();
    if (floorFirst) {
      floor();
    } else {
      rebuild();
    }
    const Clock::time_point middle = Clock::now();
    if (floorFirst) {
      rebuild();
    } else {
      floor();
    }
    const Clock::time_point end = Clock::now();
    const double first = std::chrono::duration<double, std::milli>(middle - start).count();
    const double second = std::chrono::duration<double, std::milli>(end - middle).count();
    floors.push_back(floorFirst ? first : second);
    rebuilds.push_back(floorFirst ? second : first);
    ratios.push_back(rebuilds.back() / floors.back());
    floorFirst = !floorFirst;
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  bench.counters["floor_ms"] = median(floors);
  bench.counters["rebuild_ms"] = median(rebuilds);
  bench.counters["ratio"] = median(ratios);
  if (!done || state.stats.resultEntryCount != static_cast<int>(numora::kScanWindowRecords)) {
    bench.SkipWithError("the newest records were not all kept");
  }
}

// Below that: only the read of the newest records from the file, summing one field.
void BM_ReadNewestFloor(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  school.With(bench.range(0));
  std::vector<unsigned char> buffer;
  numora::ReadNewestRecords(school.path(), school.services(), numora::RetryPolicy{},
                            numora::kScanWindowRecords, buffer);
  const PeakMeter peak;
  for (auto _ : bench) {
    const numora::NewestRecords read =
        numora::ReadNewestRecords(school.path(), school.services(), numora::RetryPolicy{},
                                  numora::kScanWindowRecords, buffer);
    int64_t sum = 0;
    for (uint32_t i = 0; i < read.records; ++i) {
      sum +=
          numora::RecordSeconds(buffer.data() + static_cast<size_t>(i) * numora::kResultRecordSize);
    }
    benchmark::DoNotOptimize(sum);
  }
  peak.Report(bench);
}

void BM_CheckBigSchool(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  AppState& state = school.With(bench.range(0));
  const PeakMeter peak;
  bool allWell = false;
  for (auto _ : bench) {
    std::ostringstream report;
    allWell = numora::CheckResultsFile(state.installation, report);
    benchmark::DoNotOptimize(report);
  }
  peak.Report(bench);
  if (!allWell) {
    bench.SkipWithError("the check found a problem in a valid file");
  }
}

// The check's floor: one read of every record in the check's pieces, summing one field.
void BM_CheckFloor(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  school.With(bench.range(0));
  const PeakMeter peak;
  for (auto _ : bench) {
    int64_t sum = 0;
    numora::ReadRecordsInChunks(school.path(), nullptr, numora::RetryPolicy{},
                                [&](uint32_t, const unsigned char* p, uint32_t n) {
                                  for (uint32_t i = 0; i < n; ++i, p += numora::kResultRecordSize) {
                                    sum += numora::RecordSeconds(p);
                                  }
                                  return true;
                                });
    benchmark::DoNotOptimize(sum);
  }
  peak.Report(bench);
}

// A results file of zeros (1 GiB and 8 GiB, sparse): every record is damaged; the check lists the
// first ones and counts the rest, and judges the records in the file's holes without reading them.
void BM_CheckZeroFile(benchmark::State& bench) {
  BigSchool& school = TheBigSchool();
  AppState& state = school.WithZeros(bench.range(0));
  const PeakMeter peak;
  size_t reportBytes = 0;
  for (auto _ : bench) {
    std::ostringstream report;
    numora::CheckResultsFile(state.installation, report);
    reportBytes = report.str().size();
  }
  peak.Report(bench);
  bench.counters["report_KB"] = static_cast<double>(reportBytes) / 1024.0;
  fs::resize_file(school.path(), 0);
}

void RegisterBigSchool() {
  for (const int64_t count : {int64_t{1000000}, int64_t{10000000}}) {
    const int repetitions = count > 1000000 ? 3 : 5;
    // The rebuild and its floor take well under a millisecond: a dozen repetitions of each give
    // medians that a busy machine moves less (run with --benchmark_enable_random_interleaving).
    benchmark::RegisterBenchmark("BM_RebuildBigSchool", BM_RebuildBigSchool)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(12)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_RebuildFloor", BM_RebuildFloor)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(12)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_RebuildOverFloorPaired", BM_RebuildOverFloorPaired)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ReadNewestFloor", BM_ReadNewestFloor)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CheckBigSchool", BM_CheckBigSchool)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_CheckFloor", BM_CheckFloor)
        ->Arg(count)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
  }
  benchmark::RegisterBenchmark("BM_CheckZeroFile", BM_CheckZeroFile)
      ->Arg(1024)
      ->Arg(8192)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}

const bool registered = (RegisterBigSchool(), true);

}  // namespace
