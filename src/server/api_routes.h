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

#include <atomic>
#include <cstdint>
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

// Request threads of the server: more than a class of 200 pupils sending their runs in the same
// moment, so that every run waiting is stored in the same group instead of the last ones waiting
// for a thread until the groups before them are stored and answered. Each answer closes its
// connection (a browser's keep-alive connection is ended after the answer), so a thread is never
// held by a device's idle connection; a waiting thread costs only its stack.
inline constexpr int kRequestThreads = 256;

struct ServerContext {
  SchoolData& school;
  RunDesk& desk;
  ServerLog& log;
  ClientThrottle& throttle;
  std::vector<std::string> urls;  // the addresses pupils open, for the printed page
};

// Connections a class may open in the same moment before the server accepts them. The library
// asks the system for five, and connections beyond the queue wait a second or more before they
// are tried again.
inline constexpr int kListenQueue = 512;

// The listening socket as the server creates it: its queue is lengthened once it listens.
class ListenQueue {
 public:
  void Note(intptr_t socket) { socket_ = socket; }
  // Asks the system for kListenQueue waiting connections (POSIX; the Windows build has the
  // library ask for that many itself).
  void Lengthen() const;

 private:
  std::atomic<intptr_t> socket_{-1};
};

// Limits, timeouts, the request threads and the listening socket's options (a second program
// may not listen on the same port).
void ConfigureServer(httplib::Server& http, ListenQueue& queue);
// Every address and the headers of every answer.
void InstallRoutes(httplib::Server& http, ServerContext& context);

// The Content-Security-Policy of every answer.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
    "media-src 'self'; connect-src 'self'; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

}  // namespace numora
