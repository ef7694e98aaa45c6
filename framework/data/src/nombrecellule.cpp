#include "zyl/nombrecellule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>

#include "zyl/except.h"

namespace zyl {

namespace {

[[noreturn]] void refuse(std::wstring const& cellule) {
  throw except::ZYLException(L"Erreur à l'importation", L"Valeur numérique incorrecte : " + cellule, L"");
}

[[noreturn]] void horsLimites(std::wstring const& cellule) {
  throw except::ZYLException(L"Erreur à l'importation", L"Poids hors limites : " + cellule, L"");
}

}  // namespace

std::optional<double> nombreCellule(std::wstring const& cellule) {
  std::wstring texte = cellule;
  // Blanks as the CSV cells carry them: spaces, tabs, no-break spaces.
  auto const blanc = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u00A0'; };
  texte.erase(texte.begin(), std::find_if_not(texte.begin(), texte.end(), blanc));
  texte.erase(std::find_if_not(texte.rbegin(), texte.rend(), blanc).base(), texte.end());
  if (texte.empty()) return std::nullopt;

  auto const virgules = std::count(texte.begin(), texte.end(), L',');
  auto const points = std::count(texte.begin(), texte.end(), L'.');
  if (virgules == 1 && points == 0) std::replace(texte.begin(), texte.end(), L',', L'.');
  else if (virgules != 0) refuse(cellule);

  // Only the characters of a plain decimal number reach the conversion, so
  // "inf", "nan" and hexadecimal forms are refused here.
  std::string etroit;
  for (wchar_t c : texte) {
    bool const permis = (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' || c == L'+' || c == L'e' || c == L'E';
    if (!permis) refuse(cellule);
    etroit.push_back(static_cast<char>(c));
  }
  char const* debut = etroit.data();
  char const* const fin = etroit.data() + etroit.size();
  // One sign at most: the conversion takes a "-" of its own, so after a "+"
  // no sign may follow ("+-3" is no -3).
  if (*debut == '+') ++debut;
  if (debut == fin || *debut == '+' || (debut != etroit.data() && *debut == '-')) refuse(cellule);
  double valeur = 0;
  auto const [reste, erreur] = std::from_chars(debut, fin, valeur, std::chars_format::general);
  if (erreur != std::errc() || reste != fin || !std::isfinite(valeur)) refuse(cellule);
  return valeur;
}

int grammesCellule(std::wstring const& cellule) {
  std::optional<double> const kg = nombreCellule(cellule);
  if (!kg) return 0;
  double const grammes = std::trunc(std::round(*kg * 1000.0 * 1e6) / 1e6 + 0.5);
  // A negative weight would reach the totals, the DISPOR files and the
  // invoices; one the column cannot hold would be stored as another.
  if (*kg < 0 || !(grammes <= static_cast<double>(std::numeric_limits<int>::max()))) horsLimites(cellule);
  return static_cast<int>(grammes);
}

int grammesTexte(std::wstring const& texte) {
  std::size_t i = 0;
  while (i < texte.size() && std::iswspace(static_cast<wint_t>(texte[i])) != 0) ++i;
  bool negatif = false;
  if (i < texte.size() && (texte[i] == L'+' || texte[i] == L'-')) negatif = texte[i++] == L'-';
  long long grammes = 0;
  bool chiffres = false;
  for (; i < texte.size() && texte[i] >= L'0' && texte[i] <= L'9'; ++i) {
    chiffres = true;
    grammes = grammes * 10 + (texte[i] - L'0');
    if (grammes > std::numeric_limits<int>::max()) horsLimites(texte);
  }
  if (!chiffres) return 0;
  if (negatif && grammes != 0) horsLimites(texte);
  return static_cast<int>(grammes);
}

}  // namespace zyl
