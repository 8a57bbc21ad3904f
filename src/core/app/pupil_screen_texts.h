#pragma once

// The fixed captions of the pupil's screens (name selection, hub, drill and evaluation), kept in
// one place for every front end that shows those screens: the desktop windows and the school
// server's page. Texts made from figures come from the functions of their areas (name_list.h,
// hub_figures.h, score_lists.h, evaluation.h); the ones here never change.

#include <array>
#include <string>

namespace numora {

// Name selection.
inline constexpr const char* kOkCaption = "O.K.";
inline constexpr const char* kNameGradeBoxTip = "表示する学年を選びなさい";

// Hub.
inline constexpr std::array<const char*, 3> kHubViewCaptions = {"ﾀｲﾑ表示", "ﾎﾟｲﾝﾄ表示", "個人ﾀｲﾑ"};
inline constexpr const char* kHubBackCaption = "戻る(0)";
inline constexpr const char* kHubGradeBoxTip = "表示する学年を選びます";
inline constexpr const char* kStartTip = "クリックしてスタートします。番号を押してもよろしい";
inline constexpr const char* kOverPracticeText = "やりすぎ禁止";
inline constexpr const char* kTodayHead = "今日";
inline constexpr const char* kAllTimeHead = "今まで";
// The period box of the all-runs lists, periods 1 to 5 in order.
inline constexpr std::array<const char*, 5> kPeriodTexts = {
    "　　　今週の全成績", "　　先週からの全成績", "　　１ヶ月間の全成績", "　　１年間の全成績",
    "　　今までの全成績\""};
// "ｽﾀｰﾄ(3)" for level 3 (the desktop makes the digit the button's access key).
inline constexpr const char* kStartWord = "ｽﾀｰﾄ";
inline std::string StartCaption(int level) {
  return std::string(kStartWord) + "(" + std::to_string(level) + ")";
}

// Drill.
inline constexpr const char* kInstructionText = "の約数を押しなさい";
inline constexpr const char* kHintCaption = "ヒント";
inline constexpr const char* kJudgeCaption = "判定";
inline constexpr const char* kRemainingCaption = "残り";
inline constexpr const char* kProblemsCaption = "問";
inline constexpr const char* kElapsedCaption = "タイム";
// Around the status panel's three numbers: minutes since the name was chosen, the run of today
// over all levels, the run of today on this level.
inline constexpr std::array<const char*, 6> kStatusCaptions = {"起動後", "分",         "本日",
                                                               "回目",   "このレベル", "回目"};
// Before the three groups of countdown squares, left to right.
inline constexpr std::array<const char*, 3> kSquaresCaptions = {"Best", "YourBest", "Pass"};
inline constexpr const char* kRecordingText = "成績記録中";
inline constexpr const char* kTimeOutText = "時間切れ";

// Evaluation.
inline constexpr const char* kEvaluationTitle = "終了";
inline constexpr const char* kMenuCaption = "メニューへ";
inline constexpr const char* kAgainCaption = "もう一度";

}  // namespace numora
