// One tracking report of a note as a whole, read only: a row of the view
// "vuetracereport" (idlv, date, situation, justification, numero, acteur,
// statutsuivi...). Loading adds "suiviimage": "statutsuivi" followed by the
// status ("statutsuivi3"; "statutsuivi" without status).
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class tracereport : public metier::Objet {
 public:
  tracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~tracereport() override;

  // The note's reports, newest first. The note id alone selects the rows.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);

  void CreeChampsCalcules() override;
  // situation and justification, then " de " numero " par " acteur.
  std::wstring Label() const override;
  // "tracereport".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
