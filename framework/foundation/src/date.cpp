#include "zyl/date.h"

#include <algorithm>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "zyl/except.h"
#include "zyl/textes.h"
#include "zylwin/clock.h"
#include "caracteres.h"

namespace zyl {

namespace bg = boost::gregorian;

namespace {

using detail::fluxClassique;

// Shared by every date: set by a date::separe insertion, put back to '/'
// by each date written.
wchar_t separateurAffichage = L'/';

[[noreturn]] void formatIncorrect(std::wstring const& texte) {
  throw except::MauvaisFormatDate(L"Date", L"Format de date incorrect : " + texte, L"");
}

long long divisionEntiere(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The calendar date that a possibly out-of-range day, month and year
// denote: months carry into years, then the day counts from the first of
// that month (day 0 is the last day of the month before). Nothing when the
// result is outside the calendar.
std::optional<bg::date> dansLeCalendrier(long long jour, long long mois, long long annee) {
  const long long mois0 = annee * 12 + (mois - 1);
  const long long an = divisionEntiere(mois0, 12);
  const long long moisNormal = mois0 - an * 12 + 1;
  // The calendar spans about 3.1 million days; a larger count could wrap
  // the day number around to a date that looks valid.
  constexpr long long joursMax = 4'000'000;
  if (an < 1400 || an > 9999 || jour < -joursMax || jour > joursMax) return std::nullopt;
  try {
    const bg::date resultat = bg::date(static_cast<unsigned short>(an), static_cast<unsigned short>(moisNormal), 1) +
                              bg::days(static_cast<long>(jour - 1));
    if (resultat.is_special()) return std::nullopt;
    resultat.year_month_day();  // throws when the day number is outside the calendar
    return resultat;
  } catch (std::out_of_range const&) {
    return std::nullopt;
  }
}

// The same, or the error naming the input (texte) when the result is
// outside the calendar.
bg::date calendrier(long long jour, long long mois, long long annee, std::wstring const& texte) {
  const std::optional<bg::date> resultat = dansLeCalendrier(jour, mois, annee);
  if (!resultat) formatIncorrect(texte);
  return *resultat;
}

std::wstring champsBruts(int jour, int mois, int annee) {
  return to_wstring<int>(jour) + L"/" + to_wstring<int>(mois) + L"/" + to_wstring<int>(annee);
}

bg::date aujourdhui() {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  return bg::date(st.wYear, st.wMonth, st.wDay);
}

date depuis(bg::date const& d) {
  return date(d.day(), static_cast<date::TypeMois>(static_cast<int>(d.month())), d.year());
}

bg::date enCalendrier(date const& d) {
  return bg::date(static_cast<unsigned short>(d.getAnnee()), static_cast<unsigned short>(d.getMois()),
                  static_cast<unsigned short>(d.getJour()));
}

// Monday-to-Sunday weeks: the Monday on or before a day.
bg::date lundiDe(bg::date const& d) { return d - bg::days((d.day_of_week().as_number() + 6) % 7); }

const wchar_t* const nomsJours[] = {L"dimanche", L"lundi", L"mardi", L"mercredi", L"jeudi", L"vendredi", L"samedi"};
const wchar_t* const nomsMois[] = {L"janvier", L"février", L"mars",      L"avril",   L"mai",      L"juin",
                                   L"juillet", L"août",    L"septembre", L"octobre", L"novembre", L"décembre"};

}  // namespace

date::date() : jour(1), jourSemaine(0), annee(1970), mois(1), valide(true) { Maintenant(); }

date::date(unsigned packe) : jour(1), jourSemaine(0), annee(1970), mois(1), valide(true) { From32bits(packe); }

date::date(int jour, TypeMois mois, int annee) : jour(jour), jourSemaine(0), annee(annee), mois(mois), valide(true) {
  Normalise();
}

date::date(std::wstring const& texte) : date() {
  if (texte.empty()) return;
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  FromStream(flux);
}

void date::Maintenant() {
  const bool etaitValide = valide;
  *this = depuis(aujourdhui());
  valide = etaitValide;
}

// The text naming the fields in the error is made only when there is an
// error: it costs far more than the rest of the work.
void date::Normalise() {
  normaliseDepuis(jour, mois, annee,
                  dansLeCalendrier(jour, mois, annee) ? std::wstring() : champsBruts(jour, mois, annee));
}

void date::normaliseDepuis(long long j, long long m, long long a, std::wstring const& texte) {
  const bg::date d = calendrier(j, m, a, texte);
  jour = d.day();
  mois = d.month();
  annee = d.year();
  jourSemaine = d.day_of_week().as_number();
}

void date::From32bits(unsigned packe) {
  jour = static_cast<int>(packe >> 24);
  mois = static_cast<int>((packe >> 16) & 0xFFu);
  annee = static_cast<int>(packe & 0xFFFFu);
  Normalise();
}

unsigned date::To32bits() const {
  return (static_cast<unsigned>(jour) << 24) | (static_cast<unsigned>(mois) << 16) | static_cast<unsigned>(annee);
}

bool date::EstOuvrable() {
  Normalise();
  return jourSemaine != 0;
}

date& date::operator+=(int jours) {
  const long long j = static_cast<long long>(jour) + jours;
  normaliseDepuis(j, mois, annee, dansLeCalendrier(j, mois, annee) ? std::wstring() : champsBruts(jour, mois, annee));
  return *this;
}

date date::operator+(int jours) const {
  date copie = *this;
  copie += jours;
  return copie;
}

date& date::operator++() { return *this += 1; }

date& date::operator--() { return *this += -1; }

date& date::operator+=(date const&) { return *this; }

bool date::operator==(date const& autre) const {
  return jour == autre.jour && mois == autre.mois && annee == autre.annee;
}

bool date::operator<(date const& autre) const {
  if (annee != autre.annee) return annee < autre.annee;
  if (mois != autre.mois) return mois < autre.mois;
  return jour < autre.jour;
}

date date::DebutDuMois() const { return date(1, static_cast<TypeMois>(mois), annee); }

date date::FinDuMois() const { return depuis(enCalendrier(*this).end_of_month()); }

date date::DebutDeLaSemaine() const { return depuis(lundiDe(enCalendrier(*this))); }

date date::FinDeLaSemaine() const { return depuis(lundiDe(enCalendrier(*this)) + bg::days(6)); }

std::wstring date::PourSQL() const {
  if (!valide) return L"null";
  auto flux = fluxClassique();
  flux << L'\'' << annee << L'-' << std::setfill(L'0') << std::setw(2) << mois << L'-' << std::setw(2) << jour << L'\'';
  return flux.str();
}

std::wstring date::PourDispor() const {
  if (!valide) return L"null";
  auto flux = fluxClassique();
  flux << std::setfill(L'0') << std::setw(2) << annee % 100 << std::setw(2) << mois << std::setw(2) << jour;
  return flux.str();
}

std::wostream& date::ToStream(std::wostream& flux) const {
  flux.fill(L'0');
  flux << std::setw(2) << jour << separateurAffichage << std::setw(2) << mois << separateurAffichage << annee;
  separateurAffichage = L'/';
  return flux;
}

std::wistream& date::FromStream(std::wistream& flux) {
  // The first token, up to a blank (consumed) or the end: leading blanks
  // are not skipped, so a text that starts with one reads no date.
  std::wstring lu;
  std::getline(flux, lu, L' ');
  if (lu.empty()) return flux;
  // A date is exactly ten characters; a longer token (a year of five
  // digits, an ISO stamp with 'T') is refused rather than cut.
  if (lu.size() != 10) formatIncorrect(lu);

  std::wstring champs = lu;
  int separateurs = 0;
  for (wchar_t& c : champs) {
    if (c == L'/' || c == L'-') {
      c = L' ';
      ++separateurs;
    }
  }
  if (separateurs != 2) formatIncorrect(lu);

  std::wistringstream decoupe(champs);
  std::vector<std::wstring> parties;
  for (std::wstring partie; decoupe >> partie;) parties.push_back(partie);
  auto longueurs = [&](std::size_t a, std::size_t b, std::size_t c) {
    return parties.size() == 3 && parties[0].size() == a && parties[1].size() == b && parties[2].size() == c;
  };
  int j = 0, m = 0, a = 0;
  if (longueurs(2, 2, 4)) {
    j = from_wstring<int>(parties[0]);
    m = from_wstring<int>(parties[1]);
    a = from_wstring<int>(parties[2]);
  } else if (longueurs(4, 2, 2)) {
    a = from_wstring<int>(parties[0]);
    m = from_wstring<int>(parties[1]);
    j = from_wstring<int>(parties[2]);
  } else {
    formatIncorrect(lu);
  }

  normaliseDepuis(j, m, a, lu);
  return flux;
}

std::wstring date::ToString() const {
  auto flux = fluxClassique();
  // This date's own form, also when it is part of a date-time.
  date::ToStream(flux);
  return flux.str();
}

std::wstring date::LongDate() const {
  return std::wstring(nomsJours[jourSemaine]) + L" " + to_wstring<int>(jour) + L" " + getMoisEnLettre() + L" " +
         to_wstring<int>(annee);
}

std::wstring date::getMoisEnLettre() const { return nomsMois[mois - 1]; }

date date::Aujourdhui() { return depuis(aujourdhui()); }

date date::Hier() { return depuis(aujourdhui() - bg::days(1)); }

date date::DebutSemaine() { return depuis(lundiDe(aujourdhui())); }

date date::FinSemaine() { return depuis(lundiDe(aujourdhui()) + bg::days(6)); }

date date::DebutSemainePrecedente() { return depuis(lundiDe(aujourdhui() - bg::days(7))); }

date date::FinSemainePrecedente() { return depuis(lundiDe(aujourdhui() - bg::days(7)) + bg::days(6)); }

date date::DebutMois() {
  const bg::date d = aujourdhui();
  return depuis(bg::date(d.year(), d.month(), 1));
}

date date::FinMois() { return depuis(aujourdhui().end_of_month()); }

date date::DebutMoisPrecedent() {
  const bg::date d = aujourdhui();
  return depuis(bg::date(d.year(), d.month(), 1) - bg::months(1));
}

date date::FinMoisPrecedent() {
  const bg::date d = aujourdhui();
  return depuis(bg::date(d.year(), d.month(), 1) - bg::days(1));
}

date date::DebutAnnee() { return depuis(bg::date(aujourdhui().year(), 1, 1)); }

date date::FinAnnee() { return depuis(bg::date(aujourdhui().year(), 12, 31)); }

date date::DebutAnneePrecedente() { return depuis(bg::date(aujourdhui().year() - 1, 1, 1)); }

date date::FinAnneePrecedente() { return depuis(bg::date(aujourdhui().year() - 1, 12, 31)); }

std::wostream& operator<<(std::wostream& flux, date::separe const& separateur) {
  separateurAffichage = separateur.caractere;
  return flux;
}

}  // namespace zyl
