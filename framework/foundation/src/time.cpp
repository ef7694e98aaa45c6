/*
 * A time of day that also serves as a duration: hours never wrap at 24 and fields may go negative.
 * Constructors and += carry seconds into minutes and minutes into hours. The operators -=, * and /
 * go through a 64-bit count of seconds and depuisSecondes. All times share the separator used for
 * writing: inserting a time::separe sets it, and the next ToStream uses it and puts ':' back. The
 * separe must therefore come before the time it is meant for.
 */
#include "zyl/time.h"

#include <iomanip>
#include <locale>
#include <sstream>

#include "zyl/except.h"
#include "zyl/textes.h"
#include "zylwin/clock.h"
#include "caracteres.h"

namespace zyl {

namespace {

using detail::fluxClassique;

// Shared by every time: set by a time::separe insertion, put back to ':'
// by each time written with ToStream.
wchar_t separateurAffichage = L':';

// Splits a count of seconds with divisions that truncate toward zero.
time depuisSecondes(long long total) {
  // Example: 3725 gives 1, 62 - 60 = 2 and 5, that is 01:02:05. -90 gives 0, -1 and -30, each
  // field keeping the sign.
  return time(static_cast<int>(total / 3600), static_cast<int>(total / 60 - (total / 3600) * 60),
              static_cast<int>(total % 60));
}

}  // namespace

time::time() : heure(0), minute(0), seconde(0) {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  heure = st.wHour;
  minute = st.wMinute;
  seconde = st.wSecond;
}

time::time(int heures, int minutes, int secondes) : heure(heures), minute(minutes), seconde(secondes) { Normalise(); }

time::time(std::wstring const& texte) : heure(0), minute(0), seconde(0) {
  if (texte.empty()) return;
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  FromStream(flux);
  Normalise();
}

// Example: 0:59:75 gives 1:00:15. Truncating division leaves negative fields unchanged, so the
// null time -1:-1:-1 comes through its constructor intact.
void time::Normalise() {
  const int minutesTotales = minute + seconde / 60;
  seconde %= 60;
  heure += minutesTotales / 60;
  minute = minutesTotales % 60;
}

int time::SecondesDepuisMinuit() const { return heure * 3600 + minute * 60 + seconde; }

bool time::EstNul() const { return heure == -1 && minute == -1 && seconde == -1; }

time time::HoraireNul() {
  static const time nul(-1, -1, -1);
  return nul;
}

bool time::operator==(time const& autre) const {
  return heure == autre.heure && minute == autre.minute && seconde == autre.seconde;
}

// Compares field by field, not by total seconds.
bool time::operator<(time const& autre) const {
  if (heure != autre.heure) return heure < autre.heure;
  if (minute != autre.minute) return minute < autre.minute;
  return seconde < autre.seconde;
}

time& time::operator+=(time const& autre) {
  seconde += autre.seconde;
  // Example: 00:59:30 += 00:00:45 gives 75 s, then 60 min, so 01:00:15.
  const int minutes = minute + autre.minute + seconde / 60;
  seconde %= 60;
  heure += autre.heure + minutes / 60;
  minute = minutes % 60;
  return *this;
}

time& time::operator-=(time const& autre) {
  const long long total = (static_cast<long long>(heure) - autre.heure) * 3600 +
                          (static_cast<long long>(minute) - autre.minute) * 60 +
                          (static_cast<long long>(seconde) - autre.seconde);
  return *this = depuisSecondes(total);
}

time time::operator+(time const& autre) const {
  time copie = *this;
  return copie += autre;
}

time time::operator-(time const& autre) const {
  time copie = *this;
  return copie -= autre;
}

time time::operator*(int facteur) const {
  // Multiplied in 64 bits: 00:20:00 × 4 = 4800 s = 01:20:00.
  return depuisSecondes(static_cast<long long>(SecondesDepuisMinuit()) * facteur);
}

time time::operator/(int diviseur) const {
  if (diviseur == 0) {
    throw except::ZYLException(L"Erreur", L"Division d'une durée par zéro.",
                               L"durée de " + to_wstring<int>(SecondesDepuisMinuit()) + L" s");
  }
  // Truncates: 00:00:10 / 3 gives 3 s.
  return depuisSecondes(static_cast<long long>(SecondesDepuisMinuit()) / diviseur);
}

std::wostream& time::ToStream(std::wostream& flux) const {
  // The fill character stays '0' on the caller's stream afterwards. setw applies to one insertion
  // only, hence one setw per field.
  flux.fill(L'0');
  flux << std::setw(2) << heure << separateurAffichage << std::setw(2) << minute << separateurAffichage << std::setw(2)
       << seconde;
  separateurAffichage = L':';
  return flux;
}

std::wostream& time::ToStreamShort(std::wostream& flux) const {
  flux.fill(L'0');
  // Unlike ToStream, this does not put the separator back to ':'.
  return flux << std::setw(2) << heure << separateurAffichage << std::setw(2) << minute;
}

std::wistream& time::FromStream(std::wistream& flux) {
  int h = 0, m = 0, s = 0;
  wchar_t separateur = 0;
  // Each extraction does nothing once the stream has failed, so what was
  // not read stays 0 (an integer that fails to read is also set to 0).
  flux >> h >> separateur >> m >> separateur >> s;
  heure = h;
  minute = m;
  seconde = s;
  return flux;
}

std::wstring time::ToString() const {
  auto flux = fluxClassique();
  // This time's own form, also when it is part of a date-time.
  time::ToStream(flux);
  return flux.str();
}

std::wstring time::ToStringShort() const {
  auto flux = fluxClassique();
  ToStreamShort(flux);
  return flux.str();
}

std::wstring time::PourSQL() const {
  if (EstNul()) return L"null";
  auto flux = fluxClassique();
  // Example: 8:05 gives '08:05:00'::TIME. A separator set by time::separe and not yet used by
  // ToStream shows up here too.
  flux << L'\'' << std::setfill(L'0') << std::setw(2) << heure << separateurAffichage << std::setw(2) << minute
       << separateurAffichage << std::setw(2) << seconde << L"'::TIME";
  return flux.str();
}

std::wostream& operator<<(std::wostream& flux, time::separe const& separateur) {
  separateurAffichage = separateur.caractere;
  return flux;
}

}  // namespace zyl
