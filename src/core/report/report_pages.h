#pragma once

// The report's printed pages as page models: the class overview (A4 landscape, the overview's
// lines as a table with the marks in colour and their key), and a sheet per pupil for the
// parents' meeting (A4 portrait: who, which period, a summary in plain words, the chart of every
// level the pupil ran with time-outs marked, an empty box for the teacher's comment). The PDF
// writer and the desktop's painter draw them.

#include <cstdint>
#include <string>

#include "core/hub/chart_model.h"
#include "core/installation/level_catalogue.h"
#include "core/report/class_report.h"
#include "core/report/page_model.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The colour a mark is shown in (&H00BBGGRR), on the screen and on paper.
uint32_t MarkColour(std::string_view mark);

// The caption of the comment box.
inline constexpr const char* kTeacherBoxCaption = "先生から";
// What the sheet of a pupil without any run says instead of figures and charts.
inline constexpr const char* kNoRunsSentence =
    "この期間の終わりまでに、まだ練習の記録がありません。";

// What the pages show besides the report.
struct ReportPageOptions {
  std::string schoolName;
  double printedOn = 0;       // the day the pages are made
  bool includeRanks = false;  // the sheets show the pupil's rank on each level ("順位を入れる")
};

// The overview of the class: a table of the overview's lines, as many pages as they need.
PageDocument OverviewPages(const ClassReport& report, const ReportPageOptions& options);

// One sheet per pupil of the report (its lines' pupils, in their order), from the runs the report
// kept. rankings (the hub's rankings of every level) are used only with includeRanks.
PageDocument PupilSheets(const ClassReport& report, const LevelCatalogue& catalogue,
                         const RosterTables& roster, const ChartRankings& rankings,
                         const ReportPageOptions& options);

// The sheet of one pupil.
Page PupilSheet(const ClassReport& report, const OverviewLine& line,
                const LevelCatalogue& catalogue, const RosterTables& roster,
                const ChartRankings& rankings, const ReportPageOptions& options);

}  // namespace numora
