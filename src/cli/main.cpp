// numora-data: the administrators' command-line tool over the same core as the program.

#include <algorithm>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/data_commands.h"
#include "core/platform/console.h"
#include "core/platform/system_error.h"
#include "version.h"

namespace {

struct Command {
  const char* name;
  int (*run)(const numora::DataCommandArgs&, std::ostream&, std::ostream&);
  const char* usage;
  const char* description;  // one line
  const char* options;      // one line per option, "" when it takes none
};

const Command kCommands[] = {
    {"init", numora::RunInitCommand,
     "init DIR --school-name NAME --password P [--school-code CODE] [--start-month M] [--program "
     "FILE]",
     "学校の新しいインストール（名簿と記録は空）を DIR に作ります",
     "  DIR              作成するフォルダ（まだインストールのないフォルダ）\n"
     "  --school-name    学校名\n"
     "  --password       データ変更のパスワード（必須）\n"
     "  --school-code    学校コード（半角数字5けた、省略可）\n"
     "  --start-month    学年の始まる月（1〜12、省略時は 4）\n"
     "  --program        入れるプログラム本体（省略時はこのツールと同じフォルダの numora）\n"},
    {"demo", numora::RunDemoCommand, "demo DIR [--refresh-program]",
     "架空の生徒と記録の入った体験用インストールを DIR に作ります",
     "  DIR                作成するフォルダ\n"
     "  --refresh-program  既にある体験用インストールのプログラム本体だけを入れ替えます\n"},
    {"check", numora::RunCheckCommand, "check --program-folder DIR",
     "インストールの起動用ファイル・名簿・記録ファイルを確かめます",
     "  --program-folder  プログラムのフォルダ\n"},
    {"roster-import", numora::RunRosterImportCommand,
     "roster-import --program-folder DIR --from FILE.csv [--write|--dry-run] [--now \"YYYY-MM-DD "
     "HH:MM:SS\"]",
     "Excel などで保存した名簿の CSV から 新名簿.txt を作ります（--write までは確認だけ）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --from            取り込む CSV（見出し: 番号, 名前, 学年 または 生まれ年度）\n"
     "  --write           実際に 新名簿.txt を書きます（今の名簿は日付付きで残します）\n"
     "  --dry-run         書かずに確かめるだけです（省略したときと同じ）\n"
     "  --now             学年を数える日時（省略時は今）\n"},
    {"backup", numora::RunBackupCommand,
     "backup --program-folder DIR --to FOLDER [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "名簿・設定・基準・記録・修正記録・音をバックアップします",
     "  --program-folder  プログラムのフォルダ\n"
     "  --to              バックアップを置くフォルダ（中に日付付きのフォルダを作ります）\n"
     "  --now             フォルダ名に使う日時（省略時は今）\n"},
    {"restore", numora::RunRestoreCommand,
     "restore --program-folder DIR --from BACKUP [--yes] [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "バックアップを元に戻します（--yes までは置き換えるファイルを示すだけ）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --from            backup が作ったフォルダ\n"
     "  --yes             実際に戻します（今のファイルは日付付きのフォルダに残します）\n"
     "  --now             残すフォルダの名前に使う日時（省略時は今）\n"},
    {"append", numora::RunAppendCommand,
     "append --program-folder DIR --pupil P --level L --seconds S [--date YYYY-MM-DD --time "
     "HH:MM:SS]",
     "記録を1件追加します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil           生徒番号（1〜5000）\n"
     "  --level           レベル\n"
     "  --seconds         秒（時間切れは 99999）\n"
     "  --date, --time    記録の日付と時刻（省略時は今）\n"},
    {"stats", numora::RunStatsCommand, "stats --program-folder DIR [--today YYYY-MM-DD]",
     "記録の集計を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --today           今日とする日（省略時は今日）\n"},
    {"export", numora::RunExportCommand, "export --program-folder DIR [--output FILE]",
     "記録を表計算用の CSV に書き出します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --output          書き出すファイル（省略時は画面へ）\n"},
    {"namelist", numora::RunNameListCommand,
     "namelist --program-folder DIR --view 0..3 [--filter TEXT] [--today YYYY-MM-DD]",
     "名前選択画面の名前一覧を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --view            一覧の表示（0〜3）\n"
     "  --filter          学年の絞り込み（全学年、小１ など）\n"
     "  --today           今日とする日（省略時は今日）\n"},
    {"lists", numora::RunListsCommand,
     "lists --program-folder DIR --pupil P --list best|today|all|points-total|points-today|"
     "points-all [--period 1..5] [--filter TEXT] [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "生徒画面のタイム・ポイントの一覧を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil           生徒番号\n"
     "  --list            一覧の種類\n"
     "  --period          期間（1〜5）\n"
     "  --filter          学年の絞り込み\n"
     "  --now             今とする日時\n"},
    {"distribution", numora::RunDistributionCommand, "distribution --program-folder DIR --level L",
     "レベルのタイムの分布を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --level           レベル\n"},
    {"chart", numora::RunChartCommand,
     "chart --program-folder DIR --pupil P|--all [--levels 1,2,3] [--filter TEXT] [--now "
     "\"YYYY-MM-DD HH:MM:SS\"] --output FILE.svg|FOLDER",
     "個人のタイムのグラフを SVG に書き出します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil, --all    生徒番号、または全員\n"
     "  --levels          レベル（カンマ区切り）\n"
     "  --filter          学年の絞り込み\n"
     "  --now             今とする日時\n"
     "  --output          書き出すファイル（--all ではフォルダ）\n"},
    {"browse", numora::RunBrowseCommand, "browse --program-folder DIR", "記録を一覧表示します",
     "  --program-folder  プログラムのフォルダ\n"},
    {"edit", numora::RunEditCommand,
     "edit --program-folder DIR --record N [--pupil P] [--seconds S]",
     "記録の生徒番号や秒を直します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --record          記録番号\n"
     "  --pupil           新しい生徒番号\n"
     "  --seconds         新しい秒\n"},
    {"delete", numora::RunDeleteCommand, "delete --program-folder DIR --record N",
     "記録を1件消します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --record          記録番号\n"},
    {"log", numora::RunLogCommand, "log --program-folder DIR", "記録の修正の履歴を表示します",
     "  --program-folder  プログラムのフォルダ\n"},
    {"share-test", numora::RunShareTestCommand, "share-test --program-folder DIR",
     "共有フォルダで記録ファイルを同時に使えるか試します",
     "  --program-folder  プログラムのフォルダ\n"},
};

int Usage(std::ostream& err) {
  err << "使い方: numora-data <コマンド> ...\n"
         "コマンドごとの使い方は numora-data <コマンド> --help で表示します。\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n";
  for (const auto& c : kCommands) {
    err << "\n" << c.name << " — " << c.description << "\n" << c.options;
  }
  return 2;
}

void CommandHelp(const Command& c, std::ostream& out) {
  out << "使い方: numora-data " << c.usage << "\n" << c.description << "\n";
  if (*c.options != '\0') {
    out << "\n" << c.options;
  }
  out << "  --help            この説明を表示します\n"
         "値は「--名前 値」とも「--名前=値」とも書けます。\n";
}

bool AsksForHelp(const numora::DataCommandArgs& args) {
  return std::any_of(args.begin(), args.end(),
                     [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int RunTool(const std::vector<std::string>& argList) {
  if (argList.size() < 2) {
    return Usage(std::cerr);
  }
  const std::string& name = argList[1];
  if (name == "--version") {
    std::cout << "numora-data " << NUMORA_VERSION_TEXT << "\n";
    return 0;
  }
  if (name == "--help" || name == "-h") {
    Usage(std::cout);
    return 0;
  }
  const numora::DataCommandArgs args(argList.begin() + 2, argList.end());
  for (const auto& c : kCommands) {
    if (name == c.name) {
      if (AsksForHelp(args)) {
        CommandHelp(c, std::cout);
        return 0;
      }
      return c.run(args, std::cout, std::cerr);
    }
  }
  std::cerr << "不明なコマンドです: " << numora::Quoted(name) << "\n";
  return Usage(std::cerr);
}

}  // namespace

// Anything unexpected (memory running out on a huge file, an internal fault) ends the tool with a
// Japanese message and a status of its own, never with the system's English text or a signal.
int main(int argc, char** argv) {
  numora::UseUtf8Console();
  try {
    return RunTool(numora::CommandLineArguments(argc, argv));
  } catch (const std::bad_alloc&) {
    std::cerr << "メモリが足りないため、処理を中止しました。ほかのプログラムを終了してから、"
                 "もう一度実行してください。\n";
  } catch (...) {
    std::cerr << "予期しないエラーが起きたため、処理を中止しました。"
                 "numora-data check でインストールを確かめてください。\n";
  }
  return 3;
}
