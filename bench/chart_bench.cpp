// The time chart: one pupil on three levels from a results file of 1,000,000 records (reading
// every record within the chart's period and building the display list, as each level click
// rebuilds it), and the same at the scale of a big school (1M and 10M records): one pupil's chart,
// the personal time view's run lists, and the SVG charts of every listed pupil (chart --all).
// Each reports wall and CPU time and the peak heap of the work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_school.h"
#include "big_school.h"
#include "core/hub/chart_model.h"
#include "core/hub/chart_svg.h"
#include "core/hub/score_lists.h"
#include "core/platform/dates.h"
#include "core/records/results_file.h"
#include "core/records/sentinels.h"
#include "core/records/statistics.h"
#include "core/roster/roster.h"
#include "heap_meter.h"

namespace {

constexpr int kPupils = 2000;
constexpr int kRecords = 1000000;
constexpr int kPupil = 12;

// Ten years of runs, 274 a day; the pupil runs about every 400th.
struct LargeHistory : numora::bench::BenchSchool {
  LargeHistory()
      : BenchSchool(
            "chart_bench", kPupils, [](int p) { return "生徒" + std::to_string(p); }, 0.0F) {
    state->session.currentPupil = kPupil;
    WriteResults(kRecords, [](int i) {
      numora::ResultRecord r;
      r.runDate = today() - (kRecords - 1 - i) / 274;
      r.runTime = 0.3 + (i % 274) / 1000.0;
      r.pupilNumber = static_cast<int16_t>(i % 401 == 0 ? kPupil : 1 + (i * 7) % kPupils);
      r.level = static_cast<int16_t>(1 + i % 4);
      r.seconds = i % 37 == 0 ? numora::kTimeOutSeconds : 30 + (i * 13) % 90;
      return r;
    });
  }
};

// The peak heap of the work since the last ResetHeapPeak(), above what was live before it (the
// program state of the school, about 10 MB, is not the work's).
size_t liveBefore = 0;
void StartHeapMeter() {
  numora::bench::ResetHeapPeak();
  liveBefore = numora::bench::HeapLiveBytes();
}
double PeakMegabytes() {
  return static_cast<double>(numora::bench::HeapPeakBytes() - liveBefore) / (1024.0 * 1024.0);
}

// What the chart panel does at each click: read the file and build the chart of one pupil.
size_t ChartPoints(numora::bench::BenchSchool& school, const numora::ChartRequest& request) {
  const numora::ChartReading reading =
      numora::ReadChartRecords(school.state->installation, school.state->stats,
                               school.services.services, numora::ChartScope::ForPupil(request));
  const numora::Chart chart = numora::BuildChart(school.state->catalogue, school.state->roster,
                                                 school.state->stats, reading.records, request);
  size_t points = 0;
  for (const auto& band : chart.bands) points += band.points.size();
  return points;
}

void BM_ChartThreeLevels(benchmark::State& bench) {
  LargeHistory history;
  numora::ChartRequest request;
  request.pupil = kPupil;
  request.currentPupil = kPupil;
  request.levels = {1, 2, 3};
  request.filterText = numora::kAllGrades;
  request.now = history.services.clock.Now();
  size_t points = 0;
  for (auto _ : bench) {
    points = ChartPoints(history, request);
    benchmark::DoNotOptimize(points);
  }
  if (points == 0 || !history.services.host.messages.empty()) {
    bench.SkipWithError("no point charted or the file was not read");
  }
  bench.SetLabel(std::to_string(points) + " points");
}
BENCHMARK(BM_ChartThreeLevels)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The big school's results file at the size a benchmark asks for: written once per size and
// removed with the school, so that no two files of 440 MB exist at once.
numora::bench::BenchSchool& BigSchool(int64_t records) {
  static std::unique_ptr<numora::bench::BenchSchool> school;
  static int64_t written = -1;
  if (written != records) {
    school.reset();
    school = std::make_unique<numora::bench::BenchSchool>(
        "chart_big", numora::bench::kBigSchoolPupils,
        [](int p) { return "生徒" + std::to_string(p); }, 0.0F);
    numora::bench::WriteBigSchoolResults(numora::ResultsFilePath(school->state->installation),
                                         records);
    if (!numora::RebuildStatistics(*school->state, school->services.services).ok()) {
      std::fprintf(stderr, "chart_bench: the big school's statistics could not be built\n");
      std::exit(1);
    }
    written = records;
  }
  return *school;
}

numora::ChartRequest BigRequest(const numora::bench::BenchSchool& school, int pupil) {
  numora::ChartRequest request;
  request.pupil = pupil;
  request.currentPupil = pupil;
  request.levels = {1, 2, 3};
  request.filterText = numora::kAllGrades;
  request.now = school.services.clock.Now();
  return request;
}

// The floor: one reading of the file in pieces of a megabyte from the page cache, summing one
// field of every record.
void BM_BigReadFloor(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0));
  const std::string path = numora::ResultsFilePath(school.state->installation);
  int64_t sum = 0;
  for (auto _ : bench) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    constexpr size_t kPieceRecords = (size_t{1} << 20) / numora::kResultRecordSize;
    std::vector<char> piece(kPieceRecords * numora::kResultRecordSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    sum = 0;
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
    benchmark::DoNotOptimize(sum);
  }
}

void BM_BigChartOnePupil(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0));
  const numora::ChartRequest request = BigRequest(school, 7);
  size_t points = 0;
  double peak = 0;
  for (auto _ : bench) {
    StartHeapMeter();
    points = ChartPoints(school, request);
    peak = PeakMegabytes();
    benchmark::DoNotOptimize(points);
  }
  bench.counters["peak_MB"] = peak;
  bench.SetLabel(std::to_string(points) + " points");
}

void BM_BigPersonalRuns(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0));
  const numora::ChartRequest request = BigRequest(school, 7);
  size_t lines = 0;
  double peak = 0;
  for (auto _ : bench) {
    StartHeapMeter();
    const numora::ChartReading reading =
        numora::ReadChartRecords(school.state->installation, school.state->stats,
                                 school.services.services, numora::ChartScope::ForPupil(request));
    const auto lists = numora::BuildPersonalRunLists(school.state->catalogue, school.state->roster,
                                                     reading.records, request.now, request.pupil,
                                                     request.filterText);
    lines = 0;
    for (const auto& list : lists) lines += list.size();
    peak = PeakMegabytes();
    benchmark::DoNotOptimize(lines);
  }
  bench.counters["peak_MB"] = peak;
  bench.SetLabel(std::to_string(lines) + " lines");
}

// numora-data chart --all without the files: every listed pupil's chart on paper as SVG text.
void BM_BigChartAll(benchmark::State& bench) {
  numora::bench::BenchSchool& school = BigSchool(bench.range(0));
  numora::ChartRequest request = BigRequest(school, 0);
  request.target = numora::ChartTarget::kPaper;
  size_t bytes = 0;
  double peak = 0;
  for (auto _ : bench) {
    StartHeapMeter();
    const numora::ChartReading reading =
        numora::ReadChartRecords(school.state->installation, school.state->stats,
                                 school.services.services, numora::ChartScope::ForAll(request));
    const numora::ChartRankings rankings = numora::BuildChartRankings(
        school.state->roster, school.state->stats, request.levels, request);
    bytes = 0;
    for (int p = 1; p <= numora::bench::kBigSchoolPupils; ++p) {
      request.pupil = p;
      request.currentPupil = p;
      bytes += numora::ChartSvg(numora::BuildChart(school.state->catalogue, school.state->roster,
                                                   reading.records, rankings, request))
                   .size();
    }
    peak = PeakMegabytes();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["peak_MB"] = peak;
  bench.SetLabel(std::to_string(bytes / 1024) + " KiB of SVG");
}

constexpr int64_t k1M = 1000000;
constexpr int64_t k10M = 10000000;

BENCHMARK(BM_BigReadFloor)->Arg(k1M)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BigChartOnePupil)->Arg(k1M)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BigPersonalRuns)->Arg(k1M)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BigChartAll)->Arg(k1M)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BigReadFloor)->Arg(k10M)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BigChartOnePupil)
    ->Arg(k10M)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_BigPersonalRuns)
    ->Arg(k10M)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);
BENCHMARK(BM_BigChartAll)->Arg(k10M)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
