// A row of the print journal: one past closing of one flow of the
// logged-in sender, with its time truncated to the second ("date"), the
// number of notes it closed ("nblv"), the flow ("idflux", "flux") and the
// flow's print setting ("impression": "Locale" when the notes are printed
// at the shipper's site; any other value, "Dépôt" among them, when only a
// journal is). Read only: no table stands behind it.
//
// Loading computes "libelle", the row's caption: "3 lettres de voiture" for
// a flow printed locally, "Un journal (1 lettre de voiture)" otherwise.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class impressions : public metier::Objet {
 public:
  impressions(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~impressions() override;

  // The sender's latest closings, at most nombre of them, newest first; two
  // closings of one flow within one second make one row.
  static metier::ListeObjets ListeDernieres(boost::shared_ptr<bd::Sgbd> const& base, int nombre);

  void CreeChampsCalcules() override;
  // "<date>\t3 lettres de voiture\tFlux : <flow>", or for a journal
  // "<date>\tjournal (2 lettres de voiture)\tFlux : <flow>".
  std::wstring Label() const override;
  // "impressions".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
