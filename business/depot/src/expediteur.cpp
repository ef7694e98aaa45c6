/*
 * Reads and writes senders (expediteur) along with the rows tied to them. Reads query
 * vueexpediteur or the expediteur table and return names, ids, sets or loaded objects. insert
 * builds a new sender as one SQL script: a tiers row, its address, the expediteur row, a default
 * flux, contacts, optional invoicing and a valuation row. Each later statement refers to the tiers
 * key through SQLCleCourante. update rewrites the tiers, expediteur, invoicing and valuation rows
 * in one script keyed by the sender's id. The two column tables decide which fields insert and
 * update write, and how each value is rendered as SQL.
 */
#include "zyl/dossan/expediteur.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/dossan/adresse.h"
#include "zyl/dossan/prevenirencours.h"
#include "zyl/except.h"
#include "zyl/metier/adresses.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/secrets.h"

namespace zyl::dossan {

namespace {

// Says how a field's value is rendered in SQL: as a boolean literal, an integer literal or quoted
// text.
enum class Forme { Texte, Booleen, Entier };

// The name serves both as the SQL column and as the object's field read to fill it.
struct Colonne {
  wchar_t const* nom;
  Forme forme;
};

// The columns of "expediteur" written at creation only when the object has
// their field, in this order.
constexpr Colonne ColonnesOptionnelles[] = {
    {L"estcontrolable", Forme::Booleen},         {L"lvplanifiable", Forme::Booleen},
    {L"clotureauto1", Forme::Texte},             {L"clotureauto2", Forme::Texte},
    {L"type", Forme::Texte},                     {L"impressionenlevement", Forme::Texte},
    {L"utiliseenlevement", Forme::Booleen},      {L"impressionetiqenlevement", Forme::Booleen},
    {L"clotureautoenlevement", Forme::Booleen},  {L"depotimpression", Forme::Entier},
    {L"soustraitable", Forme::Booleen},          {L"famille", Forme::Texte},
    {L"compterattachement", Forme::Texte},       {L"rapportconsignation", Forme::Booleen},
};

// The columns of "expediteur" an update rewrites after nomcomplet, login
// and limitecolis, in this order.
constexpr Colonne ColonnesMisesAJour[] = {
    {L"estcontrolable", Forme::Booleen},        {L"lvplanifiable", Forme::Booleen},
    {L"utiliseenlevement", Forme::Booleen},     {L"impressionetiqenlevement", Forme::Booleen},
    {L"clotureautoenlevement", Forme::Booleen}, {L"type", Forme::Texte},
    {L"compterattachement", Forme::Texte},      {L"famille", Forme::Texte},
    {L"rapportconsignation", Forme::Booleen},   {L"referenceinovert", Forme::Texte},
    {L"numerocontrat", Forme::Texte},           {L"clotureauto1", Forme::Texte},
    {L"clotureauto2", Forme::Texte},            {L"impressionenlevement", Forme::Texte},
    {L"depotimpression", Forme::Entier},        {L"soustraitable", Forme::Booleen},
};

// Collects one column as text from each row, in the order the query returns them. A query with no
// rows gives an empty vector.
std::vector<std::wstring> colonneTextes(bd::Sgbd& base, std::wstring const& requete, std::wstring const& colonne) {
  std::vector<std::wstring> resultat;
  auto const vue = base.OpenSQL(requete);
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.push_back(vue->ValeurColonne(colonne).Chaine());
  return resultat;
}

}  // namespace

expediteur::expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

expediteur::~expediteur() = default;

std::wstring expediteur::texte(std::wstring const& nom) const { return get(nom).Chaine(); }

// Gives the id field as an integer SQL literal, for the WHERE clauses of the per-object reads
// below.
std::wstring expediteur::sqlId() const { return bd::LitteralEntier(get(L"id")); }

// --- Reads -------------------------------------------------------------------

std::wstring expediteur::nomComplet(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  auto const vue = base->OpenSQL(L"SELECT nomcomplet FROM vueexpediteur WHERE id = " + std::to_wstring(id) + L";");
  // Any row count other than exactly one, whether none or several, gives the empty name.
  if (vue->NombreLignes() != 1) return L"";
  vue->Premier();
  return vue->ValeurColonne(L"nomcomplet").Chaine();
}

void expediteur::chercheClasse(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> ids,
                               std::map<int, int>& classes) {
  // An empty set returns before "IN ()" is built, leaving classes unchanged.
  if (ids.empty()) return;
  auto const vue = base->OpenSQL(L"SELECT idtiers, classe FROM expediteur WHERE idtiers IN (" + sql::ids(ids) + L");");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    // Found ids overwrite any entry already in classes. Ids absent from expediteur leave their
    // entries as they were.
    classes[static_cast<int>(vue->ValeurColonne(L"idtiers").Entier())] =
        static_cast<int>(vue->ValeurColonne(L"classe").Entier());
  }
}

std::vector<std::wstring> expediteur::ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base) {
  // Distinct names of the shipping addresses on lv rows that are closed but not yet printed,
  // sorted by name.
  return colonneTextes(*base,
                       L"SELECT DISTINCT(adressestatique.nom) expediteur_nom FROM lv JOIN adressestatique ON "
                       L"adressestatique.id = lv.idadresseexpedition WHERE dateimpression IS NULL AND datecloture IS "
                       L"NOT NULL ORDER BY 1 ASC;",
                       L"expediteur_nom");
}

std::vector<std::wstring> expediteur::ListeNoms(boost::shared_ptr<bd::Sgbd> const& base) {
  return colonneTextes(*base, L"SELECT DISTINCT(nomcomplet) FROM vueexpediteur ORDER BY nomcomplet ASC;",
                       L"nomcomplet");
}

std::vector<std::wstring> expediteur::ListeAvecTarifs(boost::shared_ptr<bd::Sgbd> const& base) {
  // Only the senders that have a price list, not every sender as soon as
  // one price list exists.
  return colonneTextes(*base,
                       L"SELECT nomcomplet FROM vueexpediteur WHERE id IN (SELECT idexpediteur FROM valo.tarif) "
                       L"ORDER BY nomcomplet ASC",
                       L"nomcomplet");
}

metier::ListeObjets expediteur::ListeActifs(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ordre) {
  std::wstring const tri = metier::tri::OrdreEffectif(ordre);
  // Only usable senders are returned. Without an effective order they are sorted by nomcomplet.
  return metier::ChargeListe<expediteur>(base,
                                         L"SELECT * FROM vueexpediteur WHERE estutilisable = " +
                                             base->LitteralBooleen(true) + L" ORDER BY " +
                                             (tri.empty() ? std::wstring(L"nomcomplet") : tri + L";"),
                                         nullptr);
}

metier::ListeObjets expediteur::Liste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring recherche,
                                      std::wstring const& ordre) {
  std::wstring const tri = metier::tri::OrdreEffectif(ordre);
  std::wstring script = L"SELECT * FROM vueexpediteur";
  if (!recherche.empty()) {
    std::wstring const motif = bd::MotifLike(*base, recherche);
    // The search matches anywhere inside nomcomplet or reference, case-insensitively, using the
    // pattern text produced by MotifLike.
    script += L" WHERE LOWER(nomcomplet) LIKE LOWER('%" + motif + L"%') OR LOWER(reference) LIKE LOWER('%" + motif + L"%')";
  }
  script += tri.empty() ? std::wstring(L" ORDER BY nomcomplet ASC;") : L" ORDER BY " + tri + L";";
  return metier::ChargeListe<expediteur>(base, script, nullptr);
}

metier::ListeObjets expediteur::ListeExpediteurs(boost::shared_ptr<bd::Sgbd> const& base,
                                                 metier::tri::ClesTri const& tri, std::wstring const& recherche,
                                                 std::wstring const& famille, std::wstring const& compterattachement,
                                                 std::wstring const& type, bool utilisablesSeulement) {
  std::vector<std::wstring> conditions;
  if (!recherche.empty()) {
    std::wstring const motif = bd::MotifLike(*base, recherche);
    conditions.push_back(L"(nomcomplet ILIKE '%" + motif + L"%' OR reference LIKE '%" + motif + L"%')");
  }
  // "Aucune" selects senders with no family, whether empty or null. Any other non-empty value must
  // match exactly, and an empty value adds no filter.
  if (famille == L"Aucune") {
    conditions.push_back(L"(famille = '' OR famille IS NULL)");
  } else if (!famille.empty()) {
    conditions.push_back(L"famille = " + sql::texte(*base, famille));
  }
  // Works the same way as the family filter, with "Aucun" as the word for none.
  if (compterattachement == L"Aucun") {
    conditions.push_back(L"(compterattachement = '' OR compterattachement IS NULL)");
  } else if (!compterattachement.empty()) {
    conditions.push_back(L"compterattachement = " + sql::texte(*base, compterattachement));
  }
  if (!type.empty()) conditions.push_back(L"type = " + sql::texte(*base, type));
  // estutilisable is compared with the literal 't' here, while other reads use LitteralBooleen.
  if (utilisablesSeulement) conditions.push_back(L"estutilisable = 't'");

  std::wostringstream script;
  script << L"SELECT * FROM vueexpediteur";
  // The first condition opens WHERE and each following one adds AND. For example, a search plus a
  // type gives "WHERE (nomcomplet ILIKE ...) AND type = ...".
  for (std::size_t i = 0; i < conditions.size(); ++i) script << (i == 0 ? L"\nWHERE " : L"\nAND ") << conditions[i];
  // After the given keys, nomcomplet and then reference break ties. Without keys, no ORDER BY is
  // written.
  if (!tri.empty()) script << L"\nORDER BY " << tri << L", nomcomplet ASC, reference ASC";
  script << L";";
  return metier::ChargeListe<expediteur>(base, script.str(), nullptr);
}

metier::ListeObjets expediteur::ListeRegularisables(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<expediteur>(
      base, L"SELECT * FROM vueexpediteur WHERE estutilisable = 't' ORDER BY nomcomplet ASC", nullptr);
}

boost::shared_ptr<expediteur> expediteur::Cherche(boost::shared_ptr<bd::Sgbd> const& base,
                                                  std::wstring const& reference) {
  auto const vue = base->OpenSQL(L"SELECT * FROM vueexpediteur WHERE reference = " + sql::texte(*base, reference) + L";");
  // An unknown reference raises an import error that names it, instead of returning null.
  if (vue->NombreLignes() == 0) {
    throw except::ZYLException(L"Erreur à l'importation", L"L'expéditeur de référence " + reference + L" n'existe pas",
                               L"");
  }
  vue->Premier();
  auto resultat = boost::shared_ptr<expediteur>(new expediteur(base, false));
  // The object is filled from the first row of the view.
  resultat->Charge(vue);
  return resultat;
}

int expediteur::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom) {
  auto const vue = base->OpenSQL(L"SELECT idtiers FROM expediteur WHERE nomcomplet = " + sql::texte(*base, nom) + L";");
  // Returns zero when the name matches no sender or more than one.
  if (vue->NombreLignes() != 1) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"idtiers").Entier());
}

std::set<std::wstring> expediteur::ListeClotureAuto(boost::shared_ptr<bd::Sgbd> const& base) {
  // Every declared value of clotureauto, one row each after unnest. The set returned sorts them by
  // text.
  return sql::textes(*base, L"SELECT unnest(enum_range(null::clotureauto)) AS cloture;", L"cloture");
}

std::set<std::wstring> expediteur::ListeFamille(boost::shared_ptr<bd::Sgbd> const& base) {
  // COALESCE makes a null family count as empty, so only real families are listed.
  return sql::textes(*base, L"SELECT DISTINCT(famille) FROM expediteur WHERE COALESCE(famille, '') <> ''", L"famille");
}

std::set<std::wstring> expediteur::ListeCompteRattachement(boost::shared_ptr<bd::Sgbd> const& base) {
  return sql::textes(*base,
                     L"SELECT DISTINCT(compterattachement) FROM expediteur WHERE COALESCE(compterattachement, '') <> ''",
                     L"compterattachement");
}

std::set<std::wstring> expediteur::ListeTypeFacturation(boost::shared_ptr<bd::Sgbd> const& base) {
  return sql::textes(*base, L"SELECT unnest(enum_range(null::facture.typefacturation)) AS typefacturation;",
                     L"typefacturation");
}

std::set<int> expediteur::doitImprimerEtiquetteEnlevement(boost::shared_ptr<bd::Sgbd> const& base,
                                                          std::set<int> const& ids) {
  std::set<int> resultat;
  // An empty id set returns an empty result without querying.
  if (ids.empty()) return resultat;
  // Keeps only the given ids whose impressionetiqenlevement is true.
  auto const vue = base->OpenSQL(L"SELECT * FROM vueexpediteur WHERE impressionetiqenlevement = true AND id in (" +
                                 sql::ids(ids) + L");\n");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    resultat.insert(static_cast<int>(vue->ValeurColonne(L"id").Entier()));
  }
  return resultat;
}

std::set<int> expediteur::recupereIdExpediteurs(metier::ListeObjets const& objets) {
  std::set<int> resultat;
  // Each object must carry idexpediteur. Objects sharing a sender add it only once.
  for (auto const& objet : objets) resultat.insert(static_cast<int>(objet->get(L"idexpediteur").Entier()));
  return resultat;
}

std::vector<std::wstring> expediteur::ListeContactsRapportNonConformite(boost::shared_ptr<bd::Sgbd> const& base,
                                                                        int id) {
  auto const vue = base->OpenSQL(L"SELECT DISTINCT(contactsrapportnonconformite) FROM vueexpediteur WHERE id = " +
                                 std::to_wstring(id) + L";\n");
  // When no sender matches, the list is empty. Otherwise the stored text is split on spaces, one
  // piece per contact.
  if (vue->NombreLignes() == 0) return {};
  vue->Premier();
  return sql::morceaux(vue->ValeurColonne(L"contactsrapportnonconformite").Chaine(), L' ');
}

std::vector<boost::shared_ptr<adresse>> expediteur::adresses() const {
  std::vector<boost::shared_ptr<adresse>> resultat;
  // Addresses are listed by this sender's id, then cast back from the generic object type.
  for (auto const& objet : adresse::Liste(getBase(), static_cast<int>(bd::EntierSQL(get(L"id"))))) {
    resultat.push_back(boost::static_pointer_cast<adresse>(objet));
  }
  return resultat;
}

int expediteur::nbLv() {
  // COUNT always returns exactly one row, so Premier can be called without checking NombreLignes.
  auto const vue = getBase()->OpenSQL(L"SELECT COUNT(*) AS nblv FROM lv WHERE idexpediteur = " + sqlId() + L";");
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"nblv").Entier());
}

std::map<std::wstring, std::wstring> expediteur::adresseStatiqueParReference(std::wstring const& reference) {
  bd::Sgbd& base = *getBase();
  // Among the addresses used as destinations on this sender's lv rows with the given reference,
  // the one from the most recent lv comes first.
  auto const vue = base.OpenSQL(
      L"SELECT DISTINCT adressestatique.*, lv.datecreation FROM adressestatique JOIN lv ON lv.idadressedestination = "
      L"adressestatique.id WHERE lv.idexpediteur = " +
      sqlId() + L" AND reference = " + sql::texte(base, reference) + L" ORDER BY lv.datecreation DESC;");
  std::map<std::wstring, std::wstring> resultat;
  // No match returns an empty map. Otherwise only the first row's address columns are copied.
  if (vue->NombreLignes() == 0) return resultat;
  vue->Premier();
  for (wchar_t const* colonne : {L"nom", L"ligne1", L"ligne2", L"ligne3", L"ligne4", L"codepostal", L"ville"}) {
    resultat[colonne] = vue->ValeurColonne(colonne).Chaine();
  }
  return resultat;
}

std::wstring expediteur::normaliseLigneAdresse(std::wstring const& ligne) {
  return metier::adresses::normaliseLigne(*getBase(), ligne);
}

// --- Writes ------------------------------------------------------------------

int expediteur::insert() {
  // Builds the whole creation as one script sent by a single ExecSQL at the end. The tiers INSERT
  // must come first, because every later statement uses its key. Returns 0, not the new id.
  bd::Sgbd& base = *getBase();
  // T writes a field as quoted text. TN goes through texteOuNull and is used for the columns that
  // may be null.
  auto const T = [&](wchar_t const* nom) { return sql::texte(base, texte(nom)); };
  auto const TN = [&](wchar_t const* nom) { return sql::texteOuNull(base, texte(nom)); };
  // Renders one optional column according to its Forme. Text leaves the switch and is quoted by T.
  auto const valeur = [&](Colonne const& c) {
    switch (c.forme) {
      case Forme::Booleen: return base.LitteralBooleen(get(c.nom).Booleen());
      case Forme::Entier: return bd::LitteralEntier(get(c.nom));
      case Forme::Texte: break;
    }
    return T(c.nom);
  };
  // This SQL text stands for the tiers key in the expediteur, flux, contact, invoicing and
  // valuation statements below.
  std::wstring const tiers = base.SQLCleCourante(L"tiers");

  std::wstring script = L"INSERT INTO tiers (reference, telfixe, mail) VALUES (" + TN(L"reference") + L", " + T(L"telfixe") +
                     L", " + TN(L"mail") + L");\n";

  script += L"INSERT INTO adresse (libelle, idtiers, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays) VALUES (" +
         get(L"libelle").SQL() + L", " + tiers + L", " + sql::texte(base, normaliseLigneAdresse(texte(L"ligne1"))) +
         L", " + T(L"ligne2") + L", " + T(L"ligne3") + L", " + T(L"ligne4") + L", " + T(L"codepostal") + L", " +
         T(L"ville") + L", " + T(L"pays") + L");\n";

  std::wstring const motDePasse = texte(L"motdepasse");
  script += L"INSERT INTO expediteur (idtiers, login, motdepasse, nomcomplet, referenceinovert, idadressedefaut, "
         L"limitecolis, estutilisable, numerocontrat";
  // Both loops walk the same table with the same test, so each column added here gets its value,
  // in the same position, in the second loop.
  for (Colonne const& c : ColonnesOptionnelles) {
    if (champExiste(c.nom)) script += std::wstring(L", ") + c.nom;
  }
  script += L") VALUES (" + tiers + L" , " + TN(L"login") + L", " +
         (motDePasse.empty() ? std::wstring(L"NULL") : L"'" + secrets::empreinteMotDePasse(motDePasse) + L"'") + L", " +
         T(L"nomcomplet") + L", " + TN(L"referenceinovert") + L", " + base.SQLCleCourante(L"adresse") + L", " +
         bd::LitteralEntier(get(L"limitecolis")) + L", " + base.LitteralBooleen(get(L"estutilisable").Booleen()) +
         L", " + T(L"numerocontrat");
  for (Colonne const& c : ColonnesOptionnelles) {
    if (champExiste(c.nom)) script += L", " + valeur(c);
  }
  script += L");\n";

  // Every new sender gets a default flux named by fluxdefaut, with impression set to 'Dépôt'.
  script += L"INSERT INTO flux (libelle, idexpediteur, impression) VALUES(" + get(L"fluxdefaut").SQL() + L", " + tiers +
         L", 'Dépôt');\n";

  if (champExiste(L"contactprevenirencours") && !texte(L"contactprevenirencours").empty()) {
    // Each contact is found or created now, before the script is sent.
    std::wstring ids;
    // Contacts are separated by '#'. The id of each one joins a comma list for the IN clause
    // below.
    for (std::wstring const& contact : sql::morceaux(texte(L"contactprevenirencours"), L'#')) {
      if (!ids.empty()) ids += L", ";
      ids += std::to_wstring(prevenirencours::insertOrSelect(getBase(), contact));
    }
    // ON CONFLICT skips links that already exist, for example when the same contact is given
    // twice.
    script += L"\nINSERT INTO contactprevenirencoursexpediteur(idexpediteur, idcontactprevenirencours) SELECT " + tiers +
           L", contactprevenirencours.id FROM contactprevenirencours WHERE contactprevenirencours.id IN (" + ids +
           L") ON CONFLICT (idexpediteur, idcontactprevenirencours) DO NOTHING;\n";
  }

  if (champExiste(L"contactsrapportarrivage")) {
    // An empty piece (two blanks in a row) is no address.
    std::wstring valeurs;
    for (std::wstring const& mail : sql::morceaux(texte(L"contactsrapportarrivage"), L' ')) {
      if (mail.empty()) continue;
      if (!valeurs.empty()) valeurs += L", ";
      valeurs += L"(" + tiers + L"," + sql::texte(base, mail) + L")";
    }
    // When no non-empty address is found, no INSERT is written, since VALUES with no rows would
    // not parse.
    if (!valeurs.empty()) {
      script += L"INSERT INTO contactrapportnonconformite(idexpediteur, mail) VALUES" + valeurs +
             L" ON CONFLICT (idexpediteur, mail) DO NOTHING;\n";
    }
  }

  // facturation leaves its VALUES list open, and insert closes it here with a plain ");".
  if (aFacturation()) script += facturation(tiers) + L");\n";

  bool const tarifable = champExiste(L"tarifable");
  // tarifable is written only when the field exists; otherwise the column is left out and takes
  // the table's default. An existing valuation row for this tiers is left untouched.
  script += L"INSERT INTO valo.expediteur(idtiers" + std::wstring(tarifable ? L", tarifable) " : L") ") + L"VALUES (" +
         tiers + (tarifable ? L", " + base.LitteralBooleen(get(L"tarifable").Booleen()) : std::wstring()) +
         L") ON CONFLICT (idtiers) DO NOTHING;\n";

  base.ExecSQL(script);
  return 0;
}

bool expediteur::aFacturation() const {
  // A sender loaded without invoicing row has the field, null: no type to
  // write (the empty text is no value of the enumeration).
  return champExiste(L"typefacturation") && !texte(L"typefacturation").empty();
}

// Returns the invoicing INSERT without its closing parenthesis, so callers can end it with ");" or
// with an ON CONFLICT clause. cle is the SQL for idtiers.
std::wstring expediteur::facturation(std::wstring const& cle) {
  bd::Sgbd& base = *getBase();
  auto const TN = [&](wchar_t const* nom) { return sql::texteOuNull(base, texte(nom)); };
  std::wstring const ligne1 = texte(L"facturation_ligne1");
  std::wstring const pays = texte(L"facturation_pays");
  return L"INSERT INTO facture.expediteur (idtiers, typefacturation, codeclient, raisonsociale, ligne1, ligne2, "
         L"ligne3, ligne4, codepostal, ville, pays) VALUES (" +
         cle + L", " + sql::texte(base, texte(L"typefacturation")) + L", " + TN(L"codeclient") + L", " +
         TN(L"raisonsociale") + L", " + sql::texteOuNull(base, ligne1.empty() ? ligne1 : normaliseLigneAdresse(ligne1)) +
         L", " + TN(L"facturation_ligne2") + L", " + TN(L"facturation_ligne3") + L", " + TN(L"facturation_ligne4") +
         L", " + TN(L"facturation_codepostal") + L", " + TN(L"facturation_ville") + L", " +
         (texte(L"typefacturation") == L"Aucune" ? std::wstring(L"NULL") : sql::texteOuNull(base, pays));
}

void expediteur::update() {
  bd::Sgbd& base = *getBase();
  auto const T = [&](wchar_t const* nom) { return sql::texte(base, texte(nom)); };
  auto const TN = [&](wchar_t const* nom) { return sql::texteOuNull(base, texte(nom)); };
  // k is the sender's id as SQL. It keys the tiers, expediteur, invoicing and valuation statements
  // alike.
  std::wstring const k = bd::IdPourEcriture(*this, L"expediteur", L"update");

  std::wstring script = L"UPDATE tiers SET reference = " + TN(L"reference") + L", mail = " + TN(L"mail") +
                     L", telfixe = " + T(L"telfixe") + L" WHERE id = " + k + L";\n";

  script += L"UPDATE expediteur SET nomcomplet = " + T(L"nomcomplet") + L", login = " + TN(L"login") +
         L", limitecolis = '" + bd::LitteralEntier(get(L"limitecolis")) + L"'";
  // Every column in the table is written on each update, whether or not it changed.
  for (Colonne const& c : ColonnesMisesAJour) {
    script += std::wstring(L", ") + c.nom + L" = ";
    switch (c.forme) {
      case Forme::Booleen: script += base.LitteralBooleen(get(c.nom).Booleen()); break;
      case Forme::Entier: script += bd::LitteralEntier(get(c.nom)); break;
      // Among the text columns, only referenceinovert goes through TN.
      case Forme::Texte: script += std::wstring(c.nom) == L"referenceinovert" ? TN(c.nom) : T(c.nom); break;
    }
  }
  script += L" WHERE idtiers = " + k + L";\n";

  if (aFacturation()) {
    std::wstring const ligne1 = texte(L"facturation_ligne1");
    // Upsert: a sender without an invoicing row gets one, and an existing row has all its fields
    // overwritten. Here pays takes facturation_pays even for type "Aucune", unlike in the VALUES
    // part.
    script += facturation(k) + L") ON CONFLICT (idtiers) DO UPDATE SET  typefacturation = " + T(L"typefacturation") +
           L", codeclient = " + TN(L"codeclient") + L", raisonsociale = " + TN(L"raisonsociale") + L", ligne1 = " +
           sql::texteOuNull(base, ligne1.empty() ? ligne1 : normaliseLigneAdresse(ligne1)) + L", ligne2 = " +
           TN(L"facturation_ligne2") + L", ligne3 = " + TN(L"facturation_ligne3") + L", ligne4 = " +
           TN(L"facturation_ligne4") + L", codepostal = " + TN(L"facturation_codepostal") + L", ville = " +
           TN(L"facturation_ville") + L", pays = " + TN(L"facturation_pays") + L";\n";
  }

  // Created when the sender has no valuation row yet: an UPDATE alone would
  // lose the change.
  script += L"INSERT INTO valo.expediteur(idtiers, tarifable) VALUES (" + k + L", " +
         base.LitteralBooleen(get(L"tarifable").Booleen()) +
         L") ON CONFLICT (idtiers) DO UPDATE SET tarifable = EXCLUDED.tarifable;\n";

  base.ExecSQL(script);
}

void expediteur::erase() {
  getBase()->ExecSQL(L"DELETE FROM tiers WHERE id = " + bd::IdPourEcriture(*this, L"expediteur", L"erase") + L";");
}

void expediteur::changeMDP(std::wstring const& nouveau) {
  std::wstring const id = bd::IdPourEcriture(*this, L"expediteur", L"changeMDP");
  // An empty password clears the column to NULL. Otherwise the text from empreinteMotDePasse is
  // stored.
  std::wstring const empreinte = nouveau.empty() ? std::wstring(L"NULL") : L"'" + secrets::empreinteMotDePasse(nouveau) + L"'";
  getBase()->ExecSQL(L"UPDATE expediteur SET motdepasse = " + empreinte + L" WHERE idtiers = " + id + L";");
}

void expediteur::switchEstUtilisable() {
  // The flag is flipped inside SQL, so the object's own estutilisable field is neither read nor
  // updated.
  getBase()->ExecSQL(L"UPDATE expediteur SET estutilisable = NOT estutilisable WHERE idtiers = " +
                     bd::IdPourEcriture(*this, L"expediteur", L"switchEstUtilisable") + L";");
}

void expediteur::setActif(metier::ListeObjets const& expediteurs, bool actif) {
  if (expediteurs.empty()) return;
  // The connection of the first object is used for the whole batch. An empty list sends nothing.
  bd::Sgbd& base = *expediteurs.front()->getBase();
  base.ExecSQL(L"UPDATE expediteur SET estutilisable = " + base.LitteralBooleen(actif) + L" WHERE idtiers IN (" +
               sql::ids(sql::ensembleIds(expediteurs, L"expediteur", L"setActif")) + L");");
}

void expediteur::modifieColonne(metier::ListeObjets const& expediteurs, std::wstring const& colonne,
                                std::wstring const& valeur, std::wstring const& operation) {
  if (expediteurs.empty()) return;
  bd::Sgbd& base = *expediteurs.front()->getBase();
  // colonne is placed into the SQL exactly as given. The three wrappers below pass fixed column
  // names along with their operation names.
  base.ExecSQL(L"UPDATE expediteur SET " + colonne + L" = " + sql::texte(base, valeur) + L" WHERE idtiers IN (" +
               bd::ListeIdsPourEcriture(expediteurs, L"expediteur", operation) + L");\n");
}

void expediteur::modifieType(metier::ListeObjets const& expediteurs, std::wstring const& valeur) {
  modifieColonne(expediteurs, L"type", valeur, L"modifieType");
}

void expediteur::modifieFamille(metier::ListeObjets const& expediteurs, std::wstring const& valeur) {
  modifieColonne(expediteurs, L"famille", valeur, L"modifieFamille");
}

void expediteur::modifieCompteRattachement(metier::ListeObjets const& expediteurs, std::wstring const& valeur) {
  modifieColonne(expediteurs, L"compterattachement", valeur, L"modifieCompteRattachement");
}

void expediteur::changeMessage(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& texte, std::set<int> ids) {
  if (ids.empty()) return;
  // Creates one message per matching sender, with emetteur 'Transporteur' and an end date one
  // month after now.
  std::wstring script = L"INSERT INTO message(idexpediteur, emetteur, fin, corps)SELECT idtiers, 'Transporteur' AS "
                     L"emetteur, NOW() + '1 month'::interval AS fin, " +
                     sql::texte(*base, texte) + L" AS corps FROM expediteur WHERE idtiers ";
  // A single id is compared with "="; several ids use "IN" over sql::ids. For example, {7} gives
  // "= 7".
  script += ids.size() == 1 ? L" = " + std::to_wstring(*ids.begin()) + L";" : L" IN (" + sql::ids(ids) + L");";
  base->ExecSQL(script);
}

// --- Business object ---------------------------------------------------------

int expediteur::Cle() const {
  auto const champ = champs.find(std::wstring(L"id"));
  // Without an id field, the key is 0.
  return champ == champs.end() ? 0 : static_cast<int>(champ->second.Entier());
}

void expediteur::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  // clotureauto is false only when both closing slots hold "NA". For example, "NA" and any other
  // value gives true.
  bool const sansCloture = champs[L"clotureauto1"].Chaine() == L"NA" && champs[L"clotureauto2"].Chaine() == L"NA";
  champs[L"clotureauto"] = Variant(!sansCloture);

  std::wstring complete;
  // Empty lines are skipped and each kept line ends with a newline. For example, ligne1 "A" and
  // ligne3 "B" give "A\nB\n", followed by the postcode and city, then the country on the last
  // line.
  for (wchar_t const* nom : {L"ligne1", L"ligne2", L"ligne3", L"ligne4"}) {
    if (std::wstring const ligne = champs[nom].Chaine(); !ligne.empty()) complete += ligne + L"\n";
  }
  complete += champs[L"codepostal"].Chaine() + L" " + champs[L"ville"].Chaine() + L"\n" + champs[L"pays"].Chaine();
  champs[L"adressecomplete"] = Variant(complete);
}

void expediteur::valide() const {
  auto const refuse = [](wchar_t const* message) { throw except::ZYLException(L"Erreur", message, L""); };
  // nomcomplet is required for every sender. The address and flux fields are checked only for a
  // new sender, because only insert writes them.
  if (texte(L"nomcomplet").empty()) refuse(L"Il faut spécifier un nom complet.");
  if (!EstNouveau()) return;
  if (texte(L"libelle").empty()) refuse(L"Il faut spécifier un libelle d'adresse.");
  if (texte(L"ligne1").empty()) refuse(L"Il faut spécifier au moins une ligne d'adresse.");
  if (texte(L"codepostal").empty()) refuse(L"Il faut spécifier un code postal.");
  if (texte(L"ville").empty()) refuse(L"Il faut spécifier une ville.");
  if (texte(L"fluxdefaut").empty()) refuse(L"Il faut spécifier un flux par défaut.");
}

// For example, reference "R1" and nomcomplet "Dupont" give "R1 - Dupont".
std::wstring expediteur::Label() const { return texte(L"reference") + L" - " + texte(L"nomcomplet"); }

std::wstring expediteur::NomType() const { return L""; }

}  // namespace zyl::dossan
