#include "zyl/bd/DateServeur.h"

#include <string_view>

#include "zyl/except.h"
#include "zylwin/text.h"

namespace zyl::bd {

namespace {

// The number written by the two or four digits at p, or -1.
int nombre(char const* p, int chiffres) {
  int n = 0;
  for (int i = 0; i < chiffres; ++i) {
    unsigned const chiffre = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (chiffre > 9) return -1;
    n = n * 10 + static_cast<int>(chiffre);
  }
  return n;
}

// The end of the digits from p (at most up to fin).
char const* apresChiffres(char const* p, char const* fin) {
  while (p < fin && static_cast<unsigned>(*p - '0') <= 9) ++p;
  return p;
}

// Whether [p, fin) is a zone the server writes after a time: a sign and
// two digits, then up to two ":" and two digits (minutes, seconds).
bool zone(char const* p, char const* fin) {
  if (fin - p < 3 || (*p != '+' && *p != '-') || nombre(p + 1, 2) < 0) return false;
  p += 3;
  for (int partie = 0; partie < 2 && p < fin; ++partie) {
    if (fin - p < 3 || *p != ':' || nombre(p + 1, 2) < 0) return false;
    p += 3;
  }
  return p == fin;
}

// The ISO form: YYYY-MM-DD, then optionally " HH:MM:SS", fractional
// seconds and a zone. False, with nothing set, for any other text and for
// fields that would need the calendar's carrying or bounds (which FromSQL
// then applies as it always has).
bool litIso(char const* p, int n, datetime& resultat) {
  if (n < 10 || p[4] != '-' || p[7] != '-') return false;
  int const annee = nombre(p, 4);
  int const mois = nombre(p + 5, 2);
  int const jour = nombre(p + 8, 2);
  // A day 29 to 31 the month lacks carries into the next month, as the
  // calendar does it for FromSQL.
  if (annee < 1400 || mois < 1 || mois > 12 || jour < 1 || jour > 31) return false;
  int heure = 0, minute = 0, seconde = 0;
  if (n > 10) {
    if (n < 19 || p[10] != ' ' || p[13] != ':' || p[16] != ':') return false;
    heure = nombre(p + 11, 2);
    minute = nombre(p + 14, 2);
    seconde = nombre(p + 17, 2);
    if (heure < 0 || heure > 23 || minute < 0 || minute > 59 || seconde < 0 || seconde > 59) return false;
    char const* q = p + 19;
    char const* const fin = p + n;
    if (q < fin && *q == '.') {
      char const* const chiffres = q + 1;
      q = apresChiffres(chiffres, fin);
      if (q == chiffres) return false;
    }
    if (q < fin && !zone(q, fin)) return false;
  }
  resultat = datetime(date(jour, static_cast<date::TypeMois>(mois), annee), time(heure, minute, seconde));
  return true;
}

}  // namespace

datetime LitDateServeur(char const* octets, int longueur) {
  if (longueur <= 0) return datetime::DateNulle();
  std::string_view const texte(octets, static_cast<std::size_t>(longueur));
  if (texte.size() > 3 && texte.substr(texte.size() - 3) == " BC") {
    throw except::MauvaisFormatDate(L"Date", L"Format de date incorrect : " + zylwin::utf8VersWide(texte), L"");
  }
  datetime resultat(datetime::DateNulle());
  if (!litIso(octets, longueur, resultat)) resultat.FromSQL(zylwin::utf8VersWide(texte));
  return resultat;
}

}  // namespace zyl::bd
