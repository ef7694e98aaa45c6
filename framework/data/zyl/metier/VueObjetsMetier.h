// A row set over a list of business objects in memory, one object a row, read
// by field name only: the report engine prints lists of objects through it.
//
// The view lists no column (NombreColonnes is 0, ColonneExiste is false,
// column numbers give null values); code that needs named columns over
// objects uses the CSV view built from them. The objects are shared, not
// copied: the view sees their later changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/Vue.h"

namespace zyl::metier {

class Objet;

class VueObjetsMetier : public bd::Vue {
 public:
  // No object: EstFini at once.
  VueObjetsMetier();
  // The objects in that order, the first one current.
  explicit VueObjetsMetier(std::vector<boost::shared_ptr<Objet>> const& objets);
  explicit VueObjetsMetier(boost::shared_ptr<Objet> const& objet);
  ~VueObjetsMetier() override;

  int NombreColonnes() const override { return 0; }
  int NombreLignes() const override;
  std::wstring NomColonne(int) const override { return {}; }
  Variant ValeurColonne(int) const override;
  // The field of the current object (Objet::get: a missing field gives the
  // null value and an information line); the null value past the end or on
  // a null object.
  Variant ValeurColonne(std::wstring const& champ) const override;
  void Premier() const override { courant = 0; }
  bool EstFini() const override { return courant >= objets.size(); }
  // Past the end the position stays there.
  void Suivant() const override;
  // On the first object the position stays there.
  void Precedent() const override;
  // Object n (from 0) becomes current; n equal to the number of objects, or
  // beyond it, or negative, means past the end.
  void DeplaceSur(int ligne) const override;
  bool ColonneExiste(std::wstring const&) const override { return false; }

  int TailleColonne(int) const { return 0; }
  int TailleColonne(std::wstring const&) const { return 0; }

 private:
  std::vector<boost::shared_ptr<Objet>> objets;
  mutable std::size_t courant = 0;
};

}  // namespace zyl::metier
