/*
 * Holds the code every settings set shares on top of its own section and value calls: visiting
 * each section of a level, reading or adding a value in a named section, and storing hidden
 * values. A hidden value is turned into UTF-16 units, XORed with a key, and each unit written as
 * hex digits; reading runs the same steps backwards.
 */
#include "zyl/params/param.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "zyl/except.h"
#include "zyl/secrets.h"

namespace zyl::params {

// Names are copied first, because removing a visited twin changes what Sections and Section
// return. For A, B, A the counts start at A=2 and B=1. The first A is visited, then removed (count
// 1). B is kept (count 0). The second A, now the only one, is visited and kept.
void param::ParcoursSections(std::function<void(std::wstring const& nom)> const& visite) {
  std::vector<std::wstring> noms;
  for (int i = 0, n = Sections(); i < n; ++i) noms.push_back(Section(i));
  std::unordered_map<std::wstring, int> restants;
  for (auto const& nom : noms) ++restants[nom];
  for (auto const& nom : noms) {
    StartSection(nom);
    visite(nom);
    EndSection();
    // The set enters the first child of a name: one visited before its twin
    // is removed, so that the twin is entered next.
    if (--restants[nom] > 0) RemoveSection(nom);
  }
}

namespace {

// wchar_t holds a code point here, while the cipher works on UTF-16 units.
std::u16string enUnites(std::wstring const& texte) {
  // U+1F600 gives 0xD83D then 0xDE00: 0x1F600 - 0x10000 = 0xF600, whose top ten bits are 0x3D and
  // whose low ten bits are 0x200.
  std::u16string unites;
  unites.reserve(texte.size());
  for (wchar_t const c : texte) {
    auto const v = static_cast<char32_t>(c);
    if (v > 0xFFFF && v <= 0x10FFFF) {
      unites += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
      unites += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
    } else {
      unites += static_cast<char16_t>(v);
    }
  }
  return unites;
}

// Valid surrogate pairs become one code point; any other unit stays as it is.
std::wstring depuisUnites(std::u16string const& unites) {
  std::wstring texte;
  texte.reserve(unites.size());
  for (std::size_t i = 0; i < unites.size(); ++i) {
    char16_t const u = unites[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < unites.size() && unites[i + 1] >= 0xDC00 && unites[i + 1] <= 0xDFFF) {
      texte += static_cast<wchar_t>(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (unites[i + 1] - 0xDC00));
      ++i;
    } else {
      texte += static_cast<wchar_t>(u);
    }
  }
  return texte;
}

// Unit i is XORed with key unit i modulo the key length. Applying it twice gives the units back,
// so Crypte and Decrypte share it.
std::u16string ouExclusif(std::u16string unites) {
  std::u16string const& cle = secrets::cleChiffrement();
  for (std::size_t i = 0; i < unites.size(); ++i) unites[i] ^= cle[i % cle.size()];
  return unites;
}

void verifieStockable(std::wstring const& clair) {
  for (wchar_t const c : clair)
    if (static_cast<char32_t>(c) > 0xFF)
      throw except::ZYLException(L"Erreur", L"Caractère non autorisé dans une valeur chiffrée", L"");
}

int valeurHexa(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

bool estBlancDeParametre(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }

}  // namespace

param::~param() = default;

// Does nothing here. WriteCrypted calls it just before adding the value, and ParamXml's version
// marks its file as holding a secret.
void param::valeurChiffreeEcrite() {}

std::wstring param::ReadValue(std::wstring const& section, std::wstring const& nom) {
  StartSection(section);
  std::wstring valeur = ReadValue(nom);
  EndSection();
  return valeur;
}

void param::AddValue(std::wstring const& section, std::wstring const& nom, std::wstring const& valeur) {
  StartSection(section);
  AddValue(nom, valeur);
  EndSection();
}

std::wstring param::ReadCrypted(std::wstring const& nom) { return Decrypte(ValeurCryptee(ReadValue(nom))); }

// ValeurEnClair runs first, so a refused character (above 0xFF) throws before the hook or AddValue
// runs.
void param::WriteCrypted(std::wstring const& nom, std::wstring const& clair) {
  std::wstring const stocke = ValeurEnClair(clair);
  valeurChiffreeEcrite();
  AddValue(nom, stocke);
}

std::wstring param::Crypte(std::wstring const& clair) {
  std::u16string const unites = ouExclusif(enUnites(clair));
  return std::wstring(unites.begin(), unites.end());
}

// Each deciphered wchar_t holds one unit of at most 0xFFFF, which enUnites passes on unchanged.
// The XOR therefore undoes Crypte, and surrogate pairs join again.
std::wstring param::Decrypte(std::wstring const& chiffre) { return depuisUnites(ouExclusif(enUnites(chiffre))); }

std::wstring param::ValeurEnClair(std::wstring const& clair) {
  verifieStockable(clair);
  static constexpr wchar_t kChiffres[] = L"0123456789ABCDEF";
  std::wstring stocke;
  stocke.reserve(2 * clair.size());
  for (wchar_t const unite : Crypte(clair)) {
    std::wstring hexa;
    // Units 0x41, 0x0A and 0 give "41", " A" and " 0": upper-case digits with no leading zero, and
    // a single digit led by a space.
    for (auto v = static_cast<unsigned>(unite); v != 0 || hexa.empty(); v >>= 4) hexa.insert(hexa.begin(), kChiffres[v & 0xF]);
    if (hexa.size() < 2) hexa.insert(hexa.begin(), L' ');
    stocke += hexa;
  }
  return stocke;
}

// Reads two characters at a time until a newline or the end. In each pair it skips leading blanks,
// then reads hex digits up to a non-digit. " A41" gives units 0x0A and 0x41; a pair with no digit
// gives 0.
std::wstring param::ValeurCryptee(std::wstring const& stocke) {
  std::wstring chiffre;
  std::size_t i = 0;
  while (i < stocke.size() && stocke[i] != L'\n') {
    std::size_t fin = i;
    while (fin < stocke.size() && fin - i < 2 && stocke[fin] != L'\n') ++fin;
    std::size_t j = i;
    while (j < fin && estBlancDeParametre(stocke[j])) ++j;
    unsigned valeur = 0;
    for (; j < fin && valeurHexa(stocke[j]) >= 0; ++j) valeur = valeur * 16 + static_cast<unsigned>(valeurHexa(stocke[j]));
    chiffre += static_cast<wchar_t>(valeur);
    i = fin;
  }
  return chiffre;
}

}  // namespace zyl::params
