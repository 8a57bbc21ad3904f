// numora-server: the school server that lets pupils drill in a browser on their own devices,
// over the same core and the same data folder as the desktop program.

#include <httplib.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/console.h"
#include "core/platform/system_clock.h"
#include "server/addresses.h"
#include "server/api_routes.h"
#include "server/qr_code.h"
#include "server/request_guard.h"
#include "server/run_desk.h"
#include "server/run_ledger.h"
#include "server/school_data.h"
#include "server/server_log.h"
#include "server/server_options.h"
#include "server/server_services.h"
#include "server/stop_signals.h"
#include "version.h"

namespace {

using namespace numora;

// A pupil's device may ask for about twenty things at once when the page loads, and one or two a
// second while it drills.
constexpr double kRequestsPerSecond = 20.0;
// Three times the per-second rate, and both are handed to ClientThrottle, so a page load of about
// twenty requests stays well inside the burst.
constexpr double kRequestBurst = 60.0;

// Only the first address gets a QR code and the printable notice link; if the QR code cannot be
// made, it is left out without a message.
void PrintBanner(const std::string& title, const std::string& host, int port,
                 const std::vector<std::string>& urls) {
  std::cout << title << " サーバー " << NUMORA_VERSION_TEXT << "\n";
  std::cout << "待ち受けアドレス: " << host << ":" << port << "\n\n";
  std::cout << "児童・生徒は、タブレットのブラウザで次のアドレスを開くか、QRコードを読み取って"
               "ください:\n";
  for (const std::string& url : urls) {
    std::cout << "  " << url << "\n";
  }
  if (!urls.empty()) {
    const Result<QrMatrix> qr = MakeQr(urls.front());
    if (qr.ok()) {
      std::cout << "\n" << QrTerminalText(qr.value());
    }
    std::cout << "\n教室に貼る案内（A4、QRコード付き）: " << urls.front() << "print\n";
  }
  std::cout << "止めるには Ctrl+C を押してください（ウィンドウを閉じても止まります）。\n\n";
  std::cout.flush();
}

int Serve(const ServerOptions& options) {
  SystemClock clock;
  ServerServices services(clock);
  ServerLog log(std::cout, clock);
  httplib::Server http;
  // Before any other thread: from here on Ctrl+C, SIGTERM and a console close stop the server.
  StopSignals signals([&http] { http.stop(); });

  // The installation is opened before anything listens, so a missing or malformed file ends the
  // server with exit code 1 and no port bound.
  Result<std::shared_ptr<SchoolData>> school =
      SchoolData::Open(options.programFolder, services.services(), log);
  if (!school.ok()) {
    std::cerr << school.failure().message << "\n";
    return 1;
  }
  SchoolData& data = *school.value();
  const InstallationSettings& installation = data.installation();
  const std::string ledgerPath = installation.dataFolder + kLedgerFileName;
  // Now() is turned from days into whole milliseconds after an offset of 25569 days: Now() =
  // 25570.5 gives 1.5 × 86,400,000 = 129,600,000.
  const auto nowMs = static_cast<int64_t>(std::llround((clock.Now() - 25569.0) * 86400000.0));
  Result<std::shared_ptr<RunLedger>> ledger =
      RunLedger::Open(ledgerPath, ResultsFileFinder(installation, services.services()), nowMs);
  if (!ledger.ok()) {
    std::cerr << ledger.failure().message << "\n";
    return 1;
  }
  RunDesk desk(data, *ledger.value(), services.services(), log);
  ClientThrottle throttle(kRequestsPerSecond, kRequestBurst);
  ServerContext context{data, desk, log, throttle, {}};
  ListenQueue queue;
  ConfigureServer(http, queue);
  InstallRoutes(http, context);

  // Port 0 lets the library pick a free port and return its number; a failed bind of a chosen port
  // becomes -1, so both failures reach the message below.
  int port = options.port;
  if (port == 0) {
    port = http.bind_to_any_port(options.host);
  } else if (!http.bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::cerr << options.host << ":" << options.port
              << " で待ち受けられません。ほかのプログラムがこのポートを使っているか、"
                 "このアドレスはこのコンピューターのものではありません。--listen で別のポートを"
                 "指定してください。\n";
    return 1;
  }
  queue.Lengthen();
  context.urls = PupilUrls(options.host, port);
  // Read brings the data up to date with the files before the title is taken for the banner.
  const std::string title = data.Read([](const SchoolState& s) { return s.app->catalogue.title; });
  PrintBanner(title, options.host, port, context.urls);
  log.Line("開始しました（データフォルダ: " + installation.dataFolder + "）");
  // Blocks while serving requests until the stop signals call http.stop() or listening fails; the
  // result picks the closing log line and the exit code.
  const bool listened = http.listen_after_bind();
  log.Line((listened ? "停止しました（" : "待ち受けを続けられませんでした（") +
           std::to_string(desk.storedRuns()) + " 件を " + std::to_string(desk.storeGroups()) +
           " 回に分けて記録、集計の作り直し " + std::to_string(data.rebuilds()) + " 回）。");
  signals.Stopped();
  return listened ? 0 : 1;
}

int RunMain(int argc, char** argv) {
  UseUtf8Console();
  const std::vector<std::string> args = CommandLineArguments(argc, argv);
  // The first argument is dropped as the program's own name, and an empty list is guarded so the
  // range never starts past its end.
  const Result<ServerOptions> options = ParseServerOptions(
      std::vector<std::string>(args.begin() + (args.empty() ? 0 : 1), args.end()));
  if (!options.ok()) {
    std::cerr << options.failure().message << "\n\n" << ServerUsage();
    // Exit code 2 means unreadable options and 0 means help was shown; otherwise the exit code is
    // whatever Serve returns.
    return 2;
  }
  if (options.value().help) {
    std::cout << ServerUsage();
    return 0;
  }
  return Serve(options.value());
}

}  // namespace

int main(int argc, char** argv) {
  // Any std::exception that escapes the server is reported with the program's name and ends it
  // with exit code 1.
  try {
    return RunMain(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "numora-server: " << error.what() << "\n";
    return 1;
  }
}
