/*
 * Base of the report shapes: position and size in tenths of a millimetre, fill colour,
 * transparency, Z order, and a name that must be usable as a section name. Draw and UnDraw paint
 * the box on an ecran, and Load and Save move the fields through a params section. Clone asks the
 * factory for a new shape of the same type and copies the fields into it through CopieAttributs,
 * which derived shapes extend.
 */
#include "zyl/etats/forme.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/ecran.h"
#include "zyl/etats/fabrique.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zylwin/xml.h"
#include "couleurs.h"

namespace zyl::etats {

namespace {

// Process-wide: the Z given to the next shape built, and the last number
// used in a generated name.
int prochainZ = 0;
// Grows with every generated name and never restarts within the process.
int compteurNoms = 0;

using detail::kBlanc;

// Checks run in order: empty, reserved, then the XML name rule.
void verifieNom(std::wstring const& nom) {
  if (nom.empty()) throw except::ZYLException(L"Saisie d'une forme", L"Le nom de la forme doit être saisi", L"");
  // A band reads a subsection of this name as its own settings: a shape so
  // named would be lost at the next reading.
  if (nom == L"Params") throw except::ZYLException(L"Saisie d'une forme", L"Ce nom de forme est réservé", L"");
  // The name is that of the shape's section in the definition file.
  if (!zylwin::xml::estNomXml(nom))
    throw except::ZYLException(L"Saisie d'une forme",
                               L"Le nom de la forme " + nom +
                                   L" doit commencer par une lettre ou « _ » et ne contenir que des lettres, des "
                                   L"chiffres, « _ », « - » et « . »",
                               L"");
}

// The sum, held at the bounds of int.
std::int32_t ajoute(std::int32_t a, std::int32_t b) {
  // Widens to 64 bits before adding, so INT_MAX + 2 gives INT_MAX instead of overflowing.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// An empty name is replaced by a generated one. Each shape takes the current prochainZ, so later
// shapes get higher Z.
forme::forme(bande* b, std::wstring const& nom) : nom_(nom), z_(prochainZ), bande_(b) {
  if (nom_.empty()) {
    FindName();
  } else {
    verifieNom(nom_);
  }
  ++prochainZ;
}

forme::forme(bande* b, std::wstring const& nom, double gaucheMM, double hautMM, double largeurMM, double hauteurMM,
             unsigned couleurFond, bool transparent)
    : gauche_(dixiemesInt(gaucheMM)),
      haut_(dixiemesInt(hautMM)),
      largeur_(dixiemesNonSignes(largeurMM)),
      hauteur_(dixiemesNonSignes(hauteurMM)),
      nom_(nom),
      couleurFond_(couleurFond),
      transparent_(transparent),
      z_(prochainZ),
      bande_(b) {
  // Here an empty name stays empty; FindName is not called.
  if (!nom_.empty()) verifieNom(nom_);
  ++prochainZ;
}

forme::~forme() = default;

void forme::CopieAttributs(forme* autre) const {
  // The copy is offset by 2 tenths, i.e. 0.2 mm right and down. It takes the same Z, not a new
  // one.
  autre->gauche_ = ajoute(gauche_, 2);
  autre->haut_ = ajoute(haut_, 2);
  autre->largeur_ = largeur_;
  autre->hauteur_ = hauteur_;
  autre->couleurFond_ = couleurFond_;
  autre->transparent_ = transparent_;
  autre->z_ = z_;
}

void forme::Draw(ecran& e) const {
  // A transparent shape paints nothing here. Otherwise the fill and outline share the background
  // colour.
  if (transparent_) return;
  e.ChangeCouleurFond(couleurFond_);
  e.ChangeCouleurTrace(couleurFond_);
  e.RectangleEnMM(getGaucheEnMM(), getHautEnMM(), getDroitEnMM(), getBasEnMM());
}

void forme::UnDraw(ecran& e) const {
  // Paints white over the box whatever the shape's transparency.
  e.ChangeCouleurFond(kBlanc);
  e.ChangeCouleurTrace(kBlanc);
  e.RectangleEnMM(getGaucheEnMM(), getHautEnMM(), getDroitEnMM(), getBasEnMM());
}

void forme::Load(params::param& p) {
  gauche_ = dixiemesInt(cles::reel(p, L"Left"));
  haut_ = dixiemesInt(cles::reel(p, L"Top"));
  largeur_ = dixiemesNonSignes(cles::reel(p, L"Width"));
  hauteur_ = dixiemesNonSignes(cles::reel(p, L"Height"));
  couleurFond_ = cles::couleur(p, L"BackColor");
  transparent_ = cles::booleen(p, L"Transparent");
  // The name and Type are not read here; Save writes Type so the factory can rebuild the shape.
  z_ = cles::entier(p, L"ZOrder");
}

void forme::Save(params::param& p) const {
  cles::ecrisTexte(p, L"Type", getTypeName());
  cles::ecrisMM(p, L"Left", gauche_ / 10.0);
  cles::ecrisMM(p, L"Top", haut_ / 10.0);
  cles::ecrisMM(p, L"Width", getLargeurEnMM());
  cles::ecrisMM(p, L"Height", getHauteurEnMM());
  cles::ecrisCouleur(p, L"BackColor", couleurFond_);
  cles::ecrisBooleen(p, L"Transparent", transparent_);
  cles::ecrisEntier(p, L"ZOrder", z_);
}

void forme::setNom(std::wstring const& nom) {
  verifieNom(nom);
  nom_ = nom;
}

void forme::FindName() {
  // Only an empty name is replaced, e.g. "Forme3" when two names were generated before.
  if (nom_.empty()) nom_ = L"Forme" + std::to_wstring(++compteurNoms);
}

void forme::setPositionEnMM(double gaucheMM, double hautMM) {
  gauche_ = dixiemesInt(gaucheMM);
  haut_ = dixiemesInt(hautMM);
}

void forme::setTailleEnMM(double largeurMM, double hauteurMM) {
  largeur_ = dixiemesNonSignes(largeurMM);
  hauteur_ = dixiemesNonSignes(hauteurMM);
}

void forme::DeplaceEnMM(double dx, double dy) {
  // In tenths: gauche + dx × 10, truncated after the addition.
  gauche_ = dixiemesInt((gauche_ + dx * 10.0) / 10.0);
  haut_ = dixiemesInt((haut_ + dy * 10.0) / 10.0);
}

void forme::setZ(int z) {
  z_ = z;
  // The owning band re-sorts its shapes so the new Z takes effect at once.
  if (bande_ != nullptr) bande_->TrieFormes();
}

void forme::Up() {
  // Z stops at 0 going up and is capped at INT_MAX going down.
  if (z_ > 0) --z_;
}

void forme::Down() { z_ = ajoute(z_, 1); }

bool forme::isClickedEnMM(double x, double y) const {
  // The edges count as inside.
  return getGaucheEnMM() <= x && x <= getDroitEnMM() && getHautEnMM() <= y && y <= getBasEnMM();
}

std::unique_ptr<forme> forme::Clone() const {
  // The new shape is built with a generated name and its own Z, which CopieAttributs then
  // overwrites with this shape's Z.
  std::unique_ptr<forme> copie = fabrique::CreeForme(bande_, getTypeName(), L"");
  CopieAttributs(copie.get());
  return copie;
}

}  // namespace zyl::etats
