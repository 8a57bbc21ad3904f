#include "core/records/results_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/installation/table_sizes.h"
#include "core/platform/dates.h"
#include "core/platform/field_reader.h"
#include "core/platform/system_error.h"
#include "core/records/record_checks.h"
#include "core/records/results_file.h"
#include "core/records/results_stream.h"

namespace numora {

namespace {

// Lines about single records stop after this many; the rest are counted.
constexpr int kListedRecordsLimit = 200;

// Records read at a time: about a megabyte, so that a file of gigabytes takes few reads.
constexpr uint32_t kCheckChunkRecords = 24 * 1024;

constexpr const char* kHead = "成績ファイル「成績累積データ.dat」";

// How many bytes from p on are zero, up to size: the bytes are tested a block of words at a time,
// which the compiler turns into a few wide operations, so gigabytes of zeros go at memory speed.
size_t LeadingZeroBytes(const unsigned char* p, size_t size) {
  constexpr size_t kWords = 32;
  constexpr size_t kBlock = kWords * sizeof(uint64_t);
  size_t at = 0;
  for (; size - at >= kBlock; at += kBlock) {
    uint64_t words[kWords];
    std::memcpy(words, p + at, kBlock);
    uint64_t any = 0;
    for (const uint64_t word : words) {
      any |= word;
    }
    if (any != 0) {
      break;
    }
  }
  while (at < size && p[at] == 0) {
    ++at;
  }
  return at;
}

// What the check finds in one record: its pupil and level, whether they lie outside the tables,
// and otherwise the reason it is damaged (null when it is sound).
struct RecordVerdict {
  int pupil = 0;
  int level = 0;
  bool outside = false;
  const char* damage = nullptr;
  bool Sound() const { return !outside && damage == nullptr; }
};

inline RecordVerdict JudgeRecord(const unsigned char* p) {
  RecordVerdict v;
  v.pupil = RecordPupil(p);
  v.level = RecordLevel(p);
  v.outside = !IsLevelPupilSlot(v.level, v.pupil);
  if (!v.outside) {
    v.damage = RecordDamage(RecordRunDate(p), RecordRunTime(p), RecordSeconds(p));
  }
  return v;
}

}  // namespace

bool CheckResultsFile(const InstallationSettings& installation, std::ostream& report) {
  bool allWell = true;
  const std::string path = ResultsFilePath(installation);
  const std::string shown = ShownPath(path);

  // What an interrupted change or deletion left is settled, and said, where it needs no teacher;
  // what does need one is a problem.
  const std::string settled = SettleInterruptedCorrections(installation);
  if (!settled.empty()) {
    report << "※ " << settled << "\n";
  }
  const std::string interrupted = DetectInterruptedDelete(installation);
  if (!interrupted.empty()) {
    report << "✗ " << interrupted << "\n";
    allWell = false;
  }

  const int problem = RegularFileProblem(path);
  if (problem != 0) {
    if (!IsMissingFileError(problem)) {
      report << "✗ " << kHead << "を開けません（" << SystemErrorText(problem)
             << "）。成績を読むことも記録することもできません: " << shown << "\n";
      return false;
    }
    // No results yet is normal for a new installation, as long as the first run can be stored.
    const int folderProblem = RegularFileProblem(installation.dataFolder + ".");
    if (folderProblem != kErrorNotRegularFile) {
      report << "✗ データフォルダがありません（" << SystemErrorText(folderProblem)
             << "）。成績を記録できません: " << ShownPath(installation.dataFolder) << "\n";
      return false;
    }
    return allWell;
  }
  {
    // The program appends to the file: it must open for writing too.
    ResultsFile writable;
    if (const Result<void> opened = writable.Open(path); !opened) {
      report << "✗ " << kHead << "に書き込めません（" << opened.failure().message
             << "）。成績を記録できません。ファイルとフォルダの権限を確かめてください: " << shown
             << "\n";
      allWell = false;
    }
  }

  // The first records with a problem are listed one line each, the rest only counted: a file of
  // zeros has a damaged record every 44 bytes. A line's text is built only when it is listed.
  int listed = 0;
  int64_t unlisted = 0;
  auto listing = [&]() {
    allWell = false;
    if (listed >= kListedRecordsLimit) {
      ++unlisted;
      return false;
    }
    ++listed;
    return true;
  };
  auto listRecord = [&](uint32_t number, const std::string& what) {
    report << "✗ " << kHead << "の記録番号 " << number << " は" << what << ": " << shown << "\n";
  };

  auto listOutside = [&](uint32_t number, int pupil, int level) {
    listRecord(number, "番号 " + std::to_string(pupil) + "・ﾚﾍﾞﾙ" + std::to_string(level) +
                           " で、表に入らないため集計から除いています（番号は 0～5000、ﾚﾍﾞﾙは "
                           "0～35）");
  };
  auto listDamaged = [&](uint32_t number, const char* damage) {
    listRecord(number, std::string("壊れているため集計から除いています（") + damage + "）");
  };

  // A record of zeros is judged once. Records in holes of the file are zeros, and so are the
  // records of a stretch read as zero bytes (a file left by a crash or a copy tool may hold
  // gigabytes of them): each such run is judged in one step like the record of zeros, the first
  // ones listed and the rest counted, without validating every record.
  auto listVerdict = [&](uint32_t number, const RecordVerdict& v) {
    if (v.outside) {
      listOutside(number, v.pupil, v.level);
    } else {
      listDamaged(number, v.damage);
    }
  };
  const unsigned char zeros[kResultRecordSize] = {};
  const RecordVerdict zerosVerdict = JudgeRecord(zeros);
  auto judgeZeros = [&](uint32_t first, uint32_t n) {
    if (zerosVerdict.Sound()) {
      return true;
    }
    uint32_t i = 0;
    for (; i < n && listed < kListedRecordsLimit; ++i) {
      listing();
      listVerdict(first + i, zerosVerdict);
    }
    if (i < n) {
      allWell = false;
      unlisted += n - i;
    }
    return true;
  };
  const ChunkedRead read = ReadRecordsInChunks(
      path, nullptr, RetryPolicy{},
      [&](uint32_t first, const unsigned char* p, uint32_t n) {
        for (uint32_t i = 0; i < n;) {
          const RecordVerdict verdict = JudgeRecord(p);
          if (verdict.Sound()) {
            ++i;
            p += kResultRecordSize;
            continue;
          }
          // Only a record with a problem can start a run of zeros, so a valid file pays nothing
          // for the search.
          const auto zeroRecords = static_cast<uint32_t>(
              LeadingZeroBytes(p, size_t{n - i} * kResultRecordSize) / kResultRecordSize);
          if (zeroRecords > 0) {
            judgeZeros(first + i, zeroRecords);
            i += zeroRecords;
            p += size_t{zeroRecords} * kResultRecordSize;
            continue;
          }
          if (listing()) {
            listVerdict(first + i, verdict);
          }
          ++i;
          p += kResultRecordSize;
        }
        return true;
      },
      kCheckChunkRecords, judgeZeros);
  if (!read.status) {
    report << "✗ " << kHead << "を読めません（" << read.status.failure().message
           << "）。ファイルとフォルダの読み取り権限を確かめてください: " << shown << "\n";
    return false;
  }

  const int64_t partial = read.length % static_cast<int64_t>(kResultRecordSize);
  if (partial != 0) {
    report << "✗ " << kHead << "の長さ " << read.length
           << " バイトが 44 の倍数ではありません。最後の " << partial
           << " バイトは書きかけの記録で、集計には使われず、次の記録で上書きされます: " << shown
           << "\n";
    allWell = false;
  }
  if (unlisted > 0) {
    report << "✗ " << kHead << "には、集計から除いている記録がほかに " << unlisted
           << " 件あります: " << shown << "\n";
  }
  if (read.records > kScanWindowRecords) {
    report << "※ " << kHead << "には " << read.records << " 件の記録があります。ハブの集計に"
           << "使われるのは新しい " << kScanWindowRecords << " 件（記録番号 "
           << (read.records - kScanWindowRecords + 1) << " から）だけです: " << shown << "\n";
  }
  return allWell;
}

std::string ResultsBytesProblem(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t records = bytes.size() / kResultRecordSize;
  size_t bad = 0;
  size_t first = 0;
  for (size_t i = 0; i < records; ++i) {
    if (!JudgeRecord(p + i * kResultRecordSize).Sound() && bad++ == 0) {
      first = i + 1;
    }
  }
  std::string problem;
  if (bytes.size() % kResultRecordSize != 0) {
    problem = "長さ " + std::to_string(bytes.size()) + " バイトが 44 の倍数ではありません";
  }
  if (bad > 0) {
    problem += (problem.empty() ? "" : "。") + std::string("壊れた記録か、表に入らない記録が ") +
               std::to_string(bad) + " 件あります（最初は記録番号 " + std::to_string(first) + "）";
  }
  return problem;
}

bool ReportFutureRuns(const InstallationSettings& installation, double today,
                      const std::vector<std::string>& names, std::ostream& report) {
  constexpr int kListed = 50;
  int found = 0;
  const double tomorrow = std::floor(today) + 1;
  const std::string path = ResultsFilePath(installation);
  (void)ReadRecordsInChunks(
      path, nullptr, RetryPolicy{},
      [&](uint32_t first, const unsigned char* p, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i, p += kResultRecordSize) {
          const double date = RecordRunDate(p);
          const RecordVerdict v = JudgeRecord(p);
          if (!v.Sound() || !(date >= tomorrow)) {
            continue;
          }
          if (++found > kListed) {
            continue;
          }
          const auto pupil = static_cast<size_t>(v.pupil);
          const std::string name =
              pupil < names.size() && !names[pupil].empty() ? "「" + names[pupil] + "」" : "";
          report << "※ " << kHead << "の記録番号 " << first + i << "（番号 " << v.pupil << name
                 << "・ﾚﾍﾞﾙ" << v.level << "）は " << FormatShortDate(date)
                 << " の日付で、今日より後です。\n";
        }
        return true;
      },
      kCheckChunkRecords, nullptr);
  if (found == 0) {
    return true;
  }
  if (found > kListed) {
    report << "※ 今日より後の日付の記録は、ほかに " << found - kListed << " 件あります。\n";
  }
  report << "✗ 今日より後の日付の記録が " << found
         << " 件あります。時計が進んでいたパソコンで記録されたものです。これらは「今日」にも、"
            "「最近の何日」の集計にも入りません。そのパソコンの日付と時刻を直してください。記録が"
            "まちがいなら、先生の「データ変更」か numora-data delete で消せます: "
         << ShownPath(path) << "\n";
  return false;
}

}  // namespace numora
