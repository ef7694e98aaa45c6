#include "zyl/quirel/exp/consignation.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::exp {

std::wstring consignation::Label() const { return get(L"numero").Chaine(); }

std::wstring consignation::NomType() const { return L"consignation"; }

int consignation::getIdEnCours(boost::shared_ptr<bd::Sgbd> const& base, int idtournee) {
  std::wstring const tournee = std::to_wstring(idtournee);
  std::wstring const recherche =
      L"SELECT id FROM exp.consignation WHERE datecloture IS NULL AND idtournee = " + tournee + L";";
  // Looked up, inserted when missing, looked up once more: a database that
  // does not give the new batch back ends in an error, not in a loop.
  for (int essai = 0; essai < 2; ++essai) {
    boost::shared_ptr<bd::Vue> const vue = base->OpenSQL(recherche);
    if (vue->NombreLignes() > 0) return static_cast<int>(vue->ValeurColonne(L"id").Entier());
    if (essai == 0) base->ExecSQL(L"INSERT INTO exp.consignation(idtournee) VALUES(" + tournee + L");");
  }
  throw except::ZYLException(L"Erreur", L"Consignation en cours introuvable après insertion", L"");
}

void consignation::cloture(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  base->ExecSQL(L"UPDATE exp.consignation SET datecloture = NOW() WHERE id = " + std::to_wstring(id));
}

void consignation::effaceSiVide(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> ids) {
  if (ids.empty()) return;
  std::wstring liste;
  for (int const id : ids) {
    if (!liste.empty()) liste += L", ";
    liste += std::to_wstring(id);
  }
  base->ExecSQL(L"DELETE FROM exp.consignation WHERE id IN (" + liste +
                L") AND NOT EXISTS (SELECT * FROM exp.ot WHERE ot.idconsignation = consignation.id);");
}

}  // namespace zyl::quirel::exp
