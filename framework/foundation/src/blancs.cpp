/*
 * Folds character variants: each blank becomes a plain space, each dash a hyphen, and every other
 * character stays unchanged.
 */
#include "zyl/blancs.h"

#include "zylwin/text.h"

namespace zyl::utils {

bool EstBlanc(wchar_t c) { return zylwin::estBlanc(c); }

// ASCII hyphen, the dashes U+2010 to U+2015, or the minus sign U+2212.
bool EstTrait(wchar_t c) { return c == L'-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212; }

wchar_t LitBlancOuTrait(wchar_t c) {
  if (EstBlanc(c)) return L' ';
  if (EstTrait(c)) return L'-';
  return c;
}

std::wstring LitBlancsEtTraits(std::wstring texte) {
  for (wchar_t& c : texte) c = LitBlancOuTrait(c);
  return texte;
}

}  // namespace zyl::utils
