/*
 * Maps trace rows to and from the database. The single inserts build one script that adds the
 * actor and then the row. The bulk insert writes a whole list in one statement, with its actors
 * added first in name order. The filtered listings count the matching rows before fetching one
 * page, and small helpers cover the lot sequence, references and deletion. Every statement is text
 * built here: texts go through sql::litteral or EchappeChaine, and integers through LitteralEntier
 * or to_wstring.
 */
#include "zyl/govane/trace.h"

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

trace::trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

trace::~trace() = default;

// Picks the tracking image from the two codes, in this order. An empty situation gives
// conteneur_pasdetraces whatever the justification. Situation LIV with justification CFM (joined,
// LIVCFM) gives conteneur_livré. Any other situation with CFM gives conteneur_livraisonencours.
// Everything else, e.g. LIV with ANO, keeps conteneur_livraisonpb.
void trace::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  std::wstring const situation = get(L"situation").Chaine();
  std::wstring const justification = get(L"justification").Chaine();
  wchar_t const* image = L"conteneur_livraisonpb";
  if (situation.empty()) {
    image = L"conteneur_pasdetraces";
  } else if (situation + justification == L"LIVCFM") {
    image = L"conteneur_livré";
  } else if (justification == L"CFM") {
    image = L"conteneur_livraisonencours";
  }
  champs[L"suiviimage"] = Variant(image);
  // The longitude is looked at only when the latitude is 0.
  bool const localisation = champs[L"latitude"].Entier() != 0 || champs[L"longitude"].Entier() != 0;
  champs[L"localisation"] = Variant(localisation);
}

// The codes are joined with no space between them, e.g. "LIVCFM de <number> par <actor>".
std::wstring trace::Label() const {
  return get(L"situation").Chaine() + get(L"justification").Chaine() + L" de " + get(L"conteneur_numero").Chaine() +
         L" par " + get(L"acteur").Chaine();
}

std::wstring trace::NomType() const { return L"trace"; }

// Sends one script: the actor statement from requeteInsertionActeurStatique, then the trace row,
// whose actor id_acteur finds by the same cut name. Columns and values are appended in the same
// order, so the optional latitude/longitude and reference pairs stay aligned. Always returns 0.
int trace::insert() {
  bd::Sgbd& base = *getBase();
  bool const aPosition = champExiste(L"latitude");
  bool const aReference = champExiste(L"reference");
  // Everything is read (and the date checked) before anything is sent.
  std::wstring const date = get(L"date").DateTime().PourSQL();
  std::wstring const nom = sql::coupe(base, get(L"acteur").Chaine(), L"acteurstatique", L"nom");
  std::wstring const reference = get(L"reference").Chaine();

  std::wstring texte = acteur::requeteInsertionActeurStatique(getBase(), nom);
  texte += L"\nINSERT INTO trace(date, situation, justification, note, idacteur, idconteneur";
  if (aPosition) texte += L", latitude, longitude";
  if (aReference) texte += L", reference";
  // The note is cut to the width of trace.note before it is quoted.
  texte += L") VALUES(" + date + L", " + sql::litteral(base, get(L"situation").Chaine()) + L", " +
           sql::litteral(base, get(L"justification").Chaine()) + L", " +
           sql::litteral(base, sql::coupe(base, get(L"note").Chaine(), L"trace", L"note")) + L", id_acteur(" +
           sql::litteral(base, nom) + L")";
  // An explicit idconteneur wins. Otherwise the newest container (highest id) whose numero equals
  // the reference is used; with no match that subselect yields NULL. The reference column is still
  // written whenever the field exists.
  if (champExiste(L"idconteneur")) {
    texte += L", " + bd::LitteralEntier(get(L"idconteneur"));
  } else {
    texte += L", (SELECT id FROM conteneur WHERE numero = " + sql::litteral(base, reference) +
             L" ORDER BY id DESC LIMIT 1)";
  }
  if (aPosition) texte += L", " + bd::LitteralEntier(get(L"latitude")) + L", " + bd::LitteralEntier(get(L"longitude"));
  if (aReference) texte += L", " + sql::litteral(base, reference);
  texte += L");";
  base.ExecSQL(texte);
  return 0;
}

// Inserts one trace for each container whose idlv equals idlv, through INSERT ... SELECT over
// conteneur. Every row shares the date, codes, note, actor and position; only idconteneur differs.
// When no container matches, nothing is inserted. The actor is found by a subselect on
// acteurstatique.nom, LIMIT 1, which runs after the actor statement earlier in the same script.
void trace::insert(int idlv) {
  bd::Sgbd& base = *getBase();
  bool const aPosition = champExiste(L"latitude");
  std::wstring const date = get(L"date").DateTime().PourSQL();
  // The same cut name in the insertion and the lookup, so that a long name
  // finds the row just added.
  std::wstring const nom = sql::coupe(base, get(L"acteur").Chaine(), L"acteurstatique", L"nom");

  std::wstring texte = acteur::requeteInsertionActeurStatique(getBase(), nom);
  texte += L"\nINSERT INTO trace(date, situation, justification, note, idacteur, idconteneur";
  if (aPosition) texte += L", latitude, longitude";
  texte += L") SELECT " + date + L" AS date, " + sql::litteral(base, get(L"situation").Chaine()) +
           L" AS situation, " + sql::litteral(base, get(L"justification").Chaine()) + L" AS justification, " +
           sql::litteral(base, sql::coupe(base, get(L"note").Chaine(), L"trace", L"note")) +
           L" AS note, (SELECT id FROM acteurstatique WHERE acteurstatique.nom = " + sql::litteral(base, nom) +
           L" LIMIT 1) AS idacteur, conteneur.id AS idconteneur";
  if (aPosition) {
    texte += L", " + bd::LitteralEntier(get(L"latitude")) + L" AS latitude, " + bd::LitteralEntier(get(L"longitude")) +
             L" AS longitude";
  }
  // idlv is an int written with to_wstring, so it needs no quoting.
  texte += L" FROM conteneur WHERE conteneur.idlv = " + std::to_wstring(idlv) + L";";
  base.ExecSQL(texte);
}

// Sets the reference only on a trace not yet tied to a container. Because of WHERE idconteneur IS
// NULL, an attached row is left unchanged, with no error. The id text comes from
// bd::IdPourEcriture.
void trace::updateReference(std::wstring const& reference) {
  bd::Sgbd& base = *getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"trace", L"updateReference");
  base.ExecSQL(L"UPDATE trace SET reference = " + sql::litteral(base, reference) +
               L" WHERE idconteneur IS NULL AND id = " + id + L";");
}

// Writes the whole list in one ExecSQL call: first the acteursParNom statement for every actor
// named, then one INSERT per object. The two widths and the tracer expression are asked of the
// server once per list. An empty list sends nothing. Objects may carry different optional fields,
// so each INSERT has its own column list.
void trace::insert(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& traces, observateur*) {
  if (traces.empty()) return;
  bd::Sgbd& sgbd = *base;
  std::wstring const traceur = sql::expressionTraceur(sgbd);
  int const largeurNote = sgbd.largeurMax(L"trace", L"note");
  int const largeurNom = sgbd.largeurMax(L"acteurstatique", L"nom");

  // The new actors first, in the order of their names: two lists naming
  // the same new actors in opposite orders would each hold one the other
  // waits for.
  std::set<std::wstring> acteurs;
  for (boost::shared_ptr<metier::Objet> const& t : traces) {
    // The std::set sorts the cut names and keeps each only once. E.g. with a width of 32, two
    // 40-character names sharing their first 32 characters become one actor.
    acteurs.insert(sql::coupe(t->get(L"acteur").Chaine(), largeurNom));
  }
  std::wstring script = sql::acteursParNom(sgbd, acteurs) + L";\n";
  for (boost::shared_ptr<metier::Objet> const& t : traces) {
    bool const aConteneur = t->champExiste(L"idconteneur");
    // With an idconteneur the reference is not written at all, neither as a column nor in the
    // container lookup.
    bool const aReference = t->champExiste(L"reference") && !aConteneur;
    bool const aPosition = t->champExiste(L"latitude");
    bool const aLot = t->champExiste(L"lot");
    // Quoted once, then used both in the container lookup and as the reference column.
    std::wstring const reference = sql::litteral(sgbd, t->get(L"reference").Chaine());

    script += L"INSERT INTO trace(situation,justification, note, idacteur, date, idconteneur, idtraceur";
    if (aReference) script += L", reference";
    if (aPosition) script += L", latitude, longitude";
    if (aLot) script += L", lot";
    script += L") VALUES(" + sql::litteral(sgbd, t->get(L"situation").Chaine()) + L", " +
              sql::litteral(sgbd, t->get(L"justification").Chaine()) + L", " +
              sql::litteral(sgbd, sql::coupe(t->get(L"note").Chaine(), largeurNote)) + L", id_acteur(" +
              sql::litteral(sgbd, sql::coupe(t->get(L"acteur").Chaine(), largeurNom)) + L"), " +
              t->get(L"date").SQL();
    if (aConteneur) {
      script += L", " + bd::LitteralEntier(t->get(L"idconteneur"));
    } else {
      script += L", (SELECT id FROM conteneur WHERE numero = " + reference + L" ORDER BY id DESC LIMIT 1)";
    }
    script += L", " + traceur;
    if (aReference) script += L", " + reference;
    if (aPosition) script += L", " + sql::entierOuNull(t->get(L"latitude")) + L", " + sql::entierOuNull(t->get(L"longitude"));
    // The lot is written as a quoted text.
    if (aLot) script += L", " + sql::litteral(sgbd, t->get(L"lot").Chaine());
    script += L");\n";
  }
  sgbd.ExecSQL(script);
}

// Gathers a container's events from four views in one UNION ALL, so a row present in two views
// appears twice. The final ORDER BY sorts the whole union: by container number, then newest date
// first. SELECT * across the union needs the four views to have matching columns.
std::vector<boost::shared_ptr<trace>> trace::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idconteneur) {
  std::wstring const id = std::to_wstring(idconteneur);
  return metier::ChargeListeTypee<trace>(
      base,
      L"SELECT * FROM vuetrace WHERE vuetrace.idconteneur = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetracecreation WHERE vuetracecreation.idconteneur = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetracecloture WHERE vuetracecloture.idconteneur = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetraceimpression WHERE vuetraceimpression.idconteneur = " + id +
          L" ORDER BY conteneur_numero ASC, date DESC",
      nullptr);
}

// Builds the filters, counts the matching vuetrace rows into total, then fetches one page with the
// same filters. Two date bounds give an inclusive BETWEEN, one bound gives >= or <=, and none
// gives no date filter. reference and type match anywhere in the text (type in lower case), while
// acteur must match exactly.
std::vector<boost::shared_ptr<trace>> trace::Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& total,
                                                   datetime const& de, datetime const& a,
                                                   std::wstring const& reference, std::wstring const& acteur,
                                                   std::wstring type, bool sansConteneur, unsigned long long limite,
                                                   unsigned long long decalage, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::vector<std::wstring> filtres;
  if (!de.EstNulle() && !a.EstNulle()) {
    filtres.push_back(L"date BETWEEN " + de.PourSQL() + L" AND " + a.PourSQL());
  } else if (!de.EstNulle()) {
    filtres.push_back(L"date >= " + de.PourSQL());
  } else if (!a.EstNulle()) {
    filtres.push_back(L"date <= " + a.PourSQL());
  }
  if (!reference.empty()) filtres.push_back(L"reference LIKE '%" + bd::MotifLike(sgbd, reference) + L"%'");
  if (!acteur.empty()) filtres.push_back(L"acteur = " + sql::litteral(sgbd, acteur));
  if (!type.empty()) {
    filtres.push_back(L"LOWER(type) LIKE '%" + bd::MotifLike(sgbd, StringUtils::LowerString(type)) + L"%'");
  }
  if (sansConteneur) filtres.push_back(L"idconteneur IS NULL");
  // The same body serves the count and the page, so total is the number of rows the page is cut
  // from, before LIMIT.
  std::wstring corps = L"FROM vuetrace" + sql::conditions(filtres);

  auto const compte = sgbd.OpenSQL(L"SELECT COUNT(*) AS nbtracesencours " + corps);
  // Anything other than exactly one count row throws.
  if (compte->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
  compte->Premier();
  total = static_cast<unsigned long long>(compte->ValeurColonne(L"nbtracesencours").Entier());

  if (!tri.empty()) {
    std::wostringstream cles;
    cles << tri;
    corps += L"\nORDER BY " + cles.str();
  }
  // E.g. limite 50 and decalage 100 return rows 101 to 150. Without tri, the server does not fix
  // the row order, so pages may overlap.
  corps += L"\nLIMIT " + std::to_wstring(limite) + L" OFFSET " + std::to_wstring(decalage);
  return metier::ChargeListeTypee<trace>(base, L"SELECT * " + corps, nullptr);
}

// True when the text is the numero of a container, or the numero or numerolot of an lv row: the
// three counts are summed and compared with 0. The text is escaped with EchappeChaine and quoted
// by hand here. A result with other than one row gives false.
bool trace::numeroExiste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero) {
  std::wstring const n = base->EchappeChaine(numero);
  auto const vue = base->OpenSQL(L"SELECT SUM(count) <> 0 AS numeroexiste FROM (\n"
                                 L"SELECT COUNT(*) FROM conteneur WHERE numero = '" + n + L"'\nUNION ALL\n"
                                 L"SELECT COUNT(*) FROM lv WHERE numero = '" + n + L"'\nUNION ALL\n"
                                 L"SELECT COUNT(*) FROM lv WHERE numerolot = '" + n + L"') t;");
  if (vue->NombreLignes() != 1) return false;
  vue->Premier();
  return vue->ValeurColonne(L"numeroExiste").Booleen();
}

// Writes the set as a parenthesised list, each text passed through sql::litteral, in the set's
// sorted order. E.g. {B, A} gives (<A>, <B>); an empty set gives ().
std::wstring trace::setToSQLIn(boost::shared_ptr<bd::Sgbd> const& base, std::set<std::wstring> textes) {
  std::wstring resultat = L"(";
  bool premier = true;
  for (std::wstring const& texte : textes) {
    if (!premier) resultat += L", ";
    resultat += sql::litteral(*base, texte);
    premier = false;
  }
  return resultat + L")";
}

// One DELETE for the whole list, sent on the connection of its first object; an empty list sends
// nothing.
void trace::eraseListe(metier::ListeObjets const& traces) {
  if (traces.empty()) return;
  std::wstring const ids = bd::ListeIdsPourEcriture(traces, L"trace", L"eraseListe");
  traces.front()->getBase()->ExecSQL(L"DELETE FROM trace WHERE id IN (" + ids + L");");
}

// Takes the next value of the trace_lot sequence; a number taken and left unused is not given
// back. Returns 0 if no row comes back.
int trace::nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base) {
  auto const vue = base->OpenSQL(L"SELECT nextval('trace_lot'::regclass) AS numerolot;");
  if (vue->NombreLignes() != 1) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"numerolot").Entier());
}

// Hands the lot number to the server-side procedure korvum.pointagetosuivi, which does the work.
void trace::pointageToSuivi(boost::shared_ptr<bd::Sgbd> const& base, int lot) {
  base->ExecSQL(L"CALL korvum.pointagetosuivi(" + std::to_wstring(lot) + L");");
}

}  // namespace zyl::govane
