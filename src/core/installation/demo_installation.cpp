/*
 * Builds a demonstration installation on disk: it makes the apps and data folder layout, copies
 * the running executable and its Windows companion files into the program folder, writes the CP932
 * text files (path file, common settings, roster, level standards) and synthesises WAV sound cues
 * with a table naming them. CreateInstallation fixes the order: folders, then the program copy,
 * then text files, the optional empty results file and the sounds, returning the first failure it
 * meets. CreateDemoInstallation supplies fixed settings and a made-up roster; RefreshDemoProgram
 * repeats only the program copy.
 */
#include "core/installation/demo_installation.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "core/installation/wav_synth.h"
#include "core/platform/cp932.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/output_file.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

namespace fs = std::filesystem;

// Every line gets CR LF, the last one too, so two lines give "a\r\nb\r\n"; an empty vector gives
// an empty string.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l + "\r\n";
  }
  return text;
}

// A text holding a character that CP932 cannot express is refused with the same message as a
// failed write, and neither case carries a native error number.
Result<void> WriteText(const fs::path& file, const std::string& utf8) {
  bool convertible = true;
  const std::string bytes = Utf8ToCp932(utf8, &convertible);
  if (!convertible || !WriteOutputFile(PathText(file), bytes).ok()) {
    return Failure{FailureKind::kFailed, "ファイルを書き込めません: " + PathText(file)};
  }
  return {};
}

// What a program folder holds besides the program for it to start on Windows: the DLLs it loads
// (the toolkit, the sound library, the compiler runtime), the toolkit's configuration file and the
// folders of its plug-ins and translations. A folder without them (a build folder on Linux) gives
// nothing to copy; anything else there (build files, an uninstaller) is not part of the program.
bool IsRuntimeCompanion(const fs::directory_entry& entry) {
  // Compared against the lowercased entry name, so "Platforms" or "STYLES" match as well.
  static const char* const kFolders[] = {"platforms",   "styles",       "imageformats",
                                         "iconengines", "printsupport", "translations"};
  std::string name = PathText(entry.path().filename());
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A failed status query counts as false, so such an entry is skipped instead of stopping the
  // copy.
  std::error_code ec;
  if (entry.is_directory(ec)) {
    return std::find(std::begin(kFolders), std::end(kFolders), name) != std::end(kFolders);
  }
  // The length check keeps a file named just ".dll" out.
  const bool dll = name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0;
  return entry.is_regular_file(ec) && (dll || name == "qt.conf");
}

// Replaces target (a file, or a folder with everything in it) by a copy of source. What is there
// goes first: the C++ library of the Windows build does not copy over an existing file (it reports
// that the file exists, whatever the options say).
void ReplaceByCopy(const fs::path& source, const fs::path& target, std::error_code& ec) {
  // Errors from checking and removing are dropped; only the copy's own error reaches ec.
  std::error_code ignored;
  if (fs::is_directory(source, ignored)) {
    fs::remove_all(target, ignored);
    fs::copy(source, target, fs::copy_options::recursive, ec);
  } else {
    fs::remove(target, ignored);
    fs::copy_file(source, target, ec);
  }
}

Result<void> CopyRuntimeCompanions(const fs::path& sourceFolder, const fs::path& programFolder) {
  std::error_code ec;
  fs::directory_iterator it(sourceFolder, ec);
  // The walk stops at the first error in reading the folder; that error is reported after the
  // loop.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!IsRuntimeCompanion(*it)) {
      continue;
    }
    const fs::path target = programFolder / it->path().filename();
    std::error_code copyError;
    ReplaceByCopy(it->path(), target, copyError);
    // The first companion that fails ends the copy; companions copied before it stay in the
    // program folder.
    if (copyError) {
      return Failure{FailureKind::kFailed,
                     "プログラムに必要なファイルをコピーできません: " + PathText(it->path()) +
                         " → " + PathText(target) +
                         "（コピー先のフォルダに書き込めるか、空きがあるか確かめてください）",
                     NativeErrorNumber(copyError)};
    }
  }
  if (ec) {
    return Failure{FailureKind::kFailed,
                   "プログラムのフォルダを読めません: " + PathText(sourceFolder),
                   NativeErrorNumber(ec)};
  }
  return {};
}

Result<void> CopyProgram(const std::string& programExecutable, const fs::path& programFolder) {
  const fs::path source = PathOf(programExecutable);
  std::error_code ec;
  // Refused before anything in programFolder is touched.
  if (!fs::is_regular_file(source, ec)) {
    return Failure{FailureKind::kRefused, "プログラム本体が見つかりません: " + programExecutable};
  }
  fs::create_directories(programFolder, ec);
  const fs::path target = programFolder / source.filename();
  // On success the copy clears ec, so a create_directories error only surfaces as the copy's own
  // failure.
  ReplaceByCopy(source, target, ec);
  if (!ec) {
    // rwxr-xr-x, so the copied program can be started by any user on a POSIX system.
    fs::permissions(target,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    ec);
  }
  if (ec) {
    return Failure{FailureKind::kFailed,
                   "プログラム本体をコピーできません: " + PathText(target) + "（" +
                       SystemErrorText(ec) +
                       "）。コピー先のフォルダと書き込みの権限を確かめてください。",
                   NativeErrorNumber(ec)};
  }
  // Companions are taken from the executable's own folder and copied beside the copy.
  return CopyRuntimeCompanions(source.parent_path(), programFolder);
}

// The made-up roster: pupils spread over the grades 幼3 (grade 0) to 中3 (grade 9) of the current
// school year, a few not listed (status 1) or listed only where status 2 counts (status 2), and
// two teachers.
std::string RosterText(double today) {
  static const char* const kNames[] = {
      "佐藤　はると", "鈴木　ゆい",     "髙橋　そうた",   "田中　ひまり",  "伊藤　れん",
      "渡辺　さくら", "山本　ゆうと",   "中村　あおい",   "小林　みなと",  "加藤　りん",
      "吉田　いつき", "山田　こはる",   "佐々木　あさひ", "山口　めい",    "松本　たくみ",
      "井上　ゆな",   "木村　りく",     "林　　ことね",   "清水　かいと",  "山﨑　ひなた",
      "森　　ゆうな", "池田　そら",     "橋本　みお",     "阿部　はやと",  "石川　えま",
      "山下　りょう", "中島　あかり",   "石井　けんた",   "小川　ちひろ",  "前田　こうき",
      "岡田　まゆ",   "長谷川　しょう", "藤田　ななみ",   "後藤　だいち",  "近藤　のあ",
      "村上　ゆうま", "遠藤　かのん",   "青木　しゅん",   "坂本　あやね",  "斉藤　こうた",
      "福田　つむぎ", "太田　はるき",   "西村　みゆ",     "藤井　けいすけ"};
  const CivilDate d = ToCivil(today);
  // The school year starts in April: a day in March 2024 gives 2023, a day in April 2024 gives
  // 2024.
  const int schoolYear = d.month < 4 ? d.year - 1 : d.year;
  std::vector<std::string> lines;
  int number = 0;
  for (const char* name : kNames) {
    ++number;
    // The 44 names cycle through grades 0..9 four times, then 0..3 once more.
    const int grade = (number - 1) % 10;  // 0 幼3 … 9 中3
    // Grade = school year − birth year − 6; e.g. number 12 has grade 1, so for school year 2024
    // its birth year is 2017.
    const int birthYear = schoolYear - 6 - grade;
    int status = 0;
    if (number == 7 || number == 19) {
      status = 1;
    }
    if (number == 26 || number == 38) {
      status = 2;
    }
    // Fields: number, birth year, two zeros, name, status, and two empty fields.
    lines.push_back(std::to_string(number) + "," + std::to_string(birthYear) + ",0,0," + name +
                    "," + std::to_string(status) + ",,");
  }
  // The teachers' numbers, 901 and 902, lie outside the pupils' 1..44.
  lines.push_back("901,1978,0,0,山田先生,0,,");
  lines.push_back("902,1985,0,0,★小野　みどり,0,,");
  return Lines(lines);
}

struct DemoSound {
  const char* baseName;
  std::vector<SynthNote> notes;
};

// A note at the semitone's frequency; Rest gives frequency 0 and loudness 0, i.e. silence of that
// length.
SynthNote N(int semitone, double seconds, double loudness = 0.5) {
  return {SemitoneFrequency(semitone), seconds, loudness};
}
SynthNote Rest(double seconds) {
  return {0, seconds, 0};
}

struct DemoCue {
  const char* name;
  std::vector<DemoSound> sounds;
};

// Every cue with a few variants: bright rising figures for right answers and records, a soft low
// figure for wrong answers, a gentle falling one for a missed pass line.
std::vector<DemoCue> DemoCues() {
  return {
      {"正解音1",
       {{"ピンポン1", {N(7, 0.12), N(12, 0.22)}}, {"ピンポン2", {N(5, 0.12), N(9, 0.22)}}}},
      {"正解音2",
       {{"正解A", {N(3, 0.10), N(10, 0.20)}},
        {"正解B", {N(5, 0.08), N(9, 0.08), N(12, 0.18)}},
        {"正解C", {N(15, 0.10), N(22, 0.18, 0.4)}}}},
      {"間違い音1",
       {{"ブブー1", {N(-17, 0.18, 0.45), N(-18, 0.22, 0.45)}}, {"ブブー2", {N(-14, 0.35, 0.45)}}}},
      {"間違い音2",
       {{"間違いA", {N(-12, 0.16, 0.45), N(-15, 0.24, 0.45)}},
        {"間違いB", {N(-10, 0.12, 0.45), N(-16, 0.26, 0.45)}},
        {"間違いC", {N(-13, 0.32, 0.45)}}}},
      {"最高音1", {{"ファンファーレ1", {N(3, 0.12), N(7, 0.12), N(10, 0.12), N(15, 0.36)}}}},
      {"最高音2", {{"ファンファーレ2", {N(0, 0.12), N(4, 0.12), N(7, 0.12), N(12, 0.36)}}}},
      {"自己最高音1", {{"きらり1", {N(12, 0.08), N(16, 0.08), N(19, 0.08), N(24, 0.24, 0.4)}}}},
      {"自己最高音2",
       {{"きらりA", {N(7, 0.09), N(11, 0.09), N(14, 0.09), N(19, 0.30, 0.4)}},
        {"きらりB", {N(5, 0.09), N(9, 0.09), N(12, 0.09), N(17, 0.30, 0.4)}}}},
      {"自己最高音3", {{"きらり3", {N(10, 0.10), N(14, 0.10), N(17, 0.28, 0.4)}}}},
      {"不合格音1",
       {{"ざんねんA", {N(-2, 0.18, 0.4), N(-5, 0.18, 0.4), N(-9, 0.34, 0.4)}},
        {"ざんねんB", {N(0, 0.2, 0.4), N(-3, 0.36, 0.4)}}}},
  };
}

Result<void> WriteSounds(const fs::path& soundFolder) {
  std::vector<std::string> table;
  // The table lists each cue's name, then the base names of its variants, then "*" closing the
  // cue.
  for (const DemoCue& cue : DemoCues()) {
    table.emplace_back(cue.name);
    for (const DemoSound& s : cue.sounds) {
      table.emplace_back(s.baseName);
      // Each variant becomes "<base name>.wav" in the sound folder, written before the table names
      // it.
      if (!WriteOutputFile(PathText(soundFolder / PathOf(std::string(s.baseName) + ".wav")),
                           SynthesiseWav(s.notes))) {
        return Failure{FailureKind::kFailed, "音声ファイルを書き込めません: " +
                                                 PathText(soundFolder) + s.baseName + ".wav"};
      }
    }
    table.emplace_back("*");
  }
  // Two further sounds written under fixed file names, outside the table.
  const std::vector<std::pair<const char*, std::vector<SynthNote>>> fixed = {
      {"最高1.wav",
       {N(3, 0.12), N(7, 0.12), N(10, 0.12), N(15, 0.2), Rest(0.04), N(10, 0.1), N(15, 0.45)}},
      {"合格.wav", {N(0, 0.14), N(4, 0.14), N(7, 0.14), N(12, 0.14), N(16, 0.5, 0.4)}},
  };
  for (const auto& [name, notes] : fixed) {
    if (!WriteOutputFile(PathText(soundFolder / PathOf(name)), SynthesiseWav(notes)).ok()) {
      return Failure{FailureKind::kFailed,
                     "音声ファイルを書き込めません: " + PathText(soundFolder / PathOf(name))};
    }
  }
  // The table is written last, after all its WAV files exist.
  return WriteText(soundFolder / PathOf("新音ファイル.txt"), Lines(table));
}

}  // namespace

std::vector<std::string> DefaultStandardsLines() {
  // A head line and four level lines; per the head line the first two fields are the target and
  // minimum times, e.g. 40 and 60 seconds for the first level.
  return {"目標Time,最低Time,ｸﾘｱﾎﾟｲﾝﾄ,ｸﾘｱ回数,ﾎﾟｲﾝﾄ倍率,禁回,禁点,判期間,禁期間,,,",
          "40,60,100,3,1,10,0,7,1,,,", "50,75,120,3,1.2,10,0,7,1,,,", "60,90,150,3,1.3,10,0,7,1,,,",
          "70,105,200,4,1.5,10,0,14,1,,,"};
}

bool HoldsInstallation(const std::string& dir) {
  std::error_code ec;
  const fs::path base = PathOf(dir);
  // Any one of the three paths is enough; a failed existence check counts as absent.
  return fs::exists(base / "apps" / PathOf("パスデータ.txt"), ec) ||
         fs::exists(base / "data", ec) || fs::exists(base / "apps" / "numora", ec);
}

Result<std::string> CreateInstallation(const std::string& dir, const std::string& programExecutable,
                                       const InstallationContents& contents) {
  std::error_code ec;
  // lexically_normal collapses "." and ".." parts of the absolute path.
  const fs::path base = fs::absolute(PathOf(dir), ec).lexically_normal();
  const fs::path apps = base / "apps";
  const fs::path program = apps / "numora";
  const fs::path data = base / "data";
  const fs::path sounds = data / PathOf("音フォルダ");
  const fs::path dataFolder = data / "numora";
  // Stops at the first folder that cannot be made, before the program is copied.
  for (const fs::path& folder : {program, sounds, dataFolder}) {
    fs::create_directories(folder, ec);
    if (ec) {
      return Failure{
          FailureKind::kFailed,
          "フォルダを作れません: " + PathText(folder) + "（" + SystemErrorText(ec) +
              "）。同じ名前のファイルがないか、書き込みの権限があるかを確かめてください。",
          NativeErrorNumber(ec)};
    }
  }
  // The program is copied before any text file, so a failed copy leaves only the empty folders.
  if (Result<void> copied = CopyProgram(programExecutable, program); !copied) {
    return copied.failure();
  }

  // One field per line, so that empty fields never stand at the end of a line.
  const std::string dataRoot = PathText(data) + FolderSeparator();
  // Ten lines: the data root with its trailing separator, then nine "0" fields.
  std::vector<std::string> pathFields = {dataRoot};
  for (int i = 2; i <= 10; ++i) {
    pathFields.emplace_back("0");
  }
  const std::pair<fs::path, std::string> texts[] = {
      {apps / PathOf("パスデータ.txt"), Lines(pathFields)},
      {data / PathOf("共通データ.txt"), Lines(contents.commonSettings)},
      {data / PathOf("新名簿.txt"), contents.rosterText},
      {dataFolder / PathOf("タイム回数データ.txt"), Lines(DefaultStandardsLines())},
  };
  for (const auto& [file, text] : texts) {
    if (Result<void> written = WriteText(file, text); !written) {
      return written.failure();
    }
  }
  // Only when asked for; the file is written empty and not converted.
  if (contents.emptyResultsFile &&
      !WriteOutputFile(PathText(dataFolder / PathOf("成績累積データ.dat")), "").ok()) {
    return Failure{FailureKind::kFailed, "ファイルを書き込めません: " +
                                             PathText(dataFolder / PathOf("成績累積データ.dat"))};
  }
  if (Result<void> soundsWritten = WriteSounds(sounds); !soundsWritten) {
    return soundsWritten.failure();
  }
  // The caller gets the program folder ending with the separator.
  return PathText(program) + FolderSeparator();
}

Result<std::string> CreateDemoInstallation(const std::string& dir,
                                           const std::string& programExecutable, double today) {
  InstallationContents contents;
  // The ten fields of the common settings.
  contents.commonSettings = {"4", "12345みどりが丘小学校", "0", "0", "0", "1234", "0", "0", "0",
                             "0"};
  contents.rosterText = RosterText(today);
  // emptyResultsFile stays false, so the demonstration gets no results file.
  return CreateInstallation(dir, programExecutable, contents);
}

Result<std::string> RefreshDemoProgram(const std::string& dir,
                                       const std::string& programExecutable) {
  std::error_code ec;
  // Built the same way as in CreateInstallation, so both reach the same program folder.
  const fs::path program = fs::absolute(PathOf(dir), ec).lexically_normal() / "apps" / "numora";
  // Refused without creating anything when the installation's program folder is missing.
  if (!fs::is_directory(program, ec)) {
    return Failure{FailureKind::kRefused,
                   "プログラムフォルダが見つかりません: " + PathText(program)};
  }
  if (Result<void> copied = CopyProgram(programExecutable, program); !copied) {
    return copied.failure();
  }
  return PathText(program) + FolderSeparator();
}

}  // namespace numora
