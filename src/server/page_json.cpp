#include "server/page_json.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <utility>

#include "core/app/pupil_screen_texts.h"
#include "core/drill/board_cursor.h"
#include "core/drill/drill_run.h"
#include "core/drill/evaluation.h"
#include "core/drill/run_clock.h"
#include "core/drill/run_numbers.h"
#include "core/hub/hub_figures.h"
#include "core/hub/hub_view_state.h"
#include "core/hub/list_records.h"
#include "core/installation/sound_cues.h"
#include "core/platform/colour.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/records/scoring.h"
#include "core/roster/name_list.h"

namespace numora {

namespace {

using nlohmann::json;

// What the page says about storing a run and about the connection; the server's own words.
constexpr const char* kStoredText = "記録しました";
constexpr const char* kSendingText = "送信中です。つながると記録されます。";
constexpr const char* kNotStoredText = "この成績は記録されませんでした";
constexpr const char* kWaitingRunsText = "送信を待っている成績があります";
constexpr const char* kOfflineText =
    "サーバーにつながりません。先生に知らせるか、しばらくしてからもう一度ためしてください。";
constexpr const char* kRetryCaption = "もう一度つなぐ";
constexpr const char* kSoundLockedText = "音を出すには、画面のどこかをタップしてください。";

const std::string& LevelName(const LevelCatalogue& catalogue, int level) {
  return catalogue.levelNames[static_cast<std::size_t>(level)];
}

json SoundList(const SchoolState& school, int cue) {
  json urls = json::array();
  const auto& files = school.cueFiles[static_cast<std::size_t>(cue)];
  for (std::size_t i = 0; i < files.size(); ++i) {
    urls.push_back(CueSoundUrl(cue, i));
  }
  return urls;
}

// A random variant of a cue's files, as the desktop's cue player draws it; none for a cue
// without a playable file.
std::optional<std::string> DrawCue(const SchoolState& school, int cue, Random& random) {
  const auto& files = school.cueFiles[static_cast<std::size_t>(cue)];
  if (files.empty()) {
    return std::nullopt;
  }
  const auto n = static_cast<double>(files.size());
  auto v = static_cast<std::size_t>(random.Next() * n);
  v = std::min(v, files.size() - 1);
  return CueSoundUrl(cue, v);
}

// A JSON value's text as nlohmann writes it (no blanks).
std::string JsonText(const json& value) {
  return value.dump();
}

// A list's object appended to out with its members in nlohmann's order (the keys sorted): the
// text dumping the same object would give, without building it. The rows are written by
// writeRows, "[" and "]" included.
template <typename WriteRows>
void AppendListObject(std::string& out, std::string_view colour,
                      const std::vector<std::size_t>& own, int scrollTo, WriteRows&& writeRows) {
  out += R"({"colour":)";
  out += colour;
  out += R"(,"own":[)";
  for (std::size_t i = 0; i < own.size(); ++i) {
    if (i > 0) {
      out += ',';
    }
    out += std::to_string(own[i]);
  }
  out += R"(],"rows":)";
  writeRows();
  out += R"(,"scrollTo":)";
  out += std::to_string(scrollTo);
  out += '}';
}

// A list as its lines and the positions of the pupil's own lines (plain arrays: a class asks for
// its hubs at the same moment, and objects per line cost several times more to build and write),
// appended to out. A line the shared rankings hold (every line but the pupil's own, in their
// order) is taken as they keep it written.
void AppendScoreList(std::string& out, const ScoreList& list, int pupil,
                     const std::vector<RankingRow>* shared,
                     const std::vector<std::string>* sharedJson) {
  std::vector<std::size_t> own;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    if (pupil != 0 && list.rows[i].pupil == pupil) {
      own.push_back(i);
    }
  }
  const std::string colour = list.colour ? JsonText(CssColour(*list.colour)) : "null";
  AppendListObject(out, colour, own, list.scrollTo, [&] {
    out += '[';
    std::size_t next = 0;
    for (std::size_t i = 0; i < list.rows.size(); ++i) {
      const ScoreRow& row = list.rows[i];
      if (i > 0) {
        out += ',';
      }
      bool written = false;
      if (shared != nullptr && row.pupil != pupil) {
        while (next < shared->size() && (*shared)[next].pupil == pupil) {
          ++next;
        }
        if (next < shared->size() && (*shared)[next].text == row.text) {
          out += (*sharedJson)[next++];
          written = true;
        }
      }
      if (!written) {
        out += JsonText(row.text);
      }
    }
    out += ']';
  });
}

// A ranking list for the pupil from the rankings the state shares, appended to out: every line
// but the pupil's own is taken as the rankings keep it written, the own lines put in at their
// places. The same text as AppendScoreList of the list RankingListFor builds, without copying
// the class's lines.
void AppendRankingList(std::string& out, const std::vector<RankingRow>& shared,
                       const std::vector<std::string>& sharedJson, const RosterTables& roster,
                       const ListOptions& options) {
  const OwnRankingLines own = OwnRankingLinesFor(shared, roster, options);
  std::vector<std::size_t> places;
  if (options.currentPupil != 0) {
    for (const OwnRankingLine& line : own.lines) {
      places.push_back(line.place);
    }
  }
  AppendListObject(out, "null", places, own.scrollTo, [&] {
    out += '[';
    const char* separator = "";
    ForEachRankingListRow(
        shared, own, options.currentPupil,
        [&](const OwnRankingLine& line) {
          out += std::exchange(separator, ",");
          out += JsonText(line.text);
        },
        [&](std::size_t other) {
          out += std::exchange(separator, ",");
          out += sharedJson[other];
        });
    out += ']';
  });
}

// A problem as the page plays it: its target, divisors, hint slots and the slots each wrong
// answer reveals.
json MakeProblemJson(int target) {
  const ProblemSheet sheet = SheetFor(target);
  json hints = json::array();
  for (int s = 1; s <= sheet.hints.slotCount; ++s) {
    hints.push_back(sheet.hints.value[static_cast<std::size_t>(s)]);
  }
  json reveals = json::array();
  for (const RevealedSlots& r : sheet.reveals) {
    reveals.push_back({r.left, r.right});
  }
  return {{"target", target},
          {"divisors", sheet.divisors},
          {"hints", std::move(hints)},
          {"reveals", std::move(reveals)}};
}

// The same, made once per tile of the board (1..100) for every run handed out after it: a
// problem depends on nothing but its target.
json ProblemJson(int target) {
  constexpr int kTiles = 100;
  static const std::vector<json> made = [] {
    std::vector<json> problems(1);
    for (int tile = 1; tile <= kTiles; ++tile) {
      problems.push_back(MakeProblemJson(tile));
    }
    return problems;
  }();
  if (target >= 1 && target <= kTiles) {
    return made[static_cast<std::size_t>(target)];
  }
  return MakeProblemJson(target);
}

// The level columns' members that every pupil's hub shows alike, written once per state.
HubLevelParts MakeHubLevelParts(const SchoolState& school) {
  const LevelCatalogue& catalogue = school.app->catalogue;
  HubLevelParts parts;
  const auto slots = static_cast<std::size_t>(kLevelSlots);
  parts.nameAndNumber.resize(slots);
  parts.startAndTarget.resize(slots);
  for (int level = 1; level <= catalogue.levelCount && level < kLevelSlots; ++level) {
    const auto i = static_cast<std::size_t>(level);
    parts.nameAndNumber[i] = R"("name":)" + JsonText(LevelName(catalogue, level)) +
                             R"(,"number":)" + std::to_string(level);
    parts.startAndTarget[i] = R"("start":)" + JsonText(StartCaption(level)) + R"(,"target":)" +
                              JsonText(TargetLine(catalogue, level));
  }
  return parts;
}

// Replays the pupil's actions on the hub since it was shown; the list they leave chosen.
std::optional<HubListStep> ReplayHubActions(HubViewState& view, const std::string& actions) {
  HubListStep step = view.Refresh();
  std::istringstream in(actions);
  std::string action;
  int count = 0;
  while (std::getline(in, action, ',')) {
    if (action.empty()) {
      continue;
    }
    if (++count > 200 || action.size() > 2) {
      return std::nullopt;
    }
    const char kind = action[0];
    const int n = action.size() == 2 && action[1] >= '0' && action[1] <= '9' ? action[1] - '0' : -1;
    if (kind == 'v' && (n == 0 || n == 1)) {
      const HubViewStep next = view.ChooseView(n == 0 ? HubViewKind::kTime : HubViewKind::kPoints);
      if (next.list) {
        step = *next.list;
      }
    } else if (kind == 'l' && n >= 1 && n <= 3) {
      step = view.ChooseList(static_cast<HubListButton>(n));
    } else if (kind == 'p' && n >= 1 && n <= HubViewState::kPeriods) {
      if (const std::optional<HubListStep> next = view.ChoosePeriod(n)) {
        step = *next;
      }
    } else if (kind == 'f' && action.size() == 1) {
      const HubViewStep next = view.Refilter();
      if (next.list) {
        step = *next.list;
      }
    } else {
      return std::nullopt;
    }
  }
  return step;
}

}  // namespace

std::string CueSoundUrl(int cue, std::size_t variant) {
  return "/sounds/cue" + std::to_string(cue) + "-" + std::to_string(variant + 1) + ".wav";
}

std::string CssColour(uint32_t bbggrr) {
  const Rgb rgb = FromBgr(bbggrr);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
  return text;
}

Session PupilSession(const SchoolState& school, int pupil) {
  Session session;
  session.currentPupil = pupil;
  session.pupilName = school.app->roster.names[static_cast<std::size_t>(pupil)];
  session.pupilGrade = school.app->roster.grades[static_cast<std::size_t>(pupil)];
  return session;
}

json StartJson(const SchoolState& school) {
  const AppState& app = *school.app;
  // The hub's keys: each typed character and the level it starts (-1: back).
  json shortcuts = json::object();
  for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d"}) {
    const int level = ShortcutLevel(key, app.catalogue.levelCount);
    if (level != 0) {
      shortcuts[key] = level;
    }
  }
  // The board's cursor: from each tile 1..100, the tile each cursor key leads to.
  json cursor = json::object();
  const std::pair<const char*, CursorMove> moves[] = {
      {"right", CursorMove::kRight},       {"left", CursorMove::kLeft},
      {"down", CursorMove::kDown},         {"up", CursorMove::kUp},
      {"rowStart", CursorMove::kRowStart}, {"rowEnd", CursorMove::kRowEnd}};
  for (const auto& [name, move] : moves) {
    json to = json::array();
    for (int tile = 1; tile <= 100; ++tile) {
      to.push_back(MoveBoardCursor(tile, move));
    }
    cursor[name] = std::move(to);
  }
  json levels = json::array();
  for (int level = 1; level <= app.catalogue.levelCount && level < kLevelSlots; ++level) {
    levels.push_back({{"number", level},
                      {"name", LevelName(app.catalogue, level)},
                      {"start", StartCaption(level)}});
  }
  return {
      {"title", app.catalogue.title},
      {"levels", levels},
      {"seasonColour", CssColour(app.installation.seasonColour)},
      {"shortcuts", shortcuts},
      {"cursor", cursor},
      {"wrongCue", SoundList(school, kCueWrong)},
      {"gradeFilters", kGradeFilterTexts},
      {"allGrades", kAllGrades},
      {"periods", kPeriodTexts},
      {"defaultPeriod", HubViewState::kDefaultPeriod},
      {"listTemplateColour", CssColour(kListTemplateColour)},
      // The name list as the selection screen first shows it, so that the first screen needs no
      // second request.
      {"firstNames", NamesJson(school, kPointsView, kAllGrades)},
      {"names",
       {{"dashLine", kDashLine},
        {"chooseName", kChooseName},
        {"views", kViewCaptions},
        {"defaultView", kPointsView},
        {"gradeTip", kNameGradeBoxTip},
        {"ok", kOkCaption}}},
      {"hub",
       {{"views", {kHubViewCaptions[0], kHubViewCaptions[1]}},
        {"back", kHubBackCaption},
        {"gradeTip", kHubGradeBoxTip},
        {"startTip", kStartTip},
        {"overPractice", kOverPracticeText},
        {"heads", {kTodayHead, kAllTimeHead}}}},
      {"drill",
       {{"instruction", kInstructionText},
        {"hint", kHintCaption},
        {"judge", kJudgeCaption},
        {"remaining", kRemainingCaption},
        {"problems", kProblemsCaption},
        {"elapsed", kElapsedCaption},
        {"status", kStatusCaptions},
        {"squares", kSquaresCaptions},
        {"recording", kRecordingText},
        {"timeOut", kTimeOutText}}},
      {"evaluation",
       {{"title", kEvaluationTitle},
        {"menu", kMenuCaption},
        {"again", kAgainCaption},
        {"timePrefix", kRunTimePrefix},
        {"timeUnit", kRunTimeUnit},
        {"noRecord", kNoRecordText},
        {"stored", kStoredText},
        {"sending", kSendingText},
        {"notStored", kNotStoredText},
        {"cleared", kClearedText},
        {"goal", kGoalText}}},
      {"connection",
       {{"waitingRuns", kWaitingRunsText},
        {"offline", kOfflineText},
        {"retry", kRetryCaption},
        {"soundLocked", kSoundLockedText}}},
  };
}

json NamesJson(const SchoolState& school, int view, std::string_view filterText) {
  const AppState& app = *school.app;
  // With the privacy setting on, the list shows names without figures, as the desktop's does.
  const NameList list = NameListLines(app.roster, app.stats, school.listed, view, filterText,
                                      !app.installation.hideOthersResults);
  json rows = json::array();
  for (const NameListRow& row : list) {
    rows.push_back(
        {{"pupil", row.pupil},
         {"text", row.text},
         {"name", row.pupil == 0 ? std::string(kChooseName) : ClickedLineName(row.text)}});
  }
  return {{"view", view}, {"filter", filterText}, {"rows", rows}};
}

std::optional<std::string> HubJsonText(const SchoolState& school, const HubRequest& request,
                                       double now) {
  const AppState& app = *school.app;
  HubViewState view;
  const std::optional<HubListStep> step = ReplayHubActions(view, request.actions);
  if (!step) {
    return std::nullopt;
  }
  const Session session = PupilSession(school, request.pupil);
  ListOptions options;
  options.currentPupil = request.pupil;
  options.filterText = request.filterText;
  // The rankings come from those the state shares among the class's hubs; the run lists, read
  // from the records by their dates, are built for each hub.
  const std::shared_ptr<const HubRankings> rankings =
      IsRankingList(step->list) ? school.Rankings(step->list, request.filterText) : nullptr;
  // Without the privacy setting, a ranking list is written straight from the shared lines.
  const bool shared = rankings && !HidesOthersResults(app.installation, app.roster, request.pupil);
  ListOptions sharedOptions;
  if (rankings) {
    sharedOptions = rankings->rankings.options;
    sharedOptions.currentPupil = request.pupil;
  }
  std::vector<ScoreList> lists;
  if (rankings && !shared) {
    lists = HubListsFromShared(app.installation, app.roster, rankings->rankings, request.pupil);
  } else if (!rankings) {
    lists = BuildHubListsFrom(app.installation, app.catalogue, app.roster, app.stats,
                              school.records, now, step->list, view.period(), options);
  }
  const std::size_t listCount = shared ? rankings->rankings.levels.size() : lists.size();
  const LevelAvailability availability =
      ComputeLevelAvailability(app.catalogue, session, app.stats);
  const std::shared_ptr<const HubLevelParts> parts = school.LevelParts(MakeHubLevelParts);
  // The answer's members before "levels" in key order ("filter"), then the levels, then those after
  // it: the two objects' texts joined around the levels are the text of the whole object.
  const std::string beforeText = json{{"filter", request.filterText}}.dump();
  std::string text;
  if (shared) {
    // Room for every level's shared lines: the answer grows without being copied on the way.
    std::size_t bytes = 0;
    for (const std::size_t levelBytes : rankings->lineBytes) {
      bytes += levelBytes;
    }
    text.reserve(bytes + 1024 * listCount);
  }
  text.append(beforeText, 0, beforeText.size() - 1);
  text += R"(,"levels":[)";
  // Each column is written member by member in nlohmann's order (the keys sorted), the members
  // every pupil shows alike taken as the state keeps them written: the text dumping the column's
  // object would give, at a fraction of the work.
  for (int level = 1; level <= app.catalogue.levelCount && level < kLevelSlots; ++level) {
    const auto i = static_cast<std::size_t>(level);
    const bool enabled = i < availability.enabled.size() && availability.enabled[i];
    const bool overPractised =
        i < availability.overPractised.size() && availability.overPractised[i];
    text += level > 1 ? "," : "";
    text += R"({"allTime":)";
    text += JsonText(AllTimeFigures(session, app.stats, level));
    text += R"(,"enabled":)";
    text += enabled ? "true" : "false";
    text += R"(,"list":)";
    if (i >= listCount) {
      text += "null";
    } else if (shared) {
      AppendRankingList(text, rankings->rankings.levels[i], rankings->lineJson[i], app.roster,
                        sharedOptions);
    } else {
      AppendScoreList(text, lists[i], request.pupil,
                      rankings ? &rankings->rankings.levels[i] : nullptr,
                      rankings ? &rankings->lineJson[i] : nullptr);
    }
    text += ',';
    text += parts->nameAndNumber[i];
    text += R"(,"overPractised":)";
    text += overPractised ? "true" : "false";
    text += R"(,"recent":)";
    text += JsonText(RecentPeriodLine(app.catalogue, session, app.stats, level));
    text += ',';
    text += parts->startAndTarget[i];
    text += R"(,"today":)";
    text += JsonText(TodayFigures(session, app.stats, level));
    text += '}';
  }
  text += ']';
  const std::optional<HubViewKind> chosen = view.view();
  const json after = {
      {"pupil", request.pupil},
      {"title", app.catalogue.title},
      {"titleFontSize", TitleFontSize(app.catalogue.title)},
      {"pupilLine", PupilLine(session)},
      {"schoolLine", SchoolLine(app.installation, session)},
      {"minutesLine", MinutesSinceStartLine(0, request.sinceSeconds)},
      {"todayRunsLine", TodayTotalRunsLine(TodayTotalRuns(session, app.stats))},
      {"view", chosen == HubViewKind::kTime ? 0 : 1},
      {"listButton", static_cast<int>(view.listButton().value_or(HubListButton::kRanking))},
      {"listCaptions", view.listCaptions()},
      {"listTitle", step->title},
      {"periodShown", step->periodShown},
      {"period", view.period()},
  };
  const std::string afterText = after.dump();
  text += ',';
  text.append(afterText, 1, std::string::npos);
  return text;
}

json RunJson(const SchoolState& school, const IssuedRun& run, int32_t sinceSeconds) {
  const AppState& app = *school.app;
  const LevelStandard& standard = app.catalogue.standards[static_cast<std::size_t>(run.level)];
  const Session session = PupilSession(school, run.pupil);
  json problems = json::array();
  for (int target : run.targets) {
    problems.push_back(ProblemJson(target));
  }
  json squares = json::array();
  for (const SquaresAt& at : CountdownSchedule(app.catalogue, app.stats, run.level, run.pupil)) {
    squares.push_back({at.elapsed, at.squares});
  }
  const RunNumbers numbers = NextRunNumbers(app.stats, run.level, run.pupil);
  return {
      {"runId", run.id},
      {"level", run.level},
      {"levelName", LevelName(app.catalogue, run.level)},
      {"title", app.catalogue.title},
      {"pupilName", TrimSpaces(session.pupilName)},
      {"schoolName", app.installation.schoolName},
      {"minutes", MinutesSince(sinceSeconds, 0)},
      {"runToday", FormatNumber(numbers.today)},
      {"runTodayOnLevel", numbers.onLevel ? FormatNumber(*numbers.onLevel) : std::string()},
      {"problemsPerRun", kProblemsPerRun},
      {"penaltySeconds", kPenaltySeconds},
      {"timeLimit", RunTimeLimit(standard)},
      {"targetTime", std::max(0, standard.targetTime)},
      {"minimumTime", std::max(0, standard.minimumTime)},
      {"squares", std::move(squares)},
      {"problems", std::move(problems)},
      {"cues",
       {{"correct", SoundList(school, kCueCorrect)}, {"wrong", SoundList(school, kCueWrong)}}},
  };
}

json EvaluationJson(const SchoolState& school, const IssuedRun& run, const StoredRun& stored,
                    Random& random) {
  const AppState& app = *school.app;
  RunRecording recording;
  recording.stored = true;
  recording.newPersonalBest = stored.newPersonalBest;
  recording.newLevelBest = stored.newLevelBest;
  recording.clearedBefore = stored.clearedBefore;
  const EvaluationResult result =
      Evaluate(app.catalogue, app.stats,
               FinishedRun{run.pupil, run.level, stored.seconds, stored.timedOut}, recording);
  const EvaluationButtons buttons =
      ButtonsAfterDelay(app.catalogue, app.stats, run.level, run.pupil);
  json sounds = json::array();
  std::optional<std::string> sound;
  switch (result.sound) {
    case EvaluationSound::kLevelBest:
      if (school.levelBestSound) {
        sound = kLevelBestSoundUrl;
      }
      break;
    case EvaluationSound::kPersonalBest:
      sound = DrawCue(school, kCuePersonalBest, random);
      break;
    case EvaluationSound::kNotPassed:
      sound = DrawCue(school, kCueNotPassed, random);
      break;
    case EvaluationSound::kNone:
      break;
  }
  if (sound) {
    sounds.push_back(*sound);
  }
  const bool finalLevel = IsFinalLevel(app.catalogue, run.level);
  if (result.cleared && finalLevel && result.playGoalSound && school.goalSound) {
    sounds.push_back(kGoalSoundUrl);
  }
  return {
      {"runId", run.id},
      {"seconds", stored.seconds},
      {"title", app.catalogue.title},
      {"totalRunsLine", result.totalRunsLine},
      {"levelName", LevelName(app.catalogue, run.level)},
      {"levelRunsLine", result.levelRunsLine},
      {"pupilName", TrimSpaces(app.roster.names[static_cast<std::size_t>(run.pupil)])},
      {"timeLine", result.timeLine},
      {"pointsLine", result.pointsLine},
      {"message", result.message},
      {"cleared", result.cleared},
      {"goalPanel", result.showGoalPanel && result.cleared && finalLevel},
      {"sounds", sounds},
      {"retry", buttons.showRetry},
      {"hideClearLine", buttons.hideClearLine},
      {"clearLineText", buttons.clearLineText},
  };
}

}  // namespace numora
