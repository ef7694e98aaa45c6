/*
 * Keeps the references attached to an lv row. Liste loads every commande of one idlv. ajoute and
 * eraseListe act only on lv rows whose idexpediteur is the logged-in sender's, so a foreign idlv
 * or id changes nothing and raises no error. numeroLV finds the lv number for a reference.
 */
#include "zyl/bavrin/commande.h"

#include "outils.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"

namespace zyl::bavrin {

commande::commande(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

commande::~commande() = default;

metier::ListeObjets commande::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  return metier::ChargeListe<commande>(base, L"SELECT * FROM commande WHERE idlv = " + std::to_wstring(idlv) + L";",
                                       nullptr);
}

void commande::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& liste) {
  if (liste.empty()) return;
  base->ExecSQL(L"DELETE FROM commande WHERE id IN (" + bd::ListeIdsPourEcriture(liste, L"commande", L"eraseListe") +
                L") AND idlv IN (SELECT id FROM lv WHERE idexpediteur = " + session::instance().sqlIdExpediteur() +
                L");");
}

void commande::ajoute(boost::shared_ptr<bd::Sgbd> const& base, int idlv, std::wstring const& reference) {
  std::wstring const note = std::to_wstring(idlv);
  // INSERT ... SELECT ... WHERE EXISTS adds the row only when the lv belongs to the sender.
  // Otherwise no row is inserted and no error is raised.
  base->ExecSQL(L"\nINSERT INTO commande(idlv, reference) SELECT " + note + L", " +
                outils::litteral(*base, reference) + L" WHERE EXISTS (SELECT 1 FROM lv WHERE id = " + note +
                L" AND idexpediteur = " + session::instance().sqlIdExpediteur() + L");");
}

bool commande::numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                        std::wstring& numero) {
  auto const vue = base->OpenSQL(
      L"SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM commande WHERE reference = " +
      outils::litteral(*base, reference) + L");");
  // Returning false leaves numero untouched. When several lv rows share a reference, only the
  // first number read is returned.
  if (vue->NombreLignes() == 0) return false;
  vue->Premier();
  numero = vue->ValeurColonne(L"numero").Chaine();
  return true;
}

std::wstring commande::Label() const {
  // A reference without the field reads as empty without a log line.
  return champExiste(L"reference") ? get(L"reference").Chaine() : std::wstring();
}

std::wstring commande::NomType() const { return L"commande"; }

}  // namespace zyl::bavrin
