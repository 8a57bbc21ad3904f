/*
 * Checks the installation's WAV sound files and reads them for playing. InspectWav walks a file's
 * RIFF chunks and fills a WavInfo with the format chunk, data position, size and length in
 * seconds, or with a WavProblem and its detail; WavProblemLine turns that into a Japanese message.
 * ReadWavPrefix uses InspectWav and then rebuilds a minimal WAV holding at most maxSeconds of
 * sound. CheckSoundFiles walks the cue table and two fixed files, recording in the SoundTable what
 * it has reported so that each problem is listed once across calls. StartUpChecksNotice joins that
 * list with the missing-password line.
 */
#include "core/installation/sound_check.h"

#include <cmath>
#include <cstring>

#include "core/installation/sound_cues.h"
#include "core/platform/field_reader.h"
#include "core/platform/locked_file.h"
#include "core/platform/paths.h"
#include "core/platform/system_error.h"
#include "core/platform/value.h"

namespace numora {

namespace {

// Little-endian reads and writes, the byte order in which RIFF stores its numbers.
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8U |
         static_cast<uint32_t>(p[2]) << 16U | static_cast<uint32_t>(p[3]) << 24U;
}

uint16_t U16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8U);
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    out += static_cast<char>((v >> (8 * i)) & 0xFFU);
  }
}

// Returns the info filled so far with the problem set, so a kTooLong result still carries the
// format chunk, data offset, size and byte rate.
WavInfo Fail(WavInfo info, WavProblem problem, std::string detail = {}) {
  info.problem = problem;
  info.detail = std::move(detail);
  return info;
}

// Headers larger than this before the sound data are not a sound file's.
constexpr int64_t kMaxHeaderBytes = 1 << 20;

}  // namespace

WavInfo InspectWav(const std::string& utf8Path, double maxSeconds) {
  WavInfo info;
  if (const int problem = RegularFileProblem(utf8Path); problem != 0) {
    return Fail(info, IsMissingFileError(problem) ? WavProblem::kMissing : WavProblem::kUnreadable,
                SystemErrorText(problem));
  }
  LockedFile file;
  const Result<void> opened = file.OpenForReading(utf8Path);
  // A failed open is carried forward as the length's failure, so the single check below reports
  // both cases.
  const Result<int64_t> measured = opened ? file.Length() : Result<int64_t>(opened.failure());
  if (!measured) {
    const Failure& failed = measured.failure();
    return Fail(
        info,
        IsMissingFileError(failed.systemError) ? WavProblem::kMissing : WavProblem::kUnreadable,
        failed.message);
  }
  const int64_t length = measured.value();
  unsigned char riff[12];
  if (length < 12 || !file.ReadAt(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return Fail(info, WavProblem::kNotWav);
  }
  // The chunks after "WAVE": the format first, then the sound data.
  bool haveFormat = false;
  int64_t at = 12;
  while (true) {
    unsigned char head[8];
    // Out of chunks, or past kMaxHeaderBytes of them, without finding a data chunk: no format
    // chunk is a bad header, and a format without data is no sound.
    if (at + 8 > length || at > kMaxHeaderBytes) {
      if (!haveFormat) {
        return Fail(info, WavProblem::kBadHeader, "音の形式（fmt）がありません");
      }
      return Fail(info, WavProblem::kNoSound);
    }
    if (const Result<void> read = file.ReadAt(at, head, sizeof head); !read) {
      return Fail(info, WavProblem::kUnreadable, read.failure().message);
    }
    // The chunk's stored size, which also steps to the next chunk: a 27-byte chunk at 36 puts the
    // next header at 36 + 8 + 27 + 1 = 72, because chunks are padded to even.
    const uint32_t size = U32(head + 4);
    if (std::memcmp(head, "fmt ", 4) == 0) {
      // Fewer than 16 bytes cannot hold the fields read below, and the chunk must also fit inside
      // the file.
      if (size < 16 || size > 4096 || at + 8 + size > length) {
        return Fail(info, WavProblem::kBadHeader, "音の形式（fmt）の長さが正しくありません");
      }
      info.formatChunk.resize(size);
      if (const Result<void> read = file.ReadAt(at + 8, info.formatChunk.data(), size); !read) {
        return Fail(info, WavProblem::kUnreadable, read.failure().message);
      }
      const auto* f = reinterpret_cast<const unsigned char*>(info.formatChunk.data());
      const uint16_t channels = U16(f + 2);
      const uint32_t rate = U32(f + 4);
      info.byteRate = U32(f + 8);
      info.blockAlign = U16(f + 12);
      const uint16_t bits = U16(f + 14);
      if (channels == 0 || channels > 8 || rate < 1000 || rate > 384000 || bits > 64 ||
          info.byteRate == 0 || info.byteRate > rate * 8U * 8U || info.blockAlign == 0) {
        return Fail(info, WavProblem::kBadHeader, "音の形式（fmt）の値があり得ません");
      }
      haveFormat = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      if (!haveFormat) {
        return Fail(info, WavProblem::kBadHeader, "音の形式（fmt）がありません");
      }
      info.dataOffset = at + 8;
      const int64_t held = length - info.dataOffset;
      // A zero size, or a data chunk that starts at the end of the file, is no sound.
      if (size == 0 || held <= 0) {
        return Fail(info, WavProblem::kNoSound);
      }
      // Example: a header claiming 441000 bytes at a byteRate of 88200, with 220500 bytes held,
      // reports 5 seconds claimed and 2.5 held, the held figure cut down to tenths.
      if (static_cast<int64_t>(size) > held) {
        return Fail(info, WavProblem::kBadHeader,
                    "音の長さが " + FormatNumber(std::round(size / double(info.byteRate))) +
                        " 秒とありますが、ファイルには " +
                        FormatNumber(std::floor(held / double(info.byteRate) * 10) / 10) +
                        " 秒分しかありません");
      }
      info.dataBytes = size;
      // Example: 441000 bytes at 88200 bytes a second is 5 seconds.
      info.seconds = static_cast<double>(info.dataBytes) / info.byteRate;
      if (info.seconds > maxSeconds) {
        return Fail(info, WavProblem::kTooLong);
      }
      return info;
    }
    // Any other chunk (a list of names, a cue list) is passed over; chunks are padded to even.
    at += 8 + static_cast<int64_t>(size) + (size & 1U);
  }
}

Result<std::string> ReadWavPrefix(const std::string& utf8Path, double maxSeconds) {
  const WavInfo info = InspectWav(utf8Path, maxSeconds);
  // A file that is only too long is still read, cut to maxSeconds; every other problem fails with
  // its message.
  if (info.problem != WavProblem::kNone && info.problem != WavProblem::kTooLong) {
    return Failure{FailureKind::kFailed, WavProblemLine(info, LastComponent(utf8Path), utf8Path)};
  }
  int64_t bytes = info.dataBytes;
  const auto bound = static_cast<int64_t>(std::floor(maxSeconds * info.byteRate));
  if (bytes > bound) {
    // Cut to whole blocks so that no block is split: a bound of 10 bytes with blockAlign 4 keeps
    // 8.
    bytes = bound - bound % info.blockAlign;
  }
  std::string data(static_cast<size_t>(bytes), '\0');
  LockedFile file;
  Result<void> read = file.OpenForReading(utf8Path);
  // No read is made for zero bytes, but the file must still open.
  if (read && bytes > 0) {
    read = file.ReadAt(info.dataOffset, data.data(), data.size());
  }
  if (!read) {
    return Failure{
        FailureKind::kFailed,
        "音声ファイルを読めません（" + read.failure().message + "）: " + ShownPath(utf8Path),
        read.failure().systemError};
  }
  std::string wav;
  wav += "RIFF";
  // The RIFF size counts everything after its own field: "WAVE", the fmt header and chunk, and the
  // data header and data. Any other chunks of the source file are left out.
  PutU32(wav, static_cast<uint32_t>(4 + 8 + info.formatChunk.size() + 8 + data.size()));
  wav += "WAVEfmt ";
  PutU32(wav, static_cast<uint32_t>(info.formatChunk.size()));
  wav += info.formatChunk;
  wav += "data";
  PutU32(wav, static_cast<uint32_t>(data.size()));
  wav += data;
  return wav;
}

std::string WavProblemLine(const WavInfo& info, const std::string& fileName,
                           const std::string& utf8Path) {
  const std::string name = "音声ファイル「" + fileName + "」";
  const std::string where = ShownPath(utf8Path);
  switch (info.problem) {
    case WavProblem::kNone:
      return {};
    case WavProblem::kMissing:
      return name +
             "がありません。音フォルダに入れるか、新音ファイル.txt から名前を消してください: " +
             where;
    case WavProblem::kUnreadable:
      return name + "を読めません（" + info.detail +
             "）。ファイルの権限を確かめるか、読める WAV ファイルに置き換えてください: " + where;
    case WavProblem::kNotWav:
      return name + "は WAV 形式ではありません。WAV 形式の音に置き換えてください: " + where;
    case WavProblem::kNoSound:
      return name +
             "には音が入っていません（ヘッダーだけです）。音の入った WAV "
             "ファイルに置き換えてください: " +
             where;
    case WavProblem::kBadHeader:
      return name + "のヘッダーが壊れています（" + info.detail +
             "）。WAV ファイルを作り直してください: " + where;
    case WavProblem::kTooLong:
      return name + "は " + FormatNumber(std::round(info.seconds)) + " 秒あり、音の長さの上限（" +
             FormatNumber(kMaxCueSeconds) + " 秒）を超えています。" + FormatNumber(kMaxCueSeconds) +
             " 秒以内の音に置き換えてください: " + where;
  }
  return {};
}

std::vector<std::string> CheckSoundFiles(const InstallationSettings& installation,
                                         SoundTable& sound) {
  std::vector<std::string> problems;
  const std::string folder = installation.soundFolder;
  const std::string tablePath = folder + "新音ファイル.txt";
  auto checkFile = [&](const std::string& fileName) {
    // reportedFiles lives in the SoundTable, so a file reported once is skipped on later calls
    // too; only files with a problem are recorded there.
    if (sound.reportedFiles.count(fileName) != 0) {
      return;  // named twice: said once
    }
    const std::string path = folder + fileName;
    const WavInfo info = InspectWav(path);
    if (info.problem == WavProblem::kNone) {
      return;
    }
    sound.reportedFiles.insert(fileName);
    problems.push_back(WavProblemLine(info, fileName, path));
  };
  for (int cue = 1; cue <= 10; ++cue) {
    // Column 21 holds the cue's count of names, columns 1 to 20 hold the names, and column 0 is
    // the cue's label used in the message.
    const int count = static_cast<int>(NumericValue(sound.table[cue][21]));
    // An empty cue is reported only when IsPlayedCue says it is played.
    if (count <= 0 && IsPlayedCue(cue)) {
      sound.reportedEmptyCue[static_cast<size_t>(cue)] = true;
      problems.push_back("音声一覧ファイル「新音ファイル.txt」に「" + sound.table[cue][0] +
                         "」の音がありません。この音は鳴りません。音の名前を書き足してください: " +
                         ShownPath(tablePath));
    }
    for (int j = 1; j <= count && j <= 20; ++j) {
      checkFile(sound.table[cue][j] + ".wav");
    }
  }
  // These two files are checked whatever the table holds.
  for (const char* fixed : {"最高1.wav", "合格.wav"}) {
    checkFile(fixed);
  }
  return problems;
}

std::string SoundFilesNotice(const std::vector<std::string>& problems) {
  if (problems.empty()) {
    return {};
  }
  std::string text = "音声ファイルに問題があります（" + std::to_string(problems.size()) +
                     " 件）。問題のある音は鳴らさずに続けます。";
  for (const std::string& line : problems) {
    text += "\n・" + line;
  }
  return text;
}

std::string MissingPasswordLine(const InstallationSettings& installation) {
  // No line when field 6 has text or the hash file was found, even if that file could not be read.
  if (!installation.dataChangePassword.Text().empty() || installation.passwordHashFileFound) {
    return {};
  }
  return "共通設定ファイル「共通データ."
         "txt」にデータ変更パスワード（6番目の項目）が書かれていません。"
         "パスワードが書かれるまで、先生のデータ変更の画面は開けません。6番目の項目にパスワードを"
         "書いてください: " +
         ShownPath(installation.dataRootFolder + "共通データ.txt");
}

std::string StartUpChecksNotice(const InstallationSettings& installation, SoundTable& sound) {
  std::string text = MissingPasswordLine(installation);
  const std::string sounds = SoundFilesNotice(CheckSoundFiles(installation, sound));
  if (!sounds.empty()) {
    // The password line comes first, then a blank line, then the sound notice.
    text += (text.empty() ? "" : "\n\n") + sounds;
  }
  return text;
}

}  // namespace numora
