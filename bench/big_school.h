#pragma once

// The results file of a big school for the scale benchmarks: 1000 pupils, 10 runs a day each,
// day after day back from the benchmark's today, over 35 levels (or over the first few of them, as
// a school's real file). Records are written in pieces of about a megabyte, so that writing 10
// million of them (440 MB) needs no buffer of that size. Every 37th run is a time-out, every 10th
// was played at another school.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/dates.h"
#include "core/records/result_record.h"
#include "core/records/sentinels.h"

namespace numora::bench {

inline constexpr int kBigSchoolPupils = 1000;
inline constexpr int kBigSchoolLevels = 35;
inline constexpr int kBigSchoolRunsPerPupilDay = 10;

inline double BigSchoolToday() {
  return MakeDate(2026, 12, 10);
}

// Record i of a file of count records over levels 1..levels; the last record is played today.
// Every pupil plays once in every thousand records, all of them on the same level.
inline ResultRecord BigSchoolRecord(int64_t i, int64_t count, int levels = kBigSchoolLevels) {
  constexpr int64_t perDay = int64_t{kBigSchoolPupils} * kBigSchoolRunsPerPupilDay;
  const int64_t fromEnd = count - 1 - i;
  ResultRecord r;
  r.runDate = BigSchoolToday() - static_cast<double>(fromEnd / perDay);
  r.runTime = 0.3 + static_cast<double>(i % perDay) * 0.4 / static_cast<double>(perDay);
  r.pupilNumber = static_cast<int16_t>(1 + (i * 7) % kBigSchoolPupils);
  r.level = static_cast<int16_t>(1 + (i / kBigSchoolPupils) % levels);
  r.seconds = i % 37 == 0 ? kTimeOutSeconds : static_cast<int32_t>(25 + (i * 13) % 90);
  r.schoolCode = MakeTextField(i % 10 == 0 ? "54321" : "12345");
  return r;
}

// Writes count records of the big school over levels 1..levels to path (a UTF-8 path), replacing
// the file.
inline void WriteBigSchoolResults(const std::string& path, int64_t count,
                                  int levels = kBigSchoolLevels) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  constexpr int64_t kPiece = 24000;  // records per write, about 1 MB
  std::vector<unsigned char> bytes(static_cast<size_t>(kPiece) * kResultRecordSize);
  for (int64_t start = 0; start < count; start += kPiece) {
    const int64_t n = std::min(kPiece, count - start);
    for (int64_t k = 0; k < n; ++k) {
      EncodeResultRecord(BigSchoolRecord(start + k, count, levels),
                         bytes.data() + static_cast<size_t>(k) * kResultRecordSize);
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(n * kResultRecordSize));
  }
}

}  // namespace numora::bench
