/*
 * Loads a note's tracking reports, newest first. Each report's image name is its status code after
 * "statutsuivi": status 3 gives "statutsuivi3". The label reads as situation and justification,
 * then " de " number, then " par " actor.
 */
#include "zyl/bavrin/tracereport.h"

namespace zyl::bavrin {

tracereport::tracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tracereport::~tracereport() = default;

metier::ListeObjets tracereport::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  return metier::ChargeListe<tracereport>(
      base,
      L"SELECT * FROM vuetracereport WHERE vuetracereport.idlv = " + std::to_wstring(idlv) + L" ORDER BY date DESC",
      nullptr);
}

void tracereport::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  champs[L"suiviimage"] = Variant(L"statutsuivi" + get(L"statutsuivi").Chaine());
}

std::wstring tracereport::Label() const {
  return get(L"situation").Chaine() + get(L"justification").Chaine() + L" de " + get(L"numero").Chaine() +
         L" par " + get(L"acteur").Chaine();
}

std::wstring tracereport::NomType() const { return L"tracereport"; }

}  // namespace zyl::bavrin
