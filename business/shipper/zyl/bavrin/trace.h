// One tracking event of a parcel of a note, read only: the rows of the
// views "vuetrace" (recorded events) and "vuetracecreation",
// "vuetraceimpression", "vuetracecloture" (the note's creation, printing
// and closing shown as events), which share their columns. Loading adds
// "suiviimage", the name of the status picture:
//   no situation (null or empty)          "conteneur_pasdetraces"
//   situation + justification = "LIVCFM"  "conteneur_livré"
//   justification "CFM"                   "conteneur_livraisonencours"
//   any other                             "conteneur_livraisonpb"
// (exact, case-sensitive comparisons).
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class trace : public metier::Objet {
 public:
  trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~trace() override;

  // The events of the note's parcels, parcel by parcel (conteneur_numero),
  // each parcel's oldest first. The note id alone selects the rows.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);

  void CreeChampsCalcules() override;
  // date, situation and justification run together.
  std::wstring Label() const override;
  // "trace".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
