// A program copy without windows that works on a results file beside the tests that share it
// (shared_results_folder.h), as another classroom computer would:
//   results_worker append FOLDER PUPIL COUNT     appends COUNT runs of PUPIL on level 1 with
//                                                seconds 0, 1, 2, …
//   results_worker delete-first FOLDER TIMES     deletes record 1, TIMES times
//   results_worker delete-killed FOLDER N STEP [logged]
//                                                deletes record N (with its line in the correction
//                                                log when "logged") and is killed right after STEP
//   results_worker change-killed FOLDER N STEP SECONDS
//                                                changes the time of record N to SECONDS with its
//                                                log line and is killed right after STEP
//   results_worker change-loop FOLDER N          changes the time of record N from 38 to 5 seconds
//                                                and back, each change logged as the browser does
//                                                it, until killed
//   results_worker delete-loop FOLDER            deletes record 1, logged as the browser does it,
//                                                until killed (or no record is left)
//   results_worker browser-delete FOLDER TIMES   the teacher's results browser: TIMES times the
//                                                list is built anew and the record on line d
//                                                (d = 0, 1, …) is opened and deleted
//   results_worker restore-killed PROGRAM BACKUP STEP
//                                                restores the backup into the installation of the
//                                                program folder PROGRAM and is killed right after
//                                                STEP (its first time)
// FOLDER is the data folder (UTF-8, any name). Exit status 0 when all went well.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/admin/backup.h"
#include "core/admin/correction_log.h"
#include "core/admin/results_browser.h"
#include "core/app/app_state.h"
#include "core/app/start_up.h"
#include "core/installation/installation.h"
#include "core/platform/console.h"
#include "core/platform/system_clock.h"
#include "core/records/results_file.h"
#include "support/fakes.h"
#include "support/platform.h"

namespace numora {
namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() < 3) {
    std::fprintf(
        stderr,
        "usage: results_worker append|delete-first|delete-killed|change-killed|change-loop|"
        "delete-loop|browser-delete FOLDER ...\n");
    return 2;
  }
  const std::string& command = args[1];
  auto state = std::make_unique<AppState>();
  state->installation.dataFolder = WithClosingSeparator(args[2]);
  state->installation.dataRootFolder = state->installation.dataFolder;
  state->installation.schoolCode = "12345";
  SystemClock clock;
  SystemRandom random;
  RecordingSound sound;
  SleepingWait wait;
  Services services{clock, random, sound, wait};

  if (command == "restore-killed" && args.size() == 5) {
    const Result<std::string> setUp = SetUpPathsAndSettings(*state, args[2]);
    if (!setUp) {
      std::fprintf(stderr, "%s\n", setUp.failure().message.c_str());
      return 1;
    }
    const Result<RestorePlan> plan = PlanRestore(state->installation, args[3], true);
    if (!plan) {
      std::fprintf(stderr, "%s\n", plan.failure().message.c_str());
      return 1;
    }
    const int step = std::stoi(args[4]);
    const Result<std::string> done = ApplyRestore(state->installation, services, plan.value(),
                                                  "復元前の控え_killed", [step](RestoreStep s) {
                                                    if (static_cast<int>(s) == step) {
                                                      testing::KillThisProcess();
                                                    }
                                                    return true;
                                                  });
    std::fprintf(stderr, "%s\n", done ? "" : done.failure().message.c_str());
    return 0;
  }
  if (command == "append" && args.size() == 5) {
    const int pupil = std::stoi(args[3]);
    const int count = std::stoi(args[4]);
    for (int i = 0; i < count; ++i) {
      if (!AppendRunRecord(state->installation, services, static_cast<int16_t>(pupil), 1, i)) {
        return 1;
      }
    }
    return 0;
  }
  if (command == "delete-first") {
    const int times = std::stoi(args[3]);
    for (int i = 0; i < times; ++i) {
      const Result<void> deleted = DeleteResultRecord(state->installation, services, 1);
      if (!deleted) {
        std::fprintf(stderr, "%s\n", deleted.failure().message.c_str());
        return 1;
      }
    }
    return 0;
  }
  if (command == "delete-killed" && (args.size() == 5 || args.size() == 6)) {
    const auto n = static_cast<uint32_t>(std::stoul(args[3]));
    const int step = std::stoi(args[4]);
    const Result<ResultRecord> read = ReadResultRecord(state->installation, services, n);
    if (!read) {
      return 1;
    }
    const ResultRecord& deleted = read.value();
    const std::string line =
        args.size() == 6 ? DeletionLogLine(clock.Now(), n, deleted) : std::string();
    const Result<void> done = DeleteResultRecord(
        state->installation, services, n,
        [step](DeleteStep s) {
          if (static_cast<int>(s) == step) {
            testing::KillThisProcess();
          }
          return true;
        },
        &deleted, line);
    std::fprintf(stderr, "%s\n", done ? "" : done.failure().message.c_str());
    return 0;
  }
  if (command == "change-killed" && args.size() == 6) {
    const auto n = static_cast<uint32_t>(std::stoul(args[3]));
    const int step = std::stoi(args[4]);
    const Result<ResultRecord> read = ReadResultRecord(state->installation, services, n);
    if (!read) {
      return 1;
    }
    const ResultRecord& before = read.value();
    ResultRecord after = before;
    after.seconds = std::stoi(args[5]);
    const Result<void> done =
        RewriteResultRecord(state->installation, services, n, after, &before,
                            ChangeLogLine(clock.Now(), n, before, after), [step](ChangeStep s) {
                              if (static_cast<int>(s) == step) {
                                testing::KillThisProcess();
                              }
                              return true;
                            });
    std::fprintf(stderr, "%s\n", done ? "" : done.failure().message.c_str());
    return 0;
  }
  if ((command == "change-loop" && args.size() == 4) ||
      (command == "delete-loop" && args.size() == 3)) {
    const auto n = command == "change-loop" ? static_cast<uint32_t>(std::stoul(args[3])) : 1u;
    for (;;) {
      const Result<ResultRecord> read = ReadResultRecord(state->installation, services, n);
      if (!read) {
        return command == "delete-loop" ? 0 : 1;
      }
      const ResultRecord shown = read.value();
      const Result<void> result =
          command == "change-loop"
              ? ChangeBrowserRecord(state->installation, services, state->roster, n, shown,
                                    shown.pupilNumber, shown.seconds == 38 ? 5 : 38)
              : DeleteBrowserRecord(state->installation, services, state->roster, n, shown);
      // A record changed by another program meanwhile (a restore) is read again.
      if (FailedWith(result, FailureKind::kStale)) {
        continue;
      }
      if (!result) {
        std::fprintf(stderr, "%s\n", result.failure().message.c_str());
        return 1;
      }
    }
  }
  if (command == "browser-delete") {
    const int times = std::stoi(args[3]);
    for (int d = 0; d < times; ++d) {
      const BrowserList list = BuildBrowserList(state->installation, state->roster, services);
      const Result<OpenedRecord> opened =
          OpenBrowserRecord(state->installation, services, list, static_cast<size_t>(d));
      if (!opened) {
        return 1;
      }
      const Result<void> result = DeleteBrowserRecord(state->installation, services, state->roster,
                                                      opened.value().number, opened.value().record);
      if (!result) {
        std::fprintf(stderr, "%s\n", result.failure().message.c_str());
        return 1;
      }
    }
    return 0;
  }
  std::fprintf(stderr, "results_worker: unknown command %s\n", command.c_str());
  return 2;
}

}  // namespace
}  // namespace numora

int main(int argc, char** argv) {
  return numora::Run(numora::CommandLineArguments(argc, argv));
}
