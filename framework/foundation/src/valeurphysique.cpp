/*
 * Holds a fixed-point quantity: an integer count `valeur` scaled by ten to the power `decimales`,
 * plus a unit text. A value is built from a raw count, from a double that is scaled and checked,
 * or by parsing text with `litValeur`. `ToString` divides the count back by the matching power of
 * ten. The process-wide `Defauts` singleton, filled by `setDefauts`, supplies the separator read
 * at every parse and every print, so changing it later changes how existing values print.
 */
#include "zyl/valeurphysique.h"

#include <climits>
#include <istream>
#include <iterator>
#include <ostream>
#include <string_view>

#include "arrondi.h"
#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl {

namespace {

// Powers of ten indexed by the decimal count; every index must first pass `decimalesVerifiees`, so
// the seven entries cover 0 through `DecimalesMax`.
constexpr long long diviseurs[ValeurPhysique::DecimalesMax + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Set once by the host at start-up, read afterwards.
struct Defauts {
  std::wstring unite;
  int decimales = 0;
  // Accepted by the reader in addition to '.' and ',', and written by `ToString` before the
  // fraction.
  wchar_t separateur = L'.';
};

Defauts& defauts() {
  static Defauts d;
  return d;
}

[[noreturn]] void mauvaisFormatValeur() { throw except::ZYLException(L"Mauvais format de valeur", L"?", L""); }
[[noreturn]] void caractereInattendu() { throw except::ZYLException(L"Mauvais format monétaire", L"?", L""); }

// Returns its argument unchanged so it can sit inside a member initialiser, checking the count
// before any use of `diviseurs`.
int decimalesVerifiees(int decimales) {
  if (decimales < 0 || decimales > ValeurPhysique::DecimalesMax)
    throw except::ZYLException(
        L"Mauvais format de valeur",
        L"Le nombre de décimales doit être compris entre 0 et 6 (" + to_wstring(decimales) + L")", L"");
  return decimales;
}

// Scales by the power of ten, for example 2.5 with 2 decimals gives 250.0; when
// `detail::tronqueAuMillionieme` yields no value, the constructor throws instead.
long long valeurDe(double x, int decimales) {
  if (auto const valeur = detail::tronqueAuMillionieme(x * static_cast<double>(diviseurs[decimales]))) return *valeur;
  throw except::ZYLException(L"Mauvais format de valeur", L"La valeur " + to_wstring(x) + L" ne peut être représentée",
                             L"");
}

bool estBlancDeValeur(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f'; }

struct Lecture {
  long long valeur = 0;
  int decimales = 0;
  std::wstring unite;
};

// The reader's grammar (see the header).
Lecture litValeur(std::wstring_view texte, wchar_t separateur) {
  enum class Etat { Debut, Signe, Entiers, Decimales };
  Etat etat = Etat::Debut;
  bool negatif = false;
  unsigned long long chiffres = 0;
  Lecture lu;
  std::size_t i = 0;
  while (i < texte.size() && estBlancDeValeur(texte[i])) ++i;
  for (; i < texte.size() && !estBlancDeValeur(texte[i]); ++i) {
    wchar_t const c = texte[i];
    if (c == L'+' || c == L'-') {
      // A sign after digits, or a second sign, is rejected.
      if (etat != Etat::Debut) mauvaisFormatValeur();
      negatif = c == L'-';
      etat = Etat::Signe;
    } else if (c >= L'0' && c <= L'9') {
      // Refuses the digit when `chiffres * 10 + digit` would exceed `LLONG_MAX`, so the negation
      // below cannot overflow.
      if (chiffres > (static_cast<unsigned long long>(LLONG_MAX) - (c - L'0')) / 10) caractereInattendu();
      chiffres = chiffres * 10 + static_cast<unsigned>(c - L'0');
      if (etat == Etat::Decimales) {
        if (++lu.decimales > ValeurPhysique::DecimalesMax) decimalesVerifiees(lu.decimales);
      } else {
        etat = Etat::Entiers;
      }
    } else if (c == L'.' || c == L',' || c == separateur) {
      // A separator before any digit ("-,5") or a second separator ("1.2.3") is refused.
      if (etat != Etat::Entiers) {
        if (etat == Etat::Decimales) caractereInattendu();
        mauvaisFormatValeur();
      }
      etat = Etat::Decimales;
    } else {
      caractereInattendu();
    }
  }
  // A sign alone is a number without digits.
  if (etat == Etat::Signe) mauvaisFormatValeur();
  // "12." leaves `decimales` at 0 and reads as 12.
  lu.valeur = negatif ? -static_cast<long long>(chiffres) : static_cast<long long>(chiffres);
  // The unit: what follows the blanks, trailing blanks left out.
  while (i < texte.size() && estBlancDeValeur(texte[i])) ++i;
  std::size_t fin = texte.size();
  while (fin > i && estBlancDeValeur(texte[fin - 1])) --fin;
  lu.unite.assign(texte.substr(i, fin - i));
  return lu;
}

}  // namespace

ValeurPhysique::ValeurPhysique(long long valeur, std::wstring unite, int decimales)
    : valeur(valeur), unite(std::move(unite)), decimales(decimalesVerifiees(decimales)) {}

// `decimalesVerifiees` runs on the parameter inside `valeurDe`, so the range is checked before
// `diviseurs` is indexed.
ValeurPhysique::ValeurPhysique(double x, std::wstring unite, int decimales)
    : valeur(valeurDe(x, decimalesVerifiees(decimales))), unite(std::move(unite)), decimales(decimales) {}

// Only the separator comes from the defaults; the unit and the decimal count are those found in
// the text.
ValeurPhysique::ValeurPhysique(std::wstring const& texte) : valeur(0), decimales(0) {
  Lecture lu = litValeur(texte, defauts().separateur);
  valeur = lu.valeur;
  unite = std::move(lu.unite);
  decimales = lu.decimales;
}

std::wostream& ValeurPhysique::ToStream(std::wostream& flux) const { return flux << ToString(); }

// Example: `valeur` -1005 with 3 decimals gives magnitude 1005, "1", remainder 5, padded to "005",
// so "-1.005". A zero remainder prints no separator.
std::wstring ValeurPhysique::ToString() const {
  long long const diviseur = diviseurs[decimales];
  unsigned long long magnitude = static_cast<unsigned long long>(valeur);
  std::wstring texte;
  if (valeur < 0) {
    texte = L"-";
    // Unsigned negation, so `LLONG_MIN` has a magnitude too.
    magnitude = 0ULL - magnitude;
  }
  texte += std::to_wstring(magnitude / diviseur);
  if (auto const reste = magnitude % diviseur; reste != 0) {
    std::wstring fraction = std::to_wstring(reste);
    texte += defauts().separateur;
    texte.append(static_cast<std::size_t>(decimales) - fraction.size(), L'0');
    texte += fraction;
  }
  if (!unite.empty()) {
    texte += L' ';
    texte += unite;
  }
  return texte;
}

std::wistream& ValeurPhysique::FromStream(std::wistream& flux) {
  // Consumes everything left in the stream, so nothing after the value can be read from it.
  std::wstring const reste{std::istreambuf_iterator<wchar_t>(flux), std::istreambuf_iterator<wchar_t>()};
  flux.setstate(std::ios_base::eofbit);
  Lecture lu = litValeur(reste, defauts().separateur);
  valeur = lu.valeur;
  unite = std::move(lu.unite);
  decimales = lu.decimales;
  return flux;
}

void ValeurPhysique::setDefauts(std::wstring const& unite, int decimales, wchar_t separateur) {
  Defauts& d = defauts();
  d.unite = unite;
  d.decimales = decimales;
  d.separateur = separateur;
}

std::wstring ValeurPhysique::uniteDefaut() { return defauts().unite; }

int ValeurPhysique::decimalesDefaut() { return defauts().decimales; }

wchar_t ValeurPhysique::separateur() { return defauts().separateur; }

}  // namespace zyl
