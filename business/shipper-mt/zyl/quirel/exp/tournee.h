// The rounds of the shipments, rows of exp.tournee: a name under a carrier
// of exp.transporteur. The consignment batches name them by id, and the
// view base.tournee gives every one of them under that id.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/quirel/ihm/tournee.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class tournee : public ihm::tournee {
 public:
  tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);

  std::wstring NomType() const override;

  // The rounds of exp.vuetournee that have an open batch, once each, by
  // carrier name then round name.
  static metier::ListeObjets ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base);
  // The id of the carrier's round of exactly that name, inserted when
  // missing under the round's lock, held to the end of the transaction (two
  // sessions insert it once). Throws except::ZYLException ("Erreur", "Tournée introuvable
  // après insertion") when the insertion gives no row back. Runs in the
  // caller's transaction if any; database errors reach the caller as
  // except::BDException.
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, int idtransporteur);
};

}  // namespace zyl::quirel::exp
