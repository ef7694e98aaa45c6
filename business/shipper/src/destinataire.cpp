/*
 * Manages the session sender's address-book entries. Each entry is a tiers row, an adresse row, a
 * contact row linking it to the sender, and either a particulier or an entreprise row. insert
 * builds one multi-statement script and reads back the new key. instructionsInsertion queues the
 * same rows as parameterised statements into a bd::Lot for the caller to run. update, Liste, the
 * distinct lists and eraseListe are restricted to the sender's book, whose id comes from the
 * session singleton.
 */
#include "zyl/bavrin/destinataire.h"

#include <sstream>

#include "outils.h"
#include "zyl/bavrin/adressestatique.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/numerotelephone.h"

namespace zyl::bavrin {

namespace {

// The sender's id as SQL text, read from the session on each call and spliced unquoted into every
// query that uses it.
std::wstring filtreCarnet() { return session::instance().sqlIdExpediteur(); }

// The condition that keeps a write by key inside the sender's book.
std::wstring dansLeCarnet(wchar_t const* colonne) {
  // For "id" this gives " AND id IN (SELECT idtiers FROM contact WHERE idexpediteur = <sender>)".
  // It is appended after a WHERE, so a key outside the book matches no row and the write changes
  // nothing, without error.
  return L" AND " + std::wstring(colonne) + L" IN (SELECT idtiers FROM contact WHERE idexpediteur = " + filtreCarnet() +
         L")";
}

// Sorted distinct values of one vuecarnet column for the sender. The column name is spliced
// unescaped; the callers here pass only literal names.
std::set<std::wstring> distincts(boost::shared_ptr<bd::Sgbd> const& base, wchar_t const* colonne) {
  std::wstring const nom(colonne);
  auto const vue = base->OpenSQL(L"SELECT DISTINCT(" + nom + L") FROM vuecarnet\nWHERE idexpediteur = " + filtreCarnet() +
                                 L"\nORDER BY " + nom + L" ASC");
  std::set<std::wstring> resultat;
  // Walks the view from its first row to its end, keeping each value as a string.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(nom).Chaine());
  return resultat;
}

}  // namespace

destinataire::destinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

destinataire::~destinataire() = default;

// The base fields are computed first, then adressecomplete. Example: ligne1 "3 rue X", other lines
// empty, codepostal 75001, ville Paris, pays fr, no tag gives "3 rue X\n75001 Paris - fr\n".
void destinataire::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  // Read quietly: an entry may lack any of them.
  auto const texte = [&](wchar_t const* nom) {
    auto const champ = champs.find(nom);
    return champ == champs.end() ? std::wstring() : champ->second.Chaine();
  };
  std::wstring adresse;
  for (wchar_t const* ligne : {L"ligne1", L"ligne2", L"ligne3", L"ligne4"}) {
    // Empty or missing lines are skipped, so no blank line appears in the address.
    if (!texte(ligne).empty()) adresse += texte(ligne) + L"\n";
  }
  adresse += texte(L"codepostal") + L" " + texte(L"ville") + L" - " + texte(L"pays") + L"\n" + texte(L"tag");
  champs[L"adressecomplete"] = Variant(adresse);
}

void destinataire::ValideContraintesMetier() const {
  // Each failed check throws at once, so only the first missing field is reported.
  auto const refuse = [](wchar_t const* message) { throw except::ZYLException(L"Exception", message, L""); };
  auto const vide = [&](wchar_t const* nom) { return !champExiste(nom) || get(nom).Chaine().empty(); };
  if (vide(L"reference")) refuse(L"La référence est obligatoire");
  // Any type other than exactly "particulier", including a missing type, is handled as a company
  // and so needs raisonsociale.
  bool const particulier = champExiste(L"type") && get(L"type").Chaine() == L"particulier";
  if (particulier && vide(L"nom")) refuse(L"Le nom est obligatoire");
  if (!particulier && vide(L"raisonsociale")) refuse(L"La raisonsociale est obligatoire");
  // A listed entry's address is kept through its own form.
  if (!EstNouveau()) return;
  if (vide(L"libelle")) refuse(L"Le libellé de l'adresse est obligatoire");
  if (vide(L"ligne1")) refuse(L"La première ligne de l'adresse est obligatoire");
  if (vide(L"codepostal")) refuse(L"Le code postal est obligatoire");
  if (vide(L"ville")) refuse(L"la ville est obligatoire");
  if (vide(L"pays")) refuse(L"Le pays est obligatoire");
}

// Reads both fields with get, not with the quiet lookup used in CreeChampsCalcules.
std::wstring destinataire::Label() const { return get(L"reference").Chaine() + L" - " + get(L"nomcomplet").Chaine(); }

std::wstring destinataire::NomType() const { return L""; }

// Column names and value literals come out in the map's key order, so they stay aligned. Example:
// {mail, reference} gives "(mail, reference) VALUES(<mail>, <reference>)".
std::wstring destinataire::transformePourInsert(std::map<std::wstring, Variant> const& valeurs) {
  std::wstring noms;
  std::wstring litteraux;
  for (auto const& [nom, valeur] : valeurs) {
    if (!noms.empty()) {
      noms += L", ";
      litteraux += L", ";
    }
    noms += nom;
    litteraux += valeur.SQL();
  }
  return L"(" + noms + L") VALUES(" + litteraux + L")";
}

std::wstring destinataire::normaliseLigneAdresse(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ligne) {
  return adressestatique::normaliseLigne(base, ligne);
}

// Returns the new key, also stored in the id field, or 0 when the final SELECT yields no row.
int destinataire::insert() {
  boost::shared_ptr<bd::Sgbd> const& base = getBase();
  auto const texte = [&](wchar_t const* nom) { return get(nom).Chaine(); };
  auto const E = [&](std::wstring const& valeur) { return base->EchappeChaine(valeur); };
  // Lines 2 to 4 are optional: a missing one is not even read.
  auto const facultative = [&](wchar_t const* nom) { return champExiste(nom) ? E(texte(nom)) : std::wstring(); };
  auto const renseigne = [&](wchar_t const* nom) { return champExiste(nom) && !texte(nom).empty(); };

  // reference is always written. Phones and mail are written only when present and non-empty, and
  // phones are normalised first.
  std::map<std::wstring, Variant> tiers = {{L"reference", get(L"reference")}};
  for (wchar_t const* telephone : {L"fax", L"telfixe", L"telport"}) {
    if (renseigne(telephone)) tiers[telephone] = Variant(numeroTelephone::normalize(texte(telephone)));
  }
  if (renseigne(L"mail")) tiers[L"mail"] = get(L"mail");

  // The line is normalised before anything is sent: a failing query sends
  // nothing.
  std::wstring const ligne1 = normaliseLigneAdresse(base, texte(L"ligne1"));
  // This one key expression is reused in every later statement and in the final SELECT.
  std::wstring const cle = base->SQLCleCourante(L"tiers");

  std::wstring sql = L"INSERT INTO tiers" + transformePourInsert(tiers) + L";\n";
  sql += L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag)\n";
  sql += L"VALUES(" + cle + L", '" + E(texte(L"libelle")) + L"', '" + E(ligne1) + L"', '" + facultative(L"ligne2") +
         L"', '" + facultative(L"ligne3") + L"', '" + facultative(L"ligne4") + L"', '" + E(texte(L"codepostal")) +
         L"', '" + E(texte(L"ville")) + L"', '" + E(texte(L"pays")) + L"', '" + E(texte(L"tag")) + L"');\n";
  sql += L"INSERT INTO contact(idtiers, idexpediteur) VALUES(" + cle + L", " + filtreCarnet() + L");\n";
  // civilite is listed only when non-empty; otherwise the column is left out of the insert.
  if (texte(L"type") == L"particulier") {
    bool const civilite = !texte(L"civilite").empty();
    sql += L"INSERT INTO particulier(idcontact, nom, prenom";
    if (civilite) sql += L", civilite";
    sql += L") VALUES(" + cle + L", '" + E(texte(L"nom")) + L"', '" + E(texte(L"prenom")) + L"'";
    if (civilite) sql += L", '" + E(texte(L"civilite")) + L"'";
    sql += L");\n";
  } else {
    // statut is omitted when absent or empty. A missing siren is written as an empty string.
    bool const statut = renseigne(L"statut");
    sql += L"INSERT INTO entreprise(idcontact, ";
    if (statut) sql += L"statut, ";
    sql += L"raisonsociale, siren) VALUES(" + cle + L", '";
    if (statut) sql += E(texte(L"statut")) + L"', '";
    sql += E(texte(L"raisonsociale")) + L"', '" + facultative(L"siren") + L"');\n";
  }
  // The key the rows were given, read with them: a reference or a name
  // may be another entry's too, so that looked up by either, the new entry
  // was mistaken for that other one.
  sql += L"SELECT " + cle + L" AS id;\n";
  // The statements are sent together, and the view's first row carries the id selected last.
  auto const vue = bd::OpenSQLDansTransaction(*base, sql);
  vue->Premier();
  if (vue->EstFini()) return 0;
  long long const id = vue->ValeurColonne(L"id").Entier();
  set(L"id", Variant(id));
  // The 64-bit key is narrowed to int for the return; the id field keeps the full value.
  return static_cast<int>(id);
}

// Queues the same rows as insert but with placeholders and runs nothing. ligne1 comes from the
// caller already normalised, whereas insert normalises it itself.
void destinataire::instructionsInsertion(bd::Lot& lot, std::wstring const& ligne1) const {
  auto const texte = [&](wchar_t const* nom) { return get(nom).Chaine(); };
  auto const facultative = [&](wchar_t const* nom) { return champExiste(nom) ? texte(nom) : std::wstring(); };
  auto const renseigne = [&](wchar_t const* nom) { return champExiste(nom) && !texte(nom).empty(); };

  std::map<std::wstring, Variant> tiers = {{L"reference", get(L"reference")}};
  for (wchar_t const* telephone : {L"fax", L"telfixe", L"telport"}) {
    if (renseigne(telephone)) tiers[telephone] = Variant(numeroTelephone::normalize(texte(telephone)));
  }
  if (renseigne(L"mail")) tiers[L"mail"] = get(L"mail");
  std::wstring noms, marques;
  bd::Parametres valeurs;
  for (auto const& [nom, valeur] : tiers) {
    noms += (noms.empty() ? L"" : L", ") + nom;
    // Placeholders are numbered by how many parameters exist so far: the first column gets $1, the
    // second $2.
    marques += (marques.empty() ? L"$" : L", $") + std::to_wstring(valeurs.size() + 1);
    // A null Variant becomes an empty Parametre; any other value is sent as its string.
    valeurs.push_back(valeur == Variant::VARNUL() ? bd::Parametre() : bd::Parametre(valeur.Chaine()));
  }
  lot.ajoute(L"INSERT INTO tiers(" + noms + L") VALUES(" + marques + L")", std::move(valeurs));
  // The entry's key, as its insertion just drew it.
  std::wstring const cle = L"currval('cle_tiers')";
  lot.ajoute(L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag) "
             L"VALUES(" + cle + L", $1, $2, $3, $4, $5, $6, $7, $8, $9)",
             {texte(L"libelle"), ligne1, facultative(L"ligne2"), facultative(L"ligne3"), facultative(L"ligne4"),
              texte(L"codepostal"), texte(L"ville"), texte(L"pays"), texte(L"tag")});
  // The sender's id is spliced as text, not passed as a parameter.
  lot.ajoute(L"INSERT INTO contact(idtiers, idexpediteur) VALUES(" + cle + L", " + filtreCarnet() + L")");
  if (texte(L"type") == L"particulier") {
    if (texte(L"civilite").empty()) {
      lot.ajoute(L"INSERT INTO particulier(idcontact, nom, prenom) VALUES(" + cle + L", $1, $2)",
                 {texte(L"nom"), texte(L"prenom")});
    } else {
      lot.ajoute(L"INSERT INTO particulier(idcontact, nom, prenom, civilite) VALUES(" + cle + L", $1, $2, $3)",
                 {texte(L"nom"), texte(L"prenom"), texte(L"civilite")});
    }
  } else if (renseigne(L"statut")) {
    lot.ajoute(L"INSERT INTO entreprise(idcontact, statut, raisonsociale, siren) VALUES(" + cle + L", $1, $2, $3)",
               {texte(L"statut"), texte(L"raisonsociale"), facultative(L"siren")});
  } else {
    lot.ajoute(L"INSERT INTO entreprise(idcontact, raisonsociale, siren) VALUES(" + cle + L", $1, $2)",
               {texte(L"raisonsociale"), facultative(L"siren")});
  }
}

// Updates the tiers row and the row for the entry's type under one key, with each WHERE also
// requiring the key to be in the sender's book.
void destinataire::update() {
  bd::Sgbd& base = *getBase();
  auto const E = [&](wchar_t const* nom) { return base.EchappeChaine(get(nom).Chaine()); };
  std::wstring const cle = bd::IdPourEcriture(*this, L"destinataire", L"update");

  std::wstring sql = L"UPDATE tiers SET reference = '" + E(L"reference") + L"', fax = '" + E(L"fax") +
                     L"', telfixe = '" + E(L"telfixe") + L"', telport = '" + E(L"telport") + L"', mail = '" +
                     E(L"mail") + L"' WHERE id = " + cle + dansLeCarnet(L"id") + L";\n";
  if (get(L"type").Chaine() == L"particulier") {
    std::wstring const civilite = get(L"civilite").Chaine();
    // An empty civilite is written as NULL, whereas insert leaves the column out.
    sql += L"UPDATE particulier SET nom = '" + E(L"nom") + L"', prenom = '" + E(L"prenom") + L"', civilite = " +
           (civilite.empty() ? std::wstring(L"NULL") : L"'" + base.EchappeChaine(civilite) + L"'") +
           L" WHERE idcontact = " + cle + dansLeCarnet(L"idcontact") + L";\n";
  } else {
    sql += L"UPDATE entreprise SET ";
    // statut is overwritten only when non-empty; an empty one keeps the stored value.
    if (champExiste(L"statut") && !get(L"statut").Chaine().empty()) sql += L"statut = '" + E(L"statut") + L"', ";
    sql += L"raisonsociale = '" + E(L"raisonsociale") + L"', siren = '" + E(L"siren") + L"' WHERE idcontact = " +
           cle + dansLeCarnet(L"idcontact") + L";\n";
  }
  // Both UPDATE statements are sent in a single ExecSQL call.
  base.ExecSQL(sql);
}

std::vector<boost::shared_ptr<destinataire>> destinataire::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                 metier::tri::ClesTri const& tri,
                                                                 std::wstring const& pays, std::wstring const& ville,
                                                                 std::wstring const& departement) {
  // Each filter is added with AND and its value quoted by outils::litteral. departement compares
  // the first two characters of codepostal, so "75" matches "75001".
  std::wstring sql = L"SELECT * FROM vuecarnet WHERE idexpediteur = " + filtreCarnet();
  if (!pays.empty()) sql += L"\nAND pays = " + outils::litteral(*base, pays);
  if (!ville.empty()) sql += L"\nAND ville = " + outils::litteral(*base, ville);
  if (!departement.empty()) sql += L"\nAND SUBSTR(codepostal, 1, 2) = " + outils::litteral(*base, departement);
  if (!tri.empty()) {
    std::wostringstream cles;
    // The sort keys are written through ClesTri's stream operator; an empty tri adds no ORDER BY.
    cles << tri;
    sql += L"\nORDER BY " + cles.str();
  }
  return metier::ChargeListeTypee<destinataire>(base, sql + L";", nullptr);
}

std::set<std::wstring> destinataire::ListeVilles(boost::shared_ptr<bd::Sgbd> const& base) {
  return distincts(base, L"ville");
}

std::set<std::wstring> destinataire::ListePays(boost::shared_ptr<bd::Sgbd> const& base) {
  return distincts(base, L"pays");
}

void destinataire::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& cles) {
  // An empty set runs no query.
  if (cles.empty()) return;
  std::wstring sql = L"DELETE FROM tiers WHERE id ";
  // One key uses "=", several use an IN list in the set's ascending order; for example {3,7} gives
  // "id  IN (3,7)".
  if (cles.size() == 1) {
    sql += L" = " + std::to_wstring(*cles.begin());
  } else {
    std::wstring liste;
    for (int const cle : cles) liste += (liste.empty() ? L"" : L",") + std::to_wstring(cle);
    sql += L" IN (" + liste + L")";
  }
  // Keys outside the sender's book are skipped silently, not reported.
  base->ExecSQL(sql + dansLeCarnet(L"id") + L";");
}

}  // namespace zyl::bavrin
