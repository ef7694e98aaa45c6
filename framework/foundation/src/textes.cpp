/*
 * Compiles the to_wstring and from_wstring conversions for a fixed set of types and gives bool,
 * double and float their own readers. It also forwards to the zylwin conversions between wide
 * strings, UTF-8 and the OEM code page. Reading a floating value first cuts the leading number out
 * of the text with nombreEnTete, then reads that piece through a classic-locale stream.
 */
#include "zyl/textes.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "zylwin/text.h"
#include "caracteres.h"

namespace zyl {

template std::wstring to_wstring<int>(int const&);
template std::wstring to_wstring<unsigned int>(unsigned int const&);
template std::wstring to_wstring<long long>(long long const&);
template std::wstring to_wstring<unsigned long long>(unsigned long long const&);
template std::wstring to_wstring<bool>(bool const&);
template std::wstring to_wstring<double>(double const&);
template std::wstring to_wstring<std::wstring>(std::wstring const&);
template int from_wstring<int>(std::wstring const&);
template unsigned short from_wstring<unsigned short>(std::wstring const&);
template unsigned int from_wstring<unsigned int>(std::wstring const&);
template unsigned long long from_wstring<unsigned long long>(std::wstring const&);

namespace {

using detail::estChiffre;
using detail::majusculeAscii;

// The leading decimal number of a text, after its leading white space:
// [+-] digits [. digits] [e [+-] digits], at least one digit in the
// mantissa. The stream alone would give 0 for "2.5e" or "3euros", where
// the number is plainly 2.5 or 3.
std::wstring nombreEnTete(std::wstring const& texte) {
  std::size_t i = 0;
  while (i < texte.size() && std::wstring_view(L" \t\n\v\f\r").find(texte[i]) != std::wstring_view::npos) ++i;
  const std::size_t debut = i;
  if (i < texte.size() && (texte[i] == L'+' || texte[i] == L'-')) ++i;
  std::size_t chiffres = 0;
  while (i < texte.size() && estChiffre(texte[i])) ++i, ++chiffres;
  if (i < texte.size() && texte[i] == L'.') {
    ++i;
    while (i < texte.size() && estChiffre(texte[i])) ++i, ++chiffres;
  }
  // A lone sign or point has no digit and gives an empty text: "." and "-" give "", while ".5"
  // keeps its one digit.
  if (chiffres == 0) return {};
  if (i < texte.size() && (texte[i] == L'e' || texte[i] == L'E')) {
    std::size_t j = i + 1;
    if (j < texte.size() && (texte[j] == L'+' || texte[j] == L'-')) ++j;
    // The exponent is kept only when a digit follows the e and its sign, so "2.5e" and "2.5e+"
    // stop at "2.5".
    if (j < texte.size() && estChiffre(texte[j])) {
      while (j < texte.size() && estChiffre(texte[j])) ++j;
      i = j;
    }
  }
  return texte.substr(debut, i - debut);
}

template <class Flottant>
Flottant litFlottant(std::wstring const& texte) {
  const std::wstring nombre = nombreEnTete(texte);
  // A text with no number, such as "abc", gives 0.
  if (nombre.empty()) return Flottant{};
  Flottant valeur{};
  std::wistringstream flux(nombre);
  // The classic locale reads '.' as the decimal point whatever the global locale is.
  flux.imbue(std::locale::classic());
  flux >> valeur;
  return valeur;
}

}  // namespace

template <>
bool from_wstring<bool>(std::wstring const& texte) {
  // Read as an integer: the stream's own bool reading would take "2" as
  // true.
  return from_wstring<long long>(texte) == 1;
}

template <>
double from_wstring<double>(std::wstring const& texte) {
  return litFlottant<double>(texte);
}

template <>
float from_wstring<float>(std::wstring const& texte) {
  return litFlottant<float>(texte);
}

// These three only forward to zylwin's converters.
std::string toUtf8(std::wstring const& texte) { return zylwin::wideVersUtf8(texte); }

std::wstring toUtf16(std::string const& utf8) { return zylwin::utf8VersWide(utf8); }

std::wstring oemToUtf16(std::string const& octets) { return zylwin::oemVersWide(octets); }

bool IsUpper(std::wstring const& texte) {
  for (wchar_t c : texte) {
    // Only a to z count as lowercase, so an empty text, or one whose only small letters are
    // accented like "é", gives true.
    if (c >= L'a' && c <= L'z') return false;
  }
  return true;
}

namespace {
}  // namespace

bool LessIgnoreCase::operator()(std::wstring const& gauche, std::wstring const& droite) const {
  return avant(gauche, droite);
}

}  // namespace zyl
