// The rounds of the carriers the shipper works with, rows of the view
// ihm.vuetournee ("nom", "transporteur_nom", "transporteur_siret" and the
// others), read only. The round named exactly "RETOUR" (upper case, no
// blank) is the return round; every other one is a pickup round.
//
// Lists are ordered by carrier name, then round name, owned by the caller.
// Database errors reach the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::ihm {

class tournee : public metier::Objet {
 public:
  tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);

  // "<carrier name> - <round name>", both parts always written.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // Every round; the pickup rounds; the return rounds.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base);
  static metier::ListeObjets ListeRamasse(boost::shared_ptr<bd::Sgbd> const& base);
  static metier::ListeObjets ListeRetour(boost::shared_ptr<bd::Sgbd> const& base);
  // The label of a customer site's default round; empty when it has none.
  static std::wstring LabelByIdSiteClient(boost::shared_ptr<bd::Sgbd> const& base, int idsiteclient);
  // The round of that name of the carrier of that SIRET. Throws
  // except::ZYLException ("Erreur", "La tournée de nom '<nom>' du
  // transporteur de siret '<siret>'n'existe pas !") when there is none.
  static boost::shared_ptr<tournee> id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret,
                                       std::wstring const& nom);
};

}  // namespace zyl::quirel::ihm
