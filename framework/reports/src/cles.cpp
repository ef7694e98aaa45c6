#include "zyl/etats/cles.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  double const v = from_wstring<double>(p.ReadValue(cle));
  return std::isfinite(v) ? v : 0.0;
}

int entier(params::param& p, std::wstring const& cle) { return from_wstring<int>(p.ReadValue(cle)); }

int decimales(params::param& p, std::wstring const& cle) { return bornesDecimales(entier(p, cle)); }

unsigned nonSigne(params::param& p, std::wstring const& cle) { return from_wstring<unsigned>(p.ReadValue(cle)); }

unsigned couleur(params::param& p, std::wstring const& cle) { return nonSigne(p, cle); }

bool booleen(params::param& p, std::wstring const& cle) { return from_wstring<bool>(p.ReadValue(cle)); }

void ecrisTexte(params::param& p, std::wstring const& cle, std::wstring const& valeur) { p.AddValue(cle, valeur); }

void ecrisMM(params::param& p, std::wstring const& cle, double millimetres) {
  p.AddValue(cle, to_wstring(millimetres));
}

void ecrisEntier(params::param& p, std::wstring const& cle, long long valeur) { p.AddValue(cle, to_wstring(valeur)); }

void ecrisCouleur(params::param& p, std::wstring const& cle, unsigned valeur) { p.AddValue(cle, to_wstring(valeur)); }

void ecrisBooleen(params::param& p, std::wstring const& cle, bool valeur) { p.AddValue(cle, valeur ? L"1" : L"0"); }

}  // namespace cles
}  // namespace zyl::etats
