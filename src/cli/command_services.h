#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/platform/result.h"
#include "core/platform/services.h"
#include "core/platform/system_clock.h"

namespace numora {

// The services the numora-data commands run the program's core code with: a clock standing still
// at one chosen moment (its ticks, which time the waits, go on), no randomness and no sound. Waits
// really wait, so that another program copy's lock on the results file can be waited out. What
// the windows would show in a message box is written to the error stream.
class CommandServices {
 public:
  CommandServices(std::ostream& err, double now) : clock_(now), err_(err) {}
  CommandServices(const CommandServices&) = delete;
  CommandServices& operator=(const CommandServices&) = delete;

  Services& services() { return services_; }
  // Writes a message as "title: text" on a line of the error stream.
  void ShowMessage(const std::string& title, const std::string& text);
  // Records that the command is to end with status, as the program would end after a failure
  // that leaves nothing to go on with; the command returns and its caller reads endedWith.
  void EndProgram(int status) { ended_ = status; }
  // The status EndProgram was asked for, or -1 when nothing asked to end.
  int endedWith() const { return ended_; }

 private:
  class FixedClock : public Clock {
   public:
    explicit FixedClock(double now) : now_(now) {}
    double Now() const override { return now_; }
    // Ticks go on: they measure the waits, which really wait.
    uint32_t TickCount() const override { return ticks_.TickCount(); }

   private:
    double now_;
    SystemClock ticks_;
  };
  class NoRandom : public Random {
   public:
    void Seed(double /*seed*/) override {}
    double Next() override { return 0; }
  };
  class NoSound : public SoundOutput {
   public:
    Result<void> PlayWait(const std::string& /*path*/) override;
  };
  // A command waits for another program copy by sleeping.
  class SleepingWait : public RetryWait {
   public:
    bool Wait(double seconds) override;
  };

  FixedClock clock_;
  NoRandom random_;
  NoSound sound_;
  SleepingWait wait_;
  Services services_{clock_, random_, sound_, wait_};
  std::ostream& err_;
  int ended_ = -1;
};

// Writes what a statistics rebuild has to tell to the error stream. When the results file could
// not be read, writes why and records the end of the program (endedWith) as the program ends.
void ShowRebuildOutcome(CommandServices& tool, const Result<Notices>& rebuilt);

// The option parsers. Each gives the value, or a kRefused failure whose message (Japanese) quotes
// the text and says what was expected; a command may tell its own, more precise words instead.

// "YYYY-MM-DD" (digits only) naming a real calendar day (1900 to 9999) as a date.
Result<double> ParseDayOption(const std::string& text);
// "HH:MM:SS" (digits only, 00:00:00 to 23:59:59) as a fraction of a day.
Result<double> ParseTimeOfDayOption(const std::string& text);
// "YYYY-MM-DD HH:MM:SS" as a date with its time of day.
Result<double> ParseMomentOption(const std::string& text);
// A whole decimal number within [low, high].
Result<long long> ParseWholeNumberOption(const std::string& text, long long low, long long high);
// The value of an option, or nullptr when it was not given.
const std::string* OptionValue(const std::map<std::string, std::string>& options, const char* name);
// The --pupil option: a pupil number 1..5000.
Result<long long> ParsePupilOption(const std::string& text);
// The --now option: the moment the command works at ("YYYY-MM-DD HH:MM:SS"), the system clock's
// present when not given.
Result<double> ParseNowOption(const std::map<std::string, std::string>& options);
// The --filter option: one of the grade filter box's texts (kAllGrades when not given); the
// failure lists the usable texts.
Result<std::string> ParseGradeFilterOption(const std::map<std::string, std::string>& options);

}  // namespace numora
