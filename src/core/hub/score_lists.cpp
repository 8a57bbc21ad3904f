#include "core/hub/score_lists.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/installation/level_catalogue.h"
#include "core/installation/table_sizes.h"
#include "core/platform/collation.h"
#include "core/platform/dates.h"
#include "core/platform/saturate.h"
#include "core/platform/utf8_text.h"
#include "core/platform/value.h"
#include "core/records/scoring.h"
#include "core/records/sentinels.h"
#include "core/records/statistics.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster.h"
#include "core/roster/roster_tables.h"

namespace numora {

namespace {

constexpr std::string_view kOwnMark = "●";
constexpr std::string_view kTimeOutHead = "\u3000\u3000× ";
constexpr size_t kTodayRecords = 1000;  // today's list reads the newest 1000 records
constexpr size_t kAllRecords = 20000;   // the all-runs list reads the newest 20000 records

// The pieces of one list line joined.
std::string Cat(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view p : pieces) {
    size += p.size();
  }
  std::string line;
  line.reserve(size);
  for (std::string_view p : pieces) {
    line += p;
  }
  return line;
}

// A number right-aligned in width characters (its last width digits when longer).
std::string RightAligned(long long n, size_t width) {
  return AlignRight(std::to_string(n), width);
}

// Pupil numbers run from 1 to 5000, as the roster gives them; table slot 0 belongs to nobody.
bool ValidPupil(int pupil) {
  return IsPupilNumber(pupil);
}

bool PupilPasses(const RosterTables& roster, int pupil, const ListOptions& options) {
  return GradeFilterPasses(options.filterText, PupilGradeNumber(roster, pupil));
}

std::string Mark(const RosterTables& roster, int pupil, const ListOptions& options) {
  return PupilMark(roster, pupil, options.currentPupil);
}

// A ranking row's line as the pupil at the hub (options.currentPupil) sees it: the pupil's own
// line carries the own mark in place of the grade mark, and in the time view at its end too.
std::string RankingLine(const RankingRow& row, const RosterTables& roster,
                        const ListOptions& options) {
  const std::string mark = Mark(roster, row.pupil, options);
  const std::string name = Name5(roster.names[static_cast<size_t>(row.pupil)]);
  if (options.viewMode != kHubPointsView) {
    const std::string_view ownEnd = row.pupil == options.currentPupil ? kOwnMark : kWideSpace;
    if (row.bestTime < kNoBestTime) {
      return Cat({row.rankText, mark, name, RightAligned(row.bestTime, 6), " ", ownEnd});
    }
    return Cat({row.rankText, mark, name, "------", " ", ownEnd});
  }
  return Cat({row.rankText, mark, name, RightAligned(row.todayPoints, 3), "/",
              RightAligned(row.totalPoints, 5)});
}

// A ranking list scrolls to the line above the first line with the own mark.
void ScrollAboveOwnLine(ScoreList& list) {
  for (size_t i = 0; i < list.rows.size(); ++i) {
    if (list.rows[i].text.find(kOwnMark) != std::string::npos) {
      list.scrollTo = i == 0 ? 0 : static_cast<int>(i) - 1;
      return;
    }
  }
}

// The list order of ranking rows: by their lines, equal lines in the order of the members.
bool RankingRowBefore(const RankingRow& a, const RankingRow& b) {
  if (ListLineLess(a.text, b.text)) {
    return true;
  }
  return !ListLineLess(b.text, a.text) && a.place < b.place;
}

// The mark and the name piece of each pupil, worked out once per list build: a run list holds
// many lines of the same pupils.
class PupilPieces {
 public:
  PupilPieces(const RosterTables& roster, const ListOptions& options)
      : roster_(roster), options_(options), pieces_(kPupilSlots) {}
  const std::string& MarkOf(int pupil) { return Of(pupil).first; }
  const std::string& NameOf(int pupil) { return Of(pupil).second; }

 private:
  const std::pair<std::string, std::string>& Of(int pupil) {
    auto& slot = pieces_[static_cast<size_t>(pupil)];
    if (!slot.has_value()) {
      slot.emplace(Mark(roster_, pupil, options_),
                   Name5(roster_.names[static_cast<size_t>(pupil)]));
    }
    return *slot;
  }
  const RosterTables& roster_;
  const ListOptions& options_;
  std::vector<std::optional<std::pair<std::string, std::string>>> pieces_;
};

// Date5 of the last date asked for: records come in date order, so one remembered date serves
// almost every record.
class DatePieces {
 public:
  const std::string& Of(double runDate) {
    if (!known_ || runDate != date_) {
      known_ = true;
      date_ = runDate;
      text_ = Date5(runDate);
    }
    return text_;
  }

 private:
  bool known_ = false;
  double date_ = 0;
  std::string text_;
};

// The newest `limit` records.
std::pair<size_t, size_t> Newest(const std::vector<ResultEntry>& records, size_t limit) {
  size_t first = records.size() > limit ? records.size() - limit : 0;
  return {first, records.size()};
}

std::vector<ScoreList> EmptyLists(const LevelCatalogue& catalogue) {
  return std::vector<ScoreList>(static_cast<size_t>(std::max<int>(0, catalogue.levelCount)) + 1);
}

// The run lists' rows of every level from the newest `newest` records: each run on a level of
// the catalogue by a pupil of the tables who passes the grade filter, within the list's days
// (inDays), written by lineOf(record, mark, name piece), in record order, with the colour rule's
// colour of each timed run when `colour` is set.
template <typename InDays, typename LineOf>
std::vector<ScoreList> CollectRunRows(const LevelCatalogue& catalogue, const RosterTables& roster,
                                      const std::vector<ResultEntry>& records, size_t newest,
                                      const ListOptions& options, bool colour, InDays inDays,
                                      LineOf lineOf) {
  std::vector<ScoreList> lists = EmptyLists(catalogue);
  PupilPieces pieces(roster, options);
  auto [first, end] = Newest(records, newest);
  for (size_t r = first; r < end; ++r) {
    const ResultEntry& e = records[r];
    const int p = e.pupilNumber;
    if (e.level < 1 || e.level > catalogue.levelCount || !ValidPupil(p)) {
      continue;
    }
    if (!inDays(e) || !PupilPasses(roster, p, options)) {
      continue;
    }
    ScoreRow row{p, lineOf(e, pieces.MarkOf(p), pieces.NameOf(p)), std::nullopt};
    if (colour && e.seconds < kShownAsTimeOutFrom) {
      row.colour = RunColour(catalogue.standards[static_cast<size_t>(e.level)], e.seconds);
    }
    lists[static_cast<size_t>(e.level)].rows.push_back(std::move(row));
  }
  return lists;
}

// The base points of a run against its level's target time.
int32_t BasePointsOf(const LevelCatalogue& catalogue, const ResultEntry& e) {
  return RunBasePoints(catalogue.standards[static_cast<size_t>(e.level)].targetTime, e.seconds);
}

// Each list's rows in list order, and its colour.
void FinishRunLists(std::vector<ScoreList>& lists) {
  for (size_t level = 1; level < lists.size(); ++level) {
    std::vector<ScoreRow>& rows = lists[level].rows;
    std::stable_sort(rows.begin(), rows.end(), [](const ScoreRow& a, const ScoreRow& b) {
      return ListLineLess(a.text, b.text);
    });
    lists[level].colour = ListColour(rows);
  }
}

}  // namespace

std::vector<std::string> ScoreList::Texts() const {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  for (const ScoreRow& row : rows) {
    texts.push_back(row.text);
  }
  return texts;
}

std::string R2(long long n) {
  return RightAligned(n, 2);
}

std::string Name5(std::string_view rosterName) {
  return FitChars(TrimTrailingSpaces(rosterName), 5, kWideSpace);
}

std::string Time5(int32_t seconds) {
  return AlignRight(std::to_string(seconds) + "秒", 5);
}

std::string Clock5(double runTime) {
  return LeftChars(RightChars("00" + FormatTimeOfDay(runTime), 8), 5);
}

std::string Date5(double runDate) {
  return RightChars(FormatShortDate(runDate), 5);
}

int PupilGradeNumber(const RosterTables& roster, int pupil) {
  if (!ValidPupil(pupil)) {
    return -1000;
  }
  return GradeNumber(roster.schoolYear, roster.birthYears[static_cast<size_t>(pupil)]);
}

std::string PupilMark(const RosterTables& roster, int pupil, int currentPupil) {
  if (pupil == currentPupil) {
    return std::string(kOwnMark);
  }
  return GradeMark(PupilGradeNumber(roster, pupil));
}

int AllResultsPeriodDays(int period, double now) {
  const int weekday = WeekdayOf(now);  // 0 Sunday … 6 Saturday
  switch (period) {
    case 1:
      return weekday == 0 ? 7 : weekday;
    case 2:
      return weekday == 0 ? 14 : weekday + 7;
    case 4:
      return 365;
    case 5:
      return 3650;
    default:
      return 30;
  }
}

void SortListLines(std::vector<std::string>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return ListLineLess(a, b); });
}

std::vector<RankingRow> BuildRankingRows(const RosterTables& roster, const StatisticsTables& stats,
                                         int level, const ListOptions& options) {
  std::vector<RankingRow> rows;
  if (!IsPlayedLevel(level)) {
    return rows;
  }
  const bool timeView = options.viewMode != kHubPointsView;
  const bool today = options.rankingKind == kTodayRanking;

  struct Member {
    int pupil;
    long long first;   // the compared value
    long long second;  // the points ranking's second key
  };
  std::vector<Member> members;
  const int count = std::min<int>(roster.count, kPupilSlots - 1);
  members.reserve(static_cast<size_t>(std::max(0, count)));
  for (int k = 1; k <= count; ++k) {
    const int p = roster.order[static_cast<size_t>(k)];
    if (!ValidPupil(p)) {
      continue;
    }
    if (timeView) {
      members.push_back({p, stats.bestTime(level, p), 0});
    } else {
      const CellFigures& figures = stats.Cell(level, p);
      const long long total = figures.totalPoints;
      const long long todayPoints = figures.todayPoints;
      members.push_back(today ? Member{p, todayPoints, total} : Member{p, total, todayPoints});
    }
  }
  if (timeView) {
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.first < b.first; });
  } else {
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      if (a.first != b.first) {
        return a.first > b.first;
      }
      return a.second > b.second;
    });
  }

  long long rank = 0;
  for (size_t k = 0; k < members.size(); ++k) {
    const Member& m = members[k];
    if (k == 0 || m.first != members[k - 1].first) {
      rank = static_cast<long long>(k) + 1;
    }
    if (!PupilPasses(roster, m.pupil, options)) {
      continue;
    }
    RankingRow row;
    row.pupil = m.pupil;
    row.rank = rank;
    row.place = k;
    row.bestTime = stats.bestTime(level, m.pupil);
    const CellFigures& figures = stats.Cell(level, m.pupil);
    row.todayPoints = figures.todayPoints;
    row.totalPoints = figures.totalPoints;
    if (!timeView && today && row.todayPoints == 0) {
      continue;
    }
    row.rankText = timeView && m.first >= kNoBestTime ? "--" : R2(rank);
    row.text = RankingLine(row, roster, options);
    rows.push_back(std::move(row));
  }
  // The rows in list order (they come in the order of the members).
  std::stable_sort(rows.begin(), rows.end(), [](const RankingRow& a, const RankingRow& b) {
    return ListLineLess(a.text, b.text);
  });
  return rows;
}

ScoreList BuildRankingList(const RosterTables& roster, const StatisticsTables& stats, int level,
                           const ListOptions& options) {
  ScoreList list;
  std::vector<RankingRow> rows = BuildRankingRows(roster, stats, level, options);
  list.rows.reserve(rows.size());
  for (RankingRow& row : rows) {
    list.rows.push_back({row.pupil, std::move(row.text), std::nullopt});
  }
  ScrollAboveOwnLine(list);
  return list;
}

OwnRankingLines OwnRankingLinesFor(const std::vector<RankingRow>& shared,
                                   const RosterTables& roster, const ListOptions& options) {
  // The pupil's own rows get their own lines and are merged into the others by list order: the
  // others keep their order, as a stable sort of every line would keep it. The shared rows are
  // in list order, so each own line's place is found by halving instead of comparing it with
  // every line before it.
  std::vector<RankingRow> own;
  for (const RankingRow& row : shared) {
    if (row.pupil == options.currentPupil) {
      own.push_back(row);
      own.back().text = RankingLine(row, roster, options);
    }
  }
  std::sort(own.begin(), own.end(), RankingRowBefore);
  OwnRankingLines result;
  result.lines.reserve(own.size());
  for (RankingRow& row : own) {
    const auto after = std::partition_point(
        shared.begin(), shared.end(),
        [&row](const RankingRow& other) { return !RankingRowBefore(row, other); });
    const auto sharedOwn = std::count_if(shared.begin(), after, [&options](const RankingRow& r) {
      return r.pupil == options.currentPupil;
    });
    const auto othersBefore = static_cast<size_t>((after - shared.begin()) - sharedOwn);
    result.lines.push_back({othersBefore + result.lines.size(), std::move(row.text)});
  }
  // The list scrolls to the row above its first line with the own mark: an own line, or before
  // it another pupil's whose name holds the mark.
  size_t end = shared.size();
  for (const OwnRankingLine& line : result.lines) {
    if (line.text.find(kOwnMark) != std::string::npos) {
      end = line.place;
      break;
    }
  }
  size_t place = 0;
  auto next = result.lines.begin();
  for (const RankingRow& row : shared) {
    for (; next != result.lines.end() && next->place == place; ++next) {
      ++place;
    }
    if (place >= end) {
      break;
    }
    if (row.pupil == options.currentPupil) {
      continue;
    }
    if (row.text.find(kOwnMark) != std::string::npos) {
      end = place;
      break;
    }
    ++place;
  }
  if (end < shared.size()) {
    result.scrollTo = end == 0 ? 0 : static_cast<int>(end) - 1;
  }
  return result;
}

ScoreList RankingListFor(const std::vector<RankingRow>& shared, const RosterTables& roster,
                         const ListOptions& options) {
  const OwnRankingLines own = OwnRankingLinesFor(shared, roster, options);
  ScoreList list;
  list.rows.reserve(shared.size());
  ForEachRankingListRow(
      shared, own, options.currentPupil,
      [&](const OwnRankingLine& line) {
        list.rows.push_back({options.currentPupil, line.text, std::nullopt});
      },
      [&](size_t other) {
        list.rows.push_back({shared[other].pupil, shared[other].text, std::nullopt});
      });
  list.scrollTo = own.scrollTo;
  return list;
}

std::vector<ScoreList> BuildTodayRunLists(const LevelCatalogue& catalogue,
                                          const RosterTables& roster,
                                          const std::vector<ResultEntry>& records, double now,
                                          const ListOptions& options) {
  const double today = std::floor(now);
  std::vector<ScoreList> lists = CollectRunRows(
      catalogue, roster, records, kTodayRecords, options, true,
      [today](const ResultEntry& e) { return std::floor(e.runDate) == today; },
      [&](const ResultEntry& e, const std::string& mark, const std::string& name) {
        if (e.seconds >= kShownAsTimeOutFrom) {
          return Cat({kTimeOutHead, Clock5(e.runTime), mark, name, mark});
        }
        return Cat({Time5(e.seconds), " ", Clock5(e.runTime), mark, name, mark,
                    std::to_string(BasePointsOf(catalogue, e))});
      });
  FinishRunLists(lists);
  return lists;
}

std::vector<ScoreList> BuildAllRunLists(const LevelCatalogue& catalogue, const RosterTables& roster,
                                        const std::vector<ResultEntry>& records, double now,
                                        int period, const ListOptions& options) {
  const double from = now - AllResultsPeriodDays(period, now);
  // A run dated after today (a computer whose clock was ahead) lies in no period up to now.
  const double tomorrow = std::floor(now) + 1;
  const bool timeView = options.viewMode != kHubPointsView;
  DatePieces dates;
  std::vector<ScoreList> lists = CollectRunRows(
      catalogue, roster, records, kAllRecords, options, timeView,
      [from, tomorrow](const ResultEntry& e) { return e.runDate > from && e.runDate < tomorrow; },
      [&](const ResultEntry& e, const std::string& mark, const std::string& name) {
        if (e.seconds >= kShownAsTimeOutFrom) {
          return Cat({kTimeOutHead, dates.Of(e.runDate), mark, name, mark});
        }
        const int32_t points = BasePointsOf(catalogue, e);
        if (timeView) {
          return Cat({Time5(e.seconds), " ", dates.Of(e.runDate), mark, name, mark,
                      std::to_string(points)});
        }
        return Cat({RightAligned(points, 5), " ", dates.Of(e.runDate), mark, name, mark,
                    std::to_string(e.seconds), "秒"});
      });
  FinishRunLists(lists);
  return lists;
}

uint32_t RunColour(const LevelStandard& standard, int32_t seconds) {
  // The line's second to fifth characters: Time5 right-aligns the time with its "秒" in five
  // characters, so they hold its last three digits, or a minus sign and fewer digits.
  const long long magnitude = std::llabs(static_cast<long long>(seconds));
  const long long shown = seconds < 0 && magnitude < 100 ? 0 : magnitude % 1000;
  if (shown <= standard.targetTime) {
    return kListGreen;
  }
  if (shown <= standard.minimumTime) {
    return kListLightGreen;
  }
  return kListGrey;
}

std::optional<uint32_t> ListColour(const std::vector<ScoreRow>& rows) {
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (row->colour.has_value()) {
      return row->colour;
    }
  }
  return std::nullopt;
}

}  // namespace numora
