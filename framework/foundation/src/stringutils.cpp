/*
 * Helpers over wide strings: trimming, ASCII and locale case changes, accent removal, splitting at
 * a separator or at a field name's first capital, and tests of a text's form (integer, decimal,
 * IPv4 address, 13-character number, e-mail). They work on copies or on the caller's string in
 * place. The only shared state is the locale in UpperString and the e-mail pattern, each built on
 * first use.
 */
#include "zyl/stringutils.h"

#include <algorithm>
#include <locale>
#include <regex>
#include <sstream>
#include <string_view>

#include "zyl/textes.h"
#include "caracteres.h"

namespace zyl {

namespace {

using detail::estChiffre;
using detail::majusculeAscii;
using detail::estMinusculeAscii;

bool estMajusculeAscii(wchar_t c) { return c >= L'A' && c <= L'Z'; }
wchar_t minusculeAscii(wchar_t c) { return estMajusculeAscii(c) ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Trimming treats NUL as a space, so "ab\0 " right-trims to "ab". NULs in the part that is kept
// are also turned into spaces.
void nulsEnBlancs(std::wstring& texte) { std::replace(texte.begin(), texte.end(), L'\0', L' '); }

// libstdc++'s regex matcher recurses once per character: a long cell from
// an import could exhaust the stack. No text that long is worth matching.
constexpr std::size_t longueurMaxRegex = 1000;
// RFC 5321 limits a forward path to 254 characters.
constexpr std::size_t longueurMaxEmail = 254;

bool correspondEntierement(std::wstring const& texte, std::wregex const& motif, std::size_t longueurMax) {
  if (texte.size() > std::min(longueurMax, longueurMaxRegex)) return false;
  return std::regex_match(texte, motif);
}

}  // namespace

void StringUtils::left_trim(std::wstring& texte) {
  nulsEnBlancs(texte);
  // For an all-space text find_first_not_of gives npos, and min turns that into the whole length,
  // so everything is erased.
  texte.erase(0, std::min(texte.find_first_not_of(L' '), texte.size()));
}

void StringUtils::right_trim(std::wstring& texte) {
  nulsEnBlancs(texte);
  const std::size_t dernier = texte.find_last_not_of(L' ');
  // npos means the text holds nothing but spaces, so it is emptied.
  texte.erase(dernier == std::wstring::npos ? 0 : dernier + 1);
}

void StringUtils::trim(std::wstring& texte) {
  left_trim(texte);
  right_trim(texte);
}

std::wstring StringUtils::trim(std::wstring const& texte) {
  std::wstring copie = texte;
  trim(copie);
  return copie;
}

std::wstring StringUtils::LowerString(std::wstring const& texte) {
  std::wstring resultat = texte;
  // Only A to Z change; accented capitals are left as they are.
  std::transform(resultat.begin(), resultat.end(), resultat.begin(), minusculeAscii);
  return resultat;
}

void StringUtils::UpperString(std::wstring& texte) {
  // Built once; when the locale is missing the constructor's error reaches
  // the caller, and the next call tries again.
  static const std::locale francais("fr_FR.utf8");
  // Works through the locale's ctype facet, so letters beyond ASCII, such as é, are raised too.
  std::use_facet<std::ctype<wchar_t>>(francais).toupper(texte.data(), texte.data() + texte.size());
}

std::wstring StringUtils::UpperString(std::wstring const& texte) {
  std::wstring copie = texte;
  UpperString(copie);
  return copie;
}

bool StringUtils::EqualsIgnoreCase(std::wstring const& a, std::wstring const& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           // Characters are compared after majusculeAscii; texts of different lengths differ at
           // once.
           return majusculeAscii(x) == majusculeAscii(y);
         });
}

std::wstring StringUtils::SansAccent(wchar_t c) {
  switch (c) {
    case L'Æ': return L"AE";
    case L'æ': return L"ae";
    case L'Œ': return L"OE";
    case L'œ': return L"oe";
    default: break;
  }
  // The letter under the mark of each character from U+00C0 to U+017F, "."
  // where there is none (the canonical decompositions of Unicode).
  static constexpr std::wstring_view kLettres =
      L"AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."   // U+00C0
      L"aaaaaa.ceeeeiiii.nooooo..uuuuy.y"   // U+00E0
      L"AaAaAaCcCcCcCcDd..EeEeEeEeEeGgGg"   // U+0100
      L"GgGgHh..IiIiIiIiI...JjKk.LlLlLl."   // U+0120
      L"...NnNnNn...OoOoOo..RrRrRrSsSsSs"   // U+0140
      L"SsTtTt..UuUuUuUuUuUuWwYyYZzZzZz.";  // U+0160
  static_assert(kLettres.size() == 0x180 - 0xC0);
  // Example: U+00E9 is at index 0x29, position 9 of the U+00E0 row, which holds 'e'. A character
  // outside the range, or one marked '.' such as U+00D7, comes back unchanged.
  if (c >= 0xC0 && c < 0x180) {
    wchar_t const lettre = kLettres[static_cast<std::size_t>(c - 0xC0)];
    if (lettre != L'.') return std::wstring(1, lettre);
  }
  return std::wstring(1, c);
}

std::uint32_t StringUtils::TrouvePivot(std::wstring const& nom) {
  if (nom.size() < 2) return 0;
  // The search starts at index 1, so a capital in first place is no pivot: "montantTotal" gives 7,
  // "Total" gives 0.
  const auto pivot = std::find_if(nom.begin() + 1, nom.end(), estMajusculeAscii);
  return pivot == nom.end() ? 0 : static_cast<std::uint32_t>(pivot - nom.begin());
}

// With no pivot the head is empty and NomChamp returns the whole name; "montantTotal" splits into
// "montant" and "Total".
std::wstring StringUtils::EnteteChamp(std::wstring const& nom) { return nom.substr(0, TrouvePivot(nom)); }

std::wstring StringUtils::NomChamp(std::wstring const& nom) { return nom.substr(TrouvePivot(nom)); }

bool StringUtils::IsInteger(std::wstring const& texte) {
  return !texte.empty() && std::all_of(texte.begin(), texte.end(), estChiffre);
}

// Allows at most one separator, point or comma, and otherwise digits only; no sign or exponent is
// accepted.
bool StringUtils::IsFloat(std::wstring const& texte) {
  if (texte.empty()) return false;
  int separateurs = 0;
  for (wchar_t c : texte) {
    if (c == L'.' || c == L',') {
      if (++separateurs > 1) return false;
    } else if (!estChiffre(c)) {
      return false;
    }
  }
  return true;
}

bool StringUtils::Decoupe(std::wstring const& texte, wchar_t separateur, std::wstring& gauche, std::wstring& droite) {
  if (texte.empty()) return false;
  const std::size_t position = texte.find(separateur);
  // With no separator both halves get the whole text. A separator in last place is refused, while
  // one in first place leaves gauche empty. "a=b" gives "a" and "b".
  if (position == std::wstring::npos) {
    gauche = texte;
    droite = texte;
    return true;
  }
  if (position == texte.size() - 1) return false;
  gauche = texte.substr(0, position);
  droite = texte.substr(position + 1);
  return true;
}

// entierAGauche decides which side gets a text with no separator: true gives it to Left and an
// empty text to Right, false does the reverse.
std::wstring StringUtils::Left(std::wstring const& texte, wchar_t separateur, bool entierAGauche) {
  const std::size_t position = texte.find(separateur);
  if (position == std::wstring::npos) return entierAGauche ? texte : std::wstring();
  return texte.substr(0, position);
}

std::wstring StringUtils::Right(std::wstring const& texte, wchar_t separateur, bool entierAGauche) {
  const std::size_t position = texte.find(separateur);
  if (position == std::wstring::npos) return entierAGauche ? std::wstring() : texte;
  return texte.substr(position + 1);
}

std::wstring StringUtils::EchappePourSQL(std::wstring const& texte) {
  std::wstring resultat;
  // Each quote is doubled, so "l'an" becomes "l''an". The extra eighth of capacity leaves room for
  // the doubles.
  resultat.reserve(texte.size() + texte.size() / 8);
  for (wchar_t c : texte) {
    resultat += c;
    if (c == L'\'') resultat += c;
  }
  return resultat;
}

bool StringUtils::isIP(std::wstring const& texte) {
  std::wistringstream flux(texte);
  std::wstring parties[4];
  std::getline(flux, parties[0], L'.');
  std::getline(flux, parties[1], L'.');
  std::getline(flux, parties[2], L'.');
  // The fourth part takes the rest of the text, further dots included.
  std::getline(flux, parties[3]);
  if (flux.fail()) return false;  // fewer than four parts
  return std::all_of(std::begin(parties), std::end(parties),
                     [](std::wstring const& partie) { return from_wstring<unsigned int>(partie) < 256; });
}

bool StringUtils::isNumeroZYL(std::wstring const& texte, wchar_t premier) {
  // Exactly 13 characters, the first being premier, each a digit or a capital A to Z.
  return texte.size() == 13 && texte.front() == premier &&
         std::all_of(texte.begin(), texte.end(), [](wchar_t c) { return estChiffre(c) || estMajusculeAscii(c); });
}

bool StringUtils::isEmail(std::wstring const& texte) {
  static const std::wregex motif(
      LR"re(^(?:[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f\s]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re",
      std::regex_constants::ECMAScript);
  // The length cap is min(254, 1000) = 254 characters.
  return correspondEntierement(texte, motif, longueurMaxEmail);
}

}  // namespace zyl
