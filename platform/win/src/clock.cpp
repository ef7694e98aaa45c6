/*
 * Gives the process one clock that tests can hold still: maintenant returns the fixed instant when
 * one is set and the system clock otherwise, fixe and avance set that instant, libere goes back to
 * the real clock, and GetLocalTime reads whichever is current through heureLocale. One mutex
 * guards the fixed instant, so threads that read and set it each see a whole value.
 */
#include "zylwin/clock.h"

#include <time.h>

#include <mutex>
#include <optional>

namespace zylwin {

namespace {

std::mutex verrouHorloge;
std::optional<horloge::Instant> instantFixe;  // set while a test holds the clock

}  // namespace

void GetLocalTime(SYSTEMTIME* st) {
  if (st != nullptr) *st = horloge::heureLocale(horloge::maintenant());
}

namespace horloge {

Instant maintenant() {
  std::lock_guard verrou(verrouHorloge);
  return instantFixe ? *instantFixe : std::chrono::system_clock::now();
}

void fixe(Instant instant) {
  std::lock_guard verrou(verrouHorloge);
  instantFixe = instant;
}

void avance(std::chrono::milliseconds duree) {
  std::lock_guard verrou(verrouHorloge);
  // When the clock is not yet fixed, avance fixes it at now plus the duration, so a test can begin
  // with avance alone.
  instantFixe = (instantFixe ? *instantFixe : std::chrono::system_clock::now()) + duree;
}

void libere() {
  std::lock_guard verrou(verrouHorloge);
  instantFixe.reset();
}

bool estFixee() {
  std::lock_guard verrou(verrouHorloge);
  return instantFixe.has_value();
}

SYSTEMTIME heureLocale(Instant instant) {
  using namespace std::chrono;
  // Whole seconds rounded down, so an instant before 1970 keeps positive
  // milliseconds.
  const auto secondes = floor<seconds>(instant);
  // Example: an instant 1.5 s before 1970 floors to -2 s, leaving 500 ms.
  const auto millisecondes = duration_cast<milliseconds>(instant - secondes).count();
  const time_t t = static_cast<time_t>(secondes.time_since_epoch().count());
  // localtime_r need not re-read TZ; tzset makes a changed TZ count.
  ::tzset();
  tm local{};
  SYSTEMTIME st{};
  // If the conversion fails, the zeroed structure is returned.
  if (::localtime_r(&t, &local) == nullptr) return st;
  st.wYear = static_cast<WORD>(local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(local.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  st.wDay = static_cast<WORD>(local.tm_mday);
  st.wHour = static_cast<WORD>(local.tm_hour);
  st.wMinute = static_cast<WORD>(local.tm_min);
  st.wSecond = static_cast<WORD>(local.tm_sec);
  st.wMilliseconds = static_cast<WORD>(millisecondes);
  return st;
}

}  // namespace horloge
}  // namespace zylwin
