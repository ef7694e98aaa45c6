// The carriers that shipments name, shared rows of exp.transporteur: one row
// per name, SIREN, SIRET, contract number and address, the address found or
// inserted through exp::adresse.
//
// Runs on the given connection, in the caller's transaction if any.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class transporteur {
 public:
  transporteur() = delete;

  // The id of the carrier row holding these texts and the id of the
  // address of the eleven address texts. The carrier is inserted with "ON
  // CONFLICT DO NOTHING", then looked up: when a uniqueness rule of the
  // table skipped the insertion for a row that differs in one of the five
  // columns, the lookup finds nothing and except::ZYLException ("Erreur",
  // "La récupération du transporteur a échoué !") is thrown; the address
  // stays. Database errors reach the caller as except::BDException.
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, std::wstring const& siren,
                            std::wstring const& siret, std::wstring const& numerocontrat,
                            std::wstring const& adresse_nom, std::wstring const& adresse_ligne1,
                            std::wstring const& adresse_ligne2, std::wstring const& adresse_ligne3,
                            std::wstring const& adresse_codepostal, std::wstring const& adresse_ville,
                            std::wstring const& adresse_pays, std::wstring const& adresse_tag,
                            std::wstring const& adresse_contact_nom, std::wstring const& adresse_contact_telephone,
                            std::wstring const& adresse_contact_email);
};

}  // namespace zyl::quirel::exp
