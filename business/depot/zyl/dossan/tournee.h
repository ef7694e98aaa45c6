// A delivery or pickup round of the depot: one row of table
// tournee.tournee (id, nom, groupe, type). The field "type" holds the label
// of the database enumeration tournee.type ("Livraison" or "Enlèvement"),
// not its number; a missing field reads as null.
//
// insert, update and erase send their statement at once on the round's own
// connection, in the caller's transaction if any, and change nothing in the
// object; the framework's generic save does not call them. Errors of the
// connection and of the server (an unknown type label among them) reach the
// caller unchanged.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class tournee : public metier::Objet {
 public:
  // The labels of the database enumeration tournee.type.
  enum Type { Livraison = 0, Enlevement = 1 };

  tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~tournee() override;

  // "Livraison", "Enlèvement", or the empty text for any other value (which
  // the server refuses wherever it is used).
  static std::wstring typeToWstring(Type type);

  // Every round:
  //   SELECT * FROM tournee.tournee[ ORDER BY <ordre>];
  // The order is a ready sort list ("nom ASC, groupe DESC"); one that is
  // not throws except::ZYLException ("Erreur", "Clé de tri invalide : ...")
  // before anything is sent. An empty or blank order gives no ORDER BY.
  static std::vector<boost::shared_ptr<tournee>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       std::wstring const& ordre);
  // The distinct names of the rounds of that type, a name differing by
  // case being another name.
  static std::set<std::wstring> ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type);
  // The distinct closing-time slots of the round's zone links, as the
  // server writes them ("[08:00:00,12:00:00)").
  static std::set<std::wstring> ListePlages(boost::shared_ptr<bd::Sgbd> const& base, int idtournee);
  // The distinct groups of all rounds; a null group reads as the empty text.
  static std::set<std::wstring> ListeGroupe(boost::shared_ptr<bd::Sgbd> const& base);

  // nom, then " - " groupe and " - " type for each that is not empty.
  std::wstring Label() const override;
  // "tournee".
  std::wstring NomType() const override;

  // Inserts nom, groupe (only when not empty, so that an empty group takes
  // the column's default) and type, and returns the new row's id (0 when
  // the server gives none back); the object's id is not filled in.
  int insert() override;
  // Rewrites nom, groupe and type of the row of field id; a missing group
  // is written as null, an empty one as the empty text.
  void update() override;
  // Deletes the row of field id; the server removes its zone and city links.
  void erase() override;
};

}  // namespace zyl::dossan
