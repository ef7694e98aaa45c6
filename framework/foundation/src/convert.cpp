/*
 * Converts hexadecimal text to an integer and a double to text with a decimal comma, both read or
 * written in the classic locale whatever the user's, and offers simple character and text tests.
 */
#include "zyl/convert.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "zyl/except.h"

namespace zyl {

std::uint32_t Convert::StrToHex(std::wstring const& texte) {
  std::wstring aLire;
  // "0x1F", "$1F" and "1F" are all read as "0x1F", a prefix the hexadecimal read accepts.
  if (texte.rfind(L"0x", 0) == 0 || texte.rfind(L"0X", 0) == 0) {
    aLire = texte;
  } else if (!texte.empty() && texte.front() == L'$') {
    aLire = L"0x" + texte.substr(1);
  } else {
    aLire = L"0x" + texte;
  }
  std::wistringstream flux(aLire);
  flux.imbue(std::locale::classic());
  std::uint32_t valeur = 0;
  flux >> std::hex >> valeur;
  if (flux.fail()) throw except::MauvaisFormat(L"str", texte, L"Entier hexa");
  return valeur;
}

std::wstring Convert::FloatToString(double valeur, int decimales) {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  // A whole value in the int32 range prints with no decimals (3.0 gives "3"); any other prints
  // fixed with decimales places, 2.5 at 2 giving "2,50".
  const bool entier32 = valeur >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
                        valeur <= static_cast<double>(std::numeric_limits<std::int32_t>::max()) &&
                        valeur == std::trunc(valeur);
  if (entier32) {
    flux << valeur;
  } else {
    flux << std::fixed;
    flux.precision(decimales);
    flux << valeur;
  }
  std::wstring texte = flux.str();
  std::replace(texte.begin(), texte.end(), L'.', L',');
  return texte;
}

bool Tests::EstUnTel(std::wstring const&) { return true; }

// Only the count of '@' is checked: exactly one.
bool Tests::EstUnMail(std::wstring const& texte) { return std::count(texte.begin(), texte.end(), L'@') == 1; }

bool Tests::EstUnSIREN(std::wstring const& texte) { return std::all_of(texte.begin(), texte.end(), EstUnChiffre); }

bool Tests::EstUnChiffre(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool Tests::EstUneLettre(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace zyl
