#include "zyl/etats/cles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "zyl/params/param.h"
#include "zyl/textes.h"

namespace zyl::etats {

namespace {

// The product in tenths. A product within a millionth of a tenth of a whole
// number is that number: lengths read from a file have at most six decimals,
// so only the representation error of the product is taken away.
double produit(double millimetres) {
  double const brut = millimetres * 10.0;
  double const proche = std::nearbyint(brut);
  return std::fabs(brut - proche) < 1e-6 ? proche : brut;
}

template <class T>
T sature(double valeur) {
  if (std::isnan(valeur)) return 0;
  double const t = std::trunc(valeur);
  if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(t);
}

// A value as the writer writes it ("-12", "210.000000": an optional minus,
// digits, a full stop and digits), read straight from its characters. Any
// other text (leading blanks, a plus sign, an exponent, text after the
// number, a value beyond T) gives nothing, and goes through the general
// reader, which gives the same value for these only far more slowly: a
// definition holds thousands of numbers, and a stream built for each took
// half of its loading.
template <class T>
std::optional<T> valeurEcrite(std::wstring const& texte) {
  constexpr std::size_t kLongueurMax = 48;
  if (texte.empty() || texte.size() > kLongueurMax) return std::nullopt;
  char octets[kLongueurMax];
  for (std::size_t i = 0; i < texte.size(); ++i) {
    wchar_t const c = texte[i];
    if ((c < L'0' || c > L'9') && c != L'-' && c != L'.') return std::nullopt;
    octets[i] = static_cast<char>(c);
  }
  T valeur{};
  char const* const fin = octets + texte.size();
  auto const [arret, erreur] = std::from_chars(octets, fin, valeur);
  if (erreur != std::errc() || arret != fin) return std::nullopt;
  return valeur;
}

// The value of the text as from_wstring reads it; an empty text (a missing
// key) is 0.
template <class T>
T lit(std::wstring const& texte) {
  if (texte.empty()) return T{};
  if (std::optional<T> const valeur = valeurEcrite<T>(texte)) return *valeur;
  return from_wstring<T>(texte);
}

}  // namespace

long long dixiemes(double millimetres) { return sature<long long>(produit(millimetres)); }

int dixiemesInt(double millimetres) { return sature<int>(produit(millimetres)); }

unsigned long long dixiemesNonSignes(double millimetres) {
  double const p = produit(millimetres);
  return p > 0 ? sature<unsigned long long>(p) : 0;
}

int bornesDecimales(int decimales) { return decimales < 0 ? -1 : std::min(decimales, kDecimalesMax); }

namespace cles {

std::wstring texte(params::param& p, std::wstring const& cle) { return p.ReadValue(cle); }

double reel(params::param& p, std::wstring const& cle) {
  double const v = lit<double>(p.ReadValue(cle));
  return std::isfinite(v) ? v : 0.0;
}

int entier(params::param& p, std::wstring const& cle) { return lit<int>(p.ReadValue(cle)); }

int decimales(params::param& p, std::wstring const& cle) { return bornesDecimales(entier(p, cle)); }

unsigned nonSigne(params::param& p, std::wstring const& cle) { return lit<unsigned>(p.ReadValue(cle)); }

unsigned couleur(params::param& p, std::wstring const& cle) { return nonSigne(p, cle); }

// Only the integer 1 is true, as from_wstring<bool> reads it.
bool booleen(params::param& p, std::wstring const& cle) {
  std::wstring const texte = p.ReadValue(cle);
  if (texte.empty()) return false;
  if (std::optional<long long> const valeur = valeurEcrite<long long>(texte)) return *valeur == 1;
  return from_wstring<bool>(texte);
}

void ecrisTexte(params::param& p, std::wstring const& cle, std::wstring const& valeur) { p.AddValue(cle, valeur); }

void ecrisMM(params::param& p, std::wstring const& cle, double millimetres) {
  p.AddValue(cle, to_wstring(millimetres));
}

void ecrisEntier(params::param& p, std::wstring const& cle, long long valeur) { p.AddValue(cle, to_wstring(valeur)); }

void ecrisCouleur(params::param& p, std::wstring const& cle, unsigned valeur) { p.AddValue(cle, to_wstring(valeur)); }

void ecrisBooleen(params::param& p, std::wstring const& cle, bool valeur) { p.AddValue(cle, valeur ? L"1" : L"0"); }

}  // namespace cles
}  // namespace zyl::etats
