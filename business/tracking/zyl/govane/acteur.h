// Actors: who recorded a tracking event. The table "acteur" lists the
// actors offered to users; "acteurstatique" keeps each actor name once,
// and every stored event points to its row (column "idacteur").
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/Objet.h"

namespace zyl::govane {

class acteur : public metier::Objet {
 public:
  acteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~acteur() override;

  // Every actor of "acteur", by label.
  static std::vector<boost::shared_ptr<acteur>> Liste(boost::shared_ptr<bd::Sgbd> const& base);

  // The key of the "acteurstatique" row of that name (exact, case-sensitive
  // match), the row being added first when there is none: one lookup, and
  // for a new name an insertion and a second lookup. When the second lookup
  // still finds no row (or a key of 0) it throws except::ZYLException
  // ("Erreur", "Acteur introuvable après insertion : " + name). The name is
  // taken as given: callers cut it to the column.
  static int idActeurStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom);

  // The statement that adds the name to "acteurstatique" when no row has it
  // and does nothing otherwise; built, not run. The name is escaped here.
  static std::wstring requeteInsertionActeurStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom);

  // The field "libelle".
  std::wstring Label() const override;
  // "acteur".
  std::wstring NomType() const override;
};

}  // namespace zyl::govane
