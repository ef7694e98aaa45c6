#include "zyl/blancs.h"

namespace zyl::utils {

bool EstBlanc(wchar_t c) {
  switch (c) {
    case L' ':
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return (c >= L'\t' && c <= L'\r') || (c >= 0x2000 && c <= 0x200A);
  }
}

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
