// A class at the school server: 200 pupils who start a run in the same moment, finish it in
// the same moment and then load their hub, each on a connection of its own, against
// numora-server running as its own process on 127.0.0.1 with a results file of 20000 runs.
// Reported: the median and the 99th percentile of storing a run and of the hub's data over all
// rounds, and the server's peak memory (VmHWM). Beside them, what a loaded machine does not
// distort: the server's processor time per round (user and system, all threads), and per round
// the groups the runs were stored in (each costs two syncs) and the rebuilds of the statistics,
// as the server's last log line counts them. Linux only.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "big_school.h"
#include "core/installation/demo_installation.h"
#include "core/platform/cp932.h"
#include "core/platform/system_clock.h"
#include "core/records/results_store.h"
#include "server/page_json.h"
#include "server/school_data.h"
#include "server/server_services.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int kPupils = 200;
constexpr int kRounds = 5;
constexpr int kResults = 20000;

fs::path Folder() {
  return fs::temp_directory_path() / ("numora_server_bench_" + std::to_string(getpid()));
}

// A demo installation whose roster lists 200 pupils and whose results file holds 20000 runs.
std::string MakeSchool() {
  fs::remove_all(Folder());
  fs::create_directories(Folder());
  const fs::path program = Folder() / "numora";
  std::ofstream(program) << "program";
  numora::SystemClock clock;
  const auto made =
      numora::CreateDemoInstallation((Folder() / "demo").string(), program.string(), clock.Today());
  if (!made.ok()) {
    throw std::runtime_error(made.failure().message);
  }
  const fs::path data = Folder() / "demo" / "data";
  std::string roster;
  for (int p = 1; p <= kPupils; ++p) {
    roster += std::to_string(p) + "," + std::to_string(2012 + p % 6) + ",0,0," +
              numora::Utf8ToCp932("児童" + std::to_string(p)) + ",0,,\r\n";
  }
  std::ofstream(data / "新名簿.txt", std::ios::binary) << roster;
  numora::bench::WriteBigSchoolResults((data / "numora" / "成績累積データ.dat").string(), kResults);
  return made.value();
}

// numora-server as a child process; its port read from its first lines.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  std::thread reader;
  std::mutex logMutex;
  std::string tail;

  explicit ServerProcess(const std::string& programFolder) {
    int out[2];
    if (pipe(out) != 0) {
      throw std::runtime_error("pipe");
    }
    pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      const std::string server = std::string(NUMORA_BINARY_DIR) + "/numora-server";
      execl(server.c_str(), server.c_str(), "--program-folder", programFolder.c_str(), "--listen",
            "127.0.0.1:0", nullptr);
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    while (port == 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) {
        throw std::runtime_error("numora-server did not start: " + text);
      }
      text.append(buffer, static_cast<std::size_t>(n));
      const std::size_t at = text.find("127.0.0.1:");
      const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
      if (end != std::string::npos) {
        port = std::stoi(text.substr(at + 10, end - at - 10));
      }
    }
    // The log goes on into the pipe; a thread keeps it from filling up and keeps its last lines.
    reader = std::thread([this, fd = out[0]] {
      char buffer[4096];
      ssize_t n = 0;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        const std::lock_guard<std::mutex> lock(logMutex);
        tail.append(buffer, static_cast<std::size_t>(n));
        if (tail.size() > 65536) {
          tail.erase(0, tail.size() - 4096);
        }
      }
      close(fd);
    });
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Stop(); }
  // Stops the server and gives the end of its log.
  std::string Stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
      reader.join();
    }
    const std::lock_guard<std::mutex> lock(logMutex);
    return tail;
  }
  // The processor time the server has used so far, user and system over all its threads, in ms.
  double CpuMs() const {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name in parentheses: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i >= 14) {
        ticks += std::stod(field);
      }
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // The peak of the server's resident memory, in MB.
  double PeakMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmHWM:", 0) == 0) {
        return std::stod(line.substr(6)) / 1024.0;
      }
    }
    return 0;
  }
};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_ClassOf200(benchmark::State& state) {
  const std::string programFolder = MakeSchool();
  ServerProcess server(programFolder);
  std::vector<double> starts;
  std::vector<double> stores;
  std::vector<double> hubs;
  std::mutex mutex;
  int failures = 0;
  const double cpuBefore = server.CpuMs();
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const int level = 1 + round % 4;
      std::barrier started(kPupils);
      std::barrier finished(kPupils);
      std::vector<std::thread> pupils;
      for (int p = 1; p <= kPupils; ++p) {
        pupils.emplace_back([&, p] {
          httplib::Client client("127.0.0.1", server.port);
          client.set_read_timeout(60, 0);
          // Each pupil's device has an address of its own, as on the school's network: the
          // connection leaves from 127.0.0.x.
          client.set_socket_options([p](int sock) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl((127u << 24) | static_cast<uint32_t>(p + 1));
            bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from);
          });
          started.arrive_and_wait();
          const auto startStart = std::chrono::steady_clock::now();
          const auto run =
              client.Post("/api/runs", json{{"pupil", p}, {"level", level}, {"since", 60}}.dump(),
                          "application/json");
          const double startMs = MsSince(startStart);
          json presses = json::array();
          std::string id;
          if (run && run->status == 200) {
            const json body = json::parse(run->body);
            id = body["run"]["runId"];
            int64_t ms = 0;
            for (const json& problem : body["run"]["problems"]) {
              for (const json& d : problem["divisors"]) {
                presses.push_back({++ms, d});
              }
              presses.push_back({++ms, 0});
            }
          }
          const std::string finish = json{{"presses", presses}, {"end", "answered"}}.dump();
          finished.arrive_and_wait();
          const auto storeStart = std::chrono::steady_clock::now();
          const auto stored = client.Post("/api/runs/" + id, finish, "application/json");
          const double storeMs = MsSince(storeStart);
          const auto hubStart = std::chrono::steady_clock::now();
          const auto hub = client.Get("/api/hub?pupil=" + std::to_string(p) +
                                      "&since=120&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
          const double hubMs = MsSince(hubStart);
          const std::lock_guard<std::mutex> lock(mutex);
          if (!stored || stored->status != 200 || !hub || hub->status != 200) {
            ++failures;
            if (failures < 5) {
              fprintf(stderr, "start %d store %d hub %d\n", run ? run->status : -1,
                      stored ? stored->status : -1, hub ? hub->status : -1);
            }
          }
          starts.push_back(startMs);
          stores.push_back(storeMs);
          hubs.push_back(hubMs);
        });
      }
      for (std::thread& t : pupils) {
        t.join();
      }
    }
  }
  state.counters["start_p50_ms"] = Percentile(starts, 0.5);
  state.counters["start_p99_ms"] = Percentile(starts, 0.99);
  state.counters["store_p50_ms"] = Percentile(stores, 0.5);
  state.counters["store_p99_ms"] = Percentile(stores, 0.99);
  state.counters["hub_p50_ms"] = Percentile(hubs, 0.5);
  state.counters["hub_p99_ms"] = Percentile(hubs, 0.99);
  state.counters["server_peak_MB"] = server.PeakMegabytes();
  state.counters["server_cpu_ms_per_round"] = (server.CpuMs() - cpuBefore) / kRounds;
  state.counters["failures"] = failures;
  // "… N 件を M 回に分けて記録、集計の作り直し K 回" in the line the server ends its log with;
  // the rebuild at the start is not the class's.
  const std::string log = server.Stop();
  std::smatch counts;
  if (std::regex_search(
          log, counts,
          std::regex("([0-9]+) 件を ([0-9]+) 回に分けて記録、集計の作り直し ([0-9]+) 回"))) {
    state.counters["stored_per_round"] = std::stod(counts[1]) / kRounds;
    state.counters["store_groups_per_round"] = std::stod(counts[2]) / kRounds;
    state.counters["rebuilds_per_round"] = (std::stod(counts[3]) - 1) / kRounds;
  }
  fs::remove_all(Folder());
}
BENCHMARK(BM_ClassOf200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One pupil's hub after another, on one connection each: what one hub costs the server alone.
void BM_HubAlone(benchmark::State& state) {
  const std::string programFolder = MakeSchool();
  ServerProcess server(programFolder);
  int p = 0;
  for (auto _ : state) {
    httplib::Client client("127.0.0.1", server.port);
    client.set_socket_options([p](int sock) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      from.sin_addr.s_addr = htonl((127u << 24) | static_cast<uint32_t>(p % kPupils + 2));
      bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from);
    });
    const auto hub = client.Get("/api/hub?pupil=" + std::to_string(p % kPupils + 1) +
                                "&since=120&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
    if (!hub || hub->status != 200) {
      state.SkipWithError("the hub failed");
      break;
    }
    ++p;
  }
  fs::remove_all(Folder());
}
BENCHMARK(BM_HubAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly();

}  // namespace

// The hub's data alone, without HTTP: what the core's lists and the JSON cost per pupil.
void BM_HubJsonInProcess(benchmark::State& state) {
  const std::string programFolder = MakeSchool();
  numora::SystemClock clock;
  numora::ServerServices services(clock);
  std::ostringstream log;
  numora::ServerLog serverLog(log, clock);
  const auto school = numora::SchoolData::Open(programFolder, services.services(), serverLog);
  if (!school.ok()) {
    state.SkipWithError("no school");
    return;
  }
  int p = 0;
  for (auto _ : state) {
    numora::HubRequest request;
    request.pupil = p % kPupils + 1;
    request.filterText = "全学年";
    const std::string body = school.value()->Read([&](const numora::SchoolState& s) {
      return *numora::HubJsonText(s, request, clock.Now());
    });
    benchmark::DoNotOptimize(body.size());
    ++p;
  }
  fs::remove_all(Folder());
}
BENCHMARK(BM_HubJsonInProcess)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();
