/*
 * A report shape that draws its text as a bar code instead of letters, registered under the type
 * name "BarCode". Draw fills the box with the background colour (white when the shape is
 * transparent). It then has the device draw the symbol in black from the text, the stored
 * symbology and the legend flag. Load and Save keep those two under "TypeCB" and "Legende", beside
 * the text shape's own keys.
 */
#include "zyl/etats/BarCode.h"

#include "zyl/etats/cles.h"
#include "zyl/params/param.h"
#include "couleurs.h"

namespace zyl::etats {

namespace {

EnregistreForme<BarCode> const enregistreBarCode(L"BarCode");

using detail::kBlanc;
constexpr unsigned kNoir = 0;

}  // namespace

BarCode::BarCode(bande* b, std::wstring const& nom) : ObjText(b, nom) {}

BarCode::BarCode(bande* b, std::wstring const& nom, std::wstring const& nomPolice)
    : ObjText(b, nom, police(nomPolice, 5, kNoir)) {}

BarCode::BarCode(bande* b, std::wstring const& nom, std::wstring const& nomPolice, double gaucheMM, double hautMM,
                 double largeurMM, double hauteurMM)
    : ObjText(b, nom, gaucheMM, hautMM, police(nomPolice, hauteurMM, kNoir), kBlanc, false, 0, false, false) {
  setTailleEnMM(largeurMM, hauteurMM);
}

std::wstring BarCode::getTypeName() const { return L"BarCode"; }

void BarCode::CopieAttributs(forme* autre) const {
  ObjText::CopieAttributs(autre);
  if (auto* const c = dynamic_cast<BarCode*>(autre)) {
    c->typeCB_ = typeCB_;
    c->legende_ = legende_;
  }
}

void BarCode::Draw(ecran& e) const {
  double const gauche = getGaucheEnMM();
  double const haut = getHautEnMM();
  double const droit = getDroitEnMM();
  double const bas = getBasEnMM();
  e.ChangePolice(getFont());
  e.orientation = getOrientation();
  // Pen and brush both take the background so the rectangle covers the box without a contrasting
  // outline; the black pair set afterwards is what the device lays the bars with.
  unsigned const fond = isTransparent() ? kBlanc : getBackColor();
  e.ChangeCouleurTrace(fond);
  e.ChangeCouleurFond(fond);
  e.RectangleEnMM(gauche, haut, droit, bas);
  e.ChangeCouleurTrace(kNoir);
  e.ChangeCouleurFond(kNoir);
  e.CodeBarreEnMM(gauche, haut, droit, bas, getString(), legende_, typeCB_);
}

void BarCode::Load(params::param& p) {
  ObjText::Load(p);
  typeCB_ = cles::texte(p, L"TypeCB");
  legende_ = cles::booleen(p, L"Legende");
}

void BarCode::Save(params::param& p) const {
  ObjText::Save(p);
  cles::ecrisTexte(p, L"TypeCB", typeCB_);
  cles::ecrisBooleen(p, L"Legende", legende_);
}

bool BarCode::ChargePolice() const { return false; }

}  // namespace zyl::etats
