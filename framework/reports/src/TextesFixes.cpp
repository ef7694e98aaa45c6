/*
 * Defines the text shapes whose content comes from a stored string or from report state. Each
 * variant registers itself under the name its getTypeName returns, and each extends Text's Load,
 * Save and CopieAttributs by calling the parent's version first and then handling its own fields.
 * Counter, DateText, NumPage, NbrPages and NumBande override getString, so Text::DrawText prints
 * the band's counter, the current date or time, the page numbers or the band pass, with 0 standing
 * in when there is no band. GroupBox draws an offset frame and then its text.
 */
#include "zyl/etats/TextesFixes.h"

#include "zyl/date.h"
#include "zyl/datetime.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/fabrique.h"
#include "zyl/time.h"

namespace zyl::etats {

namespace {

EnregistreForme<Fixed> const enregistreFixed(L"Fixed");
EnregistreForme<GroupBox> const enregistreGroupBox(L"GroupBox");
EnregistreForme<Counter> const enregistreCounter(L"Counter");
EnregistreForme<DateText> const enregistreDateText(L"DateText");
EnregistreForme<NumPage> const enregistreNumPage(L"NumPage");
EnregistreForme<NbrPages> const enregistreNbrPages(L"NbrPages");
EnregistreForme<NumBande> const enregistreNumBande(L"NumBande");

}  // namespace

std::wstring Fixed::getTypeName() const { return L"Fixed"; }

// The text is copied only when the target is also a Fixed.
void Fixed::CopieAttributs(forme* autre) const {
  Text::CopieAttributs(autre);
  if (auto* const f = dynamic_cast<Fixed*>(autre)) f->texte_ = texte_;
}

void Fixed::Load(params::param& p) {
  Text::Load(p);
  texte_ = cles::texte(p, L"Texte");
}

void Fixed::Save(params::param& p) const {
  Text::Save(p);
  cles::ecrisTexte(p, L"Texte", texte_);
}

std::wstring GroupBox::getTypeName() const { return L"GroupBox"; }

void GroupBox::CopieAttributs(forme* autre) const {
  Fixed::CopieAttributs(autre);
  if (auto* const g = dynamic_cast<GroupBox*>(autre)) {
    g->couleurLigne_ = couleurLigne_;
    g->decalX_ = decalX_;
    g->decalY_ = decalY_;
  }
}

// Only the top-left corner moves by the offsets, while the bottom-right corner stays on the
// shape's own edges. For example, with decalX_ 2, a box from 10 to 50 is framed from 12 to 50. The
// base shape's Draw is not called.
void GroupBox::Draw(ecran& e) const {
  e.ChangeCouleurTrace(couleurLigne_);
  e.ChangeCouleurFond(getBackColor());
  e.RectangleEnMM(getGaucheEnMM() + decalX_, getHautEnMM() + decalY_, getDroitEnMM(), getBasEnMM());
  DrawText(e);
}

void GroupBox::Load(params::param& p) {
  Fixed::Load(p);
  couleurLigne_ = cles::couleur(p, L"LineColor");
  decalX_ = cles::reel(p, L"DecalCadreX");
  decalY_ = cles::reel(p, L"DecalCadreY");
}

void GroupBox::Save(params::param& p) const {
  Fixed::Save(p);
  cles::ecrisCouleur(p, L"LineColor", couleurLigne_);
  cles::ecrisMM(p, L"DecalCadreX", decalX_);
  cles::ecrisMM(p, L"DecalCadreY", decalY_);
}

std::wstring Counter::getTypeName() const { return L"Counter"; }

std::wstring Counter::getString() const {
  // Returns the counter that bande::getCompteur takes from the end of the band's master chain.
  return std::to_wstring(getBande() != nullptr ? getBande()->getCompteur() : 0);
}

std::wstring DateText::getTypeName() const { return L"DateText"; }

void DateText::CopieAttributs(forme* autre) const {
  Text::CopieAttributs(autre);
  if (auto* const d = dynamic_cast<DateText*>(autre)) d->type_ = type_;
}

void DateText::Load(params::param& p) {
  Text::Load(p);
  // The stored integer is cast to the date type as is.
  type_ = static_cast<TypeDate>(cles::entier(p, L"TypeDate"));
}

void DateText::Save(params::param& p) const {
  Text::Save(p);
  cles::ecrisEntier(p, L"TypeDate", type_);
}

std::wstring DateText::getString() const {
  // A value outside the three cases gives an empty text.
  switch (type_) {
    case Date:
      return zyl::date().ToString();
    case Heure:
      return zyl::time().ToString();
    case DateHeure:
      return zyl::datetime().ToString();
  }
  return L"";
}

std::wstring NumPage::getTypeName() const { return L"NumPage"; }

void NumPage::CopieAttributs(forme* autre) const {
  Text::CopieAttributs(autre);
  if (auto* const n = dynamic_cast<NumPage*>(autre)) n->separateur_ = separateur_;
}

void NumPage::Load(params::param& p) {
  Text::Load(p);
  separateur_ = cles::texte(p, L"Separateur");
}

void NumPage::Save(params::param& p) const {
  Text::Save(p);
  cles::ecrisTexte(p, L"Separateur", separateur_);
}

// With a separator of "/", page 3 of 12 reads "3/12". With an empty separator, only "3" is shown.
std::wstring NumPage::getString() const {
  bande const* const b = getBande();
  std::wstring texte = std::to_wstring(b != nullptr ? b->getPageCourante() : 0);
  if (!separateur_.empty()) texte += separateur_ + std::to_wstring(b != nullptr ? b->getPagesTotales() : 0);
  return texte;
}

std::wstring NbrPages::getTypeName() const { return L"NbrPages"; }

std::wstring NbrPages::getString() const {
  return std::to_wstring(getBande() != nullptr ? getBande()->getPagesTotales() : 0);
}

std::wstring NumBande::getTypeName() const { return L"NumBande"; }

// Shows the band's pass number, or 0 when there is no band.
std::wstring NumBande::getString() const { return std::to_wstring(getBande() != nullptr ? getBande()->getPasse() : 0); }

}  // namespace zyl::etats
