// The order references of a consignment note: rows of the table "commande",
// free reference texts a sender attaches to a note (any number per note,
// each at most once).
//
// A loaded reference holds its columns (id, idlv, reference) as fields. The
// objects are read-only: insert, update and erase are the base's and do
// nothing; references are written only by ajoute and eraseListe, which act
// on the logged-in sender's notes alone (sender filter, session.h). Each
// operation sends at most one statement, on the given connection and in the
// caller's transaction if any; the connection's errors pass through, a
// reference refused by the database (too long, twice on one note) among
// them.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class commande : public metier::Objet {
 public:
  commande(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~commande() override;

  // The references of the note, in no particular order:
  //   SELECT * FROM commande WHERE idlv = <idlv>;
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);
  // Deletes the references of the list (their field "id", each a whole
  // number, or except::VariantException before anything is sent) that
  // belong to the sender's notes; nothing is sent for an empty list.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& liste);
  // Adds the reference, as given, to the note when it is one of the
  // sender's; another sender's note gets nothing.
  static void ajoute(boost::shared_ptr<bd::Sgbd> const& base, int idlv, std::wstring const& reference);
  // Whether some note, whichever sender's, carries exactly that reference;
  // the number of the first one found then goes to numero, left as it was
  // otherwise.
  static bool numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                       std::wstring& numero);

  // Field "reference".
  std::wstring Label() const override;
  // "commande".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
