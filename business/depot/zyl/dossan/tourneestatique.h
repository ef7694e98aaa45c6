// Frozen rounds: rows of table "tourneestatique" (id, nom, type), the name
// and type of a round as a consignment note keeps them whatever later
// happens to the live round. Rows are created only by id and never
// changed or deleted, so insert, update and erase are Objet's, which do
// nothing.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/datetime.h"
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

  // Every frozen round, by name as the server orders names.
  static std::vector<boost::shared_ptr<tourneestatique>> Liste(boost::shared_ptr<bd::Sgbd> const& base);
  // The distinct names of the frozen rounds of that type.
  static std::set<std::wstring> ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type);

  // Moves the notes of frozen round "depuis" to frozen round "vers" when
  // they were closed from the first day (its own time) to the end of the
  // last day (23:59:59 whatever time is passed); a null bound is no bound.
  // Always 0.
  static int corrigeLV(boost::shared_ptr<bd::Sgbd> const& base, int depuis, int vers, datetime const& premierJour,
                       datetime const& dernierJour);
  // Has the server recompute the round of every note closed between start
  // and end (both with their own time), of that frozen round only unless
  // it is 0. A null start or end throws except::ZYLException ("Erreur",
  // "Il faut spécifier une date de début." / "... de fin.") before anything
  // is sent. Always 0.
  static int recalcul(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, datetime const& debut,
                      datetime const& fin);

  // Field "nom".
  std::wstring Label() const override;
  // "tourneestatique".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
