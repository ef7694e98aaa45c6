// The carriers the shipper works with, rows of the view ihm.vuetransporteur
// ("nom", "siren", "siret", "numerocontrat" and the carrier's address as
// "adresse_nom" ... "adresse_contact_email"), read only: insert, update and
// erase are the base object's, which write nothing.
//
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

class transporteur : public metier::Objet {
 public:
  transporteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~transporteur() override;

  // "nom", followed by " - " and the contract number when it has one.
  std::wstring Label() const override;
  // "transporteur".
  std::wstring NomType() const override;

  // Every carrier, by name.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base);
  // The carrier of exactly that SIRET (the first row the server gives when
  // several share it). Throws except::ZYLException ("Erreur", "Le
  // transporteur de siret '<siret>' n'existe pas !") when there is none.
  static boost::shared_ptr<transporteur> getBySiret(boost::shared_ptr<bd::Sgbd> const& base,
                                                    std::wstring const& siret);
  // The same, null when there is none.
  static boost::shared_ptr<transporteur> chercheParSiret(boost::shared_ptr<bd::Sgbd> const& base,
                                                         std::wstring const& siret);
  // Throws the error of getBySiret for that SIRET.
  [[noreturn]] static void siretInconnu(std::wstring const& siret);
};

}  // namespace zyl::quirel::ihm
