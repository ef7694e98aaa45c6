// Frozen rounds: rows of table "tourneestatique" (id, nom, type), the name
// and type of a round as a consignment note keeps them whatever later
// happens to the live round. Rows are created only by id and never
// changed or deleted, so insert, update and erase are Objet's, which do
// nothing.
#pragma once

#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class tourneestatique : public metier::Objet {
 public:
  // The labels of the database enumeration tournee.type.
  enum Type { Livraison = 0, Enlevement = 1 };

  tourneestatique(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~tourneestatique() override;

  // Finds or creates the frozen round of exactly that name and type, on
  // the caller's connection and in its transaction if any; the name is
  // passed plain and escaped here:
  //   INSERT INTO tourneestatique(nom, type) VALUES('...', '...'::tournee.type)
  //   ON CONFLICT DO NOTHING;
  //   SELECT id FROM tourneestatique WHERE nom = '...' AND type = '...'::tournee.type;
  // A type other than the two gives the empty label, which the database
  // refuses. A lookup without a row throws except::ZYLException ("Erreur",
  // "Tournée figée introuvable après insertion").
  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, Type type);
  // "Livraison", "Enlèvement", or the empty text for any other value.
  static std::wstring typeToWstring(Type type);

  // Field "nom".
  std::wstring Label() const override;
  // "tourneestatique".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
