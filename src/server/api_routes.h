#pragma once

// The server's addresses: the page's files, its data as JSON, the installation's sounds and the
// page printed for the classroom. Only the pupil's side is served; no address or answer names a
// file or folder of the computer.
//
//   GET  /, /main.js, ...          the page (the embedded files)
//   GET  /api/start                captions, levels, grade filters and periods
//   GET  /api/names?view=&filter=  the name list
//   GET  /api/hub?pupil=&actions=&filter=&since=
//   POST /api/runs                 {"pupil", "level", "since"}: a run is handed out
//   POST /api/runs/<run id>        {"presses": [[ms, tile], ...], "end": "answered"|"timedOut"}
//   GET  /sounds/cue<k>-<n>.wav, /sounds/best.wav, /sounds/goal.wav
//   GET  /print                    the A4 page with the QR codes
//
// A request the page never sends (a malformed, out-of-range or oversized one) gets a 4xx and
// changes nothing; every answer carries the security headers.

#include <string>
#include <vector>

#include "core/platform/services.h"
#include "server/request_guard.h"
#include "server/run_desk.h"
#include "server/school_data.h"
#include "server/server_log.h"

namespace httplib {
class Server;
}

namespace numora {

// Request threads of the server: enough for a class whose browsers keep their connections open
// for a moment after each request.
inline constexpr int kRequestThreads = 64;

struct ServerContext {
  SchoolData& school;
  RunDesk& desk;
  ServerLog& log;
  ClientThrottle& throttle;
  std::vector<std::string> urls;  // the addresses pupils open, for the printed page
};

// Limits, timeouts and the request threads.
void ConfigureServer(httplib::Server& http);
// Every address and the headers of every answer.
void InstallRoutes(httplib::Server& http, ServerContext& context);

// The Content-Security-Policy of every answer.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "media-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

}  // namespace numora
