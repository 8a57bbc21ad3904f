/*
 * Builds the hub's level-column and header texts from the catalogue's standards and from the
 * current pupil's cells of the statistics tables, and decides which levels may be started and
 * which typed key starts one. Every per-level figure reads the CellFigures of
 * session.currentPupil, so the statistics tables must already hold that pupil's figures.
 * ComputeLevelAvailability combines the final-level clear with the over-practice rule, and
 * ShortcutLevel maps a single typed character to a level.
 */
#include "core/hub/hub_figures.h"

#include <cmath>

#include "core/drill/run_clock.h"
#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/session.h"
#include "core/installation/table_sizes.h"
#include "core/platform/saturate.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/records/scoring.h"
#include "core/records/statistics_tables.h"

namespace numora {

namespace {

// Indexes standards by level with no range check, so level must be a valid index into the
// catalogue's standards.
const LevelStandard& Standard(const LevelCatalogue& catalogue, int level) {
  return catalogue.standards[static_cast<size_t>(level)];
}

}  // namespace

std::string RecentPeriodLine(const LevelCatalogue& catalogue, const Session& session,
                             const StatisticsTables& stats, int level) {
  const CellFigures& figures = stats.Cell(level, session.currentPupil);
  return "最近" + Standard(catalogue, level).passPeriodDays.Text() +
         "日=" + std::to_string(figures.recentRuns) + "回 / " +
         std::to_string(figures.recentPoints) + "点";
}

std::string TargetLine(const LevelCatalogue& catalogue, int level) {
  const LevelStandard& s = Standard(catalogue, level);
  const std::string head = "目標=" + std::to_string(s.targetTime) + "秒";
  // A clearPoints of 9999 marks a level without clear points: dashes replace the count, points and
  // multiplier.
  if (s.clearPoints == 9999) {
    return head + " --------";
  }
  return head + " " + std::to_string(s.clearCount) + "回/" + std::to_string(s.clearPoints) +
         "点(×" + FormatSingle(s.pointMultiplier) + ")";
}

std::string TodayFigures(const Session& session, const StatisticsTables& stats, int level) {
  const CellFigures& figures = stats.Cell(level, session.currentPupil);
  if (figures.todayRuns == 0) {
    return "-----";
  }
  return FormatSingle(figures.todayRuns) + "回/" + std::to_string(figures.todayPoints) + "点";
}

std::string AllTimeFigures(const Session& session, const StatisticsTables& stats, int level) {
  const CellFigures& figures = stats.Cell(level, session.currentPupil);
  if (figures.totalRuns == 0) {
    return "------";
  }
  return std::to_string(figures.totalRuns) + "回/" + std::to_string(figures.totalPoints) + "点";
}

// Delegates to the statistics overload with kLastLevel as the highest level summed.
int TodayTotalRuns(const Session& session, const StatisticsTables& stats) {
  return TodayTotalRuns(stats, session.currentPupil, kLastLevel);
}

std::string TodayTotalRunsLine(int todayTotalRuns) {
  return "本日総回数＝" + std::to_string(todayTotalRuns) + "回";
}

std::string MinutesSinceStartLine(int32_t pupilStartTime, double timer) {
  return "起動後" + std::to_string(MinutesSince(timer, pupilStartTime)) + "分";
}

std::string PupilLine(const Session& session) {
  return session.pupilGrade + " " + TrimSpaces(session.pupilName);
}

std::string SchoolLine(const InstallationSettings& installation, const Session& session) {
  return installation.schoolName + ":" + std::to_string(session.currentPupil);
}

int TitleFontSize(std::string_view title) {
  return CharCount(title) > 9 ? 20 : 24;
}

LevelAvailability ComputeLevelAvailability(const LevelCatalogue& catalogue, const Session& session,
                                           const StatisticsTables& stats) {
  const int p = session.currentPupil;
  const bool cleared = IsFinalLevelCleared(catalogue, stats, p);
  // Clamps levelCount to 0..kLastLevel, so both vectors hold n+1 entries with index 0 unused; a
  // levelCount of −2 gives n 0 and vectors of one false entry.
  const int n = std::max<int>(0, std::min<int>(catalogue.levelCount, kLastLevel));
  LevelAvailability a;
  a.finalLevelCleared = cleared;
  a.enabled.assign(static_cast<size_t>(n) + 1, false);
  a.overPractised.assign(static_cast<size_t>(n) + 1, false);
  if (n == 0) {
    return a;
  }
  a.enabled[1] = true;
  // Each pass enables level i+1 before it may disable level i, and no later pass touches level i
  // again, so a blocked level stays blocked. With n 1 the loop does not run and only level 1 is
  // enabled.
  for (int i = 1; i < n; ++i) {
    a.enabled[static_cast<size_t>(i) + 1] = true;
    // The last level is never blocked: the rule runs for levels 1..n−1 only.
    if (!cleared && IsOverPractised(catalogue, stats, i, p)) {
      a.enabled[static_cast<size_t>(i)] = false;
      a.overPractised[static_cast<size_t>(i)] = true;
    }
  }
  return a;
}

int ShortcutLevel(std::string_view typed, int levelCount) {
  if (typed.size() != 1) {
    return 0;
  }
  const char c = typed[0];
  // "0" returns −1 whatever the level count.
  if (c == '0') {
    return -1;
  }
  int level = 0;
  if (c >= '1' && c <= '9') {
    level = c - '0';
  }
  // Only lowercase a..d map to 10..13; any other character leaves level 0 and returns 0.
  if (c >= 'a' && c <= 'd') {
    level = 10 + (c - 'a');
  }
  // Level 1 is returned even when levelCount is below 1; any other level needs levelCount ≥ level,
  // e.g. "c" gives 12, kept with levelCount 12 and 0 with levelCount 11.
  if (level == 1) {
    return 1;
  }
  return level != 0 && levelCount >= level ? level : 0;
}

}  // namespace numora
