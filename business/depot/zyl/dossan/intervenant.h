// A party of the subcontracting exchanges: one row of table "intervenant"
// (id, qualifiant, siren, siret, nom1, adresseligne1, adresseligne2,
// codepostal, ville, pays). The system never writes intervenants.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class intervenant : public metier::Objet {
 public:
  intervenant(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~intervenant() override;

  // The intervenants of qualifier exactly 'DP' that no subcontracting
  // record names as sender or receiver, by name:
  //   SELECT * FROM intervenant
  //   WHERE qualifiant = 'DP'
  //   AND NOT EXISTS (SELECT * FROM soustraitance WHERE ...)
  //   ORDER BY nom1
  static std::vector<boost::shared_ptr<intervenant>> Liste(boost::shared_ptr<bd::Sgbd> const& base);

  // Field "nom1".
  std::wstring Label() const override;
  // "intervenant".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
