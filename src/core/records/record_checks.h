#pragma once

// Which stored records the figures can use. A record whose level or pupil lies outside the tables
// (IsLevelPupilSlot) cannot be placed; a record with a date, time of day or seconds no run can
// have is damaged. Both are left out of every figure (no entry, no best time) and reported.

#include <cmath>
#include <cstdint>

#include "core/records/sentinels.h"

namespace numora {

// The dates a run can have: 1 January 1900 up to 31 December 2200. A negative date is no damage:
// it marks a record that is kept out of the entries on purpose (it still counts for best times).
inline constexpr double kFirstRunDate = 2;      // 1900-01-01
inline constexpr double kLastRunDate = 109939;  // 2200-12-31
// The longest time a run can have stored: the time-out's.
inline constexpr int32_t kMaxStoredSeconds = kTimeOutSeconds;

// Why a record is damaged, as a short Japanese phrase; nullptr when it is not: a date that is not
// a finite number or (when not negative) outside 1900–2200, a time of day outside one day, seconds
// below 0 or above 99999. Inline: every reading of the results file asks it of every record.
inline const char* RecordDamage(double runDate, double runTime, int32_t seconds) {
  // A sound record passes these few comparisons (which no value that is not a number passes);
  // the others are told apart below.
  if (runDate >= kFirstRunDate && runDate < kLastRunDate + 1 && runTime >= 0 && runTime < 1 &&
      seconds >= 0 && seconds <= kMaxStoredSeconds) {
    return nullptr;
  }
  if (!std::isfinite(runDate)) {
    return "日付が数ではありません";
  }
  if (runDate >= 0 && (runDate < kFirstRunDate || runDate >= kLastRunDate + 1)) {
    return "日付が1900年～2200年の範囲にありません";
  }
  if (!std::isfinite(runTime) || runTime < 0 || runTime >= 1) {
    return "時刻が1日の範囲にありません";
  }
  if (seconds < 0 || seconds > kMaxStoredSeconds) {
    return "秒数が0～99999の範囲にありません";
  }
  return nullptr;
}

}  // namespace numora
