/*
 * Combines a date and a time into one value that starts as the local clock reading. Comparisons
 * look at the date first and the time second. The value can be written as SQL literals, file-name
 * suffixes and display text. Parsing from text or a stream reads the date part and then the time
 * part, in that order. A single shared DateNulle value stands for no value: the SQL and suffix
 * writers return "null" for it or for an invalid value, and ToString returns an empty string.
 */
#include "zyl/datetime.h"

#include <time.h>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "zylwin/clock.h"
#include "caracteres.h"

namespace zyl {

namespace {

using detail::fluxClassique;

// Both halves from one reading of the clock: two readings taken across
// midnight would pair the new time with the old day.
datetime maintenant() {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  return datetime(date(st.wDay, static_cast<date::TypeMois>(st.wMonth), st.wYear),
                  time(st.wHour, st.wMinute, st.wSecond));
}

}  // namespace

datetime::datetime() : datetime(maintenant()) {}

datetime::datetime(date const& d, time const& t) : date(d), time(t) {}

// Delegates to the clock-reading constructor before parsing; an empty text gives DateNulle instead
// of the current time.
datetime::datetime(std::wstring const& texte) : datetime() {
  if (texte.empty()) {
    *this = DateNulle();
    return;
  }
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  FromStream(flux);
}

datetime const& datetime::DateNulle() {
  static const datetime nulle(date(1, date::Janvier, 1970), time(0, 0, 0));
  return nulle;
}

bool datetime::EstNulle() const { return *this == DateNulle(); }

bool datetime::operator==(datetime const& autre) const { return date::operator==(autre) && time::operator==(autre); }

bool datetime::operator<(datetime const& autre) const {
  // Dates that differ decide alone; times break ties only within one day.
  if (date::operator!=(autre)) return date::operator<(autre);
  return time::operator<(autre);
}

std::wstring datetime::PourSQL() const {
  // The unquoted word null lets the result go straight into SQL text as the null literal. Any
  // other value comes out quoted, with the month, the day and each time field padded to two
  // digits.
  if (EstNulle() || !valide) return L"null";
  auto flux = fluxClassique();
  flux << L'\'' << annee << std::setfill(L'0') << L'-' << std::setw(2) << mois << L'-' << std::setw(2) << jour << L' '
       << std::setw(2) << heure << L':' << std::setw(2) << minute << L':' << std::setw(2) << seconde << L'\'';
  return flux.str();
}

std::wstring datetime::PourSQLAvecZone() const {
  std::wstring const texte = PourSQL();
  if (texte == L"null") return texte;
  std::tm local{};
  local.tm_year = annee - 1900;
  local.tm_mon = mois - 1;
  local.tm_mday = jour;
  local.tm_hour = heure;
  local.tm_min = minute;
  local.tm_sec = seconde;
  local.tm_isdst = -1;  // the zone's rules say whether summer time applies
  ::tzset();
  std::time_t const instant = std::mktime(&local);
  // mktime fills tm_gmtoff with the zone's offset east of UTC, in seconds, for that local time.
  long ecart = local.tm_gmtoff;
  if (instant == static_cast<std::time_t>(-1) && ecart == 0) return texte;
  wchar_t const signe = ecart < 0 ? L'-' : L'+';
  if (ecart < 0) ecart = -ecart;
  auto flux = fluxClassique();
  // The closing quote of the plain literal is dropped so the offset lands inside it. For example,
  // an offset of 19800 seconds gives +05:30 and one of -3600 gives -01:00.
  flux << L"TIMESTAMP WITH TIME ZONE " << texte.substr(0, texte.size() - 1) << signe << std::setfill(L'0')
       << std::setw(2) << ecart / 3600 << L':' << std::setw(2) << ecart / 60 % 60;
  // Offsets of the past were not always whole minutes.
  if (ecart % 60 != 0) flux << L':' << std::setw(2) << ecart % 60;
  flux << L'\'';
  return flux.str();
}

// Six fields run together with no separators, each field after the year padded to two digits, so
// the text has a fixed width when the year has.
std::wstring datetime::PourSuffixeFichier() const {
  if (EstNulle() || !valide) return L"null";
  auto flux = fluxClassique();
  flux << annee << std::setfill(L'0') << std::setw(2) << mois << std::setw(2) << jour << std::setw(2) << heure
       << std::setw(2) << minute << std::setw(2) << seconde;
  return flux.str();
}

void datetime::FromSQL(std::wstring const& texte) {
  if (texte.empty()) {
    *this = DateNulle();
    return;
  }
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  FromStream(flux);
}

std::wostream& datetime::ToStream(std::wostream& flux) const {
  date::ToStream(flux);
  flux << L' ';
  return time::ToStream(flux);
}

std::wistream& datetime::FromStream(std::wistream& flux) {
  date::FromStream(flux);
  return time::FromStream(flux);
}

std::wstring datetime::ToString() const {
  if (EstNulle()) return L"";
  auto flux = fluxClassique();
  ToStream(flux);
  return flux.str();
}

std::wstring datetime::LongDateTime() const { return LongDate() + L", " + time::ToString(); }

std::wstring datetime::LongDateShortTime() const { return LongDate() + L", " + ToStringShort(); }

std::wstring datetime::DateOnly() const { return date::ToString(); }

}  // namespace zyl
