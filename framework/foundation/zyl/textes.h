// Text conversions used everywhere: values to and from their wide text,
// wide text to and from UTF-8 or console bytes, and the case tests and
// case-insensitive ordering of field names.
//
// Wide text holds one code point per wchar_t. Character classes and case
// here are those of the classic "C" locale (ASCII letters only), whatever
// locale the process runs in, so results never depend on the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

namespace zyl {

// The wide text of a value as the stream writes it in the classic locale,
// floating values in fixed notation with 6 decimals: 42 gives "42", true
// gives "1", 2.5 gives "2.500000".
template <class T>
std::wstring to_wstring(T const& valeur) {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  flux.setf(std::ios_base::fixed, std::ios_base::floatfield);
  flux << valeur;
  return flux.str();
}

// The value at the start of a text, read as the stream reads it in the
// classic locale: leading blanks are skipped, reading stops at the first
// character that cannot continue the value ("12abc" gives 12), and a text
// that does not begin with a value gives the zero of T. Never throws.
template <class T>
T from_wstring(std::wstring const& texte) {
  T valeur{};
  std::wistringstream flux(texte);
  flux.imbue(std::locale::classic());
  flux >> valeur;
  return valeur;
}

// Only the integer 1 gives true ("2", "true" and "" give false).
template <>
bool from_wstring<bool>(std::wstring const& texte);
// The leading decimal number, "." as decimal point ("3,75" gives 3).
template <>
double from_wstring<double>(std::wstring const& texte);
template <>
float from_wstring<float>(std::wstring const& texte);

extern template std::wstring to_wstring<int>(int const&);
extern template std::wstring to_wstring<unsigned int>(unsigned int const&);
extern template std::wstring to_wstring<long long>(long long const&);
extern template std::wstring to_wstring<unsigned long long>(unsigned long long const&);
extern template std::wstring to_wstring<bool>(bool const&);
extern template std::wstring to_wstring<double>(double const&);
extern template std::wstring to_wstring<std::wstring>(std::wstring const&);
extern template int from_wstring<int>(std::wstring const&);
extern template unsigned short from_wstring<unsigned short>(std::wstring const&);
extern template unsigned int from_wstring<unsigned int>(std::wstring const&);
extern template unsigned long long from_wstring<unsigned long long>(std::wstring const&);

// Whole-text conversions (embedded NULs included). Invalid input never
// fails: each invalid sequence or value becomes U+FFFD.
std::string toUtf8(std::wstring const& texte);
std::wstring toUtf16(std::string const& utf8);
// Output of child processes: UTF-8, a byte that is not part of valid UTF-8
// being taken as Latin-1.
std::wstring oemToUtf16(std::string const& octets);

// True when no character is a lower-case letter (a to z); true for "".
bool IsUpper(std::wstring const& texte);

struct StrIsUpper {
  bool operator()(std::wstring const& texte) const { return IsUpper(texte); }
};

// The order of every map keyed by a field or column name: code points
// compared after upper-casing a to z, except that on an equal prefix the
// LONGER text sorts first ("IDADRESSE" before "ID"); "nomClient" and
// "NOMCLIENT" are the same key, "é" and "É" are not.
struct LessIgnoreCase {
  bool operator()(std::wstring const& gauche, std::wstring const& droite) const;
  // The same order on any texts, for keys that are not std::wstring.
  // Inline: maps of fields compare names at every insertion.
  static bool avant(std::wstring_view gauche, std::wstring_view droite) noexcept {
    std::size_t const commun = gauche.size() < droite.size() ? gauche.size() : droite.size();
    for (std::size_t i = 0; i < commun; ++i) {
      // Names mostly match unit for unit: only differing units are
      // compared upper-cased.
      if (gauche[i] == droite[i]) continue;
      auto const g = static_cast<std::uint32_t>(majuscule(gauche[i]));
      auto const d = static_cast<std::uint32_t>(majuscule(droite[i]));
      if (g != d) return g < d;
    }
    // The end of a text ranks above every character, so on an equal prefix
    // the longer text comes first.
    return gauche.size() > droite.size();
  }

 private:
  static wchar_t majuscule(wchar_t c) noexcept { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }
};

}  // namespace zyl
