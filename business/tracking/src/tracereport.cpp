/*
 * Maps tracereport rows. The single insert adds the actor and then the row in one script. The bulk
 * insert writes a list in one statement, with its actors first in name order. There is a listing
 * by lv, a filtered paged listing joined to acteurstatique for the actor's name, and deletion of a
 * list. A report is tied to an lv row, by idlv when known, or else by the newest lv whose numero
 * equals the reference.
 */
#include "zyl/govane/tracereport.h"

#include <set>
#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/govane/acteur.h"
#include "zyl/stringutils.h"

namespace zyl::govane {

tracereport::tracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tracereport::~tracereport() = default;

// The weight in kilograms comes from poidstotal through metier::PoidsEnKg. The image name is
// statutsuivi followed by the status text, e.g. status X gives statutsuiviX.
void tracereport::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  champs[L"poidstotalenkg"] = metier::PoidsEnKg(champs[L"poidstotal"]);
  champs[L"suiviimage"] = Variant(L"statutsuivi" + get(L"statutsuivi").Chaine());
}

std::wstring tracereport::Label() const {
  return get(L"situation").Chaine() + get(L"justification").Chaine() + L" de " + get(L"reference").Chaine() +
         L" par " + get(L"acteur").Chaine();
}

std::wstring tracereport::NomType() const { return L"tracereport"; }

// Sends the actor statement and the row in one script; the row finds its actor with id_acteur on
// the cut name. nbanomalies is always taken from the field here, whereas the bulk insert writes 0
// when the field is missing. Returns 0.
int tracereport::insert() {
  bd::Sgbd& base = *getBase();
  std::wstring const date = get(L"date").DateTime().PourSQL();
  std::wstring const nom = sql::coupe(base, get(L"acteur").Chaine(), L"acteurstatique", L"nom");

  std::wstring texte = acteur::requeteInsertionActeurStatique(getBase(), nom);
  texte += L"\nINSERT INTO tracereport(date, situation, justification, note, nbanomalies, idacteur, idlv) VALUES(";
  texte += date + L", " + sql::litteral(base, get(L"situation").Chaine()) + L", " +
           sql::litteral(base, get(L"justification").Chaine()) + L", " +
           sql::litteral(base, sql::coupe(base, get(L"note").Chaine(), L"tracereport", L"note")) + L", " +
           bd::LitteralEntier(get(L"nbanomalies")) + L", id_acteur(" + sql::litteral(base, nom) + L")";
  // Without idlv, the newest lv (highest id) whose numero equals the reference is used; with no
  // match the subselect yields NULL.
  if (champExiste(L"idlv")) {
    texte += L", " + bd::LitteralEntier(get(L"idlv"));
  } else {
    texte += L", (SELECT id FROM lv WHERE numero = " + sql::litteral(base, get(L"reference").Chaine()) +
             L" ORDER BY id DESC LIMIT 1)";
  }
  texte += L");";
  base.ExecSQL(texte);
  return 0;
}

// Only a report not yet tied to an lv gets the reference; one with an idlv is left unchanged.
void tracereport::updateReference(std::wstring const& reference) {
  bd::Sgbd& base = *getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"tracereport", L"updateReference");
  base.ExecSQL(L"UPDATE tracereport SET reference = " + sql::litteral(base, reference) +
               L" WHERE idlv IS NULL AND id = " + id + L";");
}

// All rows go in one ExecSQL call: the acteursParNom statement for the set of cut names, then one
// INSERT per report. A report with neither idlv nor reference throws while the script is being
// built, before anything is sent, so none of the list is written. An empty list sends nothing.
void tracereport::insert(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& reports, observateur*) {
  if (reports.empty()) return;
  bd::Sgbd& sgbd = *base;
  std::wstring const traceur = sql::expressionTraceur(sgbd);
  int const largeurNote = sgbd.largeurMax(L"tracereport", L"note");
  int const largeurNom = sgbd.largeurMax(L"acteurstatique", L"nom");

  // The new actors first, in the order of their names: two lists naming
  // the same new actors in opposite orders would each hold one the other
  // waits for.
  std::set<std::wstring> acteurs;
  for (boost::shared_ptr<metier::Objet> const& r : reports) {
    // A set, so the names come sorted and each appears once, even if cut to the same text.
    acteurs.insert(sql::coupe(r->get(L"acteur").Chaine(), largeurNom));
  }
  std::wstring script = sql::acteursParNom(sgbd, acteurs) + L";\n";
  for (boost::shared_ptr<metier::Objet> const& r : reports) {
    std::wstring const idlv = r->get(L"idlv").Chaine();
    std::wstring const reference = r->get(L"reference").Chaine();
    // Both values are tested as texts, so an empty reference counts the same as none.
    if (idlv.empty() && reference.empty()) {
      throw except::ZYLException(L"Erreur", L"Une tracereport doit avoir un idlv ou une référence non vide.", L"");
    }
    bool const aReference = r->champExiste(L"reference");
    bool const aLot = r->champExiste(L"lot");
    bool const aDate = r->champExiste(L"date");
    // R is the quoted reference, used both in the lv lookup and as the reference column.
    std::wstring const R = sql::litteral(sgbd, reference);

    script += L"INSERT INTO tracereport(situation, justification, note, idacteur, idtraceur, idlv, nbanomalies, date";
    if (aReference) script += L", reference";
    if (aLot) script += L", lot";
    script += L") VALUES(" + sql::litteral(sgbd, r->get(L"situation").Chaine()) + L", " +
              sql::litteral(sgbd, r->get(L"justification").Chaine()) + L", " +
              sql::litteral(sgbd, sql::coupe(r->get(L"note").Chaine(), largeurNote)) + L", id_acteur(" +
              sql::litteral(sgbd, sql::coupe(r->get(L"acteur").Chaine(), largeurNom)) + L"), " + traceur + L", ";
    // A given idlv wins; the reference then only fills its own column.
    if (idlv.empty()) {
      script += L"(SELECT lv.id FROM lv WHERE lv.numero = " + R + L" ORDER BY id DESC LIMIT 1)";
    } else {
      script += bd::LitteralEntier(r->get(L"idlv"));
    }
    // A missing nbanomalies is stored as 0, and a missing date as NOW(), the time the transaction
    // started.
    script += L", " + (r->champExiste(L"nbanomalies") ? bd::LitteralEntier(r->get(L"nbanomalies")) : L"0");
    script += aDate ? L", " + r->get(L"date").SQL() : std::wstring(L", NOW()");
    if (aReference) script += L", " + R;
    if (aLot) script += L", " + sql::litteral(sgbd, r->get(L"lot").Chaine());
    script += L");\n";
  }
  sgbd.ExecSQL(script);
}

// Newest first. Equal dates are ordered by datesaisie, then by id, so rows entered together still
// come in a fixed order.
std::vector<boost::shared_ptr<tracereport>> tracereport::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  return metier::ChargeListeTypee<tracereport>(base,
                                               L"SELECT * FROM vuetracereport WHERE vuetracereport.idlv = " +
                                                   std::to_wstring(idlv) +
                                                   L" ORDER BY date DESC, datesaisie DESC, id DESC",
                                               nullptr);
}

// Filters like trace::Liste, but on the table itself. The actor is compared by id through
// id_acteur. The type is matched against situation and justification joined, in lower case. sansLv
// keeps only reports without an lv, and sansCOM and sansPOD leave out those situations.
std::vector<boost::shared_ptr<tracereport>> tracereport::Liste(
    boost::shared_ptr<bd::Sgbd> base, unsigned long long& total, datetime const& de, datetime const& a,
    std::wstring const& reference, std::wstring const& acteur, std::wstring type, bool sansLv, bool sansCOM,
    bool sansPOD, unsigned long long limite, unsigned long long decalage, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::vector<std::wstring> filtres;
  if (!de.EstNulle() && !a.EstNulle()) {
    filtres.push_back(L"tracereport.date BETWEEN " + de.PourSQL() + L" AND " + a.PourSQL());
  } else if (!de.EstNulle()) {
    filtres.push_back(L"tracereport.date >= " + de.PourSQL());
  } else if (!a.EstNulle()) {
    filtres.push_back(L"tracereport.date <= " + a.PourSQL());
  }
  if (!reference.empty()) filtres.push_back(L"tracereport.reference LIKE '%" + bd::MotifLike(sgbd, reference) + L"%'");
  if (!acteur.empty()) filtres.push_back(L"tracereport.idacteur = id_acteur(" + sql::litteral(sgbd, acteur) + L")");
  if (!type.empty()) {
    filtres.push_back(L"LOWER(tracereport.situation || tracereport.justification) LIKE '%" +
                      bd::MotifLike(sgbd, StringUtils::LowerString(type)) + L"%'");
  }
  if (sansLv) filtres.push_back(L"tracereport.idlv IS NULL");
  if (sansCOM) filtres.push_back(L"tracereport.situation != 'COM'");
  if (sansPOD) filtres.push_back(L"tracereport.situation != 'POD'");
  // The inner join supplies the actor's name. A report whose idacteur matches no actor is left out
  // of both the count and the page.
  std::wstring corps =
      L"FROM tracereport JOIN acteurstatique ON acteurstatique.id = tracereport.idacteur" + sql::conditions(filtres);

  // The same body as the page, so total counts the rows the page is cut from.
  auto const compte = sgbd.OpenSQL(L"SELECT COUNT(*) AS nbtracereportencours " + corps);
  if (compte->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
  compte->Premier();
  total = static_cast<unsigned long long>(compte->ValeurColonne(L"nbtracereportencours").Entier());

  if (!tri.empty()) {
    std::wostringstream cles;
    cles << tri;
    corps += L"\nORDER BY " + cles.str();
  }
  corps += L"\nLIMIT " + std::to_wstring(limite) + L" OFFSET " + std::to_wstring(decalage);
  // acteurstatique.nom is selected as acteur ahead of tracereport.*, which gives each loaded
  // report an acteur field.
  return metier::ChargeListeTypee<tracereport>(base, L"SELECT acteurstatique.nom AS acteur, tracereport.* " + corps,
                                               nullptr);
}

// One DELETE for the list, on its first object's connection; an empty list does nothing.
void tracereport::eraseListe(metier::ListeObjets& reports) {
  if (reports.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(reports, L"tracereport", L"eraseListe");
  reports.front()->getBase()->ExecSQL(L"DELETE FROM tracereport WHERE id IN (" + ids + L");");
}

}  // namespace zyl::govane
