// The results browser, numora-data browse and numora-data export. A file of 100000 records (5000
// pupils, all of them in the roster) for the list and its lines; the files of a big school
// (1000 pupils, 1 and 10 million records, bench/big_school.h) for opening the list, browsing and
// exporting, with the peak heap of each piece of work.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "big_school.h"
#include "core/admin/results_browser.h"
#include "core/admin/results_csv.h"
#include "core/app/app_state.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"
#include "core/records/sentinels.h"
#include "core/roster/roster.h"
#include "heap_meter.h"
#include "support/fakes.h"

namespace {

namespace fs = std::filesystem;
using numora::ResultRecord;

constexpr int kRecords = 100000;

// A folder with a roster of pupils 1..pupils named 生徒<n>, the clock at the big school's today
// and an installation whose school code is 12345.
struct School {
  School(const std::string& tag, int pupils) {
    folder = fs::temp_directory_path() / ("numora_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    state = std::make_unique<numora::AppState>();
    state->installation.dataFolder = numora::PathText(folder) + "/";
    state->installation.dataRootFolder = numora::PathText(folder) + "/";
    state->installation.schoolYearStartMonth = 4;
    state->installation.schoolCode = "12345";
    state->installation.schoolName = "ヌモラ塾";
    std::string roster;
    for (int p = 1; p <= pupils; ++p) {
      roster += std::to_string(p) + "," + std::to_string(2010 + p % 9) + ",0,0,生徒" +
                std::to_string(p) + ",0,,\r\n";
    }
    numora::WriteWholeFile(numora::PathText(folder / fs::u8path("新名簿.txt")),
                           numora::Utf8ToCp932(roster));
    services.clock.SetNow(numora::bench::BigSchoolToday() + 0.5);
    numora::ReadRoster(state->installation, state->roster, numora::bench::BigSchoolToday());
  }
  ~School() { fs::remove_all(folder); }
  School(const School&) = delete;
  School& operator=(const School&) = delete;

  std::string ResultsPath() const { return numora::ResultsFilePath(state->installation); }

  fs::path folder;
  std::unique_ptr<numora::AppState> state;
  numora::FakeServices services;
};

struct LargeFile : School {
  LargeFile() : School("browser_bench", 5000) {
    const double today = numora::bench::BigSchoolToday();
    std::ofstream out(fs::u8path(ResultsPath()), std::ios::binary);
    unsigned char bytes[numora::kResultRecordSize];
    for (int i = 0; i < kRecords; ++i) {
      ResultRecord r;
      const int daysAgo = (kRecords - 1 - i) / 200;  // 500 days, 200 runs a day
      r.runDate = today - daysAgo;
      r.runTime = 0.3 + (i % 200) * 0.001;
      r.pupilNumber = static_cast<int16_t>(1 + (i * 7) % 5000);
      r.level = static_cast<int16_t>(1 + i % 4);
      r.seconds = i % 37 == 0 ? numora::kTimeOutSeconds : 30 + (i * 13) % 90;
      r.schoolCode = numora::MakeTextField(i % 10 == 0 ? "54321" : "12345");
      numora::EncodeResultRecord(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
  }
};

// The big school's file of the size asked for; one file at a time (10 million records are
// 440 MB), removed when the program ends.
School& BigSchool(int64_t records) {
  static School school("browser_big_bench", numora::bench::kBigSchoolPupils);
  static int64_t written = -1;
  if (written != records) {
    numora::bench::WriteBigSchoolResults(school.ResultsPath(), records);
    written = records;
  }
  return school;
}

// Output that is counted and thrown away, as a terminal or a file would take it.
class CountingBuffer : public std::streambuf {
 public:
  int64_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += n;
    return n;
  }
  int_type overflow(int_type c) override {
    ++bytes;
    return c;
  }
};

void ReportHeap(benchmark::State& bench, size_t liveBefore, int64_t records) {
  const double peak = static_cast<double>(numora::bench::HeapPeakBytes() - liveBefore);
  bench.counters["peak_MB"] = peak / 1e6;
  bench.counters["B_per_record"] = peak / static_cast<double>(records);
}

void BM_BrowserList100000(benchmark::State& bench) {
  static LargeFile file;
  for (auto _ : bench) {
    numora::BrowserList list = numora::BuildBrowserList(file.state->installation,
                                                        file.state->roster, file.services.services);
    benchmark::DoNotOptimize(list.size());
    if (list.size() != static_cast<size_t>(kRecords)) {
      bench.SkipWithError("not every record was listed");
    }
  }
}
BENCHMARK(BM_BrowserList100000)->Unit(benchmark::kMillisecond)->Repetitions(9);

// Every line made, the records read in pieces (what BM_BrowserList100000 did before the lines
// were made on demand; printing and the find go through the records the same way).
void BM_BrowserLinesOnly100000(benchmark::State& bench) {
  static LargeFile file;
  const numora::BrowserList list = numora::BuildBrowserList(
      file.state->installation, file.state->roster, file.services.services);
  for (auto _ : bench) {
    std::string text;
    text.reserve(list.size() * 120);
    list.VisitLines(0, list.size(), [&](size_t line, const unsigned char* in44) {
      list.AppendLine(line, in44, text);
      return true;
    });
    benchmark::DoNotOptimize(text.size());
  }
}
BENCHMARK(BM_BrowserLinesOnly100000)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Opening the browser's list: the roster, the file and what the view needs to show any line.
void BM_BrowserOpen(benchmark::State& bench) {
  School& school = BigSchool(bench.range(0));
  for (auto _ : bench) {
    const size_t live = numora::bench::HeapLiveBytes();
    numora::bench::ResetHeapPeak();
    {
      numora::BrowserList list = numora::BuildBrowserList(
          school.state->installation, school.state->roster, school.services.services);
      benchmark::DoNotOptimize(list.size());
      if (list.size() != static_cast<size_t>(bench.range(0))) {
        bench.SkipWithError("not every record was listed");
      }
    }
    ReportHeap(bench, live, bench.range(0));
  }
}
BENCHMARK(BM_BrowserOpen)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// numora-data browse: every line of the list written out.
void BM_Browse(benchmark::State& bench) {
  School& school = BigSchool(bench.range(0));
  for (auto _ : bench) {
    CountingBuffer sink;
    std::ostream out(&sink);
    const size_t live = numora::bench::HeapLiveBytes();
    numora::bench::ResetHeapPeak();
    const std::string notice = numora::StreamBrowserLines(
        school.state->installation, school.state->roster, school.services.services,
        [&out](std::string_view text) {
          out.write(text.data(), static_cast<std::streamsize>(text.size()));
          return static_cast<bool>(out);
        });
    benchmark::DoNotOptimize(notice.size());
    ReportHeap(bench, live, bench.range(0));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_Browse)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// numora-data export: every record as a CSV row.
void BM_Export(benchmark::State& bench) {
  School& school = BigSchool(bench.range(0));
  for (auto _ : bench) {
    CountingBuffer sink;
    std::ostream csv(&sink);
    const size_t live = numora::bench::HeapLiveBytes();
    numora::bench::ResetHeapPeak();
    csv << numora::ResultsCsvHeading();
    numora::WriteResultsCsvRows(school.ResultsPath(), &school.services.services,
                                school.state->installation, school.state->roster,
                                [&csv](std::string_view rows) {
                                  csv.write(rows.data(), static_cast<std::streamsize>(rows.size()));
                                  return static_cast<bool>(csv);
                                });
    ReportHeap(bench, live, bench.range(0));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_Export)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
