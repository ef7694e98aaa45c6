/*
 * Presents a vector of shared objects as a row view: the mutable cursor courant runs from 0 to
 * objets.size(), the last value meaning past the end, and named column reads return the field of
 * the object under it.
 */
#include "zyl/metier/VueObjetsMetier.h"

#include <algorithm>

#include "zyl/metier/Objet.h"

namespace zyl::metier {

VueObjetsMetier::VueObjetsMetier() = default;

VueObjetsMetier::VueObjetsMetier(std::vector<boost::shared_ptr<Objet>> const& objets) : objets(objets) {}

VueObjetsMetier::VueObjetsMetier(boost::shared_ptr<Objet> const& objet) : objets{objet} {}

VueObjetsMetier::~VueObjetsMetier() = default;

int VueObjetsMetier::NombreLignes() const { return static_cast<int>(objets.size()); }

Variant VueObjetsMetier::ValeurColonne(int) const { return Variant(); }

Variant VueObjetsMetier::ValeurColonne(std::wstring const& champ) const {
  if (EstFini() || !objets[courant]) return Variant();
  return objets[courant]->get(champ);
}

void VueObjetsMetier::Suivant() const {
  if (courant < objets.size()) ++courant;
}

void VueObjetsMetier::Precedent() const {
  if (courant > 0 && courant <= objets.size()) --courant;
}

void VueObjetsMetier::DeplaceSur(int ligne) const {
  // A negative row goes past the end, as does one beyond it: with 3 objects, both -1 and 7 set
  // courant to 3.
  courant = ligne < 0 ? objets.size() : std::min(static_cast<std::size_t>(ligne), objets.size());
}

}  // namespace zyl::metier
