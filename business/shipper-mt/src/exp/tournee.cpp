#include "zyl/quirel/exp/tournee.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::exp {

tournee::tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : ihm::tournee(base, nouveau) {}

std::wstring tournee::NomType() const { return L"exp.tournee"; }

metier::ListeObjets tournee::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<tournee>(base,
                                      L"SELECT * FROM exp.vuetournee WHERE id IN (SELECT DISTINCT idtournee FROM "
                                      L"exp.consignation WHERE datecloture IS NULL) ORDER BY transporteur_nom, nom;",
                                      nullptr);
}

int tournee::insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, int idtransporteur) {
  std::wstring const nomSQL = texteSQL(*base, nom);
  std::wstring const transporteur = std::to_wstring(idtransporteur);
  boost::shared_ptr<bd::Vue> const vue = base->OpenSQL(L"SELECT id FROM exp.tournee WHERE nom = " + nomSQL +
                                                       L" AND idtransporteur = " + transporteur + L";");
  if (vue->NombreLignes() > 0) return static_cast<int>(vue->ValeurColonne(L"id").Entier());
  // Two imports that both found none would insert one each: the server
  // inserts it under the round's lock, after looking again, so that the
  // second finds the first's. An insertion that a rule of the database
  // cancelled gives none back.
  std::optional<int> const inseree =
      idTrouve(*base, L"SELECT exp.tournee_de(" + transporteur + L", " + nomSQL + L") AS id;");
  if (!inseree) throw except::ZYLException(L"Erreur", L"Tournée introuvable après insertion", L"");
  return *inseree;
}

}  // namespace zyl::quirel::exp
