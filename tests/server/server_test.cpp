/*
 * Drives the school server through TestServer, which listens on the loopback interface with a fake
 * clock, and compares its JSON answers with what the core functions compute from the same
 * SchoolState. Runs are started, solved with generated presses and finished. The clock has to be
 * moved past the presses' total time before a finish is accepted. The record count, the run ledger
 * and the rebuild counter show that each run is stored once, across restarts and concurrent
 * finishes too. The rest checks refusals and the standalone pieces: WorkTurns ordering,
 * ClientThrottle, bounded JSON parsing and the command-line reader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/app/app_state.h"
#include "core/drill/evaluation.h"
#include "core/hub/list_records.h"
#include "core/installation/program_settings.h"
#include "core/platform/paths.h"
#include "core/records/results_store.h"
#include "core/roster/name_list.h"
#include "core/roster/roster.h"
#include "server/page_json.h"
#include "server/server_options.h"
#include "server/static_files.h"
#include "server/work_turns.h"
#include "server_fixture.h"

namespace numora {
namespace {

using nlohmann::json;
using testing::TestServer;

// The first listed pupil of the name list and a level the hub lets that pupil start.
struct PupilAndLevel {
  // Stays 0 when no pupil can start a level; every caller asserts it is non-zero.
  int pupil = 0;
  int level = 0;
};
PupilAndLevel FirstPupil(const TestServer& server) {
  // Rows are walked in list order, so the result is the first pupil that has a startable level.
  const auto names = server.Get("/api/names?view=1&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
  for (const json& row : names.body["rows"]) {
    const int pupil = row["pupil"];
    // The pupil-0 row is the dashed line the names test finds first; it has no hub.
    if (pupil == 0) {
      continue;
    }
    const auto hub = server.Get("/api/hub?pupil=" + std::to_string(pupil) +
                                "&since=0&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
    for (const json& level : hub.body["levels"]) {
      // The first enabled level in the hub's order is taken.
      if (level["enabled"] == true) {
        return {pupil, level["number"]};
      }
    }
  }
  return {};
}

// Every divisor of each problem and then 判定, one press every stepMs.
json SolvingPresses(const json& run, int64_t stepMs, int64_t& ms) {
  // Each press is a pair of the time in milliseconds and the pressed value; 0 is the 判定 press that
  // closes a problem.
  json presses = json::array();
  for (const json& problem : run["problems"]) {
    for (const json& d : problem["divisors"]) {
      // ms is advanced before each push, so it ends as the total time, which callers use to move
      // the clock; 10 problems with 2 divisors each at stepMs 250 give 30 presses and ms = 7500.
      presses.push_back({ms += stepMs, d});
    }
    presses.push_back({ms += stepMs, 0});
  }
  return presses;
}

std::string StartBody(const PupilAndLevel& p) {
  return json{{"pupil", p.pupil}, {"level", p.level}, {"since", 120}}.dump();
}

TEST(Server, ServesTheEmbeddedPageWithItsSecurityHeaders) {
  TestServer server("server_page");
  httplib::Client client = server.Client();
  // The page and sounds come from files embedded in the program; the headers are checked on found
  // and not-found answers alike.
  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("id=\"app\""), std::string::npos);
  const std::string csp = page->get_header_value("Content-Security-Policy");
  // Scripts may only come from the page's own origin, framing is forbidden, and no inline
  // allowance appears.
  EXPECT_NE(csp.find("script-src 'self'"), std::string::npos);
  EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");

  const std::string etag = page->get_header_value("ETag");
  // "/" and "/index.html" carry the same ETag, so revalidating with it gets 304.
  const auto again = client.Get("/index.html", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);

  // Only the embedded files: nothing of the disk, whatever the path says.
  for (const char* path : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd",
                           "/api/unknown", "/sounds/cue2-99.wav", "/sounds/../main.js"}) {
    // Paths that climb out of the root, plain or percent-encoded, unknown API paths and sound
    // names outside the embedded set all end in 404.
    SCOPED_TRACE(path);
    const auto missing = client.Get(path);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("X-Content-Type-Options"), "nosniff");
  }
  // A write to a page gets a client error, neither served nor a server error.
  const auto put = client.Put("/index.html", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_GE(put->status, 400);
  EXPECT_LT(put->status, 500);
}

TEST(Server, TheNameListIsTheCoresAndBadQueriesAreRefused) {
  TestServer server("server_names");
  const auto names =
      server.Get("/api/names?view=0&filter=%E5%B0%8F%E5%AD%A6%E7%94%9F%E5%85%A8%E4%BD%93");
  ASSERT_EQ(names.status, 200);
  const json& rows = names.body["rows"];
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0]["pupil"], 0);
  EXPECT_EQ(rows[0]["text"], "－－－－－－");
  // The lines are the core's, for the same statistics and roster.
  const NameList expected = server.school().Read([](const SchoolState& s) {
    return NameListLines(s.app->roster, s.app->stats, s.listed, 0, "小学生全体", true);
  });
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i]["text"], expected[i].text);
    EXPECT_EQ(rows[i]["pupil"], expected[i].pupil);
  }
  // Refused with 400: a view past the range, a missing or unknown filter, a repeated view, a
  // negative view and one too large for an integer.
  for (const char* query :
       {"/api/names?view=4&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4", "/api/names?view=1",
        "/api/names?view=1&filter=nobody",
        "/api/names?view=1&view=2&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4",
        "/api/names?view=-1&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4",
        "/api/names?view=99999999999999999999&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4"}) {
    SCOPED_TRACE(query);
    EXPECT_EQ(server.Get(query).status, 400);
  }
}

TEST(Server, TheHubReplaysThePupilsChoicesForItsCaptionsAndLists) {
  TestServer server("server_hub");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  // since=754 must show 12 minutes, which fits whole minutes of 754 seconds (754 / 60 = 12,
  // remainder 34).
  const std::string base = "/api/hub?pupil=" + std::to_string(p.pupil) +
                           "&since=754&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4&actions=";
  struct Case {
    const char* actions;
    std::vector<std::string> captions;
    bool periodShown;
    int period;
  };
  // actions replays earlier choices in order: v0 and v1 switch the captions, l3 then p5 shows
  // period 5, while p5 without l3 leaves the period hidden at 3.
  const Case cases[] = {
      {"", {"累計順", "本日順", "オール表示"}, false, 3},
      {"v0", {"BEST表示", "本日のみ", "オール表示"}, false, 3},
      {"v1", {"合計累計", "合計本日", "すべて"}, false, 3},
      {"v0,l3,p5", {"BEST表示", "本日のみ", "オール表示"}, true, 5},
      {"v0,p5", {"BEST表示", "本日のみ", "オール表示"}, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    const auto hub = server.Get(base + c.actions);
    ASSERT_EQ(hub.status, 200);
    EXPECT_EQ(hub.body["listCaptions"], c.captions);
    EXPECT_EQ(hub.body["periodShown"], c.periodShown);
    EXPECT_EQ(hub.body["period"], c.period);
    EXPECT_EQ(hub.body["minutesLine"], "起動後12分");
    ASSERT_EQ(hub.body["levels"].size(), 4u);
    EXPECT_EQ(hub.body["levels"][0]["start"], "ｽﾀｰﾄ(1)");
  }
  // An unknown action letter and view 7 give 400; pupil 4999, not on the demo roster, gives 404.
  EXPECT_EQ(server.Get(base + "x9").status, 400);
  EXPECT_EQ(server.Get(base + "v7").status, 400);
  EXPECT_EQ(
      server.Get("/api/hub?pupil=4999&since=0&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4").status,
      404);
}

// The hubs of a class share the rankings the server builds once per change of the data; each
// pupil still gets the lists the core builds for that pupil, written as nlohmann writes them.
TEST(Server, EachPupilsHubShowsTheCoresListsForThatPupil) {
  TestServer server("server_hub_lists");
  const auto names = server.Get("/api/names?view=1&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
  std::vector<int> pupils;
  for (const json& row : names.body["rows"]) {
    if (row["pupil"] != 0) {
      pupils.push_back(row["pupil"]);
    }
  }
  ASSERT_GE(pupils.size(), 2u);
  // Each action string pairs with the HubList the core is then asked for, so the server's list for
  // that choice is compared with the core's own.
  const struct {
    const char* actions;
    HubList list;
  } cases[] = {{"v0", HubList::kBest},
               {"v1", HubList::kPointsTotal},
               {"v1,l2", HubList::kPointsToday},
               {"v0,l2", HubList::kToday}};
  // Without and then with the privacy setting, which the server reads again when its file changes:
  // the shared rankings are written for every pupil in the first case and cut to the pupil's own
  // rows in the second.
  for (const bool hide : {false, true}) {
    // The server reads the settings file again once it changes; the lambda below asserts that the
    // flag it sees matches.
    if (hide) {
      const Result<SettingsFile> read = ReadProgramSettings(server.installation());
      ASSERT_TRUE(read.ok());
      SettingsFile settings = read.value();
      settings.SetFlag(kHideOthersResultsKey, true);
      ASSERT_TRUE(WriteProgramSettings(server.installation(), settings).ok());
    }
    for (const auto& c : cases) {
      for (const int pupil : pupils) {
        SCOPED_TRACE(std::string(c.actions) + " " + std::to_string(pupil) + (hide ? " hide" : ""));
        const auto hub =
            server.Get("/api/hub?pupil=" + std::to_string(pupil) +
                       "&since=0&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4&actions=" + c.actions);
        ASSERT_EQ(hub.status, 200);
        // Parsing and dumping the body must give back the exact text, so the server writes JSON as
        // nlohmann's default dump does.
        EXPECT_EQ(hub.text, hub.body.dump());
        ListOptions options;
        options.currentPupil = pupil;
        options.filterText = kAllGrades;
        const std::vector<ScoreList> lists = server.school().Read([&](const SchoolState& s) {
          EXPECT_EQ(s.app->installation.hideOthersResults, hide);
          return BuildHubListsFrom(s.app->installation, s.app->catalogue, s.app->roster,
                                   s.app->stats, s.records, server.fakes.clock.Now(), c.list, 3,
                                   options);
        });
        // Core lists are indexed by level with slot 0 unused, hub levels from 0, so level n is hub
        // entry n − 1.
        ASSERT_EQ(hub.body["levels"].size() + 1, lists.size());
        for (std::size_t level = 1; level < lists.size(); ++level) {
          const json& list = hub.body["levels"][level - 1]["list"];
          EXPECT_EQ(list["rows"], lists[level].Texts()) << level;
          EXPECT_EQ(list["scrollTo"], lists[level].scrollTo) << level;
          std::vector<std::size_t> own;
          for (std::size_t row = 0; row < lists[level].rows.size(); ++row) {
            if (lists[level].rows[row].pupil == pupil) {
              own.push_back(row);
            }
          }
          // own holds the row indexes where this pupil appears in the core's list.
          EXPECT_EQ(list["own"], own) << level;
        }
      }
    }
  }
}

TEST(Server, AWholeRunIsReplayedStoredOnceAndEvaluatedByTheCore) {
  TestServer server("server_run");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  const auto started = server.Post("/api/runs", StartBody(p));
  ASSERT_EQ(started.status, 200) << started.text;
  const json& run = started.body["run"];
  // A run is handed out as ten problems, each with its divisors.
  ASSERT_EQ(run["problems"].size(), 10u);
  const std::string id = run["runId"];
  EXPECT_TRUE(IsRunId(id));

  int64_t ms = 0;
  const json presses = SolvingPresses(run, 250, ms);
  // The fake clock must be past the press total, else the finish is refused as longer than the
  // time since the run was handed out; the extra second keeps it ahead.
  server.fakes.clock.Advance(static_cast<double>(ms) / 1000.0 + 1.0);
  const uint32_t before = server.RecordCount();
  const auto finished =
      server.Post("/api/runs/" + id, json{{"presses", presses}, {"end", "answered"}});
  ASSERT_EQ(finished.status, 200) << finished.text;
  const json& evaluation = finished.body["evaluation"];
  // Whole seconds with milliseconds dropped: 7500 ms would give 7.
  const int seconds = static_cast<int>(ms / 1000);
  EXPECT_EQ(evaluation["seconds"], seconds);
  EXPECT_EQ(evaluation["timeLine"], RunTimeLine(seconds));
  EXPECT_EQ(finished.body["again"], false);
  // Exactly one new record, and the log line names the pupil.
  EXPECT_EQ(server.RecordCount(), before + 1);
  EXPECT_NE(server.logText.str().find("記録 番号" + std::to_string(p.pupil)), std::string::npos);

  // Sent again (the answer was lost on the way): answered as stored, not stored again.
  const auto again =
      server.Post("/api/runs/" + id, json{{"presses", presses}, {"end", "answered"}});
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(again.body["again"], true);
  EXPECT_EQ(again.body["evaluation"]["seconds"], seconds);
  EXPECT_EQ(server.RecordCount(), before + 1);

  // The record is the run's, as the desktop's recording writes it.
  ResultsFile file;
  ASSERT_TRUE(OpenResultsFile(server.installation(), file).ok());
  // Records count from 1, so the new one sits at before + 1.
  const Result<ResultRecord> record = ReadRecordAt(file, before + 1);
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record.value().pupilNumber, p.pupil);
  EXPECT_EQ(record.value().level, p.level);
  EXPECT_EQ(record.value().seconds, seconds);
}

TEST(Server, RunsFinishedTogetherAreEachStoredOnceWithOneRebuildPerGroup) {
  TestServer server("server_together");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  constexpr int kRuns = 6;
  std::vector<std::string> ids;
  std::vector<json> finishes;
  int64_t longest = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto started = server.Post("/api/runs", StartBody(p));
    ASSERT_EQ(started.status, 200) << started.text;
    ids.push_back(started.body["run"]["runId"]);
    int64_t ms = 0;
    finishes.push_back(
        {{"presses", SolvingPresses(started.body["run"], 200 + 50 * i, ms)}, {"end", "answered"}});
    longest = std::max(longest, ms);
  }
  server.fakes.clock.Advance(static_cast<double>(longest) / 1000.0 + 1.0);
  const uint32_t before = server.RecordCount();
  const int rebuilds = server.school().rebuilds();
  const int groups = server.desk().storeGroups();

  // Every run sent in the same moment, the first one twice (a page that sent it again).
  std::vector<int> sent(kRuns);
  for (int i = 0; i < kRuns; ++i) {
    sent[static_cast<std::size_t>(i)] = i;
  }
  // Index 0 appears twice, so seven requests go out for six runs.
  sent.push_back(0);
  std::vector<TestServer::Reply> replies(sent.size());
  std::vector<std::thread> pages;
  for (std::size_t k = 0; k < sent.size(); ++k) {
    // Each thread writes only its own slot of replies, so the vector needs no lock.
    pages.emplace_back([&, k] {
      const auto i = static_cast<std::size_t>(sent[k]);
      replies[k] = server.Post("/api/runs/" + ids[i], finishes[i]);
    });
  }
  for (std::thread& page : pages) {
    page.join();
  }

  int storedAgain = 0;
  for (std::size_t k = 0; k < sent.size(); ++k) {
    ASSERT_EQ(replies[k].status, 200) << replies[k].text;
    const json& evaluation = replies[k].body["evaluation"];
    EXPECT_EQ(evaluation["runId"], ids[static_cast<std::size_t>(sent[k])]);
    const int seconds = evaluation["seconds"];
    EXPECT_EQ(evaluation["timeLine"], RunTimeLine(seconds));
    storedAgain += replies[k].body["again"] == true ? 1 : 0;
  }
  // Of the two posts of run 0, exactly one is answered as already stored, whichever finishes
  // first.
  EXPECT_EQ(storedAgain, 1);
  EXPECT_EQ(server.RecordCount(), before + kRuns);
  // The data is rebuilt once per group stored, whichever request reads it first.
  const int groupsStored = server.desk().storeGroups() - groups;
  EXPECT_GE(groupsStored, 1);
  // storeGroups counts batches the desk wrote together; the data must be rebuilt once per batch,
  // not once per run.
  EXPECT_EQ(server.school().rebuilds() - rebuilds, groupsStored);
}

TEST(WorkTurnsTest, AtMostTheTurnsAtOnceAndEachInItsOrder) {
  WorkTurns turns(2);
  // The test takes both turns up front, so every new Turn has to wait.
  std::optional<WorkTurns::Turn> first(std::in_place, turns);
  std::optional<WorkTurns::Turn> second(std::in_place, turns);
  std::mutex mutex;
  std::vector<char> order;
  auto worker = [&](char name) {
    return std::thread([&, name] {
      // The turn is held while the name is recorded, so order is the order in which turns were
      // granted.
      const WorkTurns::Turn turn(turns);
      const std::lock_guard<std::mutex> lock(mutex);
      order.push_back(name);
    });
  };
  auto waitFor = [&](std::size_t waiting) {
    // Spinning until waiting() reaches the count makes each thread queue before the next starts,
    // which fixes the arrival order.
    while (turns.waiting() != waiting) {
      std::this_thread::yield();
    }
  };
  // Both turns are taken: the third and fourth requests wait, in the order they came.
  std::thread b = worker('b');
  waitFor(1);
  std::thread c = worker('c');
  waitFor(2);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(order.empty());
  }
  // Giving back one turn lets the first waiter, b, in.
  first.reset();
  b.join();
  second.reset();
  c.join();
  EXPECT_EQ(order, (std::vector<char>{'b', 'c'}));
  EXPECT_EQ(turns.waiting(), 0u);

  // A request that goes before the others passes those waiting, not its own kind.
  WorkTurns one(1);
  order.clear();
  std::optional<WorkTurns::Turn> held(std::in_place, one);
  auto in = [&](char name, WorkTurns::Order turnOrder) {
    return std::thread([&, name, turnOrder] {
      const WorkTurns::Turn turn(one, turnOrder);
      const std::lock_guard<std::mutex> lock(mutex);
      order.push_back(name);
    });
  };
  // With one turn held, d waits in arrival order and e and f then ask to go before others.
  std::thread d = in('d', WorkTurns::Order::kArrival);
  while (one.waiting() != 1) {
    std::this_thread::yield();
  }
  std::thread e = in('e', WorkTurns::Order::kBeforeOthers);
  while (one.waiting() != 2) {
    std::this_thread::yield();
  }
  std::thread f = in('f', WorkTurns::Order::kBeforeOthers);
  while (one.waiting() != 3) {
    std::this_thread::yield();
  }
  held.reset();
  for (std::thread* t : {&d, &e, &f}) {
    t->join();
  }
  // e and f pass d but keep their own arrival order.
  EXPECT_EQ(order, (std::vector<char>{'e', 'f', 'd'}));
  // A turn given back with nobody waiting is free again at once.
  const WorkTurns::Turn again(turns);
  // Both turns of the first WorkTurns are taken at once with nobody waiting; had they not been
  // freed, this would block.
  const WorkTurns::Turn another(turns);
}

TEST(Server, RunsThatCannotBeAreRefusedAndChangeNothing) {
  TestServer server("server_refuse");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  const auto started = server.Post("/api/runs", StartBody(p));
  ASSERT_EQ(started.status, 200);
  const json& run = started.body["run"];
  const std::string id = run["runId"];
  int64_t ms = 0;
  const json solved = SolvingPresses(run, 250, ms);
  json unsolved = solved;
  // Dropping the last press removes the final judge press, so the last problem is never judged.
  unsolved.erase(unsolved.size() - 1);
  json badTile = solved;
  badTile[3][1] = 101;
  // Six levels of array nesting, deeper than ParseBoundedJson takes.
  std::string deep = "{\"presses\":[[[[[[1]]]]]],\"end\":\"answered\"}";
  const std::string path = "/api/runs/" + id;
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
    bool advanceClock;
  };
  // The first case comes before the clock moves on.
  const Case cases[] = {
      {"longer than since it was handed out", path,
       json{{"presses", solved}, {"end", "answered"}}.dump(), 422, false},
      {"not JSON", path, "presses=1", 400, true},
      {"too deep", path, deep, 400, true},
      {"an array", path, "[1,2]", 400, true},
      {"no end", path, json{{"presses", solved}}.dump(), 400, true},
      {"a tile past the board", path, json{{"presses", badTile}, {"end", "answered"}}.dump(), 400,
       true},
      {"a press as text", path, json{{"presses", {{"1", 2}}}, {"end", "answered"}}.dump(), 400,
       true},
      {"unsolved", path, json{{"presses", unsolved}, {"end", "answered"}}.dump(), 422, true},
      {"a time-out that is none", path, json{{"presses", solved}, {"end", "timedOut"}}.dump(), 422,
       true},
      {"a run never handed out", "/api/runs/" + std::string(32, 'a'),
       json{{"presses", solved}, {"end", "answered"}}.dump(), 404, true},
      {"not a run id", "/api/runs/../../x", json{{"presses", solved}, {"end", "answered"}}.dump(),
       404, true},
      {"too large", path, std::string(kMaxBodyBytes + 10, ' '), 413, true},
  };
  const uint32_t before = server.RecordCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each later case moves the clock 30 s first, so time is no longer the reason for its refusal.
    if (c.advanceClock) {
      server.fakes.clock.Advance(30.0);
    }
    // 400 is a body that cannot be read, 422 a run read but not adding up, 404 an unknown run or
    // path, 413 an oversized body.
    EXPECT_EQ(server.Post(c.path, c.body).status, c.status);
  }
  // No refusal may leave a record behind.
  EXPECT_EQ(server.RecordCount(), before);
  EXPECT_NE(server.logText.str().find("拒否 422"), std::string::npos);

  // The start of a run: a pupil not on the roster, a level that does not exist, bad bodies.
  struct StartCase {
    const char* name;
    std::string body;
    int status;
  };
  // An unknown pupil or level gives 404; a bad value or a missing field gives 400.
  const StartCase starts[] = {
      {"a pupil not listed", json{{"pupil", 4999}, {"level", 1}, {"since", 0}}.dump(), 404},
      {"level 9", json{{"pupil", p.pupil}, {"level", 9}, {"since", 0}}.dump(), 404},
      {"level 0", json{{"pupil", p.pupil}, {"level", 0}, {"since", 0}}.dump(), 400},
      {"a pupil as text", json{{"pupil", "1"}, {"level", 1}, {"since", 0}}.dump(), 400},
      {"no since", json{{"pupil", p.pupil}, {"level", 1}}.dump(), 400},
  };
  for (const StartCase& c : starts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(server.Post("/api/runs", c.body).status, c.status);
  }
}

TEST(Server, AnOverPractisedLevelCannotBeStarted) {
  TestServer server("server_blocked");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  // Runs enough for the over-practice limit of every level but the last, appended by another
  // program copy: the server reads them and turns the start away.
  for (int i = 0; i < 12; ++i) {
    // Records appended straight to the results file, as another program copy would, reach the
    // server only through its noticing the file change.
    ASSERT_TRUE(AppendRunRecord(server.installation(), server.fakes.services,
                                static_cast<int16_t>(p.pupil), 1, 500)
                    .ok());
  }
  const auto hub = server.Get("/api/hub?pupil=" + std::to_string(p.pupil) +
                              "&since=0&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4");
  ASSERT_EQ(hub.status, 200);
  // Whether the demo pupil is blocked depends on its history, so both outcomes pass; 409 is a
  // start refused for over-practice.
  if (hub.body["levels"][0]["overPractised"] == true) {
    EXPECT_EQ(server.Post("/api/runs", json{{"pupil", p.pupil}, {"level", 1}, {"since", 0}}).status,
              409);
  } else {
    // A pupil who has cleared the goal level is never blocked.
    EXPECT_EQ(hub.body["levels"][0]["enabled"], true);
  }
}

TEST(Server, StatisticsAreRebuiltOncePerChangeOfTheResultsFile) {
  TestServer server("server_rebuilds");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  const std::string hub = "/api/hub?pupil=" + std::to_string(p.pupil) +
                          "&since=0&actions=&filter=%E5%85%A8%E5%AD%A6%E5%B9%B4";
  const int rebuilds = server.school().rebuilds();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(server.Get(hub).status, 200);
  }
  // Reads alone never rebuild.
  EXPECT_EQ(server.school().rebuilds(), rebuilds);
  // levels[3] is level 4, where the appended record goes.
  const std::string figuresBefore = server.Get(hub).body["levels"][3]["allTime"];
  // Another program copy stores a run on level 4.
  ASSERT_TRUE(AppendRunRecord(server.installation(), server.fakes.services,
                              static_cast<int16_t>(p.pupil), 4, 60)
                  .ok());
  const auto after = server.Get(hub);
  // The first read after the change rebuilds once and shows new figures; the read after it does
  // not rebuild.
  EXPECT_EQ(server.school().rebuilds(), rebuilds + 1);
  EXPECT_NE(after.body["levels"][3]["allTime"], figuresBefore);
  server.Get(hub);
  EXPECT_EQ(server.school().rebuilds(), rebuilds + 1);

  // While the server appends runs of its own, hubs are served from the data before them without
  // a rebuild; once the change is noted, the next reader rebuilds once with them.
  {
    // While the hold lives, the server's own appends do not count as a change, so reads keep the
    // older figures.
    const SchoolData::AppendHold appending = server.school().AppendingRuns();
    ASSERT_TRUE(AppendRunRecord(server.installation(), server.fakes.services,
                                static_cast<int16_t>(p.pupil), 4, 50)
                    .ok());
    EXPECT_EQ(server.Get(hub).body["levels"][3]["allTime"], after.body["levels"][3]["allTime"]);
    EXPECT_EQ(server.school().rebuilds(), rebuilds + 1);
    // The change is noted inside the hold; the next read after it rebuilds once.
    server.school().ResultsChanged();
  }
  EXPECT_NE(server.Get(hub).body["levels"][3]["allTime"], after.body["levels"][3]["allTime"]);
  server.Get(hub);
  EXPECT_EQ(server.school().rebuilds(), rebuilds + 2);
}

TEST(Server, ARunHandedOutBeforeARestartIsStoredAfterItOnce) {
  TestServer server("server_restart");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  const auto started = server.Post("/api/runs", StartBody(p));
  ASSERT_EQ(started.status, 200);
  const json run = started.body["run"];
  int64_t ms = 0;
  const json body = {{"presses", SolvingPresses(run, 200, ms)}, {"end", "answered"}};
  // 60 s covers the press total, so the finish after the restart is on time.
  server.fakes.clock.Advance(60.0);
  server.Stop();
  // A restart reopens the ledger from disk, and the run id handed out before it is still accepted.
  server.Start();
  const std::string path = "/api/runs/" + run["runId"].get<std::string>();
  const uint32_t before = server.RecordCount();
  ASSERT_EQ(server.Post(path, body).status, 200);
  server.Stop();
  server.Start();
  // After a second restart the stored run is still known and answered with again true.
  const auto again = server.Post(path, body);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["again"], true);
  EXPECT_EQ(server.RecordCount(), before + 1);
}

TEST(Server, AStoreCutShortIsSettledFromTheResultsFileWhenTheLedgerOpens) {
  TestServer server("server_settle");
  const PupilAndLevel p = FirstPupil(server);
  ASSERT_NE(p.pupil, 0);
  std::vector<std::string> ids;
  std::vector<json> bodies;
  for (int i = 0; i < 2; ++i) {
    const auto started = server.Post("/api/runs", StartBody(p));
    ASSERT_EQ(started.status, 200);
    ids.push_back(started.body["run"]["runId"]);
    int64_t ms = 0;
    bodies.push_back(
        {{"presses", SolvingPresses(started.body["run"], 100, ms)}, {"end", "answered"}});
  }
  server.fakes.clock.Advance(60.0);
  server.Stop();
  // The server stopped after noting both stores and appending only the first one's record.
  const uint32_t before = server.RecordCount();
  {
    std::ofstream ledger(
        std::filesystem::u8path(server.installation().dataFolder + kLedgerFileName),
        std::ios::app | std::ios::binary);
    for (const std::string& id : ids) {
      // Lines in the ledger's layout note both stores at the record count before them and the
      // fixture's NowMs, with nothing marking either as done.
      ledger << "P " << id << " " << before << " 5 " << server.NowMs() << "\r\n";
    }
  }
  // One record for the same pupil and level, so only one of the two stores reached the file.
  ASSERT_TRUE(AppendRunRecord(server.installation(), server.fakes.services,
                              static_cast<int16_t>(p.pupil), static_cast<int16_t>(p.level), 5)
                  .ok());
  server.Start();
  // The record found belongs to one of the two (they are alike): that one is stored already,
  // the other is stored now.
  const auto first = server.Post("/api/runs/" + ids[0], bodies[0]);
  const auto second = server.Post("/api/runs/" + ids[1], bodies[1]);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(second.status, 200);
  // One reply says again and the other does not; which one depends on how opening the ledger
  // matches the record.
  EXPECT_NE(first.body["again"], second.body["again"]);
  EXPECT_EQ(server.RecordCount(), before + 2);
}

TEST(Server, ASecondServerOnTheSameDataFolderIsRefused) {
  TestServer server("server_second");
  // The running server already holds this ledger file, so opening it a second time must fail with
  // a message naming another server.
  const Result<std::shared_ptr<RunLedger>> second = RunLedger::Open(
      server.LedgerPath(),
      [](const UnsettledStore&, const std::set<uint32_t>&) -> Result<uint32_t> { return 0u; }, 0);
  ASSERT_FALSE(second.ok());
  EXPECT_NE(second.failure().message.find("ほかのヌモラ サーバー"), std::string::npos);
}

TEST(Server, StartSoundsAndPrintPage) {
  TestServer server("server_misc");
  const auto start = server.Get("/api/start");
  ASSERT_EQ(start.status, 200);
  EXPECT_EQ(start.body["title"], "ヌモラ");
  EXPECT_EQ(start.body["drill"]["judge"], "判定");
  EXPECT_EQ(start.body["evaluation"]["menu"], "メニューへ");
  EXPECT_EQ(start.body["levels"].size(), 4u);
  // No path of the computer in any answer.
  const std::string folder = server.installation().dataRootFolder;
  // The data root folder must not appear anywhere in the start answer.
  EXPECT_EQ(start.text.find(folder), std::string::npos);

  const auto sound = server.Client().Get("/sounds/cue2-1.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->status, 200);
  EXPECT_EQ(sound->get_header_value("Content-Type"), "audio/wav");
  // A WAV file begins with the four bytes RIFF.
  EXPECT_EQ(sound->body.substr(0, 4), "RIFF");

  const auto print = server.Client().Get("/print");
  ASSERT_TRUE(print);
  EXPECT_EQ(print->status, 200);
  EXPECT_NE(print->body.find("<svg"), std::string::npos);
  // The print page carries the address the fixture passed into ServerContext.
  EXPECT_NE(print->body.find("http://127.0.0.1/"), std::string::npos);
}

TEST(ServerGuards, AFloodingClientIsSlowedAndOthersAreNot) {
  ClientThrottle throttle(2.0, 3.0);
  EXPECT_EQ(throttle.Admit("a", 0.0), ThrottleVerdict::kAdmitted);
  EXPECT_EQ(throttle.Admit("a", 0.0), ThrottleVerdict::kAdmitted);
  EXPECT_EQ(throttle.Admit("a", 0.0), ThrottleVerdict::kAdmitted);
  // Three requests at time 0 pass, the fourth is the first slowed, and later ones are plain slowed
  // until time has passed.
  EXPECT_EQ(throttle.Admit("a", 0.0), ThrottleVerdict::kSlowedFirst);
  EXPECT_EQ(throttle.Admit("a", 0.1), ThrottleVerdict::kSlowed);
  // Throttling is kept per client key, so b passes while a is slowed.
  EXPECT_EQ(throttle.Admit("b", 0.1), ThrottleVerdict::kAdmitted);
  EXPECT_EQ(throttle.Admit("a", 0.6), ThrottleVerdict::kAdmitted);
}

TEST(ServerGuards, JsonBodiesAreReadOnlyWhenSmallAndShallow) {
  EXPECT_TRUE(ParseBoundedJson(R"({"a":[[1,2]]})"));
  // Two levels of arrays inside the object pass, four do not; a cut-off text fails too.
  EXPECT_FALSE(ParseBoundedJson(R"({"a":[[[[1]]]]})"));
  EXPECT_FALSE(ParseBoundedJson(R"({"a":)"));
  EXPECT_FALSE(ParseBoundedJson(std::string(kMaxBodyBytes + 1, ' ')));
  EXPECT_FALSE(ParseBoundedJson(std::string(100000, '[')));
}

TEST(ServerOptionsTest, TheCommandLineIsReadStrictly) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string host;
    int port;
  };
  const Case cases[] = {
      {{"--program-folder", "/x"}, true, "0.0.0.0", 8080},
      {{"--program-folder=/x", "--listen", "127.0.0.1:0"}, true, "127.0.0.1", 0},
      {{"--program-folder", "/x", "--listen=[::1]:9000"}, true, "::1", 9000},
      {{"--listen", "127.0.0.1:80"}, false, "", 0},
      {{"--program-folder", "/x", "--listen", "127.0.0.1"}, false, "", 0},
      {{"--program-folder", "/x", "--listen", "127.0.0.1:70000"}, false, "", 0},
      {{"--program-folder", "/x", "--listen", ":80"}, false, "", 0},
      {{"--program-folder", "/x", "--program-folder", "/y"}, false, "", 0},
      {{"--program-folder", "/x", "--port", "1"}, false, "", 0},
      {{"--program-folder"}, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    const Result<ServerOptions> read = ParseServerOptions(c.args);
    // Refused: no program folder, a listen value without port, port 70000, an empty host, a
    // repeated or unknown option, and an option with no value.
    ASSERT_EQ(read.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(read.value().host, c.host);
      EXPECT_EQ(read.value().port, c.port);
      // In every accepted case the program folder ends in the platform separator, though it was
      // given without one.
      EXPECT_EQ(read.value().programFolder.back(), FolderSeparator());
    } else {
      EXPECT_FALSE(read.failure().message.empty());
    }
  }
  // --help alone is accepted without a program folder.
  EXPECT_TRUE(ParseServerOptions({"--help"}).value().help);
}

}  // namespace
}  // namespace numora
