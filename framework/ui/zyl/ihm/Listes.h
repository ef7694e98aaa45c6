// Lists of list controls whose items carry business objects or texts: the
// holder an item carries, the functions that fill such a list, empty it with
// its holders, look an item up by key or id and read the objects back, and
// a row-set view over such a list for the report engine.
//
// A list filled by AjouteListe owns the holders it attached: VideListe frees
// them, the list never does. Only a WrapperTObject<metier::Objet> counts as
// a business-object holder; items carrying nothing or another object are
// passed over (or read as null where a position must be kept).
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "vcl/system/Classes.h"
#include "zyl/bd/Vue.h"
#include "zyl/metier/Objet.h"

namespace vcl {
class TStrings;
}  // namespace vcl

class SListControl;

namespace zyl {

// What a list item carries: a shared reference to a business object or to
// a text, dropped when the holder is freed.
template <class T>
class WrapperTObject : public vcl::TObject {
 public:
  explicit WrapperTObject(boost::shared_ptr<T> valeur) : valeur_(std::move(valeur)) {}
  ~WrapperTObject() override = default;

  boost::shared_ptr<T> const& objet() const { return valeur_; }

 private:
  boost::shared_ptr<T> valeur_;
};

using ObjetsMetier = std::vector<boost::shared_ptr<metier::Objet>>;

// Appends one item per object (its Label, a holder sharing it), in order,
// inside one update of the list. The list is not emptied first.
void AjouteListe(vcl::TStrings* liste, ObjetsMetier const& objets);
// Appends one item per pair: the first text shown, a holder over a copy of
// the second.
void AjouteListe(vcl::TStrings* liste, std::vector<std::pair<std::wstring, std::wstring>> const& paires);
// Appends the texts (no object), in vector order or ascending set order.
void AjouteListe(vcl::TStrings* liste, std::vector<std::wstring> const& textes);
void AjouteListe(vcl::TStrings* liste, std::set<std::wstring> const& textes);

// Frees the object of every item that has one, then empties the list.
void VideListe(vcl::TStrings* liste);

// The first item whose business object has this key, or -1.
int IndiceCle(vcl::TStrings const* liste, int cle);
// The first item whose business object's field "id" has this integer
// value, or -1.
int IndexOfId(vcl::TStrings const* liste, int id);

// The business object of an item, or null when it carries none.
boost::shared_ptr<metier::Objet> ObjetDe(vcl::TStrings const* liste, int index);

// Appends the business objects of the items the list reports as selected
// (the current item in single selection, every marked one in multiple
// selection), in item order; items without one are skipped.
void ListeObjetsSelectionnes(ObjetsMetier& objets, SListControl const* liste);
// The vector becomes the items' objects, position by position (null for an
// item that carries no business object).
void ExtraitListe(vcl::TStrings const* liste, ObjetsMetier& objets);

namespace ihm {

// A list of business-object items seen as rows: a column's value of a row
// is the field of that name of the row's object. The list is not owned and
// must outlive the view.
class VueObjetsMetierTStrings : public bd::Vue {
 public:
  VueObjetsMetierTStrings() = default;
  explicit VueObjetsMetierTStrings(vcl::TStrings* liste) : liste_(liste) {}
  ~VueObjetsMetierTStrings() override;

  int NombreColonnes() const override { return 0; }
  int NombreLignes() const override;
  std::wstring NomColonne(int) const override { return {}; }
  Variant ValeurColonne(int) const override { return Variant(); }
  Variant ValeurColonne(std::wstring const& colonne) const override;
  void Premier() const override { position_ = 0; }
  bool EstFini() const override;
  void Suivant() const override;
  void Precedent() const override;
  void DeplaceSur(int ligne) const override;
  bool ColonneExiste(std::wstring const&) const override { return false; }

  int TailleColonne(int) const { return 0; }
  int TailleColonne(std::wstring const&) const { return 0; }
  int Position() const { return position_; }

 private:
  vcl::TStrings* liste_ = nullptr;
  mutable int position_ = 0;
};

}  // namespace ihm
}  // namespace zyl
