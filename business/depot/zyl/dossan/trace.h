// One event of a note's tracking history as the depot shows it: the
// parcels' events (view "vuetrace") with the creation, printing and
// closing of the note (views "vuetracecreation", "vuetraceimpression",
// "vuetracecloture"), each with lv_id, conteneur_numero, date, situation
// and justification, plus its picture name "suiviimage". Read only.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class trace : public metier::Objet {
 public:
  trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~trace() override;

  // The note's events, grouped by parcel number, the newest first within a
  // parcel.
  static std::vector<boost::shared_ptr<trace>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);

  // "suiviimage": "conteneur_pasdetraces" without situation,
  // "conteneur_livré" for a delivery confirmed (LIV, CFM),
  // "conteneur_livraisonencours" for any other confirmation,
  // "conteneur_livraisonpb" for any other justification.
  void CreeChampsCalcules() override;
  // The date, a blank, then situation and justification.
  std::wstring Label() const override;
  // "trace".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
