// A sender's shipping flow as the depot keeps it: one row of table "flux"
// (id, libelle, impression, idexpediteur); impression is a label of the
// database enumeration "impression" ('Dépôt' or 'Locale'). Notes do not
// point at these rows but at frozen copies (fluxstatique).
//
// insert, update and erase write the row with statements of their own, on
// the object's connection and in the caller's transaction if any. Texts are
// escaped by the connection; id and idexpediteur are written as whole
// numbers read from their fields (one that is not wholly an integer throws
// except::VariantException before anything is sent). Nothing is validated
// here: a printing place outside the enumeration is the server's refusal.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class flux : public metier::Objet {
 public:
  flux(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~flux() override;

  // The flows of the sender whose party id is given, sorted by the keys:
  //   SELECT * FROM vueflux WHERE idtiers = <id>[\nORDER BY <keys>];
  static std::vector<boost::shared_ptr<flux>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers,
                                                    metier::tri::ClesTri const& tri);

  // A new row of libelle, impression and idexpediteur; the key is not read
  // back: 0, and the object's id is left as it was.
  int insert() override;
  // Rewrites libelle and impression of the row of field id; the sender of
  // a flow never changes.
  void update() override;
  // Deletes the row of field id.
  void erase() override;

  // Field "libelle".
  std::wstring Label() const override;
  // "flux", also the table whose column widths apply.
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
