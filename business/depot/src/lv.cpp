/*
 * Handles a note (lv) and its stored rows. Loaded fields get money types and computed display
 * fields, such as weights in kg, option details and picture names for states. insert resolves the
 * note's addresses, flux and rounds to ids, then sends one script with the note, its containers,
 * order reference, invoice line and batch closing. genereInsert writes the INSERT from a column
 * map and is shared with the file import. The static helpers draw note and batch numbers from the
 * server, look notes up by number or batch, and close or open batches.
 */
#include "zyl/dossan/lv.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/convert.h"
#include "zyl/dossan/adressestatique.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/tourneestatique.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

lv::lv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

lv::~lv() = default;

std::wstring lv::Label() const { return get(L"numero").Chaine(); }

std::wstring lv::NomType() const { return L"lv"; }

void lv::FixeTypeReels() {
  Objet::FixeTypeReels();
  // These three are always made money, even when null.
  for (wchar_t const* nom : {L"valeurdeclaree", L"contreremboursement", L"contreremboursementdeclare"}) {
    champs[nom].Convertit(Variant::tMonnaie);
  }
  // These two stay null when null, so the null test on contreremboursementcorrige below still sees
  // a missing correction.
  for (wchar_t const* nom : {L"contreremboursementcorrige", L"puht"}) {
    Variant& valeur = champs[nom];
    if (valeur != Variant::VARNUL()) valeur.Convertit(Variant::tMonnaie);
  }
}

void lv::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  champs[L"poidstotalenkg"] = metier::PoidsEnKg(champs[L"poidstotal"]);
  champs[L"poidstotalconstateenkg"] = metier::PoidsEnKg(champs[L"poidstotalconstate"]);
  champs[L"poidstotaldeclareenkg"] = metier::PoidsEnKg(champs[L"poidstotaldeclare"]);
  // The first two characters of the postcode: "75001" gives "75", and a shorter code gives what
  // there is.
  champs[L"destinataire_departement"] = Variant(champs[L"destinataire_codepostal"].Chaine().substr(0, 2));
  champs[L"valeurdeclareenonnulle"] = Variant(champs[L"valeurdeclaree"].Entier() != 0);
  champs[L"contreremboursementnonnul"] = Variant(champs[L"contreremboursement"].Entier() != 0);
  champs[L"initialecreateur"] = Variant(champs[L"createur"].Chaine().substr(0, 1));
  // The picture name is the prefix followed by the state's text: state 3 gives "statutsuivi3".
  champs[L"suiviimage"] = Variant(L"statutsuivi" + get(L"statutsuivi").Chaine());
  champs[L"contreremboursementcorrige_existe"] =
      Variant(champs[L"contreremboursementcorrige"] != Variant::VARNUL());

  // "code#quantity#" pairs; a code left without its quantity ends the
  // reading and is dropped.
  std::wistringstream options(champs[L"options"].Chaine());
  std::wstring detail;
  std::wstring code;
  std::wstring quantite;
  // Both reads must succeed for a pair to count: "A#2#B#1#C" yields A and B, and the lone C is
  // dropped.
  while (std::getline(options, code, L'#') && std::getline(options, quantite, L'#')) {
    if (!detail.empty()) detail += L", ";
    detail += code;
    // A quantity of exactly "1" is left out of the summary, so "A#2#B#1#" gives "A:2, B", while
    // each code still gets its own option field with the quantity text.
    if (quantite != L"1") detail += L":" + quantite;
    champs[L"option" + code] = Variant(quantite);
  }
  champs[L"detailoptions"] = Variant(detail);

  champs[L"imagetarif"] = Variant(L"statutvalo" + get(L"statutvalo").Chaine());
  if (!champs[L"etatdelaislivraison"].Chaine().empty()) {
    champs[L"etatdelaislivraisonimage"] = Variant(L"etatdelaislivraison" + get(L"etatdelaislivraison").Chaine());
  }
  // Once replaced by its picture name the state reads as none, so a second
  // run leaves it as it is.
  Variant const litige = get(L"etatlitige");
  if (!litige.EstChaine() || litige.Chaine().rfind(L"etatlitige", 0) != 0) {
    // Only a positive state is renamed: 2 becomes "etatlitige2", while 0 or a negative state keeps
    // its value.
    if (litige.Entier() > 0) champs[L"etatlitige"] = Variant(L"etatlitige" + litige.Chaine());
  }

  Variant const& ges = champs[L"ges"];
  std::wstring carbonation;
  // Empty or zero emissions leave the text empty. Above 999 grams the value is shown in kilograms
  // with three decimals (1500 becomes 1.5 kg), otherwise the raw text in grams, as 850 gCo2.
  if (!ges.Chaine().empty() && ges.Entier() != 0) {
    carbonation = ges.Entier() > 999 ? Convert::FloatToString(ges.Flottant() / 1000.0, 3) + L" kgCo2"
                                     : ges.Chaine() + L" gCo2";
  }
  champs[L"carbonation"] = Variant(carbonation);
}

// The map is taken by value and iterated in key order, so the columns come out sorted by name and
// the literals follow in the same order.
std::wstring lv::genereInsert(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& table,
                              std::map<std::wstring, Variant> valeurs) {
  std::wstring colonnes;
  std::wstring litteraux;
  for (auto const& [nom, valeur] : valeurs) {
    if (!colonnes.empty()) {
      colonnes += L", ";
      litteraux += L", ";
    }
    colonnes += nom;
    // Booleans use the server's own literal, and every other type writes its literal through
    // Variant::SQL.
    switch (valeur.TypeReel()) {
      case Variant::tBooleen: litteraux += base->LitteralBooleen(valeur.Booleen()); break;
      // The program's local time, whatever zone the server's session runs in.
      case Variant::tDate: litteraux += valeur.DateTime().PourSQLAvecZone(); break;
      default: litteraux += valeur.SQL(); break;
    }
  }
  return L"INSERT INTO " + table + L"(" + colonnes + L") VALUES(" + litteraux + L");";
}

void lv::fixeAdresse(std::wstring const& nomId, std::wstring const& prefixe) {
  // An address id already set is kept. Only a zero id looks up or creates the stored address from
  // the fields named prefix + suffix (for example expediteur_ville), each escaped first.
  if (get(nomId).Entier() != 0) return;
  auto const base = getBase();
  auto const texte = [&](wchar_t const* nom) { return base->EchappeChaine(get(prefixe + nom).Chaine()); };
  int const id = adressestatique::id(base, texte(L"reference"), texte(L"nom"), texte(L"ligne1"), texte(L"ligne2"),
                                     texte(L"ligne3"), texte(L"ligne4"), texte(L"codepostal"), texte(L"ville"),
                                     texte(L"pays"), L"", texte(L"telephone"), texte(L"libelle"));
  set(nomId, Variant(id));
}

// Sends the whole note as one script and returns 0 once ExecSQL comes back.
int lv::insert() {
  auto const base = getBase();
  // The script defers two checks to the end of its transaction: alone, the
  // one the connector runs it in (the checks run at its COMMIT); inside a
  // piece of work that the caller isolated in its transaction (a row of an
  // imported file), the end of the piece. Inside any other transaction
  // they would wait for the caller's commit.
  bool const isolee = base->EnIsolement();
  // Refused before anything is resolved or sent, so a note inside an outer non-isolated
  // transaction creates no address or flux either.
  if (base->EnTransaction() && !isolee) {
    throw except::BDException(base->getNom(), L"Une transaction est déjà en cours", L"BeginTransaction impossible");
  }
  // Both addresses and the flux must be ids before the column map is built, because that map reads
  // them as whole numbers.
  fixeAdresse(L"idadresseexpedition", L"expediteur_");
  fixeAdresse(L"idadressedestination", L"destinataire_");
  if (get(L"idflux").Entier() == 0) {
    set(L"idflux", Variant(fluxstatique::id(base, get(L"fluxlibelle").Chaine(), get(L"fluximpression").Chaine())));
  }

  std::map<std::wstring, Variant> colonnes;
  // An id stands unquoted in the statements, so it is written from a whole
  // number only; a missing sender stays null and the database refuses it.
  Variant const idexpediteur = get(L"idexpediteur");
  colonnes[L"idexpediteur"] =
      idexpediteur == Variant::VARNUL() ? Variant() : Variant(bd::EntierSQL(idexpediteur));
  for (wchar_t const* nom : {L"idadresseexpedition", L"idadressedestination", L"idflux"}) {
    colonnes[nom] = Variant(get(nom).Entier());
  }
  // A round's column is written only when its name field exists. tourneestatique::id turns the
  // name into an id for that round kind.
  if (champExiste(L"nomtourneelivraison")) {
    colonnes[L"idtourneelivraison"] =
        Variant(tourneestatique::id(base, get(L"nomtourneelivraison").Chaine(), tourneestatique::Livraison));
  }
  if (champExiste(L"nomtourneeenlevement")) {
    colonnes[L"idtourneeenlevement"] =
        Variant(tourneestatique::id(base, get(L"nomtourneeenlevement").Chaine(), tourneestatique::Enlevement));
  }
  for (wchar_t const* nom : {L"numero", L"numerolot", L"portdu", L"instructions", L"message", L"datecloture",
                             L"dateimpression", L"createur"}) {
    if (champExiste(nom)) colonnes[nom] = get(nom);
  }
  // The two amounts are stored as money values, whatever type the fields hold.
  for (wchar_t const* nom : {L"valeurdeclaree", L"contreremboursement"}) {
    if (champExiste(nom)) colonnes[nom] = Variant(get(nom).Monnaie());
  }

  // The expression naming the note's key on the server, so the rows added below point at the note
  // this script inserts.
  std::wstring const cle = base->SQLCleCourante(L"lv");
  std::wstring script = L"SET CONSTRAINTS trig_after_insert_lv_03_00_valorise DEFERRED;"
                        L"SET CONSTRAINTS trig_insert_or_delete_valorise_conteneur DEFERRED;" +
                        genereInsert(base, L"lv", colonnes) + L"\n";
  for (detailconteneur const& ligne : detailconteneurs) {
    // A line with no containers is skipped, which also keeps the division below from running with
    // zero.
    if (ligne.nombre <= 0) continue;
    std::wstring const marchandise = base->EchappeChaine(ligne.marchandise);
    // The declared weight is split evenly and the first container takes the remainder: 1000 over 3
    // gives 334, 333 and 333.
    int const unitaire = ligne.poids / ligne.nombre;
    for (int i = 0; i < ligne.nombre; ++i) {
      int const poids = i == 0 ? unitaire + ligne.poids % ligne.nombre : unitaire;
      script += L"\nINSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(" + cle + L", " +
                std::to_wstring(poids) + L", '" + marchandise + L"');";
    }
  }
  std::wstring const reference = get(L"reference").Chaine();
  if (!reference.empty()) {
    script += L"INSERT INTO commande(idlv, reference) VALUES(" + cle + L", '" + base->EchappeChaine(reference) + L"');";
  }
  // The tariff may be held as money or as a floating amount: both are
  // invoiced in hundredths, half a euro included.
  long long const tarif = get(L"valeur_tarif").Monnaie().Valeur();
  // A zero tariff adds no invoice line. The label goes as a character varying, or as a typed NULL
  // when empty.
  if (tarif != 0) {
    std::wstring const libelle = get(L"libelle_Tarif").Chaine();
    // The sender id is written as an integer literal from the same value checked above.
    script += L"CALL facture.insere_lignedefacture(" + bd::LitteralEntier(idexpediteur) + L", " + cle + L", " +
              std::to_wstring(tarif) + L", " +
              (libelle.empty() ? std::wstring(L"NULL::character varying")
                               : L"'" + base->EchappeChaine(libelle) + L"'::character varying ") +
              L");";
  }
  // A note that carries a batch number closes that batch in the same script.
  if (champExiste(L"numerolot")) {
    script += L"CALL cloture('" + base->EchappeChaine(get(L"numerolot").Chaine()) + L"');";
  }
  // Isolated, the deferred checks run at the end of the script, as a
  // COMMIT would run them: a failing one rejects this piece, not the
  // caller's whole transaction at its commit.
  if (isolee) {
    script += L"SET CONSTRAINTS trig_after_insert_lv_03_00_valorise, trig_insert_or_delete_valorise_conteneur "
              L"IMMEDIATE;";
  }
  base->ExecSQL(script);
  return 0;
}

namespace {

// Asks the server for the next number of a one-letter series. Any result other than exactly one
// row gives an empty string.
std::wstring numeroSuivant(bd::Sgbd& base, wchar_t serie) {
  auto const vue = base.OpenSQL(L"SELECT nextnumero('" + std::wstring(1, serie) + L"') AS numero;");
  if (vue->NombreLignes() != 1) return {};
  vue->Premier();
  return vue->ValeurColonne(L"numero").Chaine();
}

}  // namespace

// Batch numbers come from series J.
std::wstring lv::nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base) { return numeroSuivant(*base, L'J'); }

// Note numbers come from series L.
std::wstring lv::nextNumero(boost::shared_ptr<bd::Sgbd> const& base) { return numeroSuivant(*base, L'L'); }

bool lv::numeroExiste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero) {
  return base->OpenSQL(L"SELECT * FROM lv WHERE numero = " + sql::texte(*base, numero) + L";")->NombreLignes() > 0;
}

std::vector<boost::shared_ptr<lv>> lv::Cherche(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero) {
  return metier::ChargeListeTypee<lv>(base, L"SELECT * FROM vuelv WHERE numero = " + sql::texte(*base, numero) + L";",
                                      nullptr);
}

std::set<std::wstring> lv::numerolot2numeros(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot) {
  return sql::textes(*base, L"SELECT numero FROM lv WHERE numerolot = " + sql::texte(*base, numerolot) + L";",
                     L"numero");
}

std::set<int> lv::idsExpediteurEntreDeuxDates(boost::shared_ptr<bd::Sgbd> const& base, datetime const& debut,
                                              datetime const& fin) {
  std::set<int> resultat;
  // BETWEEN includes both dates, so a note closed exactly at debut or fin counts. Each sender
  // appears once.
  auto const vue = base->OpenSQL(L"SELECT DISTINCT idexpediteur FROM lv WHERE datecloture BETWEEN " + debut.PourSQL() +
                                 L" AND " + fin.PourSQL() + L";");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    resultat.insert(static_cast<int>(vue->ValeurColonne(L"idexpediteur").Entier()));
  }
  return resultat;
}

void lv::cloture(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot, datetime date) {
  // A null date lets the server stamp the closing with NOW() instead of the program's clock.
  base->ExecSQL(L"UPDATE lv SET datecloture = " + (date.EstNulle() ? std::wstring(L"NOW()") : date.PourSQL()) +
                L" WHERE numerolot = " + sql::texte(*base, numerolot) + L";");
}

void lv::nouveaulotlv(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot) {
  base->ExecSQL(L"CALL nouveaulotlv(" + sql::texte(*base, numerolot) + L");");
}

// Fills numero with the first note number found for the order reference, and returns what
// sql::premierTexte returns.
bool commande::numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring& numero) {
  return sql::premierTexte(*base,
                           L"SELECT DISTINCT numero FROM lv WHERE id IN (SELECT idlv FROM commande WHERE reference = " +
                               sql::texte(*base, reference) + L");",
                           L"numero", numero);
}

}  // namespace zyl::dossan
