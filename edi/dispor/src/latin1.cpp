/*
 * Rewrites each wide character into printable ISO 8859-1 in one left-to-right pass. Control
 * characters and Latin-1 are handled first. A combining mark then folds into the letter just
 * written, through the compositions table. Other letters fall back to their base letter from
 * lettresDeBase, and anything left becomes '.'.
 */
#include "latin1.h"

#include <algorithm>

namespace zyl::dispor::latin1 {

namespace {

struct LettreDeBase {
  char32_t caractere;
  unsigned char base;
};

struct Composition {
  unsigned char base;
  char16_t marque;
  unsigned char resultat;
};

#include "latin1_table.inc"

bool estControle(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool estLettreLatin1(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == 0xAA || c == 0xB5 || c == 0xBA ||
         (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The blocks of combining marks that follow the letter they accent.
bool estMarqueCombinante(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// 0 when the letter has no Latin-1 base letter.
char32_t lettreDeBase(char32_t c) {
  // lower_bound needs lettresDeBase sorted by caractere; an unsorted table would miss entries.
  auto const trouve = std::lower_bound(std::begin(lettresDeBase), std::end(lettresDeBase), c,
                                       [](LettreDeBase const& l, char32_t v) { return l.caractere < v; });
  return trouve != std::end(lettresDeBase) && trouve->caractere == c ? trouve->base : 0;
}

// 0 when the letter and the mark make no Latin-1 letter.
char32_t compose(char32_t base, char32_t marque) {
  for (Composition const& c : compositions) {
    if (c.base == base && c.marque == marque) return c.resultat;
  }
  return 0;
}

}  // namespace

std::wstring depuis(std::wstring_view texte, bool& remplace) {
  std::wstring resultat;
  resultat.reserve(texte.size());
  for (wchar_t const w : texte) {
    char32_t const c = static_cast<char32_t>(w);
    // Tested before the <= 0xFF case, since DEL and C1 (0x7F to 0x9F) lie in that range and would
    // otherwise pass through.
    if (estControle(c)) {
      resultat += L' ';
      remplace = true;
    } else if (c <= 0xFF) {
      resultat += w;
    } else if (estMarqueCombinante(c) && !resultat.empty() && estLettreLatin1(resultat.back())) {
      if (char32_t const compose_ = compose(resultat.back(), c); compose_ != 0) {
        // The composed letter replaces the one written; a pair that composes to nothing drops only
        // the mark.
        resultat.back() = static_cast<wchar_t>(compose_);
      } else {
        remplace = true;
      }
    } else if (char32_t const base = lettreDeBase(c); base != 0) {
      resultat += static_cast<wchar_t>(base);
      remplace = true;
    } else {
      resultat += L'.';
      remplace = true;
    }
  }
  return resultat;
}

}  // namespace zyl::dispor::latin1
