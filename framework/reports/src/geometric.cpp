/*
 * Adds a line colour to forme and defines the ellipse, line, rectangle and alternating rectangle
 * shapes, registered with the factory under the same names getTypeName returns. Most Draw methods
 * let forme fill the box unless the shape is transparent, then set the trace colour to the line
 * colour and draw their outline. RectangleAlternant instead switches its fill between two colours
 * from one drawing to the next.
 */
#include "zyl/etats/geometric.h"

#include <cmath>

#include "zyl/etats/cles.h"
#include "zyl/etats/ecran.h"
#include "zyl/log.h"
#include "zyl/params/param.h"

namespace zyl::etats {

namespace {

// Namespace-scope objects, constructed when the library is loaded; each name matches getTypeName,
// so Clone and Load find the creator.
EnregistreForme<Ellipse> const enregistreEllipse(L"Ellipse");
EnregistreForme<Line> const enregistreLine(L"Line");
EnregistreForme<Rectangle> const enregistreRectangle(L"Rectangle");
EnregistreForme<RectangleAlternant> const enregistreRectangleAlternant(L"RectangleAlternant");

}  // namespace

geometric::geometric(bande* b, std::wstring const& nom) : forme(b, nom) {}

geometric::geometric(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM,
                     double hauteurMM, unsigned couleurFond, unsigned couleurLigne, bool transparent)
    : forme(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM, couleurFond, transparent), couleur_(couleurLigne) {}

void geometric::CopieAttributs(forme* autre) const {
  forme::CopieAttributs(autre);
  // The colour is copied only when the target is itself geometric.
  if (auto* const g = dynamic_cast<geometric*>(autre)) g->couleur_ = couleur_;
}

void geometric::Draw(ecran& e) const {
  forme::Draw(e);
  // Set after forme::Draw, which leaves the trace colour set to the fill colour.
  e.ChangeCouleurTrace(couleur_);
}

void geometric::Load(params::param& p) {
  forme::Load(p);
  couleur_ = cles::couleur(p, L"Couleur");
}

void geometric::Save(params::param& p) const {
  forme::Save(p);
  cles::ecrisCouleur(p, L"Couleur", couleur_);
}

void geometric::filTransparent(ecran& e) const {
  // With no fill the next shape drawn shows only its outline.
  if (isTransparent()) e.ChangeCouleurFond(clNone);
}

Ellipse::Ellipse(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM,
                 double hauteurMM, unsigned couleurFond, unsigned couleurLigne)
    : geometric(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM, couleurFond, couleurLigne, true) {}

std::wstring Ellipse::getTypeName() const { return L"Ellipse"; }

void Ellipse::Draw(ecran& e) const {
  // A non-transparent ellipse first gets its box filled by forme::Draw, then the ellipse is drawn
  // over it.
  geometric::Draw(e);
  filTransparent(e);
  e.EllipseEnMM(getGaucheEnMM(), getHautEnMM(), getDroitEnMM(), getBasEnMM());
}

Line::Line(bande* b, std::wstring const& nom, double x1, double y1, double x2, double y2, unsigned couleurLigne)
    : geometric(b, nom, x1, y1, std::fabs(x2 - x1), std::fabs(y2 - y1), 0, couleurLigne, true) {}

std::wstring Line::getTypeName() const { return L"Line"; }

void Line::Draw(ecran& e) const {
  geometric::Draw(e);
  e.LigneEnMM(getGaucheEnMM(), getHautEnMM(), getDroitEnMM(), getBasEnMM());
}

Rectangle::Rectangle(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM,
                     double hauteurMM, unsigned couleurFond, unsigned couleurLigne)
    : geometric(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM, couleurFond, couleurLigne, false) {}

std::wstring Rectangle::getTypeName() const { return L"Rectangle"; }

void Rectangle::Draw(ecran& e) const {
  geometric::Draw(e);
  filTransparent(e);
  e.RectangleEnMM(getGaucheEnMM(), getHautEnMM(), getDroitEnMM(), getBasEnMM());
}

RectangleAlternant::RectangleAlternant(bande* b, std::wstring const& nom) : Rectangle(b, nom) {}

RectangleAlternant::RectangleAlternant(bande* b, std::wstring const& nom, double gaucheMM, double hautMM,
                                       double largeurMM, double hauteurMM, unsigned couleurFond,
                                       unsigned couleurLigne)
    : Rectangle(b, nom, gaucheMM, hautMM, largeurMM, hauteurMM, couleurFond, couleurLigne) {}

std::wstring RectangleAlternant::getTypeName() const { return L"RectangleAlternant"; }

void RectangleAlternant::CopieAttributs(forme* autre) const {
  geometric::CopieAttributs(autre);
  if (auto* const r = dynamic_cast<RectangleAlternant*>(autre)) r->couleur2_ = couleur2_;
}

void RectangleAlternant::Draw(ecran& e) const {
  // Alternates on each call. After a draw in the back colour the next one uses couleur2_, then the
  // back colour again. If couleur2_ equals the back colour, every draw uses it. Transparency is
  // not checked here.
  unsigned const fond = dernierFond_ == getBackColor() ? couleur2_ : getBackColor();
  dernierFond_ = fond;
  double const gauche = getGaucheEnMM();
  double const haut = getHautEnMM();
  double const droit = getDroitEnMM();
  double const bas = getBasEnMM();
  e.ChangeCouleurFond(fond);
  // The first pass fills the box with no visible border. The second keeps the same fill and adds
  // the outline in the line colour.
  e.ChangeCouleurTrace(fond);
  e.RectangleEnMM(gauche, haut, droit, bas);
  e.ChangeCouleurTrace(getLineColor());
  e.RectangleEnMM(gauche, haut, droit, bas);
}

void RectangleAlternant::Load(params::param& p) {
  geometric::Load(p);
  couleur2_ = cles::couleur(p, L"BackColor2");
  // Logs the raw stored text and the colour read from it.
  log::debug(cles::texte(p, L"BackColor2"));
  log::debug(std::to_wstring(couleur2_));
}

void RectangleAlternant::Save(params::param& p) const {
  geometric::Save(p);
  cles::ecrisCouleur(p, L"BackColor2", couleur2_);
}

}  // namespace zyl::etats
