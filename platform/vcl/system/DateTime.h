// TDateTime: days since 1899-12-30 with the time of day as the fraction,
// and the calendar functions around it. Date() and Now() read the suite's
// one clock (zylwin::horloge), which tests fix and move.
#pragma once

#include <string>

#include "vcl/system/System.h"

namespace vcl {

class TDateTime {
 public:
  constexpr TDateTime() = default;
  constexpr TDateTime(double value) : val(value) {}  // NOLINT: a date is a number of days

  constexpr operator double() const { return val; }  // NOLINT
  TDateTime& operator+=(double days) {
    val += days;
    return *this;
  }
  TDateTime& operator-=(double days) {
    val -= days;
    return *this;
  }

  double val = 0;
};

// Valid years are 1..9999.
bool IsValidDate(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Throws EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);

// The calendar date of the day part (truncated toward zero, as the
// original: -1.25 is 1899-12-29 at 06:00).
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);

// Moves by whole months; a day past the end of the new month becomes its
// last day (31 January + 1 month = 28 or 29 February). The time is kept.
TDateTime IncMonth(TDateTime date, int months = 1);

// ISO day of the week: Monday = 1 .. Sunday = 7.
int DayOfTheWeek(TDateTime date);
// The original's other numbering: Sunday = 1 .. Saturday = 7.
int DayOfWeek(TDateTime date);

// Today at midnight, and the current instant, from the suite's clock.
TDateTime Date();
TDateTime Now();
TDateTime Time();

// The date part / the time part.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// "dd/mm/yyyy", "hh:nn:ss" and both joined by a blank (the time left out at
// midnight), with the separators of FormatSettings.
std::wstring DateToStr(TDateTime date);
std::wstring TimeToStr(TDateTime time);
std::wstring DateTimeToStr(TDateTime value);

}  // namespace vcl

namespace System {
using TDateTime = vcl::TDateTime;
}  // namespace System
