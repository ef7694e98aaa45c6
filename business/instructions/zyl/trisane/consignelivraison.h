// The depot's catalogue of delivery instruction texts: one row of table
// consignelivraison (id, numero, description). The database gives a new
// row its key and its display number; the library writes only the text.
//
// insert, update and erase send their statement at once on the object's
// own connection, in the caller's transaction if any, and change nothing
// in the object. Errors of the connection reach the caller unchanged.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::trisane {

class consignelivraison : public metier::Objet {
 public:
  consignelivraison(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~consignelivraison() override;

  // Every text, by ascending number.
  static std::vector<boost::shared_ptr<consignelivraison>> Liste(boost::shared_ptr<bd::Sgbd> const& base);
  // The texts of that number and containing that text (any case), by number
  // in the given direction; an empty filter selects nothing out. The number
  // must be a whole number: anything else throws except::MauvaisFormat
  // ("numero", filtre, "entier") and sends nothing.
  static std::vector<boost::shared_ptr<consignelivraison>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                 std::wstring const& numero,
                                                                 std::wstring const& texte, bool descendant);
  // The distinct texts; texts differing by case are distinct.
  static std::set<std::wstring> ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base);
  // The key of a stored text equal to this one over its whole length, case
  // ignored ("%" and "_" being plain characters); when none is, the text is
  // inserted and its new key returned. Lookup and insert are two
  // statements: two callers adding one new text at once may store it twice.
  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& texte);
  // Deletes the rows of the objects' field id; an empty list sends nothing.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base,
                         std::vector<boost::shared_ptr<metier::Objet>> const& objets);

  // The field description.
  std::wstring Label() const override;
  // "consignelivraison".
  std::wstring NomType() const override;

  // Inserts the field description and returns the new row's key.
  int insert() override;
  // Writes the field description into the row of field id.
  void update() override;
  // Deletes the row of field id.
  void erase() override;
};

}  // namespace zyl::trisane
