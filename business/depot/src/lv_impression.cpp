// The depot's print selections of consignment notes and their stamp.
#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/dossan/lv.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/tri/OrdreSQL.h"

namespace zyl::dossan {

namespace {

using Notes = std::vector<boost::shared_ptr<lv>>;

// Every print selection and list in this file ends here, handing its finished statement to
// ChargeListeTypee for lv.
Notes chargeNotes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& requete) {
  return metier::ChargeListeTypee<lv>(base, requete, nullptr);
}

// Each name quoted and escaped, in the set's order, joined by ", ".
std::wstring listeTextes(bd::Sgbd& base, std::set<std::wstring> const& textes) {
  // The separator goes in before every name but the first, so {"A", "B"} gives two quoted names
  // and an empty set gives an empty text; every caller here checks for an empty set first.
  std::wstring resultat;
  for (std::wstring const& texte : textes) {
    if (!resultat.empty()) resultat += L", ";
    resultat += sql::texte(base, texte);
  }
  return resultat;
}

// The opening every selection shares: closed notes not printed yet, then
// the cash-on-delivery condition.
void notesEnAttente(std::wostringstream& requete, lv::impressionCR cr) {
  requete << L"SELECT * FROM vuelv WHERE dateimpression IS NULL AND datecloture IS NOT NULL ";
  // Any value other than SansCR and AvecCR adds no condition, so notes with and without cash on
  // delivery are both selected.
  if (cr == lv::SansCR) {
    requete << L" AND contreremboursement = 0 ";
  } else if (cr == lv::AvecCR) {
    requete << L" AND contreremboursement <> 0  ";
  }
}

void expediteurNomme(std::wostringstream& requete, bd::Sgbd& base, std::wstring const& nom) {
  if (!nom.empty()) requete << L" AND expediteur_nom = " << sql::texte(base, nom);
}

// The justification condition, the sort keys and the closing semicolon.
void finRequete(std::wostringstream& requete, bool justificationMQ, metier::tri::ClesTri const& tri) {
  if (justificationMQ) requete << L" AND dernieretrace_justification IN ('MQP', 'MQT', 'MQD')";
  // The sort keys must come after every condition, so this is the last piece each selection
  // writes; the semicolon ends the statement.
  if (!tri.empty()) requete << L"\nORDER BY " << tri;
  requete << L";";
}

}  // namespace

std::vector<boost::shared_ptr<lv>> lv::ListeAImprimerDepot(
    boost::shared_ptr<bd::Sgbd> const& base, int depot, std::wstring const& nom, std::set<std::wstring> tourneesExclues,
    std::set<std::wstring> fluxExclus, impressionCR cr, bool const& justificationMQ, metier::tri::ClesTri const& tri) {
  std::wostringstream requete;
  notesEnAttente(requete, cr);
  // Only senders whose depotImpression is this depot, and only notes whose impression is the Dépôt
  // value, are kept; depot is an integer, so it goes in unquoted.
  requete << L"AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE depotImpression = " << std::to_wstring(depot)
          << L") AND impression = 'Dépôt'::impression";
  expediteurNomme(requete, *base, nom);
  if (!tourneesExclues.empty()) {
    // NOT IN alone would drop notes with no round, because comparing with NULL gives unknown; the
    // IS NULL branch keeps them.
    requete << L" AND (tournee IS NULL OR tournee NOT IN (" << listeTextes(*base, tourneesExclues) << L"))";
  }
  if (!fluxExclus.empty()) requete << L" AND flux NOT IN (" << listeTextes(*base, fluxExclus) << L")";
  finRequete(requete, justificationMQ, tri);
  return chargeNotes(base, requete.str());
}

std::vector<boost::shared_ptr<lv>> lv::ListeAImprimerTournee(boost::shared_ptr<bd::Sgbd> const& base,
                                                             std::set<std::wstring> tournees, impressionCR cr,
                                                             bool const& justificationMQ, std::wstring const& nom,
                                                             bool sansTournee, metier::tri::ClesTri const& tri) {
  std::wostringstream requete;
  notesEnAttente(requete, cr);
  expediteurNomme(requete, *base, nom);
  // An empty set becomes IN (''), which matches only an empty round name; sansTournee then adds
  // notes whose round is NULL, inside the same parentheses so the OR does not escape the earlier
  // ANDs.
  requete << L"AND (tournee_nom IN (" << (tournees.empty() ? std::wstring(L"''") : listeTextes(*base, tournees))
          << L")";
  if (sansTournee) requete << L" OR tournee_nom IS NULL";
  requete << L")";
  finRequete(requete, justificationMQ, tri);
  return chargeNotes(base, requete.str());
}

std::set<unsigned int> lv::reserveImpression(boost::shared_ptr<bd::Sgbd> const& base,
                                             std::set<unsigned int> const& ids) {
  std::set<unsigned int> reservees;
  if (ids.empty()) return reservees;
  // The update sets the date only where it is still NULL, and RETURNING gives back just the rows
  // it changed, so already printed ids are left out: asking for {3, 4} when 4 was stamped gives
  // {3}.
  auto const vue = base->OpenSQL(L"UPDATE lv SET dateimpression = NOW() WHERE id IN (" + sql::ids(ids) +
                                 L") AND dateimpression IS NULL RETURNING id;");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant())
    reservees.insert(static_cast<unsigned int>(vue->ValeurColonne(L"id").Entier()));
  return reservees;
}

void lv::setDateImpressionMaintenant(boost::shared_ptr<bd::Sgbd> const& base, std::set<unsigned int> const& ids) {
  if (ids.empty()) return;
  // One id is written as "= 7", several as "IN (...)"; unlike reserveImpression, a note already
  // stamped is stamped again with the new time.
  std::wstring const cible = ids.size() == 1 ? L"= " + std::to_wstring(*ids.begin()) : L"IN (" + sql::ids(ids) + L")";
  base->ExecSQL(L"UPDATE lv SET dateimpression = NOW() WHERE id " + cible);
}

std::vector<boost::shared_ptr<lv>> lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idsoustraitance,
                                             std::wstring const& ordre) {
  // The order comes from a setting: it goes into the statement as it
  // stands, so only a list of columns and directions may. A blank one, like
  // the empty one, asks for no order.
  std::wstring const tri = metier::tri::OrdreEffectif(ordre);
  std::wstring requete =
      L"SELECT * FROM vuelvsoustraitance WHERE idsoustraitance = " + std::to_wstring(idsoustraitance);
  if (!tri.empty()) requete += L" ORDER BY " + tri;
  return chargeNotes(base, requete);
}

std::vector<boost::shared_ptr<lv>> lv::ListeLot(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot,
                                                metier::tri::ClesTri const& tri) {
  std::wostringstream requete;
  requete << L"SELECT * FROM vuelv WHERE numerolot = " << sql::texte(*base, numerolot) << L" ORDER BY ";
  // Without sort keys the lot still comes back in id order, so ORDER BY is always followed by a
  // key.
  if (tri.empty()) {
    requete << L"id ASC";
  } else {
    requete << tri;
  }
  return chargeNotes(base, requete.str());
}

}  // namespace zyl::dossan
