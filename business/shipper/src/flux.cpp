/*
 * Loads the flows of the session's sender from vueflux, sorted by label, and shows each by its
 * label.
 */
#include "zyl/bavrin/flux.h"

#include "zyl/bavrin/session.h"

namespace zyl::bavrin {

flux::flux(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

flux::~flux() = default;

metier::ListeObjets flux::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<flux>(
      base, L"SELECT * FROM vueflux WHERE idtiers = " + session::instance().sqlIdExpediteur() + L" ORDER BY libelle ASC",
      nullptr);
}

std::wstring flux::Label() const { return get(L"libelle").Chaine(); }

std::wstring flux::NomType() const { return L"flux"; }

}  // namespace zyl::bavrin
