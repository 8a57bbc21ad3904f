// The check of a results file of zeros that were really written (left by a crash or a copy tool,
// so the system holds every block and no hole can be skipped): every record is damaged, the first
// ones are listed and the rest counted in one line; beside it its floor, one read of the file in
// the check's pieces. Reports wall time, CPU time, the peak heap and the size of the report.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/installation/installation_settings.h"
#include "core/records/results_check.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"
#include "heap_meter.h"

namespace {

namespace fs = std::filesystem;

// An installation whose results file is mebibytes of written zeros, removed with its folder.
class WrittenZeros {
 public:
  explicit WrittenZeros(int64_t mebibytes)
      : folder_(fs::temp_directory_path() / ("numora_zeros_" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    installation_.dataFolder = folder_.string() + "/";
    std::ofstream out(numora::ResultsFilePath(installation_), std::ios::binary);
    const std::vector<char> mebibyte(std::size_t{1} << 20, '\0');
    for (int64_t i = 0; i < mebibytes; ++i) {
      out.write(mebibyte.data(), static_cast<std::streamsize>(mebibyte.size()));
    }
  }
  WrittenZeros(const WrittenZeros&) = delete;
  WrittenZeros& operator=(const WrittenZeros&) = delete;
  ~WrittenZeros() { fs::remove_all(folder_); }

  const numora::InstallationSettings& installation() const { return installation_; }

 private:
  fs::path folder_;
  numora::InstallationSettings installation_;
};

void BM_CheckWrittenZeroFile(benchmark::State& bench) {
  const WrittenZeros file(bench.range(0));
  const std::size_t live = numora::bench::HeapLiveBytes();
  numora::bench::ResetHeapPeak();
  std::size_t reportBytes = 0;
  bool allWell = true;
  for (auto _ : bench) {
    std::ostringstream report;
    allWell = numora::CheckResultsFile(file.installation(), report);
    reportBytes = report.str().size();
  }
  bench.counters["peak_MB"] =
      static_cast<double>(numora::bench::HeapPeakBytes() - live) / (1024.0 * 1024.0);
  bench.counters["report_KB"] = static_cast<double>(reportBytes) / 1024.0;
  if (allWell) {
    bench.SkipWithError("the check found no problem in a file of zeros");
  }
}
BENCHMARK(BM_CheckWrittenZeroFile)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The check reads about a megabyte at a time.
constexpr uint32_t kCheckPieceRecords = 24 * 1024;

// The floor: one read of every record in the check's pieces, summing one field.
void BM_CheckWrittenZeroFloor(benchmark::State& bench) {
  const WrittenZeros file(bench.range(0));
  const std::string path = numora::ResultsFilePath(file.installation());
  for (auto _ : bench) {
    int64_t sum = 0;
    numora::ReadRecordsInChunks(
        path, nullptr, numora::RetryPolicy{},
        [&](uint32_t, const unsigned char* p, uint32_t n) {
          for (uint32_t i = 0; i < n; ++i, p += numora::kResultRecordSize) {
            sum += numora::RecordSeconds(p);
          }
          return true;
        },
        kCheckPieceRecords);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CheckWrittenZeroFloor)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
