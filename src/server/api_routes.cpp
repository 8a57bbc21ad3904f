/*
 * Sets up the HTTP server's limits, routes and shared answer headers. Every request first passes
 * the pre-routing throttle, then reaches one handler. Each handler checks every parameter against
 * exact ranges and known texts, and answers 400 with a log line before it touches any state. Reads
 * of school data go through the callbacks of ctx.school's ReadInTurn or Read, and run starts and
 * finishes go to ctx.desk. The error handler gives empty /api 404s a JSON body and logs other
 * empty failures. ConfigureServer's socket callback records the socket that ListenQueue::Lengthen
 * acts on.
 */
#include "server/api_routes.h"

#include <httplib.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>

#include "core/installation/sound_check.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "server/page_json.h"
#include "server/print_page.h"
#include "server/static_files.h"

namespace numora {

namespace {

using nlohmann::json;

constexpr const char* kJsonType = "application/json; charset=utf-8";
// The longest a pupil may be at work since choosing the name, as the page counts it: a school
// day and more.
constexpr int64_t kLongestSinceSeconds = 7LL * 24 * 3600;

// Each JSON answer tells the browser not to store it, so a name list or hub is fetched fresh every
// time.
void SendJsonText(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(body, kJsonType);
}

void SendJson(httplib::Response& res, int status, const json& body) {
  SendJsonText(res, status, body.dump());
}

// An answer for a request the page never sends: nothing is done.
void BadRequest(ServerContext& ctx, const httplib::Request& req, httplib::Response& res,
                const std::string& why) {
  // The reason text goes only to the log, with method, path and client address. The page receives
  // a fixed message asking for a reload.
  ctx.log.Line("拒否 400 " + req.method + " " + req.path + " " + why + " (" + req.remote_addr +
               ")");
  SendJson(res, 400, json{{"error", "正しくない要求です。ページを読み込みなおしてください。"}});
}

// A whole decimal number from min to max, and nothing else.
std::optional<int64_t> ReadNumber(const std::string& text, int64_t min, int64_t max) {
  // from_chars stops at the first non-digit, so the end check rejects trailing text such as "12a".
  // Empty text fails, and more than 19 characters is refused outright. "0042" reads as 42, while "
  // 42" and "+42" fail because from_chars accepts neither a leading space nor '+'.
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text.size() > 19 || error != std::errc() ||
      end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<int64_t> NumberParam(const httplib::Request& req, const char* name, int64_t min,
                                   int64_t max) {
  // A parameter given twice (pupil=1&pupil=2), or not given at all, is refused rather than picking
  // one value.
  if (req.get_param_value_count(name) != 1) {
    return std::nullopt;
  }
  return ReadNumber(req.get_param_value(name), min, max);
}

std::optional<int64_t> JsonNumber(const json& body, const char* name, int64_t min, int64_t max) {
  const auto found = body.find(name);
  // Only JSON integers count, so 3.0 or "3" is refused.
  if (found == body.end() || !found->is_number_integer()) {
    return std::nullopt;
  }
  const auto value = found->get<int64_t>();
  if (value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

// One of the grade filter texts, or none.
std::optional<std::string> FilterParam(const httplib::Request& req) {
  // The filter must equal one of kGradeFilterTexts exactly. The copy returned is what NamesJson
  // and HubJsonText receive.
  if (req.get_param_value_count("filter") != 1) {
    return std::nullopt;
  }
  const std::string filter = req.get_param_value("filter");
  const auto known = std::find(kGradeFilterTexts.begin(), kGradeFilterTexts.end(), filter);
  if (known == kGradeFilterTexts.end()) {
    return std::nullopt;
  }
  return filter;
}

// The steady clock counts monotonic seconds, so a change to the computer's clock does not shift
// the throttle's limits.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ServeStart(ServerContext& ctx, httplib::Response& res) {
  SendJson(res, 200, ctx.school.ReadInTurn([](const SchoolState& s) { return StartJson(s); }));
}

void ServeNames(ServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::optional<int64_t> view = NumberParam(req, "view", 0, 3);
  const std::optional<std::string> filter = FilterParam(req);
  if (!view || !filter) {
    return BadRequest(ctx, req, res, "view/filter");
  }
  SendJson(res, 200, ctx.school.ReadInTurn([&](const SchoolState& s) {
    return NamesJson(s, static_cast<int>(*view), *filter);
  }));
}

void ServeHub(ServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The pupil number must run from 1 to kPupilSlots - 1, and since from 0 to seven days in
  // seconds. "actions" may be absent or given once; when absent, it is read as the library's empty
  // value.
  const std::optional<int64_t> pupil = NumberParam(req, "pupil", 1, kPupilSlots - 1);
  const std::optional<int64_t> since = NumberParam(req, "since", 0, kLongestSinceSeconds);
  const std::optional<std::string> filter = FilterParam(req);
  if (!pupil || !since || !filter || req.get_param_value_count("actions") > 1) {
    return BadRequest(ctx, req, res, "pupil/since/filter/actions");
  }
  HubRequest request;
  request.pupil = static_cast<int>(*pupil);
  request.actions = req.get_param_value("actions");
  request.filterText = *filter;
  request.sinceSeconds = static_cast<int32_t>(*since);
  // The desk's milliseconds become days of 86,400,000 ms with 25569 added, which is the form
  // HubJsonText takes as now. NowMs 0 gives 25569.0, and 43,200,000 gives 25569.5.
  const double now = ctx.desk.NowMs() / 86400000.0 + 25569.0;
  std::optional<std::string> hub;
  bool listed = true;
  // The roster check and the hub are made in one ReadInTurn, so both see the same state. The
  // callback's return value is unused.
  ctx.school.ReadInTurn([&](const SchoolState& s) {
    listed = s.Listed(request.pupil);
    if (listed) {
      hub = HubJsonText(s, request, now);
    }
    return 0;
  });
  // A number not on the roster gets 404 with a request to choose the name again. A listed pupil
  // for whom HubJsonText gave nothing is answered as a bad actions parameter.
  if (!listed) {
    ctx.log.Line("拒否 404 " + req.path + " 番号" + std::to_string(request.pupil) +
                 " (名簿にない) (" + req.remote_addr + ")");
    return SendJson(res, 404, json{{"error", "名簿にない番号です。名前を選びなおしてください。"}});
  }
  if (!hub) {
    return BadRequest(ctx, req, res, "actions");
  }
  SendJsonText(res, 200, *hub);
}

void StartRun(ServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The body must pass ParseBoundedJson and be an object before any field is read. The level must
  // run from 1 to kLevelSlots - 1, and the desk chooses the answer's status and body.
  const std::optional<json> body = ParseBoundedJson(req.body);
  if (!body || !body->is_object()) {
    return BadRequest(ctx, req, res, "body");
  }
  const std::optional<int64_t> pupil = JsonNumber(*body, "pupil", 1, kPupilSlots - 1);
  const std::optional<int64_t> level = JsonNumber(*body, "level", 1, kLevelSlots - 1);
  const std::optional<int64_t> since = JsonNumber(*body, "since", 0, kLongestSinceSeconds);
  if (!pupil || !level || !since) {
    return BadRequest(ctx, req, res, "pupil/level/since");
  }
  const DeskAnswer answer = ctx.desk.Start(static_cast<int>(*pupil), static_cast<int>(*level),
                                           static_cast<int32_t>(*since), req.remote_addr);
  SendJson(res, answer.status, answer.body);
}

void FinishRun(ServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
  // The id is the route's 32 lowercase hex characters. ReadPostedRun decides whether the body is a
  // run, and the desk's answer is passed through unchanged.
  const std::string id = req.matches[1];
  const std::optional<json> body = ParseBoundedJson(req.body);
  const std::optional<PostedRun> run = body ? ReadPostedRun(*body) : std::nullopt;
  if (!run) {
    return BadRequest(ctx, req, res, "body");
  }
  const DeskAnswer answer = ctx.desk.Finish(id, *run, req.remote_addr);
  SendJson(res, answer.status, answer.body);
}

// A sound the page plays: a variant of a cue or one of the two fixed sounds, read from the
// installation's sound folder and cut to the longest a cue may play.
void ServeSound(ServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1];
  std::optional<std::string> path;
  ctx.school.Read([&](const SchoolState& s) {
    const std::string& folder = s.app->installation.soundFolder;
    // best and goal are served only while the school state has those sounds switched on. A
    // "cueK-N" name is split at the first dash, with K from 1 to 10 and N from 1 to 20. "cue3-2"
    // asks for the second file of cueFiles[3], and gets it only if that list holds at least two.
    if (name == "best" && s.levelBestSound) {
      path = folder + "最高1.wav";
    } else if (name == "goal" && s.goalSound) {
      path = folder + "合格.wav";
    } else if (name.rfind("cue", 0) == 0) {
      const std::size_t dash = name.find('-');
      const std::optional<int64_t> cue =
          dash == std::string::npos ? std::nullopt : ReadNumber(name.substr(3, dash - 3), 1, 10);
      const std::optional<int64_t> variant =
          dash == std::string::npos ? std::nullopt : ReadNumber(name.substr(dash + 1), 1, 20);
      if (cue && variant) {
        const auto& files = s.cueFiles[static_cast<std::size_t>(*cue)];
        // The variant is at least 1, so variant - 1 is a valid index whenever the variant does not
        // exceed the list's size.
        if (static_cast<std::size_t>(*variant) <= files.size()) {
          path = folder + files[static_cast<std::size_t>(*variant - 1)] + ".wav";
        }
      }
    }
    return 0;
  });
  if (!path) {
    res.status = 404;
    return;
  }
  // A file that cannot be read is logged and answered with 404, just like an unknown name.
  const Result<std::string> wav = ReadWavPrefix(*path, kMaxCueSeconds);
  if (!wav.ok()) {
    ctx.log.Line("音のファイルを送れません: " + wav.failure().message);
    res.status = 404;
    return;
  }
  res.set_header("Cache-Control", "no-cache");
  res.set_content(wav.value(), "audio/wav");
}

void ServeFile(const httplib::Request& req, httplib::Response& res) {
  const EmbeddedFile* file = FindEmbeddedFile(req.path);
  if (file == nullptr) {
    res.status = 404;
    res.set_content("404 見つかりません", "text/plain; charset=utf-8");
    return;
  }
  // The ETag is set before the comparison, so a 304 carries it too. The header must match the ETag
  // text exactly; a weak or listed form is treated as a miss and the whole file is sent.
  res.set_header("ETag", std::string(file->etag));
  res.set_header("Cache-Control", "no-cache");
  if (req.get_header_value("If-None-Match") == file->etag) {
    res.status = 304;
    return;
  }
  res.set_content(std::string(file->body), std::string(file->contentType));
}

}  // namespace

void ListenQueue::Lengthen() const {
#ifndef _WIN32
  // Calling listen again on the listening socket asks for the longer queue. A negative value means
  // no socket has been noted yet; on Windows this does nothing.
  const intptr_t socket = socket_.load();
  if (socket >= 0) {
    ::listen(static_cast<int>(socket), kListenQueue);
  }
#endif
}

void ConfigureServer(httplib::Server& http, ListenQueue& queue) {
  // The library calls this for the socket it creates, and the socket is recorded in queue. The
  // queue is captured by reference, so it must outlive the server. SO_EXCLUSIVEADDRUSE keeps
  // another program off the same port on Windows.
  http.set_socket_options([&queue](socket_t socket) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<char*>(&yes), sizeof yes);
#else
    // A restarted server may listen again at once; another one on the same port may not.
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
    queue.Note(static_cast<intptr_t>(socket));
  });
  // One request is served per connection. Bodies over kMaxBodyBytes are refused, and the 5-second
  // read and write timeouts bound how long a slow device can hold one of the kRequestThreads.
  http.new_task_queue = [] { return new httplib::ThreadPool(kRequestThreads); };
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_keep_alive_max_count(1);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
}

void InstallRoutes(httplib::Server& http, ServerContext& ctx) {
  http.set_default_headers({
      {"Content-Security-Policy", kContentSecurityPolicy},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  });
  // This runs before routing for every request, and only kAdmitted goes on to a handler. Only the
  // kSlowedFirst verdict writes a log line; any other refusal answers 429 silently.
  http.set_pre_routing_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    const ThrottleVerdict verdict = ctx.throttle.Admit(req.remote_addr, SteadySeconds());
    if (verdict == ThrottleVerdict::kAdmitted) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    if (verdict == ThrottleVerdict::kSlowedFirst) {
      ctx.log.Line("拒否 429 要求が多すぎるため、しばらく待たせます (" + req.remote_addr + ")");
    }
    res.set_header("Retry-After", "1");
    SendJson(res, 429, json{{"error", "要求が多すぎます。少し待ってください。"}});
    return httplib::Server::HandlerResponse::Handled;
  });
  http.set_exception_handler(
      [&ctx](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& error) {
        // A non-standard exception is logged as "?". The client only ever gets the generic 500
        // message.
        std::string what = "?";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        ctx.log.Line("エラー 500 " + req.method + " " + req.path + ": " + what);
        SendJson(res, 500, json{{"error", "サーバーで問題が起きました。"}});
      });

  http.Get("/api/start",
           [&ctx](const httplib::Request&, httplib::Response& res) { ServeStart(ctx, res); });
  http.Get("/api/names", [&ctx](const httplib::Request& req, httplib::Response& res) {
    ServeNames(ctx, req, res);
  });
  http.Get("/api/hub", [&ctx](const httplib::Request& req, httplib::Response& res) {
    ServeHub(ctx, req, res);
  });
  http.Post("/api/runs", [&ctx](const httplib::Request& req, httplib::Response& res) {
    StartRun(ctx, req, res);
  });
  // The id pattern accepts exactly 32 lowercase hex characters. The sound pattern allows one or
  // two digits for each number, and ServeSound checks the ranges again.
  http.Post(
      R"(/api/runs/([0-9a-f]{32}))",
      [&ctx](const httplib::Request& req, httplib::Response& res) { FinishRun(ctx, req, res); });
  http.Get(
      R"(/sounds/(cue[0-9]{1,2}-[0-9]{1,2}|best|goal)\.wav)",
      [&ctx](const httplib::Request& req, httplib::Response& res) { ServeSound(ctx, req, res); });
  // The page is built from the catalogue title, the school name and ctx.urls, and is never cached.
  http.Get("/print", [&ctx](const httplib::Request&, httplib::Response& res) {
    const std::string page = ctx.school.Read([&](const SchoolState& s) {
      return PrintPageHtml(s.app->catalogue.title, s.app->installation.schoolName, ctx.urls);
    });
    res.set_header("Cache-Control", "no-store");
    res.set_content(page, "text/html; charset=utf-8");
  });
  // This catch-all takes only paths made of letters, digits, '.', '_', '/' and '-'.
  // FindEmbeddedFile decides whether such a path exists.
  http.Get(R"(/[A-Za-z0-9._/-]*)",
           [](const httplib::Request& req, httplib::Response& res) { ServeFile(req, res); });
  http.set_error_handler([&ctx](const httplib::Request& req, httplib::Response& res) {
    // An /api 404 with no body, such as an unmatched /api path, gets a JSON error. Other empty 4xx
    // and 5xx answers, except 404 and 429, are logged with the path cut to 80 characters, and
    // bodies that handlers set are left as they are.
    if (res.status == 404 && req.path.rfind("/api/", 0) == 0 && res.body.empty()) {
      SendJson(res, 404, json{{"error", "ありません。"}});
    } else if (res.status >= 400 && res.status != 404 && res.status != 429 && res.body.empty()) {
      ctx.log.Line("拒否 " + std::to_string(res.status) + " " + req.method + " " +
                   req.path.substr(0, 80) + " (" + req.remote_addr + ")");
    }
  });
}

}  // namespace numora
