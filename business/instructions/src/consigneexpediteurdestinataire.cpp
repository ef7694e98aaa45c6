/*
 * Reads and writes the links that attach a delivery instruction text to a sender and a consignee
 * address. The list readers read the view vueconsignelivraison. The filtered reader builds one
 * WHERE block, counts the rows it matches, then loads a page with the same block plus order and
 * limit. The bulk writers receive links as objects and send one statement each, keyed by the field
 * named in cleLien. ModifieConsigne first turns its text into a key through consignelivraison::id,
 * which may add the text to the catalogue.
 */
#include "zyl/trisane/consigneexpediteurdestinataire.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/trisane/consignelivraison.h"

namespace zyl::trisane {

namespace {

// Field of each listed link that holds the link's key; rows of vueconsignelivraison carry it, and
// the id IN lists of the bulk writers are built from it.
std::wstring const cleLien = L"idconsigneexpediteurdestinataire";

// One attribute set on the links of the list, on the first link's
// connection.
void modifieAttribut(consigneexpediteurdestinataire::Liens const& liens, std::wstring const& colonne, bool valeur,
                     std::wstring const& operation) {
  // Checked first because the connection comes from the first link; an empty list sends nothing.
  if (liens.empty()) return;
  bd::Sgbd& base = *liens.front()->getBase();
  // colonne goes into the statement as is, so only the fixed column names passed by the two
  // callers reach it; a key that is not a whole number throws inside sql::listeEntiers before
  // ExecSQL runs.
  base.ExecSQL(L"UPDATE consigneexpediteurdestinataire SET " + colonne + L" = " + base.LitteralBooleen(valeur) +
               L" WHERE id IN (" + sql::listeEntiers(liens, cleLien, L"consigneexpediteurdestinataire", operation) +
               L");");
}

}  // namespace

consigneexpediteurdestinataire::consigneexpediteurdestinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau)
    : Objet(base, nouveau) {}

consigneexpediteurdestinataire::~consigneexpediteurdestinataire() = default;

std::vector<boost::shared_ptr<consigneexpediteurdestinataire>> consigneexpediteurdestinataire::Liste(
    boost::shared_ptr<bd::Sgbd> const& base) {
  // Every link in the view, by ascending numero, with no filter.
  return metier::ChargeListeTypee<consigneexpediteurdestinataire>(
      base, L"SELECT * FROM vueconsignelivraison ORDER BY numero ASC;", nullptr);
}

// Each non-empty filter adds one condition. idexpediteur -1 turns the sender filter off; any other
// value, 0 included, keeps that sender's links plus those with a null sender, which stand for
// every sender. total receives the count of all matching rows, not just the page.
std::vector<boost::shared_ptr<consigneexpediteurdestinataire>> consigneexpediteurdestinataire::Liste(
    boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur, std::wstring const& nom, std::wstring const& ville,
    std::wstring const& codepostal, std::wstring const& numero, std::wstring const& texte,
    FiltreAutorisationDepose depose, unsigned long long& total, unsigned long long limite,
    unsigned long long decalage, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::vector<std::wstring> conditions;
  if (idexpediteur != -1)
    conditions.push_back(L"(idexpediteur = " + std::to_wstring(idexpediteur) + L" OR idexpediteur IS NULL)");
  // Name, town and text match anywhere in the field, case aside; the postal code matches only as a
  // prefix, with LIKE, so case counts there.
  if (!nom.empty()) conditions.push_back(L"destinataire_nom ILIKE '%" + bd::MotifLike(sgbd, nom) + L"%'");
  if (!ville.empty()) conditions.push_back(L"destinataire_ville ILIKE '%" + bd::MotifLike(sgbd, ville) + L"%'");
  if (!codepostal.empty())
    conditions.push_back(L"destinataire_codepostal LIKE '" + bd::MotifLike(sgbd, codepostal) + L"%'");
  // sql::numero throws MauvaisFormat on anything but a whole number, so a bad filter stops here
  // before either query is sent.
  if (!numero.empty()) conditions.push_back(L"numero = " + sql::numero(numero));
  if (!texte.empty()) conditions.push_back(L"description ILIKE '%" + bd::MotifLike(sgbd, texte) + L"%'");
  // Any value other than the two named ones, even one outside the enum such as 5, filters on NOT
  // autorisationdepose.
  if (depose == DeposeAutorisee)
    conditions.push_back(L"autorisationdepose");
  else if (depose != DeposeIndifferente)
    conditions.push_back(L"NOT autorisationdepose");
  std::wstring bloc;
  // The first condition opens with WHERE and the rest with AND; with none, bloc stays empty and
  // both queries read the whole view.
  for (std::wstring const& condition : conditions) bloc += (bloc.empty() ? L"\nWHERE " : L"\nAND ") + condition;

  // The keys are checked before anything is sent.
  std::wostringstream ordre;
  if (!tri.empty()) ordre << L"\nORDER BY " << tri;
  // A limit of 0 means no limit, and the offset is dropped with it: limite 0 with decalage 40 adds
  // nothing, while limite 20 with decalage 40 gives LIMIT 20 OFFSET 40.
  if (limite != 0) {
    ordre << L" LIMIT " << limite;
    if (decalage != 0) ordre << L" OFFSET " << decalage;
  }

  // Same conditions but no order or limit, so the count covers every page.
  auto const compte = sgbd.OpenSQL(L"SELECT COUNT(*) AS nbconsignes FROM vueconsignelivraison " + bloc + L";");
  // An empty result throws rather than leave total unset.
  if (compte->NombreLignes() == 0)
    throw except::ZYLException(L"Erreur", L"Le nombre de consignes de livraison n'a pas été lu", L"");
  compte->Premier();
  // total is written before the page query runs, so it already holds the new count if that query
  // throws.
  total = static_cast<unsigned long long>(compte->ValeurColonne(L"nbconsignes").Entier());

  return metier::ChargeListeTypee<consigneexpediteurdestinataire>(
      base, L"SELECT * FROM vueconsignelivraison " + bloc + ordre.str() + L";", nullptr);
}

// The row's id as text; the tests use it as the link's key in id IN lists.
std::wstring consigneexpediteurdestinataire::Label() const { return get(L"id").Chaine(); }

std::wstring consigneexpediteurdestinataire::NomType() const { return L"consigneexpediteurdestinataire"; }

// Writes one link from its own fields; in the tests unset keys go out as 0 and unset flags as
// false. Returns 0, not the new key, since nothing is read back.
int consigneexpediteurdestinataire::insert() {
  bd::Sgbd& base = *getBase();
  getBase()->ExecSQL(
      L"INSERT INTO consigneexpediteurdestinataire(idconsignelivraison, idexpediteur, idadresse, "
      L"autorisationdepose, cle) VALUES(" +
      bd::LitteralEntier(get(L"idconsignelivraison")) + L", " + bd::LitteralEntier(get(L"idexpediteur")) + L", " +
      bd::LitteralEntier(get(L"idadresse")) + L", " + base.LitteralBooleen(get(L"autorisationdepose").Booleen()) +
      L", " + base.LitteralBooleen(get(L"cle").Booleen()) + L");\n");
  return 0;
}

void consigneexpediteurdestinataire::insert(Liens const& expediteurs, Liens const& adresses, bool autorisationdepose,
                                            bool cle, bool tousExpediteurs) {
  bd::Sgbd& base = *getBase();
  // With tousExpediteurs the sender array is {NULL} whatever senders are passed, which gives one
  // link per address with a null sender; otherwise each sender's id field is used.
  std::wstring const idsExpediteurs =
      tousExpediteurs ? std::wstring(L"NULL")
                      : sql::listeEntiers(expediteurs, L"id", L"consigneexpediteurdestinataire", L"insert");
  std::wstring const idsAdresses = sql::listeEntiers(adresses, L"id", L"consigneexpediteurdestinataire", L"insert");
  // The procedure gets both arrays and this object's idconsignelivraison, while the flags come
  // from the arguments, not from the fields. In the tests, two senders and two addresses make four
  // links, one per pair; empty lists are sent as '{}'.
  getBase()->ExecSQL(L"CALL insere_consigneexpediteurdestinataire('{" + idsExpediteurs + L"}'::INTEGER[] , '{" +
                     idsAdresses + L"}', " + bd::LitteralEntier(get(L"idconsignelivraison")) +
                     L", " + base.LitteralBooleen(autorisationdepose) + L", " + base.LitteralBooleen(cle) + L");\n");
}

void consigneexpediteurdestinataire::ModifieConsigne(Liens const& liens, std::wstring const& texte,
                                                     bool parAdresse) {
  // Returns before consignelivraison::id, so an empty list neither looks up nor adds the text.
  if (liens.empty()) return;
  boost::shared_ptr<bd::Sgbd> const base = liens.front()->getBase();
  std::wstring const consigne = std::to_wstring(consignelivraison::id(base, texte));
  std::wstring requete = L"UPDATE consigneexpediteurdestinataire SET idconsignelivraison = " + consigne + L" WHERE";
  // By address, only the first link's idadresse is read, and every link to that address is
  // updated, for all senders, whatever other links were passed.
  if (parAdresse)
    requete += L" idadresse = " + bd::IdPourEcriture(*liens.front(), L"consigneexpediteurdestinataire",
                                                     L"ModifieConsigne", L"idadresse");
  else
    requete +=
        L" id IN (" + sql::listeEntiers(liens, cleLien, L"consigneexpediteurdestinataire", L"ModifieConsigne") + L")";
  // Rows already on this text are left out; rows with no text stay in, since <> alone is never
  // true on NULL.
  requete += L" AND (idconsignelivraison <> " + consigne + L" OR idconsignelivraison IS NULL);\n";
  base->ExecSQL(requete);
}

void consigneexpediteurdestinataire::ModifieAutorisationDepose(Liens const& liens, bool valeur) {
  modifieAttribut(liens, L"autorisationdepose", valeur, L"ModifieAutorisationDepose");
}

void consigneexpediteurdestinataire::ModifieCle(Liens const& liens, bool valeur) {
  modifieAttribut(liens, L"cle", valeur, L"ModifieCle");
}

// Deletes through the given connection, not the links' own, keyed by cleLien.
void consigneexpediteurdestinataire::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, Liens const& liens) {
  if (liens.empty()) return;
  base->ExecSQL(L"DELETE FROM consigneexpediteurdestinataire WHERE id IN (" +
                sql::listeEntiers(liens, cleLien, L"consigneexpediteurdestinataire", L"eraseListe") + L");");
}

}  // namespace zyl::trisane
