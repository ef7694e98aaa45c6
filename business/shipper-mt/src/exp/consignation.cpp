/*
 * Manages batches of transport orders in exp.consignation: finding a round's open batch, closing
 * it, deleting emptied batches and listing closed ones. Writers and closers of one batch meet on a
 * transaction-scoped advisory lock keyed on hashtext('exp.consignation') and the batch id. Writers
 * take it shared and a closing takes it exclusive, so a closing waits for writers already holding
 * it, and later writers wait until the closing's transaction ends. The lists read
 * exp.vueconsignation and show only batches whose datecloture is set.
 */
#include "zyl/quirel/exp/consignation.h"

#include <sstream>

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::exp {

std::wstring consignation::Label() const { return get(L"numero").Chaine(); }

std::wstring consignation::NomType() const { return L"consignation"; }

// The server function both finds and creates; an empty answer from idTrouve is an error rather
// than a retry.
int consignation::getIdEnCours(boost::shared_ptr<bd::Sgbd> const& base, int idtournee) {
  // The server finds or opens the batch under the round's lock, so that two
  // imports of one round open one batch between them.
  std::optional<int> const id =
      idTrouve(*base, L"SELECT exp.consignation_ouverte(" + std::to_wstring(idtournee) + L") AS id;");
  if (!id) throw except::ZYLException(L"Erreur", L"Consignation en cours introuvable après insertion", L"");
  return *id;
}

void consignation::cloture(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  std::wstring const lot = std::to_wstring(id);
  // The exclusive lock is sent first in the same text, so the UPDATE runs only after the
  // transactions of writers holding the shared lock have ended.
  base->ExecSQL(sqlVerrouCloture(lot) + L"UPDATE exp.consignation SET datecloture = NOW() WHERE id = " + lot);
}

// Both locks are released only when the caller's transaction ends, so they must run inside the
// transaction whose writes they guard.
std::wstring consignation::sqlVerrouEcriture(std::wstring const& id) {
  return L"SELECT pg_advisory_xact_lock_shared(hashtext('exp.consignation'), " + id + L");\n";
}

std::wstring consignation::sqlVerrouCloture(std::wstring const& id) {
  return L"SELECT pg_advisory_xact_lock(hashtext('exp.consignation'), " + id + L");\n";
}

// As a set, each id appears once. The DELETE spares any batch still named by an order: for ids {4,
// 7}, where only 7 has orders, only 4 goes.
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

// The most recently closed batches first, at most nombre of them; open batches never appear.
metier::ListeObjets consignation::ListeDernieres(boost::shared_ptr<bd::Sgbd> const& base, int nombre) {
  return metier::ChargeListe<consignation>(
      base,
      L"SELECT * FROM exp.vueconsignation WHERE datecloture IS NOT NULL ORDER BY datecloture DESC LIMIT " +
          std::to_wstring(nombre) + L";",
      nullptr);
}

metier::ListeObjets consignation::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                        unsigned long long& nbConsignations, unsigned long long& nbOT,
                                        std::wstring const& transporteur, std::wstring const& tournee,
                                        std::wstring const& reference, datetime const& debut, datetime const& fin,
                                        unsigned long long nbPage, unsigned long long aSauter,
                                        metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::wostringstream condition;
  condition << L"\n\tdatecloture IS NOT NULL";
  // Both bounds are needed: with either one null, the date filter is dropped entirely. BETWEEN
  // includes both ends.
  if (!debut.EstNulle() && !fin.EstNulle())
    condition << L" AND\n\tdatecloture BETWEEN " << debut.PourSQL() << L" AND " << fin.PourSQL();
  // Each text filter is a case-insensitive contains match built by motifContient; an empty text
  // adds nothing.
  if (!transporteur.empty()) condition << L" AND\n\ttransporteur_nom ILIKE " << motifContient(sgbd, transporteur);
  if (!tournee.empty()) condition << L" AND\n\ttournee_nom ILIKE " << motifContient(sgbd, tournee);
  if (!reference.empty()) condition << L" AND\n\treference ILIKE " << motifContient(sgbd, reference);
  std::wstring const where = condition.str();

  // The keys are checked before any query.
  std::wostringstream ordre;
  if (!tri.empty()) ordre << L"\n\tORDER BY " << tri;

  // The totals use the same where clause as the page but no pagination, so the counts cover every
  // matching batch, not just the page returned.
  boost::shared_ptr<bd::Vue> const totaux = ligneUnique(
      sgbd, L"SELECT COUNT(*) AS nbconsignation, SUM(ot_nb) AS ot_nb FROM exp.vueconsignation WHERE" + where + L";");
  nbConsignations = totalSQL(*totaux, L"nbconsignation");
  nbOT = totalSQL(*totaux, L"ot_nb");

  return metier::ChargeListe<consignation>(
      base, L"SELECT * FROM exp.vueconsignation WHERE" + where + ordre.str() + pagination(nbPage, aSauter), nullptr);
}

}  // namespace zyl::quirel::exp
