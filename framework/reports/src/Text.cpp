/*
 * Draws a text shape: an optional frame, then the text made of prefix, the string returned by
 * getString and suffix, in the shape's font, orientation and alignment. Load and Save carry the
 * font and the text settings through flat keys after the base shape's own keys. Draw paints the
 * base shape first and then the text, while DrawText is kept separate so that other shapes can
 * reuse it.
 */
#include "zyl/etats/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zyl/etats/cles.h"
#include "zyl/params/param.h"

namespace zyl::etats {

namespace {

// Points read as a decimal number keep their integer part.
std::int32_t taille(double points) {
  using limites = std::numeric_limits<std::int32_t>;
  // Sizes are truncated and clamped to the int32 range. For example, 10.9 becomes 10.
  return static_cast<std::int32_t>(std::clamp(std::trunc(points), double{limites::min()}, double{limites::max()}));
}

// A backslash followed by n, as typed in a fixed text, starts a new line.
std::wstring sautsDeLigne(std::wstring texte) {
  // The search resumes one character after the replacement, since the text has shrunk by one
  // there. For example, the text a\nb written with a literal backslash becomes "a", a line break,
  // then "b".
  for (std::size_t i = texte.find(L"\\n"); i != std::wstring::npos; i = texte.find(L"\\n", i + 1))
    texte.replace(i, 2, 1, L'\n');
  return texte;
}

}  // namespace

Text::Text(bande* b, std::wstring const& nom) : forme(b, nom) {}

Text::Text(bande* b, std::wstring const& nom, police const& p) : forme(b, nom), font_(p) {}

// The base shape starts with a width and height of 0.
Text::Text(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, police const& p, unsigned couleurFond,
           bool transparent, int orientation, bool clipped, bool retourALaLigne)
    : forme(b, nom, gaucheMM, hautMM, 0, 0, couleurFond, transparent),
      font_(p),
      orientation_(orientation),
      clipped_(clipped),
      wordWrap_(retourALaLigne) {}

Text::~Text() = default;

void Text::CopieAttributs(forme* autre) const {
  forme::CopieAttributs(autre);
  auto* const t = dynamic_cast<Text*>(autre);
  if (t == nullptr) return;
  t->font_ = font_;
  t->cadre_ = cadre_;
  t->orientation_ = orientation_;
  t->clipped_ = clipped_;
  t->alignement_ = alignement_;
  t->wordWrap_ = wordWrap_;
  t->prefixe_ = prefixe_;
  t->suffixe_ = suffixe_;
}

void Text::Draw(ecran& e) const {
  forme::Draw(e);
  DrawText(e);
}

// The font name is loaded and saved only when this returns true, which it always does here.
bool Text::ChargePolice() const { return true; }

void Text::Load(params::param& p) {
  forme::Load(p);
  // Only the font's fields are overwritten, so a font given to the constructor keeps whatever the
  // keys do not set.
  if (ChargePolice()) font_.setNom(cles::texte(p, L"FontName"));
  font_.setTaille(taille(cles::reel(p, L"FontSize")));
  font_.IntStyle(cles::nonSigne(p, L"FontStyle"));
  font_.setCouleur(cles::couleur(p, L"TextColor"));
  cadre_ = cles::booleen(p, L"Cadre");
  orientation_ = cles::entier(p, L"Orientation");
  clipped_ = cles::booleen(p, L"Clipped");
  // The stored integer is cast to the alignment type as is.
  alignement_ = static_cast<AligneTexte>(cles::entier(p, L"Alignement"));
  wordWrap_ = cles::booleen(p, L"WordWrap");
  prefixe_ = cles::texte(p, L"Prefixe");
  suffixe_ = cles::texte(p, L"Suffixe");
}

void Text::Save(params::param& p) const {
  forme::Save(p);
  if (ChargePolice()) cles::ecrisTexte(p, L"FontName", font_.getNom());
  cles::ecrisEntier(p, L"FontSize", font_.getTaille());
  cles::ecrisEntier(p, L"FontStyle", font_.StyleInt());
  cles::ecrisCouleur(p, L"TextColor", font_.getCouleur());
  cles::ecrisBooleen(p, L"Cadre", cadre_);
  cles::ecrisEntier(p, L"Orientation", orientation_);
  cles::ecrisBooleen(p, L"Clipped", clipped_);
  cles::ecrisEntier(p, L"Alignement", alignement_);
  cles::ecrisBooleen(p, L"WordWrap", wordWrap_);
  cles::ecrisTexte(p, L"Prefixe", prefixe_);
  cles::ecrisTexte(p, L"Suffixe", suffixe_);
}

void Text::DrawText(ecran& e) const {
  double const x = getGaucheEnMM();
  double const y = getHautEnMM();
  double const l = getLargeurEnMM();
  double const h = getHauteurEnMM();
  if (cadre_) {
    // The frame is drawn in the background colour, used as the line colour.
    e.ChangeCouleurTrace(getBackColor());
    e.RectangleEnMM(x, y, x + l, y + h);
  }
  e.ChangePolice(font_);
  // The orientation stays set on the ecran after this call.
  e.orientation = orientation_;
  e.ChangeCouleurTrace(font_.getCouleur());
  std::wstring const texte = sautsDeLigne(prefixe_ + getString() + suffixe_);
  // When clipped, the text is held to the box's width and height. Otherwise 0 and 0 are passed in
  // their place.
  e.TraceTexteEnMM(x, y, clipped_ ? l : 0, clipped_ ? h : 0, texte, alignement_, wordWrap_);
}

}  // namespace zyl::etats
