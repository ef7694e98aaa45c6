/*
 * Converts between day-count TDateTime values and calendar fields through std::chrono. jour1970
 * shifts between chrono's epoch and the day numbering, and the fraction scales by milliseconds per
 * day. Encoders validate and throw EConvertError. Decoders truncate the day part toward zero and
 * take the time from the absolute fraction.
 */
#include "vcl/system/DateTime.h"

#include <cmath>
#include <cstdio>

#include <chrono>

#include "vcl/system/SysUtils.h"
#include "zylwin/clock.h"

namespace vcl {

namespace {

using namespace std::chrono;

constexpr double msParJour = 86400000.0;
// 1970-01-01 is day 25569 of the original's calendar.
constexpr long jour1970 = 25569;

year_month_day dateDuJour(long jour) { return year_month_day{sys_days{days{jour - jour1970}}}; }

[[noreturn]] void dateInvalide() { throw EConvertError(L"Date incorrecte"); }

std::wstring deuxChiffres(int v) {
  wchar_t t[8];
  // Pads to two digits: 7 gives "07".
  std::swprintf(t, 8, L"%02d", v);
  return t;
}

}  // namespace

bool IsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

int DaysInAMonth(int year, int month) {
  // Returns 0 for a bad month, which makes IsValidDate reject it. Otherwise 2024/2 gives 29.
  if (month < 1 || month > 12) return 0;
  const year_month_day_last dernier{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / last};
  return static_cast<int>(static_cast<unsigned>(dernier.day()));
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInAMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (!IsValidDate(year, month, day)) return false;
  const sys_days jour{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                      std::chrono::day{static_cast<unsigned>(day)}};
  // 1970-01-01 is chrono day 0, giving 25569; 1900-01-01 is day -25567, giving 2.
  result = TDateTime(static_cast<double>(jour.time_since_epoch().count() + jour1970));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) dateInvalide();
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) {
    throw EConvertError(L"Heure incorrecte");
  }
  // 12:00:00.000 is 43200000 ms, giving 0.5.
  return TDateTime((((hour * 60.0 + min) * 60.0 + sec) * 1000.0 + msec) / msParJour);
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  const long jour = static_cast<long>(std::trunc(date.val));
  const year_month_day ymd = dateDuJour(jour);
  year = static_cast<int>(ymd.year());
  month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  day = static_cast<int>(static_cast<unsigned>(ymd.day()));
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  // Rounding can reach a whole day (0.99999999999 gives 86400000 ms). The clamp turns that into
  // 23:59:59.999 rather than 24:00:00.
  const double fraction = std::fabs(time.val - std::trunc(time.val));
  long long ms = std::llround(fraction * msParJour);
  if (ms >= static_cast<long long>(msParJour)) ms = static_cast<long long>(msParJour) - 1;
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime IncMonth(TDateTime date, int months) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  // Counts months linearly: November 2024 + 3 gives 24301, so year 2025, month 2. A 31st is then
  // clamped to 28.
  long total = static_cast<long>(y) * 12 + (m - 1) + months;
  y = static_cast<int>(total / 12);
  m = static_cast<int>(total % 12) + 1;
  if (d > DaysInAMonth(y, m)) d = DaysInAMonth(y, m);
  const double fraction = date.val - std::trunc(date.val);
  TDateTime jour = EncodeDate(y, m, d);
  // The fraction is applied away from zero, matching the truncation used when decoding.
  return TDateTime(jour.val >= 0 ? jour.val + std::fabs(fraction) : jour.val - std::fabs(fraction));
}

int DayOfTheWeek(TDateTime date) {
  const long jour = static_cast<long>(std::trunc(date.val));
  return static_cast<int>(weekday{sys_days{days{jour - jour1970}}}.iso_encoding());
}

// Maps ISO 7 (Sunday) to 1 and Monday's 1 to 2.
int DayOfWeek(TDateTime date) { return DayOfTheWeek(date) % 7 + 1; }

TDateTime Now() {
  zylwin::SYSTEMTIME st{};
  // EncodeDate and EncodeTime throw if the clock returns an out-of-range field.
  zylwin::GetLocalTime(&st);
  return TDateTime(EncodeDate(st.wYear, st.wMonth, st.wDay).val +
                   EncodeTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds).val);
}

TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

TDateTime DateOf(TDateTime value) { return TDateTime(std::trunc(value.val)); }

TDateTime TimeOf(TDateTime value) { return TDateTime(std::fabs(value.val - std::trunc(value.val))); }

std::wstring DateToStr(TDateTime date) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  wchar_t annee[16];
  std::swprintf(annee, 16, L"%04d", y);
  const wchar_t s = FormatSettings.DateSeparator;
  return deuxChiffres(d) + s + deuxChiffres(m) + s + annee;
}

std::wstring TimeToStr(TDateTime time) {
  int h, n, s, ms;
  DecodeTime(time, h, n, s, ms);
  const wchar_t sep = FormatSettings.TimeSeparator;
  return deuxChiffres(h) + sep + deuxChiffres(n) + sep + deuxChiffres(s);
}

std::wstring DateTimeToStr(TDateTime value) {
  std::wstring texte = DateToStr(value);
  // Any nonzero fraction appends the time, even one that prints as "00:00:00".
  if (TimeOf(value).val != 0) texte += L' ' + TimeToStr(value);
  return texte;
}

}  // namespace vcl
