// The corrections of stored consignment notes and their automatic
// valuation (lv.h): one targeted statement each, never a rewrite of the
// whole note.
#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossan/tourneestatique.h"

namespace zyl::dossan {

// The amount is written as the integer of money::Valeur. IdPourEcriture supplies the note's id and
// takes the method's name with it.
void lv::modifieContreremboursementcorrige(money montant) {
  getBase()->ExecSQL(L"UPDATE lv SET contreremboursementcorrige = " + std::to_wstring(montant.Valeur()) +
                     L" WHERE id = " + bd::IdPourEcriture(*this, L"lv", L"modifieContreremboursementcorrige") + L";\n");
}

void lv::modifieMessage(std::wstring const& message) {
  auto const base = getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"lv", L"modifieMessage");
  // The id is read before the statement is built, and the message is escaped into a quoted
  // literal.
  base->ExecSQL(L"UPDATE lv SET message = '" + base->EchappeChaine(message) + L"' WHERE id = " + id + L";\n");
}

void lv::modifieInstructions(std::wstring const& instructions) {
  auto const base = getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"lv", L"modifieInstructions");
  // The text is escaped in the same way as the message, so quotes in the instructions stay inside
  // the literal.
  base->ExecSQL(L"UPDATE lv SET instructions = '" + base->EchappeChaine(instructions) + L"' WHERE id = " + id +
                L";\n");
}

void lv::modifieFlux(metier::ListeObjets const& lvs, std::wstring const& libelle, std::wstring const& impression) {
  // An empty list sends nothing. The connection of the first note serves the whole list.
  if (lvs.empty()) return;
  auto const base = lvs.front()->getBase();
  // The ids are read before anything is sent: a bad one changes nothing.
  std::wstring const ids = bd::ListeIdsPourEcriture(lvs, L"lv", L"modifieFlux");
  int const idflux = fluxstatique::id(base, libelle, impression);
  base->ExecSQL(L"UPDATE lv SET idflux = " + std::to_wstring(idflux) + L" WHERE id IN (" + ids + L");\n");
}

void lv::modifieTournee(metier::ListeObjets const& lvs, std::wstring const& nom, tournee::Type type) {
  if (lvs.empty()) return;
  auto const base = lvs.front()->getBase();
  std::wstring const ids = bd::ListeIdsPourEcriture(lvs, L"lv", L"modifieTournee");
  // The round is found or made for the kind chosen from type, before the statement is built.
  int const id = tourneestatique::id(base, nom, type == 0 ? tourneestatique::Livraison : tourneestatique::Enlevement);
  std::wstring const colonne = type == 1 ? L"idtourneeenlevement" : L"idtourneelivraison";
  std::wstring const valeur = std::to_wstring(id);
  // A note already on that round keeps its subcontracting; every other
  // loses it with its old round.
  base->ExecSQL(L"UPDATE lv SET idsoustraitance = NULL, " + colonne + L" = " + valeur + L" WHERE id IN (" + ids +
                L") AND (" + colonne + L" <> " + valeur + L" OR " + colonne + L" IS NULL);\n");
}

void lv::eraseListe(metier::ListeObjets const& lvs) {
  if (lvs.empty()) return;
  // Only notes not created by 'Expéditeur', or whose sender's type is Import or Sous traitance,
  // are deleted. Any other note in the list stays, and no error reports it.
  lvs.front()->getBase()->ExecSQL(
      L"DELETE FROM lv\nWHERE (lv.createur <> 'Expéditeur' OR "
      L"(SELECT expediteur.type FROM expediteur WHERE expediteur.idtiers = lv.idexpediteur) IN ('Import', 'Sous "
      L"traitance')) AND lv.id IN (" +
      bd::ListeIdsPourEcriture(lvs, L"lv", L"eraseListe") + L");\n");
}

bool lv::valorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  // The server decides through valo.lv_valorisable, and the answer is read from the first row.
  auto const vue = base->OpenSQL(L"SELECT valo.lv_valorisable(" + std::to_wstring(idlv) + L") AS valorisable;");
  vue->Premier();
  return vue->ValeurColonne(L"valorisable").Booleen();
}

void lv::setValorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv, bool actif) {
  // Enabling removes the note's row from valo.lvexclue and disabling adds one. A note counts as
  // excluded while such a row exists.
  base->ExecSQL(actif ? L"DELETE FROM valo.lvexclue WHERE idlv = " + std::to_wstring(idlv) + L";"
                      : L"INSERT INTO valo.lvexclue(idlv) VALUES(" + std::to_wstring(idlv) + L");");
}

void lv::razValorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  // The server procedure valo.raz_valorisation does the whole reset for that note.
  base->ExecSQL(L"CALL valo.raz_valorisation(" + std::to_wstring(idlv) + L");");
}

}  // namespace zyl::dossan
