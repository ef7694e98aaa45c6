// Local time with milliseconds behind one injectable clock.
//
// Everything in the suite that asks for "now" (the logger's stamps, today's
// date, the form layer's Date() and Now()) reads this clock, so tests can fix
// it or move it without touching the system time.
#pragma once

#include <chrono>

#include "zylwin/types.h"

namespace zylwin {

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1..12
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The current local time (TZ rules of the process), to the millisecond.
void GetLocalTime(SYSTEMTIME* st);

namespace horloge {

using Instant = std::chrono::system_clock::time_point;

// The clock's current instant: the system time unless a test fixed it.
Instant maintenant();

// Freezes the clock at an instant; it stays there until moved or released.
void fixe(Instant instant);

// Moves a frozen clock by a duration (a running clock is frozen first, at
// its current instant).
void avance(std::chrono::milliseconds duree);

// Back to the system time.
void libere();

// True while a test holds the clock.
bool estFixee();

// The local time of an instant, broken down as the system time record.
SYSTEMTIME heureLocale(Instant instant);

}  // namespace horloge
}  // namespace zylwin
