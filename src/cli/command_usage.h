/*
 * Describes each numora-data command's usage in one constant table, kCommandUsages, indexed by the
 * DataCommand enumeration. Each entry holds the command word, the usage line shown after the
 * "numora-data" prefix, a one-line description, and option lines with their help text aligned in
 * columns. kTeacherCommands picks ten of these commands, in its own order, and pairs each with an
 * example command line for the general help. UsageLine reads the table by casting the enumerator
 * to an index. A compile-time check fails the build if any entry sits at a position other than its
 * enumerator's value, so the enumeration and the table must be edited together.
 */
#pragma once

// The usage of every numora-data command, written once: the command line that --help and a
// refused command line show, the one-line description and the lines of its options, in the order
// the general help lists the commands.

#include <array>
#include <cstddef>

namespace numora {

// Each value is the index of its entry in kCommandUsages, so a new command needs an enumerator and
// a table entry at the same position, and the array size raised to match.
enum class DataCommand : std::size_t {
  // The first enumerator is 0, so init is the first entry in the table and in the general help's
  // command order.
  kInit,
  kDemo,
  kCheck,
  // Its entry describes --dry-run as the same as leaving out --write, so nothing is written unless
  // --write is given.
  kRosterImport,
  kBackup,
  // Like roster-import and new-year, its usage nests --password-stdin inside the flag that really
  // makes the change (--yes here).
  kRestore,
  kAppend,
  kStats,
  kExport,
  kNameList,
  kLists,
  kDistribution,
  // The single usage line joins both forms with "--pupil P|--all"; kChartUsageForms gives the two
  // forms on separate lines for a refused command line.
  kChart,
  kReport,
  kBrowse,
  kEdit,
  kDelete,
  kLog,
  kShareTest,
  kSettings,
  kStandards,
  kNewYear,
  // The last enumerator is 22, which is why the table holds 23 entries.
  kPupilLeft,
};

// One command's help: every field points to a string literal with static storage, so copies of the
// struct stay valid.
struct CommandUsage {
  // This must equal the entry's own index; the static_assert below enforces that.
  DataCommand command;
  // The word typed after "numora-data"; each usage line in the table starts with this same word.
  const char* name;
  const char* usage;        // after "使い方: numora-data "
  const char* description;  // one line
  // Each option line ends with "\n", so the lines can be written out one after another without
  // separators.
  const char* options;      // one line per option, "" when it takes none
};

// If too few entries are written, the missing ones are zero-initialised with command kInit; the
// static_assert then fails at the first such index above 0.
inline constexpr std::array<CommandUsage, 23> kCommandUsages = {{
    {DataCommand::kInit, "init",
     "init DIR --school-name NAME --password P [--school-code CODE] [--start-month M] [--program "
     "FILE] [--group NAME]",
     "学校の新しいインストール（名簿と記録は空）を DIR に作ります",
     "  DIR              作成するフォルダ（まだインストールのないフォルダ）\n"
     "  --school-name    学校名\n"
     "  --password       データ変更のパスワード（必須）\n"
     "  --school-code    学校コード（半角数字5けた、省略可）\n"
     "  --start-month    学年の始まる月（1〜12、省略時は 4）\n"
     "  --program        入れるプログラム本体（省略時はこのツールと同じフォルダの numora）\n"
     "  --group          データを共有するグループ（Linux。root では省略時に numora を作ります）\n"},
    {DataCommand::kDemo, "demo", "demo DIR [--refresh-program]",
     "架空の生徒と記録の入った体験用インストールを DIR に作ります",
     "  DIR                作成するフォルダ\n"
     "  --refresh-program  既にある体験用インストールのプログラム本体だけを入れ替えます\n"},
    {DataCommand::kCheck, "check", "check --program-folder DIR",
     "インストールの起動用ファイル・名簿・記録ファイルを確かめます",
     "  --program-folder  プログラムのフォルダ\n"},
    {DataCommand::kRosterImport, "roster-import",
     "roster-import --program-folder DIR --from FILE.csv [--merge] [--write "
     "[--password-stdin]|--dry-run] [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "学級の名簿（CSV か Unicode テキスト）を取り込みます（--write までは確認だけ）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --from            取り込む名簿（見出し: 番号 か 学籍番号, 氏名 か 名前, 学年 か 生年月日 か"
     " 生まれ年度、ほかに ふりがな, 組, 出席番号。UTF-8・UTF-16・Shift_JIS）\n"
     "  --merge           今の名簿に足します: 新しい人には記録のない新しい番号をつけ、今いる人"
     "（学籍番号、なければ名前と生まれ年度で見分けます）は組と出席番号を新しくします。名簿にいない"
     "人は知らせるだけで消しません\n"
     "  --write           実際に 新名簿.txt（と 学級名簿.txt）を書きます（データ変更のパスワードが"
     "要ります。今の名簿は日付付きで残します）\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"
     "  --dry-run         書かずに確かめるだけです（省略したときと同じ）\n"
     "  --now             学年を数える日時（省略時は今）\n"},
    {DataCommand::kBackup, "backup",
     "backup --program-folder DIR --to FOLDER [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "名簿・設定・基準・記録・修正記録・音をバックアップします",
     "  --program-folder  プログラムのフォルダ\n"
     "  --to              バックアップを置くフォルダ（中に日付付きのフォルダを作ります）\n"
     "  --now             フォルダ名に使う日時（省略時は今）\n"},
    {DataCommand::kRestore, "restore",
     "restore --program-folder DIR --from BACKUP [--yes [--password-stdin]] [--other-school] "
     "[--now \"YYYY-MM-DD HH:MM:SS\"]",
     "バックアップを元に戻します（--yes までは置き換えるファイルと消える記録を示すだけ）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --from            backup が作ったフォルダ\n"
     "  --yes             実際に戻します（データ変更のパスワードが要ります。今のファイルは"
     "日付付きのフォルダに残します）\n"
     "  --other-school    ほかの学校のバックアップでも戻します\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"
     "  --now             残すフォルダの名前に使う日時（省略時は今）\n"},
    {DataCommand::kAppend, "append",
     "append --program-folder DIR --pupil P --level L --seconds S [--date YYYY-MM-DD --time "
     "HH:MM:SS]",
     "記録を1件追加します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil           生徒番号（1〜5000）\n"
     "  --level           レベル\n"
     "  --seconds         秒（時間切れは 99999）\n"
     "  --date, --time    記録の日付と時刻（省略時は今）\n"},
    {DataCommand::kStats, "stats", "stats --program-folder DIR [--today YYYY-MM-DD]",
     "記録の集計を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --today           今日とする日（省略時は今日）\n"},
    {DataCommand::kExport, "export", "export --program-folder DIR [--output FILE]",
     "記録を表計算用の CSV に書き出します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --output          書き出すファイル（省略時は画面へ）\n"},
    {DataCommand::kNameList, "namelist",
     "namelist --program-folder DIR --view 0..3 [--filter TEXT] [--today YYYY-MM-DD]",
     "名前選択画面の名前一覧を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --view            一覧の表示（0〜3）\n"
     "  --filter          学年の絞り込み（全学年、小１ など）\n"
     "  --today           今日とする日（省略時は今日）\n"},
    {DataCommand::kLists, "lists",
     "lists --program-folder DIR --pupil P --list best|today|all|points-total|points-today|"
     "points-all [--period 1..5] [--filter TEXT] [--now \"YYYY-MM-DD HH:MM:SS\"]",
     "生徒画面のタイム・ポイントの一覧を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil           生徒番号\n"
     "  --list            一覧の種類\n"
     "  --period          期間（1〜5）\n"
     "  --filter          学年の絞り込み\n"
     "  --now             今とする日時\n"},
    {DataCommand::kDistribution, "distribution", "distribution --program-folder DIR --level L",
     "レベルのタイムの分布を表示します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --level           レベル\n"},
    {DataCommand::kChart, "chart",
     "chart --program-folder DIR --pupil P|--all [--levels 1,2,3] [--filter TEXT] [--now "
     "\"YYYY-MM-DD HH:MM:SS\"] --output FILE.svg|FOLDER",
     "個人のタイムのグラフを SVG に書き出します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil, --all    生徒番号、または全員\n"
     "  --levels          レベル（カンマ区切り。省略時は練習したすべてのレベル）\n"
     "  --filter          学年の絞り込み\n"
     "  --now             今とする日時\n"
     "  --output          書き出すファイル（--all ではフォルダ）\n"},
    {DataCommand::kReport, "report",
     "report --program-folder DIR [--grade G] [--class C] [--order attendance|kana] [--from "
     "YYYY-MM-DD] [--to YYYY-MM-DD] [--today "
     "YYYY-MM-DD] [--pupil-sheets [--ranks]|--summary] --output FILE.csv|FILE.pdf",
     "学級の様子（生徒ごとの練習と印）、個人票、通知表用のまとめを CSV か PDF に書き出します",
     "  --program-folder  プログラムのフォルダ\n"
     "  --grade           学年の絞り込み（全学年、小４ など。省略時は全学年）\n"
     "  --from, --to      期間の初めの日と終わりの日（省略時は今日までの７日間）\n"
     "  --today           今日とする日（省略時は今日）\n"
     "  --class           組の絞り込み（1 や 2組。省略時はすべての組）\n"
     "  --order           並べ方（attendance: 組と出席番号、kana: ふりがな。省略時は名簿の順）\n"
     "  --pupil-sheets    一人１ページの個人票（PDF）\n"
     "  --ranks           個人票にタイムの順位を入れます\n"
     "  --summary         生徒とレベルごとの通知表用のまとめ（CSV）\n"
     "  --output          書き出すファイル（.csv か .pdf）\n"},
    {DataCommand::kBrowse, "browse", "browse --program-folder DIR", "記録を一覧表示します",
     "  --program-folder  プログラムのフォルダ\n"},
    {DataCommand::kEdit, "edit",
     "edit --program-folder DIR --record N [--pupil P] [--seconds S] [--password-stdin]",
     "記録の生徒番号や秒を直します（データ変更のパスワードが要ります）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --record          記録番号\n"
     "  --pupil           新しい生徒番号\n"
     "  --seconds         新しい秒\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"},
    {DataCommand::kDelete, "delete", "delete --program-folder DIR --record N [--password-stdin]",
     "記録を1件消します（データ変更のパスワードが要ります）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --record          記録番号\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"},
    {DataCommand::kLog, "log", "log --program-folder DIR", "記録の修正の履歴を表示します",
     "  --program-folder  プログラムのフォルダ\n"},
    {DataCommand::kShareTest, "share-test", "share-test --program-folder DIR",
     "共有フォルダで記録ファイルを同時に使えるか試します",
     "  --program-folder  プログラムのフォルダ\n"},
    {DataCommand::kSettings, "settings",
     "settings --program-folder DIR [--hide-others-results on|off] [--backup-folder FOLDER] "
     "[--school-kind 小学校|中学校] [--protect-password] [--password-stdin]",
     "プログラムが読み込むフォルダとファイル、共通データとヌモラ設定の設定を表示します",
     "  --program-folder       プログラムのフォルダ\n"
     "  --hide-others-results  "
     "ほかの人の成績を生徒に見せない（on）か見せる（off）かを設定します（データ変更のパスワード"
     "が要ります）\n"
     "  --backup-folder        自動バックアップを置くフォルダ（省略時はデータのフォルダの隣の"
     "「バックアップ」）\n"
     "  --school-kind          小学校 か 中学校（学年が 4 のような数だけの名簿の読み方と、卒業する"
     "学年）\n"
     "  --protect-password     パスワードを照合用ファイル（データ変更パスワード照合.txt）に移し、"
     "共通データ.txt からは消します\n"
     "  --password-stdin       パスワードを端末ではなく標準入力の1行目から読みます\n"},
    {DataCommand::kStandards, "standards", "standards --program-folder DIR",
     "レベルごとの基準（タイム回数データ.txt）を、基準の変更画面と同じ内容で表示します",
     "  --program-folder  プログラムのフォルダ\n"},
    {DataCommand::kNewYear, "new-year",
     "new-year --program-folder DIR [--year YYYY] [--yes [--password-stdin]] [--now \"YYYY-MM-DD "
     "HH:MM:SS\"]",
     "学年の終わりに年度を締めます: 学級名簿を年度付きで残し、組を空け、最上級生を卒業にします"
     "（--yes までは確認だけ）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --year            "
     "締める年度（省略時は２か月前の日の年度。３月に締めても４月に締めても、その３月に終わる年度で"
     "す）\n"
     "  --yes             実際に締めます（データ変更のパスワードが要ります）\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"
     "  --now             今とする日時（省略時は今）\n"},
    {DataCommand::kPupilLeft, "pupil-left",
     "pupil-left --program-folder DIR --pupil P [--back] "
     "[--password-stdin]",
     "転出した人を名前の一覧から外します（記録は残ります）",
     "  --program-folder  プログラムのフォルダ\n"
     "  --pupil           転出した人の番号\n"
     "  --back            転出を取り消して在籍に戻します\n"
     "  --password-stdin  パスワードを端末ではなく標準入力の1行目から読みます\n"},
}};

// The commands a teacher uses, in the order the general help lists them first, each with an
// example; the checking tools follow them in the table's order.
struct TeacherCommand {
  // Names the command whose usage and description are shown next to the example.
  DataCommand command;
  // A complete command line starting with "numora-data", shown to teachers as it could be typed.
  const char* example;
};
// Ten entries in the teacher's order, not the enumeration's; commands absent from here are listed
// afterwards in table order.
inline constexpr std::array<TeacherCommand, 10> kTeacherCommands = {{
    {DataCommand::kInit,
     "numora-data init /srv/numora --school-name \"ヌモラ小学校\" --password 先生のパスワード"},
    {DataCommand::kRosterImport, "numora-data roster-import --from 4年1組.csv --merge --write"},
    {DataCommand::kNewYear, "numora-data new-year --yes"},
    {DataCommand::kPupilLeft, "numora-data pupil-left --pupil 12"},
    {DataCommand::kReport,
     "numora-data report --grade 小４ --class 1 --order attendance --output 4年1組.pdf"},
    {DataCommand::kBackup, "numora-data backup --to /media/usb/ヌモラ"},
    {DataCommand::kRestore,
     "numora-data restore --from /media/usb/ヌモラ/バックアップ_20261210_103015"},
    {DataCommand::kSettings, "numora-data settings --hide-others-results on"},
    {DataCommand::kExport, "numora-data export --output 記録.csv"},
    {DataCommand::kDemo, "numora-data demo ~/ヌモラ体験"},
}};

// The usage line of a command (the table is in the order of the enumeration).
constexpr const char* UsageLine(DataCommand command) {
  // Relies on the order that the static_assert proves, so the cast enumerator is the entry's
  // index.
  return kCommandUsages[static_cast<std::size_t>(command)].usage;
}

// What chart shows after a refused command line: its two forms, one per line.
inline constexpr const char* kChartUsageForms =
    "使い方: numora-data chart --program-folder DIR --pupil P [--levels 1,2,3] [--filter TEXT] "
    "[--now \"YYYY-MM-DD HH:MM:SS\"] --output FILE.svg\n"
    "        numora-data chart --program-folder DIR --all [--levels 1,2,3] [--filter TEXT] "
    "[--now \"YYYY-MM-DD HH:MM:SS\"] --output FOLDER\n";

// The table and the enumeration go in the same order.
static_assert([] {
  // Checks each entry's command against its position; a swapped or missing entry makes the lambda
  // return false and stops the build.
  for (std::size_t i = 0; i < kCommandUsages.size(); ++i) {
    if (static_cast<std::size_t>(kCommandUsages[i].command) != i) {
      return false;
    }
  }
  return true;
}());

}  // namespace numora
