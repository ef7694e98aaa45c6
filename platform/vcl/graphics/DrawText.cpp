/*
 * Lays out and draws text in a box the way Windows' DrawText does, on a TCanvas. The text is first
 * tab-expanded, then stripped of its '&' signs with one underline index kept. It is then split
 * into paragraphs, wrapped by coupe and shortened by elide, and each step moves the underline
 * index along with the characters it keeps. Widths come from the canvas font's metrics through
 * Mesure. The lines are then either only measured for DT_CALCRECT, or drawn one line height apart
 * between Changing and Changed.
 */
#include "vcl/graphics/DrawText.h"

#include <QFontMetrics>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Surface.h"

namespace vcl {

namespace {

// A laid-out line and the index of its underlined character, counted in the line's own characters;
// coupe and DrawText rebase that index whenever they cut text, and elide clears it when its
// character is dropped.
struct Ligne {
  std::wstring texte;
  int souligne = -1;  // index of the underlined character, -1 for none
};

struct Texte {
  std::wstring texte;
  int souligne = -1;
};

// "&x" underlines x, "&&" is "&", a final "&" disappears.
Texte prefixes(const std::wstring& source, bool traiter) {
  if (!traiter) return {source, -1};
  Texte t;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] != L'&') {
      t.texte += source[i];
      continue;
    }
    if (i + 1 >= source.size()) break;
    ++i;
    // Only the first '&x' underlines, and an escaped '&&' never does: "A&&B&c" gives "A&Bc" with
    // index 3 underlined.
    if (source[i] != L'&' && t.souligne < 0) t.souligne = static_cast<int>(t.texte.size());
    t.texte += source[i];
  }
  return t;
}

// Each tab becomes blanks up to the next multiple of 8 characters, counted from the start of the
// whole text: "ab\t" gives "ab" and six blanks.
std::wstring tabulations(const std::wstring& texte) {
  std::wstring r;
  for (wchar_t c : texte) {
    if (c == L'\t') {
      do r += L' ';
      while (r.size() % 8 != 0);
    } else {
      r += c;
    }
  }
  return r;
}

// Keeps a reference to the metrics, so a Mesure must not outlive the QFontMetrics it was built on;
// in DrawText both are locals, built in that order.
class Mesure {
 public:
  explicit Mesure(const QFontMetrics& m) : m_(m) {}
  int largeur(const std::wstring& t) const { return m_.horizontalAdvance(QString::fromStdWString(t)); }

 private:
  const QFontMetrics& m_;
};

// The lines of a paragraph wrapped at blanks to `largeur` pixels; with
// `couperMots` a word wider than that is broken after its last character
// that fits (one character at least).
void coupe(const Ligne& paragraphe, int largeur, bool couperMots, const Mesure& mesure, std::vector<Ligne>& lignes) {
  const std::wstring& t = paragraphe.texte;
  std::size_t debut = 0;
  while (true) {
    // Longest run of whole words from `debut` that fits.
    std::size_t fin = debut;  // end of the last word that fits
    std::size_t i = debut;
    while (i < t.size()) {
      std::size_t finMot = i;
      while (finMot < t.size() && t[finMot] == L' ') ++finMot;
      while (finMot < t.size() && t[finMot] != L' ') ++finMot;
      // The first word of a line is always taken, even when wider than the box, so each pass
      // advances. With 10-pixel characters and a 50-pixel box, "aa bb cc" gives "aa bb" (50 is not
      // above 50), then "cc".
      if (fin > debut && mesure.largeur(t.substr(debut, finMot - debut)) > largeur) break;
      fin = finMot;
      i = finMot;
    }
    // Only an empty paragraph gets here, and it still yields one empty line.
    if (fin == debut) fin = t.size();
    if (couperMots && mesure.largeur(t.substr(debut, fin - debut)) > largeur) {
      std::size_t n = 1;
      while (debut + n < fin && mesure.largeur(t.substr(debut, n + 1)) <= largeur) ++n;
      fin = debut + n;
    }
    Ligne l{t.substr(debut, fin - debut), -1};
    // The underline goes to the line holding its character; one on a blank dropped at the break is
    // lost.
    if (paragraphe.souligne >= static_cast<int>(debut) && paragraphe.souligne < static_cast<int>(fin)) {
      l.souligne = paragraphe.souligne - static_cast<int>(debut);
    }
    lignes.push_back(l);
    // The blanks where the line breaks are dropped.
    debut = fin;
    while (debut < t.size() && t[debut] == L' ') ++debut;
    if (debut >= t.size()) break;
  }
}

// Drops characters from the end until the rest plus "..." fits; if nothing fits, "..." alone is
// returned, even when wider than the box.
std::wstring elide(const std::wstring& t, int largeur, const Mesure& mesure) {
  if (mesure.largeur(t) <= largeur) return t;
  std::wstring debut = t;
  while (!debut.empty() && mesure.largeur(debut + L"...") > largeur) debut.pop_back();
  return debut + L"...";
}

}  // namespace

// Returns the text's height, or for a single line placed with DT_VCENTER or DT_BOTTOM, the
// distance from the box's top to that line's bottom.
int TCanvas::DrawText(const std::wstring& text, TRect& rect, unsigned format) {
  const QFontMetrics m(detail::qfont(*Font()));
  const Mesure mesure(m);
  const int hauteurLigne = m.ascent() + m.descent() + ((format & DT_EXTERNALLEADING) ? m.leading() : 0);
  const bool uneLigne = (format & DT_SINGLELINE) != 0;

  // Tabs are expanded before the '&' signs are removed, so an '&' still counts toward the tab
  // columns.
  Texte source = prefixes((format & DT_EXPANDTABS) ? tabulations(text) : text,
                          (format & DT_NOPREFIX) == 0);
  // DT_HIDEPREFIX still removes the '&' signs and only drops the underline.
  if (format & DT_HIDEPREFIX) source.souligne = -1;

  // Paragraphs.
  std::vector<Ligne> paragraphes;
  if (uneLigne) {
    Ligne l;
    for (std::size_t i = 0; i < source.texte.size(); ++i) {
      const wchar_t c = source.texte[i];
      if (c == L'\r' || c == L'\n') continue;
      // CR and LF are removed here, so the underline index is recounted over the characters kept.
      if (static_cast<int>(i) == source.souligne) l.souligne = static_cast<int>(l.texte.size());
      l.texte += c;
    }
    if (!l.texte.empty()) paragraphes.push_back(l);
  } else if (!source.texte.empty()) {
    std::size_t debut = 0;
    while (true) {
      const std::size_t fin = source.texte.find_first_of(L"\r\n", debut);
      Ligne l{source.texte.substr(debut, fin == std::wstring::npos ? std::wstring::npos : fin - debut), -1};
      const int fini = fin == std::wstring::npos ? static_cast<int>(source.texte.size()) : static_cast<int>(fin);
      if (source.souligne >= static_cast<int>(debut) && source.souligne < fini) {
        l.souligne = source.souligne - static_cast<int>(debut);
      }
      paragraphes.push_back(l);
      if (fin == std::wstring::npos) break;
      debut = fin + 1;
      // CR LF counts as one break. A trailing break leaves a last empty paragraph: "a\n" gives "a"
      // and "", two lines high.
      if (source.texte[fin] == L'\r' && debut < source.texte.size() && source.texte[debut] == L'\n') ++debut;
    }
  }

  // The box's edges in 64 bits: near the ends of int, its width, centre and
  // the lines below it leave the range of int. What goes back into the
  // rectangle saturates.
  const std::int64_t gauche = rect.Left, haut = rect.Top, droite = rect.Right, bas = rect.Bottom;
  const int largeurBoite = detail::borneInt(droite - gauche);
  std::vector<Ligne> lignes;
  for (const Ligne& p : paragraphes) {
    if ((format & DT_WORDBREAK) && !uneLigne) {
      coupe(p, largeurBoite, (format & DT_EDITCONTROL) != 0, mesure, lignes);
    } else {
      lignes.push_back(p);
    }
  }
  // Each of the three ellipsis flags shortens a line at its end.
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    for (Ligne& l : lignes) {
      const std::wstring court = elide(l.texte, largeurBoite, mesure);
      if (court != l.texte) {
        // An underline on or after the first dot of "..." has no character left to mark.
        if (l.souligne >= static_cast<int>(court.size()) - 3) l.souligne = -1;
        l.texte = court;
      }
    }
  }

  int plusLarge = 0;
  std::vector<int> largeurs;
  for (const Ligne& l : lignes) {
    largeurs.push_back(mesure.largeur(l.texte));
    plusLarge = std::max(plusLarge, largeurs.back());
  }
  const std::int64_t hauteurTexte = static_cast<std::int64_t>(lignes.size()) * hauteurLigne;

  if (lignes.empty()) {
    // No text: nothing drawn; a single line still measures one line high.
    if (format & DT_CALCRECT) {
      rect.Right = rect.Left;
      rect.Bottom = detail::borneInt(haut + (uneLigne ? hauteurLigne : 0));
    }
    return hauteurLigne;
  }
  if (format & DT_CALCRECT) {
    if ((format & DT_WORDBREAK) && !uneLigne) {
      // With wrapping, the box's width is kept unless a word that could not be broken made a line
      // wider.
      rect.Right = detail::borneInt(gauche + std::max(largeurBoite, plusLarge));
    } else {
      rect.Right = detail::borneInt(gauche + plusLarge);
    }
    rect.Bottom = detail::borneInt(haut + hauteurTexte);
    return detail::borneInt(hauteurTexte);
  }

  std::int64_t y = haut;
  if (uneLigne && (format & DT_VCENTER)) {
    // Top 0, bottom 100 and a line height of 16 give y = 42.
    y = (haut + bas - hauteurLigne) / 2;
  } else if (uneLigne && (format & DT_BOTTOM)) {
    y = bas - hauteurLigne;
  }
  const std::int64_t yDebut = y;
  if (!lignes.empty()) {
    Changing();
    const bool opaque = detail::CanvasInterne::fondOpaque(*this);
    const TRect* clip = (format & DT_NOCLIP) ? nullptr : &rect;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      std::int64_t x = gauche;
      if (format & DT_CENTER) {
        // DT_CENTER wins over DT_RIGHT; left 0, right 100 and a 30-pixel line give x = 35.
        x = (gauche + droite - largeurs[i]) / 2;
      } else if (format & DT_RIGHT) {
        x = droite - largeurs[i];
      }
      // Empty lines are passed on only when the background is opaque, but every line still takes
      // its line height.
      if (!lignes[i].texte.empty() || opaque) {
        detail::CanvasInterne::texte(*this, x, y, lignes[i].texte, clip, opaque, lignes[i].souligne);
      }
      y += hauteurLigne;
    }
    Changed();
  }
  // With the centring example above, this returns 42 + 16 - 0 = 58.
  if (uneLigne && (format & (DT_VCENTER | DT_BOTTOM))) return detail::borneInt(yDebut + hauteurLigne - haut);
  return detail::borneInt(hauteurTexte);
}

}  // namespace vcl
