#pragma once

// A school server on a demo installation in a temporary folder, listening on 127.0.0.1 on a port
// the system picks, with a clock that moves only when the test says so. It stops when the object
// goes.

#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "core/records/results_store.h"
#include "server/api_routes.h"
#include "server/run_desk.h"
#include "server/run_ledger.h"
#include "server/school_data.h"
#include "server/server_log.h"
#include "support/demo_folder.h"
#include "support/fakes.h"

namespace numora::testing {

class TestServer {
 public:
  // The demo installation's history ends on the fake clock's day.
  explicit TestServer(const std::string& tag) : folder_(tag) {
    std::string error;
    if (!folder_.Create(fakes.clock.Today(), error)) {
      throw std::runtime_error(error);
    }
    Start();
  }
  ~TestServer() { Stop(); }
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Starts (again) on the same folder: a restart of the server.
  void Start() {
    Result<std::shared_ptr<SchoolData>> school =
        SchoolData::Open(folder_.programFolder(), fakes.services, log);
    if (!school.ok()) {
      throw std::runtime_error(school.failure().message);
    }
    school_ = school.value();
    installation_ = school_->installation();
    const InstallationSettings& inst = installation_;
    Result<std::shared_ptr<RunLedger>> ledger =
        RunLedger::Open(LedgerPath(), ResultsFileFinder(inst, fakes.services), NowMs());
    if (!ledger.ok()) {
      throw std::runtime_error(ledger.failure().message);
    }
    ledger_ = ledger.value();
    desk_ = std::make_unique<RunDesk>(*school_, *ledger_, fakes.services, log);
    http_ = std::make_unique<httplib::Server>();
    context_ = std::make_unique<ServerContext>(
        ServerContext{*school_, *desk_, log, throttle, {"http://127.0.0.1/"}});
    ConfigureServer(*http_, queue_);
    InstallRoutes(*http_, *context_);
    port_ = http_->bind_to_any_port("127.0.0.1");
    queue_.Lengthen();
    thread_ = std::thread([this] { http_->listen_after_bind(); });
    while (!http_->is_running()) {
      std::this_thread::yield();
    }
  }
  void Stop() {
    if (http_) {
      http_->stop();
      thread_.join();
      http_.reset();
    }
    context_.reset();
    desk_.reset();
    ledger_.reset();
    school_.reset();
  }

  httplib::Client Client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30, 0);
    return client;
  }
  // A GET or a POST of JSON, with the status and the body read as JSON (null when it is not).
  struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string text;
  };
  Reply Get(const std::string& path) const { return Read(Client().Get(path)); }
  Reply Post(const std::string& path, const std::string& body) const {
    return Read(Client().Post(path, body, "application/json"));
  }
  Reply Post(const std::string& path, const nlohmann::json& body) const {
    return Post(path, body.dump());
  }

  int64_t NowMs() const { return std::llround((fakes.clock.Now() - 25569.0) * 86400000.0); }
  std::string LedgerPath() const { return installation().dataFolder + kLedgerFileName; }
  // The installation's folders, also while the server is stopped.
  const InstallationSettings& installation() const { return installation_; }
  SchoolData& school() { return *school_; }
  RunDesk& desk() { return *desk_; }
  const std::string& programFolder() const { return folder_.programFolder(); }
  uint32_t RecordCount() {
    ResultsFile file;
    if (!OpenResultsFile(installation(), file).ok()) {
      return 0;
    }
    return file.RecordCount().valueOr(0);
  }

  FakeServices fakes;
  std::ostringstream logText;
  ServerLog log{logText, fakes.clock};
  ClientThrottle throttle{10000.0, 10000.0};

 private:
  static Reply Read(const httplib::Result& result) {
    Reply reply;
    if (!result) {
      return reply;
    }
    reply.status = result->status;
    reply.text = result->body;
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    if (reply.body.is_discarded()) {
      reply.body = nullptr;
    }
    return reply;
  }

  DemoFolder folder_;
  InstallationSettings installation_;
  std::shared_ptr<SchoolData> school_;
  std::shared_ptr<RunLedger> ledger_;
  std::unique_ptr<RunDesk> desk_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<ServerContext> context_;
  ListenQueue queue_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace numora::testing
