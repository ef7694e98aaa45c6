/*
 * Keeps a page's size and margins as converted by dixiemes, and a vertical origin that moves down
 * as content is placed. SautDePage starts a new page and sets the origin back to the top margin.
 */
#include "zyl/etats/ecran.h"

#include "zyl/etats/cles.h"

namespace zyl::etats {

ecran::ecran(double largeurMM, double hauteurMM)
    : largeur(dixiemes(largeurMM)),
      hauteur(dixiemes(hauteurMM)),
      zoom(1, 1),
      origine(0),
      orientation(0),
      margeGauche(0),
      margeDroite(0),
      margeHaut(0),
      margeBas(0) {}

ecran::~ecran() = default;

void ecran::setDimensionsEnMM(double largeurMM, double hauteurMM) {
  largeur = dixiemes(largeurMM);
  hauteur = dixiemes(hauteurMM);
}

void ecran::setLargeurEnMM(double largeurMM) { largeur = dixiemes(largeurMM); }

void ecran::setHauteurEnMM(double hauteurMM) { hauteur = dixiemes(hauteurMM); }

void ecran::SetMargesEnMM(double haut, double bas, double gauche, double droite) {
  margeHaut = dixiemes(haut);
  margeBas = dixiemes(bas);
  margeGauche = dixiemes(gauche);
  margeDroite = dixiemes(droite);
}

void ecran::DecaleOrigineEnDixiemeDeMM(int d) { origine += d; }

// NouvellePage runs before the reset, so it still sees the old origin.
void ecran::SautDePage() {
  NouvellePage();
  origine = margeHaut;
}

// For example, height 2970, origin 1200 and bottom margin 100 leave 1670. The result turns
// negative once the origin passes the bottom margin.
long long ecran::PlaceRestanteEnDixiemeDeMM() const { return hauteur - origine - margeBas; }

void ecran::Zoome(ratio const& facteur) { zoom = facteur; }

void ecran::AvantEfface() {}

void ecran::ApresEfface() {}

}  // namespace zyl::etats
