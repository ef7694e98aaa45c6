// Sender accounts, writing side: the creation script over its nine tables,
// password digests that equal the server's md5 and never reach the log,
// the update of invoicing and valuation, deletion, and the bulk changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/adresse.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/expediteur.h"
#include "zyl/dossan/flux.h"
#include "zyl/dossan/jobpreremp.h"
#include "zyl/dossan/lignefacture.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossan/message.h"
#include "zyl/dossan/prevenirencours.h"
#include "zyl/dossan/tournee.h"
#include "zyl/dossan/zone.h"
#include "zyl/secrets.h"
#include "zyl/test/Depot.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::expediteur;

// Tests how sender accounts are written: full creation from a new expediteur, password digests and
// the log, updates of the invoicing and valuation rows, deletion, and bulk changes. These run on a
// live depot and on a recording connection. The ExpediteurEcrit fixture builds a complete sender,
// creates it, reads its id from the session's sequence and counts its rows table by table. sql
// quotes a text as an SQL literal by doubling its apostrophes. The recorded tests compare exact
// statements, and the last one checks that every write by id refuses an object without an id
// before anything is sent.
std::string sql(std::string const& texte) {
  std::string r = "'";
  for (char c : texte) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

class ExpediteurEcrit : public AvecDepot<ExpediteurEcrit> {
 protected:
  // A complete new sender, every kind of row included.
  boost::shared_ptr<expediteur> complet(std::wstring const& reference) {
    // true makes a new object, the kind insert creates. The fields cover every table the creation
    // writes.
    auto e = boost::make_shared<expediteur>(sgbd_, true);
    for (auto const& [nom, valeur] : std::vector<std::pair<std::wstring, Variant>>{
             {L"reference", reference},
             {L"telfixe", L""},
             {L"mail", L""},
             {L"login", L"login" + reference},
             {L"motdepasse", L"s3cret"},
             {L"nomcomplet", L"Durand & Fils " + reference},
             {L"referenceinovert", L""},
             {L"libelle", L"Siège"},
             {L"ligne1", L"12 avenue de la republique bat b esc 4x"},
             {L"codepostal", L"69007"},
             {L"ville", L"LYON"},
             {L"pays", L"fr"},
             {L"fluxdefaut", L"L'Express"},
             {L"limitecolis", 5},
             {L"estutilisable", true},
             {L"numerocontrat", L"C-1"},
             {L"estcontrolable", true},
             {L"clotureauto1", L"12H00"},
             {L"famille", L"l'Est"},
             {L"contactprevenirencours", L"a#b#a"},
             {L"contactsrapportarrivage", L"q@x.fr  r@y.fr q@x.fr"},
             {L"typefacturation", L"Mensuelle"},
             {L"codeclient", L"CLI'1"},
             {L"facturation_ligne1", L"3 rue du port"},
             {L"facturation_pays", L"fr"},
             {L"tarifable", true},
         }) {
      e->set(nom, valeur);
    }
    return e;
  }
  static int lignes(std::string const& table, std::string const& colonne, int id) {
    return compte("SELECT count(*) FROM " + table + " WHERE " + colonne + " = " + std::to_string(id));
  }
  // The rows of the sender in each table its creation writes.
  static std::vector<int> comptes(int id) {
    // Eight tables keyed by the sender's id; the shared contact table, counted apart in the test,
    // makes the ninth.
    return {lignes("tiers", "id", id),
            lignes("adresse", "idtiers", id),
            lignes("expediteur", "idtiers", id),
            lignes("flux", "idexpediteur", id),
            lignes("contactprevenirencoursexpediteur", "idexpediteur", id),
            lignes("contactrapportnonconformite", "idexpediteur", id),
            lignes("facture.expediteur", "idtiers", id),
            lignes("valo.expediteur", "idtiers", id)};
  }
  int cree(boost::shared_ptr<expediteur> const& e) {
    EXPECT_EQ(e->insert(), 0);
    // currval is per session, so it must be read on sgbd_, the connection that ran the insert, to
    // give this sender's id.
    return std::stoi(toUtf8(premiere(*sgbd_, L"SELECT currval('cle_tiers')")));
  }
  static std::string digestServeur(std::wstring const& motDePasse) {
    // The server computes md5 of the salt followed by the password, both quoted by sql, so the
    // expected digest never has to be written by hand.
    return valeur("SELECT md5(" + sql(secrets::selMotDePasse()) + " || " + sql(toUtf8(motDePasse)) + ")");
  }
};

TEST_F(ExpediteurEcrit, ACompleteSenderFillsItsNineTables) {
  int const contacts = compte("SELECT count(*) FROM contactprevenirencours");
  int const id = cree(complet(L"C1"));
  // There is one row per table, except the two contact links from a#b#a and the two report mails
  // from the three given.
  EXPECT_EQ(comptes(id), (std::vector<int>{1, 1, 1, 1, 2, 2, 1, 1}));
  EXPECT_EQ(compte("SELECT count(*) FROM contactprevenirencours"), contacts + 2);
  std::string const s = std::to_string(id);
  // quote_nullable tells an empty text from null: telfixe keeps '' while the empty mail is stored
  // as NULL.
  EXPECT_EQ(valeur("SELECT concat_ws('|', reference, quote_nullable(telfixe), quote_nullable(mail)) FROM tiers WHERE id = " + s),
            "C1|''|NULL");
  // concat_ws skips nulls, so a nullable column goes through quote_nullable to keep its place.
  // clotureauto2, never set, reads NA. The address line is stored upper-cased, with avenue
  // shortened to AV.
  EXPECT_EQ(valeur("SELECT concat_ws('|', e.nomcomplet, e.limitecolis, e.estcontrolable, e.clotureauto1, e.clotureauto2, "
                   "e.famille, quote_nullable(e.referenceinovert), a.ligne1) FROM expediteur e JOIN adresse a ON a.id = "
                   "e.idadressedefaut WHERE e.idtiers = " + s),
            "Durand & Fils C1|5|t|12H00|NA|l'Est|NULL|12 AV DE LA REPUBLIQUE BAT B ESC 4X");
  EXPECT_EQ(valeur("SELECT libelle || '|' || impression FROM flux WHERE idexpediteur = " + s), "L'Express|Dépôt");
  EXPECT_EQ(valeur("SELECT string_agg(contactprevenirencours_contact, ',' ORDER BY 1) FROM vuecontactprevenirencours "
                   "WHERE idexpediteur = " + s),
            "a,b");
  EXPECT_EQ(valeur("SELECT string_agg(mail, ',' ORDER BY 1) FROM contactrapportnonconformite WHERE idexpediteur = " + s),
            "q@x.fr,r@y.fr");
  // The invoicing address is stored as typed, not upper-cased, and the unset raisonsociale stays
  // null.
  EXPECT_EQ(valeur("SELECT concat_ws('|', typefacturation, codeclient, quote_nullable(raisonsociale), ligne1, pays) "
                   "FROM facture.expediteur WHERE idtiers = " + s),
            "Mensuelle|CLI'1|NULL|3 rue du port|fr");
  EXPECT_EQ(valeur("SELECT tarifable FROM valo.expediteur WHERE idtiers = " + s), "t");
  EXPECT_EQ(valeur("SELECT motdepasse FROM expediteur WHERE idtiers = " + s), digestServeur(L"s3cret"));

  // Loaded back, the sender's fields and calculated fields.
  auto const lu = expediteur::Cherche(sgbd_, L"C1");
  // adressecomplete puts the line, then the postcode with the city, then the country, each on its
  // own line.
  EXPECT_EQ(lu->get(L"adressecomplete").Chaine(), L"12 AV DE LA REPUBLIQUE BAT B ESC 4X\n69007 LYON\nfr");
  EXPECT_TRUE(lu->get(L"clotureauto").Booleen());
}

// The digest is the server's md5 of the salt and the password, for any
// password, and again after a change; no password, salt or digest reaches
// the log, even at DEBUG level.
TEST_F(ExpediteurEcrit, PasswordDigestsEqualTheServersAndStayOutOfTheLog) {
  // An apostrophe and non-ASCII letters test quoting and UTF-8 in both the insert and changeMDP.
  std::vector<std::wstring> const motsDePasse = {L"s3cret", L"l'apostrophe", L"éàü ç€"};
  JournalDeTest journal;
  int n = 0;
  for (std::wstring const& motDePasse : motsDePasse) {
    SCOPED_TRACE(toUtf8(motDePasse));
    auto e = complet(L"P" + std::to_wstring(++n));
    e->set(L"motdepasse", motDePasse);
    int const id = cree(e);
    std::string const lire = "SELECT coalesce(motdepasse, '<null>') FROM expediteur WHERE idtiers = " + std::to_string(id);
    EXPECT_EQ(valeur(lire), digestServeur(motDePasse));

    auto const lu = expediteur::Cherche(sgbd_, L"P" + std::to_wstring(n));
    // Changing the password rewrites the digest; an empty password then clears it to null.
    lu->changeMDP(motDePasse + L"2");
    EXPECT_EQ(valeur(lire), digestServeur(motDePasse + L"2"));
    lu->changeMDP(L"");
    EXPECT_EQ(valeur(lire), "<null>");
  }
  auto sansMotDePasse = complet(L"P0");
  sansMotDePasse->set(L"motdepasse", L"");
  EXPECT_EQ(valeur("SELECT coalesce(motdepasse, '<null>') FROM expediteur WHERE idtiers = " +
                   std::to_string(cree(sansMotDePasse))),
            "<null>");

  std::wstring tout;
  for (std::wstring const& ligne : journal.lignes()) tout += ligne + L"\n";
  // The log must contain the statements, so an empty log cannot pass the absence checks below.
  EXPECT_NE(tout.find(L"INSERT INTO expediteur"), std::wstring::npos) << "the statements are logged";
  for (std::wstring const& motDePasse : motsDePasse) EXPECT_EQ(tout.find(motDePasse), std::wstring::npos);
  EXPECT_EQ(tout.find(toUtf16(secrets::selMotDePasse())), std::wstring::npos);
  // An md5 digest is 32 hexadecimal digits; no such run may appear anywhere in the raw log.
  EXPECT_FALSE(std::regex_search(journal.brut(), std::regex("[0-9a-fA-F]{32}")));
}

TEST_F(ExpediteurEcrit, UpdateWritesInvoicingAndValuationEvenWithoutTheirRows) {
  int const id = creeExpediteur(sgbd_, L"U1");
  std::string const s = std::to_string(id);
  // The valuation row is deleted and the invoicing row never existed. The update must recreate the
  // first while the second stays absent.
  execute("DELETE FROM valo.expediteur WHERE idtiers = " + s);
  EXPECT_EQ(lignes("facture.expediteur", "idtiers", id), 0);

  // A sender loaded without invoicing row is updated without one.
  auto lu = expediteur::Cherche(sgbd_, L"U1");
  lu->set(L"tarifable", true);
  lu->set(L"mail", L"u@x.fr");
  lu->set(L"famille", L"l'Ouest");
  lu->update();
  // One update wrote tarifable into a new valuation row, along with the tiers and expediteur
  // fields.
  EXPECT_EQ(valeur("SELECT tarifable FROM valo.expediteur WHERE idtiers = " + s), "t");
  EXPECT_EQ(valeur("SELECT mail || '|' || famille FROM tiers JOIN expediteur ON idtiers = id WHERE id = " + s),
            "u@x.fr|l'Ouest");
  EXPECT_EQ(lignes("facture.expediteur", "idtiers", id), 0);

  // "Aucune": no invoicing country when the row is created, the country
  // kept when an existing row is updated.
  std::string const facture = "SELECT typefacturation || '|' || coalesce(pays, '<null>') FROM facture.expediteur "
                              "WHERE idtiers = " + s;
  lu->set(L"typefacturation", L"Aucune");
  lu->set(L"facturation_pays", L"be");
  lu->set(L"tarifable", false);
  lu->update();
  EXPECT_EQ(valeur(facture), "Aucune|<null>");
  lu->update();
  EXPECT_EQ(valeur(facture), "Aucune|be");
  EXPECT_EQ(valeur("SELECT tarifable FROM valo.expediteur WHERE idtiers = " + s), "f");

  auto nouveau = complet(L"U2");
  nouveau->set(L"typefacturation", L"Aucune");
  nouveau->set(L"facturation_pays", L"be");
  // A sender created directly with Aucune gets no invoicing country either.
  int const id2 = cree(nouveau);
  EXPECT_EQ(valeur("SELECT coalesce(pays, '<null>') FROM facture.expediteur WHERE idtiers = " + std::to_string(id2)),
            "<null>");
}

TEST_F(ExpediteurEcrit, DeletionLeavesNoOrphanAndRefusesASenderWithNotes) {
  int const id = cree(complet(L"D1"));
  auto lu = expediteur::Cherche(sgbd_, L"D1");
  // A message row is added, so the deletion must clear it as well.
  expediteur::changeMessage(sgbd_, L"Bienvenue", {id});
  EXPECT_EQ(lignes("message", "idexpediteur", id), 1);
  lu->erase();
  // All eight tables are empty for the deleted id, and so is the message table.
  EXPECT_EQ(comptes(id), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(lignes("message", "idexpediteur", id), 0);

  int const avecNotes = creeExpediteur(sgbd_, L"D2");
  // A note on the second sender is what makes its deletion fail below.
  creeLv(base(), avecNotes);
  auto const occupe = expediteur::Cherche(sgbd_, L"D2");
  EXPECT_EQ(occupe->nbLv(), 1);
  // The destination frozen on the sender's note of that reference.
  auto const destination = occupe->adresseStatiqueParReference(L"LV" + std::to_wstring(avecNotes));
  EXPECT_EQ(destination, (std::map<std::wstring, std::wstring>{{L"nom", L"DESTINATAIRE"},
                                                                {L"ligne1", L"2 RUE DU PORT"},
                                                                {L"ligne2", L""},
                                                                {L"ligne3", L""},
                                                                {L"ligne4", L""},
                                                                {L"codepostal", L"13002"},
                                                                {L"ville", L"MARSEILLE"}}));
  EXPECT_TRUE(occupe->adresseStatiqueParReference(L"AUTRE").empty());
  // The destination name of the stored note is among the names listed for printing.
  auto const aImprimer = expediteur::ListeAImprimer(sgbd_);
  EXPECT_NE(std::find(aImprimer.begin(), aImprimer.end(), L"DESTINATAIRE"), aImprimer.end());
  // The refusal raises, its message names lv, and the sender row is still there.
  Echec const e = echec([&] { occupe->erase(); });
  EXPECT_TRUE(e.leve);
  EXPECT_NE(e.message.find(L"lv"), std::wstring::npos) << toUtf8(e.message);
  EXPECT_EQ(lignes("expediteur", "idtiers", avecNotes), 1);
}

TEST_F(ExpediteurEcrit, BulkChangesEscapeTheirValues) {
  int const a = creeExpediteur(sgbd_, L"B1");
  int const b = creeExpediteur(sgbd_, L"B2");
  // B2 appears twice and the list is out of id order; the results are checked by value, so the
  // repeat changes nothing.
  metier::ListeObjets const liste = {expediteur::Cherche(sgbd_, L"B2"), expediteur::Cherche(sgbd_, L"B1"),
                                     expediteur::Cherche(sgbd_, L"B2")};
  std::string const ids = "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
  expediteur::modifieFamille(liste, L"l'Est");
  expediteur::modifieType(liste, L"Sous traitance");
  expediteur::modifieCompteRattachement(liste, L"Groupe d'achat");
  EXPECT_EQ(valeur("SELECT string_agg(DISTINCT famille || '|' || type || '|' || compterattachement, ',') FROM "
                   "expediteur WHERE idtiers IN " + ids),
            "l'Est|Sous traitance|Groupe d'achat");
  EXPECT_EQ(expediteur::ListeFamille(sgbd_).count(L"l'Est"), 1u);
  // The test expects Groupe d'achat to be the only attachment account in this database.
  EXPECT_EQ(expediteur::ListeCompteRattachement(sgbd_), (std::set<std::wstring>{L"Groupe d'achat"}));

  expediteur::desactive(liste);
  EXPECT_EQ(compte("SELECT count(*) FROM expediteur WHERE estutilisable AND idtiers IN " + ids), 0);
  // liste[1] is B1, so switchEstUtilisable turns a back on by itself.
  boost::static_pointer_cast<expediteur>(liste[1])->switchEstUtilisable();
  EXPECT_EQ(valeur("SELECT estutilisable FROM expediteur WHERE idtiers = " + std::to_string(a)), "t");
  expediteur::active(liste);
  EXPECT_EQ(compte("SELECT count(*) FROM expediteur WHERE estutilisable AND idtiers IN " + ids), 2);

  // 999999 has no sender. The insert draws its ids from expediteur, so only a and b get a message,
  // and it ends more than 27 days from now.
  expediteur::changeMessage(sgbd_, L"L'entrepôt ferme", {b, a, 999999});
  EXPECT_EQ(compte("SELECT count(*) FROM message WHERE corps = 'L''entrepôt ferme' AND emetteur = 'Transporteur' "
                   "AND fin > now() + interval '27 days' AND idexpediteur IN " + ids),
            2);
}

// Nothing is sent for empty lists; ids are sorted once for the activation
// and kept in list order for the reclassification.
TEST(ExpediteurEnregistre, StatementsOfTheBulkChanges) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  expediteur::setActif({}, true);
  expediteur::modifieFamille({}, L"x");
  expediteur::changeMessage(base, L"x", {});
  EXPECT_TRUE(base->journal().empty());

  metier::ListeObjets liste;
  for (int id : {7, 3, 7}) {
    auto e = boost::make_shared<expediteur>(base, false);
    e->set(L"id", id);
    liste.push_back(e);
  }
  auto note = boost::make_shared<expediteur>(base, false);
  note->set(L"idexpediteur", 9);
  // recupereIdExpediteurs reads the idexpediteur field: a sender with only an id gives 0, and the
  // other object gives 9.
  EXPECT_EQ(expediteur::recupereIdExpediteurs({liste[0], note}), (std::set<int>{0, 9}));
  expediteur::setActif(liste, true);
  expediteur::modifieFamille(liste, L"Grands comptes");
  expediteur::changeMessage(base, L"Fermé", {12});
  expediteur::changeMessage(base, L"Fermé", {12, 5});
  // A single message id is written with =, while several are written as a sorted IN list.
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"UPDATE expediteur SET estutilisable = 't' WHERE idtiers IN (3, 7);",
                L"UPDATE expediteur SET famille = 'Grands comptes' WHERE idtiers IN (7, 3, 7);\n",
                L"INSERT INTO message(idexpediteur, emetteur, fin, corps)SELECT idtiers, 'Transporteur' AS emetteur, "
                L"NOW() + '1 month'::interval AS fin, 'Fermé' AS corps FROM expediteur WHERE idtiers  = 12;",
                L"INSERT INTO message(idexpediteur, emetteur, fin, corps)SELECT idtiers, 'Transporteur' AS emetteur, "
                L"NOW() + '1 month'::interval AS fin, 'Fermé' AS corps FROM expediteur WHERE idtiers  IN (5, 12);"}));
}

// A write by id on an object without an id (a new one, never saved) is
// refused before anything is sent, naming the class and the operation:
// written as 0, the statement would change nothing and report success.
TEST(EcritureSansId, EveryWriteByIdRefusesAnObjectWithoutOne) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // The templated lambdas take a null pointer only to name the class to build: nouveau makes a new
  // object, and stocke makes a stored one with the given id.
  auto const nouveau = [&]<class T>(T*) { return boost::make_shared<T>(base, true); };
  auto const stocke = [&]<class T>(T*, int id) {
    auto objet = boost::make_shared<T>(base, false);
    objet->set(L"id", Variant(id));
    return objet;
  };
  auto const e = nouveau(static_cast<expediteur*>(nullptr));
  e->set(L"nomcomplet", Variant(L"Durand"));
  e->set(L"id", Variant(L""));  // a field present but empty is no id either
  auto const note = nouveau(static_cast<dossan::lv*>(nullptr));
  auto const colis = nouveau(static_cast<dossan::conteneur*>(nullptr));
  auto const tournee = nouveau(static_cast<dossan::tournee*>(nullptr));
  auto const contact = nouveau(static_cast<dossan::prevenirencours*>(nullptr));
  contact->set(L"contactprevenirencours_contact", Variant(L"a@b.fr"));
  // Each list pairs a stored object with id 4 and one without an id. The whole call is refused,
  // although the first object alone could be written.
  metier::ListeObjets const expediteurs = {stocke(static_cast<expediteur*>(nullptr), 4), e};
  metier::ListeObjets const notes = {stocke(static_cast<dossan::lv*>(nullptr), 4), note};
  metier::ListeObjets const lesColis = {stocke(static_cast<dossan::conteneur*>(nullptr), 4), colis};
  // The reaffectation carries the new round, so it too lacks an id.
  dossan::zone::zoneAReaffecter zar{tournee, {stocke(static_cast<dossan::zone*>(nullptr), 3)}, L"[08:00,12:00)"};

  // corrigePoidsTotal and the list form of corrigeMarchandise report under the single-parcel names
  // conteneur::corrigePoids and conteneur::corrigeMarchandise.
  std::pair<std::wstring, std::function<void()>> const cas[] = {
      {L"expediteur::erase", [&] { e->erase(); }},
      {L"expediteur::switchEstUtilisable", [&] { e->switchEstUtilisable(); }},
      {L"expediteur::changeMDP", [&] { e->changeMDP(L"s3cret"); }},
      {L"expediteur::update", [&] { e->update(); }},
      {L"expediteur::setActif", [&] { expediteur::setActif(expediteurs, false); }},
      {L"expediteur::modifieFamille", [&] { expediteur::modifieFamille(expediteurs, L"x"); }},
      {L"adresse::update", [&] { nouveau(static_cast<dossan::adresse*>(nullptr))->update(); }},
      {L"adresse::erase", [&] { nouveau(static_cast<dossan::adresse*>(nullptr))->erase(); }},
      {L"message::update", [&] { nouveau(static_cast<dossan::message*>(nullptr))->update(); }},
      {L"message::erase", [&] { nouveau(static_cast<dossan::message*>(nullptr))->erase(); }},
      {L"jobpreremp::update", [&] {
         auto job = nouveau(static_cast<dossan::jobpreremp*>(nullptr));
         job->set(L"nbexemplaires", Variant(1));
         job->update();
       }},
      {L"flux::update", [&] { nouveau(static_cast<dossan::flux*>(nullptr))->update(); }},
      {L"flux::erase", [&] { nouveau(static_cast<dossan::flux*>(nullptr))->erase(); }},
      {L"tournee::update", [&] { tournee->update(); }},
      {L"tournee::erase", [&] { tournee->erase(); }},
      {L"tournee::AjouteZone", [&] { tournee->AjouteZone(L"[08:00,12:00)", zar.zones.front()); }},
      {L"tournee::SupprimeZone", [&] { tournee->SupprimeZone(L"[08:00,12:00)", {3}); }},
      {L"tournee::SupprimeVillePlage", [&] { tournee->SupprimeVillePlage(); }},
      {L"tournee::reaffecteZone", [&] { dossan::tournee::reaffecteZone(base, zar); }},
      {L"lignefacture::update", [&] { nouveau(static_cast<dossan::lignefacture*>(nullptr))->update(); }},
      {L"lv::modifieContreremboursementcorrige", [&] { note->modifieContreremboursementcorrige(money(100)); }},
      {L"lv::modifieMessage", [&] { note->modifieMessage(L"x"); }},
      {L"lv::modifieInstructions", [&] { note->modifieInstructions(L"x"); }},
      {L"lv::modifieFlux", [&] { dossan::lv::modifieFlux(notes, L"Messagerie", L"Dépôt"); }},
      {L"lv::modifieTournee", [&] { dossan::lv::modifieTournee(notes, L"T01", dossan::tournee::Livraison); }},
      {L"lv::eraseListe", [&] { dossan::lv::eraseListe(notes); }},
      {L"conteneur::corrigePoids", [&] { colis->corrigePoids(10); }},
      {L"conteneur::corrigePoids", [&] { dossan::conteneur::corrigePoidsTotal(lesColis, 10); }},
      {L"conteneur::corrigeMarchandise", [&] { colis->corrigeMarchandise(L"x"); }},
      {L"conteneur::corrigeMarchandise", [&] { dossan::conteneur::corrigeMarchandise(lesColis, L"x"); }},
      {L"prevenirencours::updateContact", [&] { contact->updateContact(L"c@d.fr"); }},
      {L"prevenirencours::erase", [&] { contact->erase(); }},
      {L"prevenirencours::ajouteContactPrevenirEnCoursExpediteurs",
       [&] { dossan::prevenirencours::ajouteContactPrevenirEnCoursExpediteurs(base, expediteurs, L"c@d.fr"); }},
      {L"prevenirencours::supprimeContactPrevenirEnCoursExpediteurs",
       [&] { dossan::prevenirencours::supprimeContactPrevenirEnCoursExpediteurs(base, expediteurs, L"c@d.fr"); }},
  };
  for (auto const& [nom, ecriture] : cas) {
    SCOPED_TRACE(toUtf8(nom));
    // refus returns the refusal's message: the operation named as class::method, followed by a
    // fixed French text.
    EXPECT_EQ(refus(ecriture), nom + L" impossible : l'objet n'a pas d'identifiant");
    // When the check fails, the first statement sent is printed, or nothing when the journal is
    // empty.
    EXPECT_TRUE(base->journal().empty()) << toUtf8(base->journal().empty() ? L"" : base->journal().front());
    // The journal is cleared after each case, so a statement sent by one case cannot be blamed on
    // the next.
    base->oublie();
  }
}

}  // namespace
}  // namespace zyl::test
