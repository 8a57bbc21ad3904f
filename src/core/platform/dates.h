#pragma once

#include <string>

namespace numora {

// Dates are doubles counting days since 30 December 1899 (day 0); the fraction is the time of day.
struct CivilDate {
  int year = 1899;
  int month = 12;
  int day = 30;
};

double MakeDate(int year, int month, int day);  // whole days
double MakeDateTime(int year, int month, int day, int hour, int minute, double second);
CivilDate ToCivil(double date);        // of the whole-day part
int WeekdayOf(double date);            // 0 Sunday … 6 Saturday
double TimeOfDaySeconds(double date);  // fraction × 86400

// The time of day of a moment in whole seconds, as the fraction of the day that a record stores:
// 09:59:59.6 gives 09:59:59. A moment less than a millisecond below a whole second (the error a
// day count carries) counts as that second.
double WholeSecondTimeOfDay(double moment);

// The second of the day (0 … 86399) a time of day is shown as: rounded to the nearest second, as
// older program copies show a time stored with a fraction (09:14:59.6 is 09:15:00), but never
// past 23:59:59 into the next day.
int ShownSecondOfDay(double date);

// "YYYY/MM/DD" and "HH:MM:SS" as the program's lists and exports write dates and times; the time
// at ShownSecondOfDay.
std::string FormatShortDate(double date);
std::string FormatTimeOfDay(double date);

// "YYYYMMDD_HHMMSS" (the time at ShownSecondOfDay), as the names of backups and kept copies carry
// the moment they were made.
std::string FormatMomentStamp(double moment);

// The pattern "ggge年 m月 dd日（aaa）" through ICU's Japanese calendar:
// 10 December 2026 gives "令和8年 12月 10日（木）".
std::string FormatEraDate(double date);

}  // namespace numora
