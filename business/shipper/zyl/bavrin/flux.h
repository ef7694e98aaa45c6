// A flow of the logged-in sender (a row of the view "vueflux": id,
// idtiers, libelle, impression), offered in the choice lists of note entry
// and of the change of flow. The shipper side never writes flows.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class flux : public metier::Objet {
 public:
  flux(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~flux() override;

  // The sender's flows by name:
  //   SELECT * FROM vueflux WHERE idtiers = <filter> ORDER BY libelle ASC
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base);

  // Field "libelle".
  std::wstring Label() const override;
  // "flux".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
