// The teacher's view of the class at the scale of a big school: 1000 pupils and a results file of
// 1 and 10 million records. The report reads the file once: its time is held against the floor,
// one plain reading of the same file in pieces of a megabyte, and its peak heap (above the school's
// state) must not grow with the file. Three shapes of school, each a pair of arguments after the
// records (the levels the catalogue lists, the levels the file's runs lie on):
// - 4 × 35: the school plays four levels, the file spreads its runs over 35 (most records are
//   passed over);
// - 35 × 4: a real school's file: the standards list 35 levels and every run lies on levels 1–4,
//   where the pupils are (every record passes through the report's figures);
// - 35 × 35: the worst case, every record on one of 35 levels counted, so that every pupil's cells
//   on every level are met and few levels are ever cleared.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_school.h"
#include "big_school.h"
#include "core/records/result_record.h"
#include "core/records/results_store.h"
#include "core/report/class_report.h"
#include "core/roster/roster.h"
#include "heap_meter.h"

namespace {

size_t liveBefore = 0;
void StartHeapMeter() {
  numora::bench::ResetHeapPeak();
  liveBefore = numora::bench::HeapLiveBytes();
}
double PeakMegabytes() {
  return static_cast<double>(numora::bench::HeapPeakBytes() - liveBefore) / (1024.0 * 1024.0);
}

// The school with a results file of records runs over levels 1..fileLevels (written again only
// when the shape changes: the benchmarks of one file follow each other).
numora::bench::BenchSchool& BigSchool(int64_t records, int64_t fileLevels) {
  static std::unique_ptr<numora::bench::BenchSchool> school;
  static std::pair<int64_t, int64_t> written{-1, -1};
  if (written != std::make_pair(records, fileLevels)) {
    school.reset();
    school = std::make_unique<numora::bench::BenchSchool>(
        "report_big", numora::bench::kBigSchoolPupils,
        [](int p) { return "生徒" + std::to_string(p); }, 0.0F);
    numora::bench::WriteBigSchoolResults(numora::ResultsFilePath(school->state->installation),
                                         records, static_cast<int>(fileLevels));
    written = {records, fileLevels};
  }
  return *school;
}

// The floor: one reading of the file in pieces of a megabyte, summing one field of every record.
int64_t ReadFloor(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  constexpr size_t kPieceRecords = (size_t{1} << 20) / numora::kResultRecordSize;
  std::vector<char> piece(kPieceRecords * numora::kResultRecordSize);
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  int64_t sum = 0;
  for (;;) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const size_t records = static_cast<size_t>(in.gcount()) / numora::kResultRecordSize;
    if (records == 0) {
      break;
    }
    for (size_t i = 0; i < records; ++i) {
      sum += numora::RecordSeconds(bytes + i * numora::kResultRecordSize);
    }
  }
  return sum;
}

void BM_ReportReadFloor(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0), bench.range(1));
  const std::string path = numora::ResultsFilePath(school.state->installation);
  for (auto _ : bench) {
    benchmark::DoNotOptimize(ReadFloor(path));
  }
}

// The catalogue of the school with levelCount levels played (the levels beyond the school's four
// take the fourth one's standard).
numora::LevelCatalogue CatalogueOf(const numora::bench::BenchSchool& school, int levelCount) {
  numora::LevelCatalogue catalogue = school.state->catalogue;
  catalogue.levelCount = levelCount;
  for (int level = 5; level <= catalogue.levelCount; ++level) {
    catalogue.standards[static_cast<size_t>(level)] = catalogue.standards[4];
  }
  return catalogue;
}

// The report's request of the bench: every grade, the week ending the school's today.
numora::ReportRequest WeekRequest() {
  numora::ReportRequest request;
  request.filterText = numora::kAllGrades;
  request.period = numora::DefaultReportPeriod(numora::bench::BigSchoolToday());
  return request;
}

// numora-data report without the file: the overview's lines and the summary of every pupil for
// the week ending the school's today. Args: records, levels counted, levels of the file.
void BM_ClassReport(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0), bench.range(2));
  const numora::LevelCatalogue catalogue = CatalogueOf(school, static_cast<int>(bench.range(1)));
  const numora::ReportRequest request = WeekRequest();
  size_t marked = 0;
  double peak = 0;
  for (auto _ : bench) {
    StartHeapMeter();
    const numora::Result<numora::ClassReport> report =
        numora::ReadClassReport(school.state->installation, catalogue, school.state->roster,
                                school.services.services, request);
    peak = PeakMegabytes();
    if (!report.ok() || report.value().lines.size() != numora::bench::kBigSchoolPupils) {
      bench.SkipWithError("the report was not made from the file");
      return;
    }
    marked = 0;
    for (const numora::OverviewLine& line : report.value().lines) {
      marked += line.Marks().empty() ? 0 : 1;
    }
    benchmark::DoNotOptimize(marked);
  }
  bench.counters["peak_MB"] = peak;
  bench.SetLabel(std::to_string(marked) + " pupils marked");
}

// The report and its floor measured back to back in every iteration, in turns first, so that a
// change in the machine's load moves both alike: the medians of each and of their ratio per
// iteration (a steadier reading of the ratio than two separately timed benchmarks on a busy
// machine). The times are the process's processor time, as the benchmarks above report; the peak
// heap is the report's.
void BM_ClassReportOverFloorPaired(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0), bench.range(2));
  const std::string path = numora::ResultsFilePath(school.state->installation);
  const numora::LevelCatalogue catalogue = CatalogueOf(school, static_cast<int>(bench.range(1)));
  const numora::ReportRequest request = WeekRequest();
  bool made = true;
  double peak = 0;
  const auto floor = [&]() { benchmark::DoNotOptimize(ReadFloor(path)); };
  const auto report = [&]() {
    StartHeapMeter();
    const numora::Result<numora::ClassReport> r =
        numora::ReadClassReport(school.state->installation, catalogue, school.state->roster,
                                school.services.services, request);
    peak = std::max(peak, PeakMegabytes());
    made = made && r.ok() && r.value().lines.size() == numora::bench::kBigSchoolPupils;
  };
  const auto milliseconds = [](std::clock_t from, std::clock_t to) {
    return 1000.0 * static_cast<double>(to - from) / CLOCKS_PER_SEC;
  };
  std::vector<double> floors;
  std::vector<double> reports;
  std::vector<double> ratios;
  bool floorFirst = true;
  for (auto _ : bench) {
    const std::clock_t start = std::clock();
    floorFirst ? floor() : report();
    const std::clock_t middle = std::clock();
    floorFirst ? report() : floor();
    const std::clock_t end = std::clock();
    const double first = milliseconds(start, middle);
    const double second = milliseconds(middle, end);
    floors.push_back(floorFirst ? first : second);
    reports.push_back(floorFirst ? second : first);
    ratios.push_back(reports.back() / std::max(floors.back(), 1e-3));
    floorFirst = !floorFirst;
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
  };
  bench.counters["floor_ms"] = median(floors);
  bench.counters["report_ms"] = median(reports);
  bench.counters["ratio"] = median(ratios);
  bench.counters["peak_MB"] = peak;
  if (!made) {
    bench.SkipWithError("the report was not made from the file");
  }
}

constexpr int64_t k1M = 1000000;
constexpr int64_t k10M = 10000000;
constexpr int64_t kFileLevels = numora::bench::kBigSchoolLevels;
constexpr int64_t kSchoolLevels = 4;

// At each size, the benchmarks of the file over 35 levels, then those of the real school's file.
// A 10 million record report is timed once per repetition.
void Register(int64_t records) {
  const auto each = [records](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5);
    if (records >= k10M) {
      b->Iterations(1);
    }
  };
  each(benchmark::RegisterBenchmark("BM_ReportReadFloor", BM_ReportReadFloor)
           ->Args({records, kFileLevels}));
  each(benchmark::RegisterBenchmark("BM_ClassReport", BM_ClassReport)
           ->Args({records, kSchoolLevels, kFileLevels})
           ->Args({records, kFileLevels, kFileLevels}));
  const auto paired = [records](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(records >= k10M ? 6 : 20)->Repetitions(3);
  };
  paired(
      benchmark::RegisterBenchmark("BM_ClassReportOverFloorPaired", BM_ClassReportOverFloorPaired)
          ->Args({records, kSchoolLevels, kFileLevels})
          ->Args({records, kFileLevels, kFileLevels}));
  each(benchmark::RegisterBenchmark("BM_ClassReport", BM_ClassReport)
           ->Args({records, kFileLevels, kSchoolLevels}));
  paired(
      benchmark::RegisterBenchmark("BM_ClassReportOverFloorPaired", BM_ClassReportOverFloorPaired)
          ->Args({records, kFileLevels, kSchoolLevels}));
}

const bool registered = [] {
  Register(k1M);
  Register(k10M);
  return true;
}();

}  // namespace
