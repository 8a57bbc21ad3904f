#include "server/page_json.h"

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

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

// The text of an object from the texts of its members' values. nlohmann writes an object's
// members in the order of their keys as std::map keeps them, without blanks, so the text is the
// one dumping the object would give.
std::string ObjectText(const std::map<std::string, std::string>& members) {
  std::string text = "{";
  for (const auto& [key, value] : members) {
    if (text.size() > 1) {
      text += ',';
    }
    text += json(key).dump();
    text += ':';
    text += value;
  }
  text += '}';
  return text;
}

// The members of a JSON object with their values written.
std::map<std::string, std::string> MemberTexts(const json& object) {
  std::map<std::string, std::string> members;
  for (const auto& [key, value] : object.items()) {
    members.emplace(key, value.dump());
  }
  return members;
}

// A list as its lines and the positions of the pupil's own lines (plain arrays: a class asks for
// its hubs at the same moment, and objects per line cost several times more to build and write).
// A line the shared rankings hold (every line but the pupil's own, in their order) is taken as
// they keep it written.
std::string ScoreListText(const ScoreList& list, int pupil, const std::vector<RankingRow>* shared,
                          const std::vector<std::string>* sharedJson) {
  std::string rows = "[";
  json own = json::array();
  std::size_t next = 0;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    const ScoreRow& row = list.rows[i];
    if (i > 0) {
      rows += ',';
    }
    bool written = false;
    if (shared != nullptr && row.pupil != pupil) {
      while (next < shared->size() && (*shared)[next].pupil == pupil) {
        ++next;
      }
      if (next < shared->size() && (*shared)[next].text == row.text) {
        rows += (*sharedJson)[next++];
        written = true;
      }
    }
    if (!written) {
      rows += json(row.text).dump();
    }
    if (pupil != 0 && row.pupil == pupil) {
      own.push_back(i);
    }
  }
  rows += ']';
  return ObjectText({{"colour", list.colour ? json(CssColour(*list.colour)).dump() : "null"},
                     {"own", own.dump()},
                     {"rows", std::move(rows)},
                     {"scrollTo", std::to_string(list.scrollTo)}});
}

// A ranking list for the pupil from the rankings the state shares: every line but the pupil's own
// is taken as the rankings keep it written, the own lines put in at their places. The same text
// as ScoreListText of the list RankingListFor builds, without copying the class's lines.
std::string RankingListText(const std::vector<RankingRow>& shared,
                            const std::vector<std::string>& sharedJson, const RosterTables& roster,
                            const ListOptions& options) {
  const OwnRankingLines own = OwnRankingLinesFor(shared, roster, options);
  std::size_t size = 2;
  for (const std::string& line : sharedJson) {
    size += line.size() + 1;
  }
  std::string rows;
  rows.reserve(size);
  rows += '[';
  json places = json::array();
  auto next = own.lines.begin();
  std::size_t other = 0;
  for (std::size_t place = 0; place < shared.size(); ++place) {
    if (place > 0) {
      rows += ',';
    }
    if (next != own.lines.end() && next->place == place) {
      rows += json(next->text).dump();
      if (options.currentPupil != 0) {
        places.push_back(place);
      }
      ++next;
      continue;
    }
    while (shared[other].pupil == options.currentPupil) {
      ++other;
    }
    rows += sharedJson[other++];
  }
  rows += ']';
  return ObjectText({{"colour", "null"},
                     {"own", places.dump()},
                     {"rows", std::move(rows)},
                     {"scrollTo", std::to_string(own.scrollTo)}});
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
  std::string levels = "[";
  for (int level = 1; level <= app.catalogue.levelCount && level < kLevelSlots; ++level) {
    const auto i = static_cast<std::size_t>(level);
    json column = {
        {"number", level},
        {"name", LevelName(app.catalogue, level)},
        {"start", StartCaption(level)},
        {"enabled", i < availability.enabled.size() && availability.enabled[i]},
        {"overPractised", i < availability.overPractised.size() && availability.overPractised[i]},
        {"today", TodayFigures(session, app.stats, level)},
        {"allTime", AllTimeFigures(session, app.stats, level)},
        {"recent", RecentPeriodLine(app.catalogue, session, app.stats, level)},
        {"target", TargetLine(app.catalogue, level)},
    };
    std::map<std::string, std::string> members = MemberTexts(column);
    if (i >= listCount) {
      members["list"] = "null";
    } else if (shared) {
      members["list"] = RankingListText(rankings->rankings.levels[i], rankings->lineJson[i],
                                        app.roster, sharedOptions);
    } else {
      members["list"] =
          ScoreListText(lists[i], request.pupil, rankings ? &rankings->rankings.levels[i] : nullptr,
                        rankings ? &rankings->lineJson[i] : nullptr);
    }
    levels += levels.size() > 1 ? "," : "";
    levels += ObjectText(members);
  }
  levels += ']';
  const std::optional<HubViewKind> chosen = view.view();
  const json answer = {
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
      {"filter", request.filterText},
  };
  std::map<std::string, std::string> members = MemberTexts(answer);
  members["levels"] = std::move(levels);
  return ObjectText(members);
}

json RunJson(const SchoolState& school, const IssuedRun& run, int32_t sinceSeconds) {
  const AppState& app = *school.app;
  const LevelStandard& standard = app.catalogue.standards[static_cast<std::size_t>(run.level)];
  const Session session = PupilSession(school, run.pupil);
  json problems = json::array();
  for (int target : run.targets) {
    const ProblemSheet sheet = SheetFor(target);
    json hints = json::array();
    for (int s = 1; s <= sheet.hints.slotCount; ++s) {
      hints.push_back(sheet.hints.value[static_cast<std::size_t>(s)]);
    }
    json reveals = json::array();
    for (const RevealedSlots& r : sheet.reveals) {
      reveals.push_back({r.left, r.right});
    }
    problems.push_back(
        {{"target", target}, {"divisors", sheet.divisors}, {"hints", hints}, {"reveals", reveals}});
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
      {"squares", squares},
      {"problems", problems},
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
