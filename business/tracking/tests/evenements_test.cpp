// Actors, event types, parcel events and note reports: the statements sent
// (recording connection) and their effect on a fresh test database.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "Suivi.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/govane/acteur.h"
#include "zyl/govane/trace.h"
#include "zyl/govane/tracereport.h"
#include "zyl/govane/typetrace.h"
#include "zyl/govane/typetracereport.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/version.h"

namespace zyl::test {
namespace {

using govane::acteur;
using govane::trace;
using govane::tracereport;
using govane::typetrace;
using govane::typetracereport;

using Journal = std::vector<std::wstring>;

// Builds an object of T on that connection, passing true as the constructor's second argument,
// then sets each listed field in turn with set. The tests use it to make events that were not
// loaded from a view.
template <class T>
boost::shared_ptr<T> nouveau(boost::shared_ptr<bd::Sgbd> const& base,
                             std::vector<std::pair<std::wstring, Variant>> const& champs) {
  auto objet = boost::make_shared<T>(base, true);
  for (auto const& [nom, valeur] : champs) objet->set(nom, valeur);
  return objet;
}

// The tracer expression as it must stand in the statements.
std::wstring traceurAttendu() {
  // The expected tracer text depends on the machine and build running the test: the OS version,
  // the bitness and the program's file version all come from the version read here.
  version const v(version::getFileName(nullptr));
  return L"traceur.id_traceur(CURRENT_USER::character varying,'Ordinateur'::character varying, "
         L"null::character varying, 'Linux " +
         v.VersionOS() + L" " + v.getWindowsBits() +
         L"'::character varying, null::character varying, 'PINTRAL'::character varying,'" + v.fileVersion() +
         L"'::character varying)";
}

// Two checks. An empty id list sends nothing. A non-empty list sends a single UPDATE with its ids
// sorted, so {3, 1, 2} becomes "IN (1, 2, 3)".
TEST(TypesEvenement, VisibilityChangesInOneStatementWithTheIdsAscending) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  typetrace::RendVisible(enregistreur, {});
  typetracereport::RendInvisible(enregistreur, {});
  EXPECT_TRUE(enregistreur->journal().empty());

  typetrace::RendInvisible(enregistreur, {3, 1, 2});
  typetracereport::RendVisible(enregistreur, {7});
  EXPECT_EQ(enregistreur->journal(),
            (Journal{L"UPDATE visibilitetypetrace SET visibilite = 'Invisible'\n WHERE id IN (1, 2, 3)",
                     L"UPDATE visibilitetypetracereport SET visibilite = 'Visible'\n WHERE id IN (7)"}));
  // Clears the journal, so the emptiness check that follows covers only the failing call.
  enregistreur->oublie();
  // The value 5 lies outside the Visibilite values. The call must throw ZYLException before it
  // sends any statement.
  EXPECT_THROW(typetrace::ChangeVisibilite(enregistreur, {1}, static_cast<typetrace::Visibilite>(5)),
               except::ZYLException);
  EXPECT_TRUE(enregistreur->journal().empty());
}

// Every query answers a row whose id is 0. idActeurStatique therefore looks up the name, inserts
// it once and looks it up again. It throws after that second lookup instead of inserting again.
TEST(Acteurs, AKeyOfZeroStopsAfterOneInsertion) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // The responder ignores the statement's text and answers each query with the same one-row view:
  // id 0, name "Zéro".
  enregistreur->repondeur([](std::wstring const&) {
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"id", L"nom"},
                                          std::vector<VueMemoire::Ligne>{{Variant(0), Variant(L"Zéro")}});
  });
  EXPECT_THROW(acteur::idActeurStatique(enregistreur, L"Zéro"), except::ZYLException);
  EXPECT_EQ(enregistreur->journal(), (Journal{L"SELECT * FROM acteurstatique WHERE nom = 'Zéro';",
                                              L"INSERT INTO acteurstatique(nom) VALUES('Zéro');",
                                              L"SELECT * FROM acteurstatique WHERE nom = 'Zéro';"}));
}

// The ids are text that is not a whole integer, such as "1 OR 1=1" or "2) OR (1=1". Every delete,
// reference update, single insert and bulk insert must throw VariantException. The journal must
// stay empty, so none of them may send a partial statement.
TEST(Requetes, IdsThatAreNotWholeIntegersStopBeforeAnythingIsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  auto const t = nouveau<trace>(enregistreur, {{L"id", Variant(L"1 OR 1=1")}, {L"date", Variant(L"01/02/2024 10:00:00")},
                                               {L"idconteneur", Variant(L"2) OR (1=1")}});
  auto const r = nouveau<tracereport>(enregistreur, {{L"id", Variant(L"1 OR 1=1")}, {L"idlv", Variant(L"1;DROP")},
                                                     {L"date", Variant(L"01/02/2024 10:00:00")}});
  metier::ListeObjets traces{t};
  metier::ListeObjets reports{r};
  EXPECT_THROW(trace::eraseListe(traces), except::VariantException);
  EXPECT_THROW(tracereport::eraseListe(reports), except::VariantException);
  EXPECT_THROW(t->updateReference(L"X"), except::VariantException);
  EXPECT_THROW(r->updateReference(L"X"), except::VariantException);
  EXPECT_THROW(t->insert(), except::VariantException);
  EXPECT_THROW(r->insert(), except::VariantException);
  EXPECT_THROW(trace::insert(enregistreur, traces, nullptr), except::VariantException);
  EXPECT_THROW(tracereport::insert(enregistreur, reports, nullptr), except::VariantException);
  EXPECT_TRUE(enregistreur->journal().empty());
}

// For one event, the journal records a single entry holding two statements. The first resolves the
// actor names through id_acteur over a VALUES list numbered from 0. The second is the INSERT
// itself.
TEST(Requetes, BulkInsertsNameThisProgramAsTheirTracer) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Empty lists return without sending anything, not even the actor query.
  trace::insert(enregistreur, {}, nullptr);
  tracereport::insert(enregistreur, {}, nullptr);
  EXPECT_TRUE(enregistreur->journal().empty());

  trace::insert(enregistreur,
                {nouveau<trace>(enregistreur, {{L"acteur", Variant(L"l'équipe")},
                                               {L"situation", Variant(L"LIV")},
                                               {L"justification", Variant(L"CFM")},
                                               {L"reference", Variant(L"C1")},
                                               {L"date", Variant(L"2024-02-01 10:00:00")},
                                               {L"latitude", Variant(48856600)},
                                               {L"longitude", Variant(-1)},
                                               {L"lot", Variant(L"lot42.b")}})},
                nullptr);
  ASSERT_EQ(enregistreur->journal().size(), 1u);
  // This expected text shows several rules. The apostrophe is doubled ('l''équipe'). A missing
  // note becomes ''. With no idconteneur, the parcel is the highest-id conteneur whose number
  // equals the reference. The coordinates go in as the integers given.
  EXPECT_EQ(enregistreur->journal()[0],
            L"SELECT v.o, id_acteur(v.nom) AS id FROM (VALUES (0, 'l''équipe')) AS v(o, nom) ORDER BY v.o;\n"
            L"INSERT INTO trace(situation,justification, note, idacteur, date, idconteneur, idtraceur, reference, "
            L"latitude, longitude, lot) VALUES('LIV', 'CFM', '', id_acteur('l''équipe'), '2024-02-01 10:00:00', "
            L"(SELECT id FROM conteneur WHERE numero = 'C1' ORDER BY id DESC LIMIT 1), " +
                traceurAttendu() + L", 'C1', 48856600, -1, 'lot42.b');\n");
}

// Rows are loaded from an in-memory view, and the derived fields are computed from them.
// suiviimage follows the situation and justification. localisation is true when latitude or
// longitude is nonzero: (0, 5) and (3, null) give true, while (0, 0) and (null, null) give false.
TEST(Requetes, CalculatedFieldsAndLabels) {
  struct Cas {
    Variant situation, justification, latitude, longitude;
    std::wstring image;
    bool localisation;
  };
  // Each case lists situation, justification, latitude and longitude, then the expected image and
  // the expected localisation.
  std::vector<Cas> const cas = {
      {Variant(L"LIV"), Variant(L"CFM"), Variant(0), Variant(0), L"conteneur_livré", false},
      {Variant(L"ECH"), Variant(L"CFM"), Variant(0), Variant(5), L"conteneur_livraisonencours", true},
      {Variant(L""), Variant(L"CFM"), Variant(3), Variant(), L"conteneur_pasdetraces", true},
      {Variant(L"LIV"), Variant(L"REF"), Variant(), Variant(), L"conteneur_livraisonpb", false},
  };
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    auto vue = boost::make_shared<VueMemoire>(
        std::vector<std::wstring>{L"situation", L"justification", L"latitude", L"longitude", L"conteneur_numero",
                                  L"acteur"},
        std::vector<VueMemoire::Ligne>{{c.situation, c.justification, c.latitude, c.longitude, Variant(L"C9"),
                                        Variant(L"Paul")}});
    // Positions the view on its only row before Charge reads from it.
    vue->Premier();
    trace t(enregistreur, false);
    t.Charge(vue);
    EXPECT_EQ(t.get(L"suiviimage").Chaine(), c.image);
    EXPECT_EQ(t.get(L"localisation").Booleen(), c.localisation);
    // The label is situation and justification joined, then " de " and the parcel number, then "
    // par " and the actor. For example, LIV, CFM, C9 and Paul give "LIVCFM de C9 par Paul".
    EXPECT_EQ(t.Label(), c.situation.Chaine() + c.justification.Chaine() + L" de C9 par Paul");
  }
  // This view has no acteur column. The report's label therefore ends in "par " with nothing after
  // it.
  auto vue = boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"situation", L"reference"},
                                            std::vector<VueMemoire::Ligne>{{Variant(L"LIV"), Variant(L"L1")}});
  vue->Premier();
  tracereport r(enregistreur, false);
  r.Charge(vue);
  EXPECT_EQ(r.get(L"suiviimage").Chaine(), L"statutsuivi");
  // poidstotal is a field of the report even though the loaded view has no such column.
  EXPECT_TRUE(r.champExiste(L"poidstotal"));
  EXPECT_EQ(r.Label(), L"LIV de L1 par ");
}

// Runs on a fresh copy of the test database, with sgbd_ registered as the default connection.
class Evenements : public AvecSuivi<Evenements> {};

// "Transports Démo" already exists in the test database, so looking it up returns its id without
// adding a row. A new name with an apostrophe is inserted once and then found again under the same
// id.
TEST_F(Evenements, ActorNamesAreFoundOrAddedOnce) {
  int const demo = std::stoi(valeur("SELECT id FROM acteurstatique WHERE nom = 'Transports Démo'"));
  int const lignes = std::stoi(valeur("SELECT count(*) FROM acteurstatique"));
  EXPECT_EQ(acteur::idActeurStatique(sgbd_, L"Transports Démo"), demo);
  EXPECT_EQ(valeur("SELECT count(*) FROM acteurstatique"), std::to_string(lignes));

  int const nouveau = acteur::idActeurStatique(sgbd_, L"L'Équipe du soir");
  EXPECT_EQ(valeur("SELECT nom FROM acteurstatique WHERE id = " + std::to_string(nouveau)), "L'Équipe du soir");
  EXPECT_EQ(acteur::idActeurStatique(sgbd_, L"L'Équipe du soir"), nouveau);

  // The statement is run twice, yet one row remains. Running it again for an existing name adds
  // nothing.
  std::wstring const requete = acteur::requeteInsertionActeurStatique(sgbd_, L"Nuit d'été");
  sgbd_->ExecSQL(requete);
  sgbd_->ExecSQL(requete);
  EXPECT_EQ(valeur("SELECT count(*) FROM acteurstatique WHERE nom = 'Nuit d''été'"), "1");

  // One actor already exists, which gives three rows in all. The list comes back ordered so that
  // "Alain" is first and "Zoé" last, and a label is the libelle.
  execute("INSERT INTO acteur (libelle) VALUES ('Zoé'), ('Alain')");
  auto const liste = acteur::Liste(sgbd_);
  ASSERT_EQ(liste.size(), 3u);
  EXPECT_EQ(liste[0]->Label(), L"Alain");
  EXPECT_EQ(liste[2]->Label(), L"Zoé");
  EXPECT_EQ(liste[0]->NomType(), L"acteur");
}

// The visibility tables are emptied and refilled with known ids. Only ids 1 and 3 start out
// Visible, and the report type is inserted without a visibilite value.
TEST_F(Evenements, EventTypesAndTheirVisibility) {
  execute("DELETE FROM visibilitetypetrace; DELETE FROM visibilitetypetracereport;"
          "INSERT INTO visibilitetypetrace (id, situation, justification, libelle, visibilite) VALUES"
          " (1, 'LIV', 'CFM', 'Livré', 'Visible'), (2, 'ECH', 'CFM', 'Échangé', 'Invisible'),"
          " (3, 'REF', 'ABS', 'Absent', 'Visible');"
          "INSERT INTO visibilitetypetracereport (id, situation, justification, libelle) VALUES"
          " (4, 'POD', 'CFM', 'Preuve')");
  auto const tous = typetrace::Liste(sgbd_);
  ASSERT_EQ(tous.size(), 3u);
  EXPECT_EQ(tous[0]->Label(), L"LIVCFM - Livré");
  EXPECT_EQ(typetrace::ListeVisibles(sgbd_).size(), 2u);

  // Id 99 does not exist. It is not an error, and the update affects only 1 and 3.
  typetrace::RendInvisible(sgbd_, {1, 3, 99});
  EXPECT_TRUE(typetrace::ListeVisibles(sgbd_).empty());
  typetrace::RendVisible(sgbd_, {2});
  auto const visibles = typetrace::ListeVisibles(sgbd_);
  ASSERT_EQ(visibles.size(), 1u);
  EXPECT_EQ(visibles[0]->get(L"id").Entier(), 2);

  // Hiding a report type removes it from ListeVisibles, but Liste still returns it. Its label
  // follows the same "situation+justification - libelle" form.
  typetracereport::RendInvisible(sgbd_, {4});
  EXPECT_TRUE(typetracereport::ListeVisibles(sgbd_).empty());
  ASSERT_EQ(typetracereport::Liste(sgbd_).size(), 1u);
  EXPECT_EQ(typetracereport::Liste(sgbd_)[0]->Label(), L"PODCFM - Preuve");
  EXPECT_EQ(typetracereport::Liste(sgbd_)[0]->NomType(), L"typetracereport");
}

// Checks three bulk-insert cases. A reference matching two parcels picks the later one. An unknown
// reference leaves idconteneur and the unset coordinates null. An event given its parcel keeps it.
// The date "02/03/2024" is read day first and stored as 2024-03-02.
TEST_F(Evenements, ABulkInsertFindsParcelsByNumberAndRecordsItsTracer) {
  execute("DELETE FROM trace");
  int const note = lv(demo(), "LV-MIX-1");
  conteneur(note, "COLIS-MIX");
  // The same number as the previous parcel but a higher id, so it is the one the bulk insert must
  // pick.
  int const recent = conteneur(note, "COLIS-MIX");
  int const autre = conteneur(note, "COLIS-AUTRE");
  std::wstring const longNom(60, L'N');

  trace::insert(sgbd_,
                {nouveau<trace>(sgbd_, {{L"acteur", Variant(L"Équipe")}, {L"situation", Variant(L"LIV")},
                                        {L"justification", Variant(L"CFM")}, {L"reference", Variant(L"COLIS-MIX")},
                                        {L"date", Variant(L"02/03/2024 08:15:00")}, {L"note", Variant(L"sans souci")},
                                        {L"latitude", Variant(48856600)}, {L"longitude", Variant(-1)},
                                        {L"lot", Variant(L"lot-mix")}}),
                 nouveau<trace>(sgbd_, {{L"acteur", Variant(L"Équipe")}, {L"situation", Variant(L"ECH")},
                                        {L"justification", Variant(L"CFM")}, {L"reference", Variant(L"INCONNU-MIX")},
                                        {L"date", Variant(L"2024-03-02 09:00:00")}}),
                 nouveau<trace>(sgbd_, {{L"acteur", Variant(longNom)}, {L"situation", Variant(L"REF")},
                                        {L"idconteneur", Variant(autre)}, {L"reference", Variant(L"IGNOREE")},
                                        {L"date", Variant(L"2024-03-02 10:00:00")}})},
                nullptr);

  Lignes const rangs = lignes(
      "SELECT t.reference, t.idconteneur, a.nom, t.latitude, t.longitude, t.lot, t.date::text, t.note,"
      " r.systeme, r.produit, r.version, r.typeposte, r.utilisateur = CURRENT_USER"
      " FROM trace t JOIN acteurstatique a ON a.id = t.idacteur JOIN traceur.traceur r ON r.id = t.idtraceur"
      " ORDER BY t.id");
  // Each row also joins the tracer that the bulk insert recorded. Its system, product, version,
  // workstation type and user must match this program and the current user.
  ASSERT_EQ(rangs.size(), 3u);
  version const v(version::getFileName(nullptr));
  std::string const systeme = toUtf8(L"Linux " + v.VersionOS() + L" " + v.getWindowsBits());
  EXPECT_EQ(rangs[0], (Ligne{"COLIS-MIX", std::to_string(recent), "Équipe", "48856600", "-1", "lot-mix",
                             "2024-03-02 08:15:00", "sans souci", systeme, "PINTRAL", toUtf8(v.fileVersion()),
                             "Ordinateur", "t"}));
  EXPECT_EQ(rangs[1][0], "INCONNU-MIX");
  EXPECT_EQ(rangs[1][1], std::nullopt);
  EXPECT_EQ(rangs[1][3], std::nullopt);
  // An event given its parcel does not store the reference it carried; its
  // actor's name is cut to the column.
  EXPECT_EQ(rangs[2][0], std::nullopt);
  EXPECT_EQ(rangs[2][1], std::to_string(autre));
  EXPECT_EQ(rangs[2][2], std::string(50, 'N'));
}

// Single inserts follow the same rules as the bulk insert for names and notes: the 300-character
// note is stored as 255 and the actor name is cut to 50. The 40-character reference is stored
// whole. Unlike the bulk insert, single inserts leave idtraceur null.
TEST_F(Evenements, SingleInsertsCutNamesAndNotesAndStoreReferencesWhole) {
  execute("DELETE FROM trace");
  int const note = lv(demo(), "LV-UNIT-1");
  int const colis = conteneur(note, "COLIS-UNIT");
  conteneur(note, "COLIS-UNIT-2");
  // The apostrophe sits at position 45, inside the first 50 characters. It is kept, and doubled in
  // SQL, when the name is cut.
  std::wstring const longNom = std::wstring(45, L'A') + L"'BCDEFGH";
  std::wstring const longueNote(300, L'n');
  // No parcel bears this number, so idconteneur stays null even though it begins with an existing
  // parcel's number.
  std::wstring const reference40 = L"COLIS-UNIT" + std::wstring(30, L'9');

  nouveau<trace>(sgbd_, {{L"acteur", Variant(longNom)}, {L"situation", Variant(L"LIV")},
                         {L"justification", Variant(L"CFM")}, {L"reference", Variant(reference40)},
                         {L"date", Variant(L"04/03/2024 11:00:00")}, {L"note", Variant(longueNote)},
                         {L"latitude", Variant(1)}, {L"longitude", Variant(2)}})
      ->insert();
  nouveau<trace>(sgbd_, {{L"acteur", Variant(L"Solo")}, {L"situation", Variant(L"ECH")},
                         {L"reference", Variant(L"COLIS-UNIT")}, {L"date", Variant(L"2024-03-04 12:00:00")}})
      ->insert();
  Lignes const rangs = lignes("SELECT t.reference, t.idconteneur, a.nom, length(t.note), t.latitude, t.idtraceur"
                              " FROM trace t JOIN acteurstatique a ON a.id = t.idacteur ORDER BY t.id");
  ASSERT_EQ(rangs.size(), 2u);
  EXPECT_EQ(rangs[0], (Ligne{toUtf8(reference40), std::nullopt, toUtf8(longNom.substr(0, 50)), "255", "1",
                             std::nullopt}));
  EXPECT_EQ(rangs[1][1], std::to_string(colis));

  // The same event for every parcel of the note, the long name found again.
  nouveau<trace>(sgbd_, {{L"acteur", Variant(longNom)}, {L"situation", Variant(L"CHG")},
                         {L"date", Variant(L"2024-03-05 07:00:00")}, {L"note", Variant(longueNote)}})
      ->insert(note);
  EXPECT_EQ(valeur("SELECT count(*) FROM trace t JOIN acteurstatique a ON a.id = t.idacteur"
                   " WHERE t.situation = 'CHG' AND t.idconteneur IN (SELECT id FROM conteneur WHERE idlv = " +
                   std::to_string(note) + ") AND length(a.nom) = 50"),
            "2");

  // A date that is no date stops before anything is sent.
  auto const mauvais = nouveau<trace>(sgbd_, {{L"acteur", Variant(L"Solo")}, {L"date", Variant(L"demain")}});
  // Both forms, with and without a note, check the date first. The count stays at the four rows
  // inserted so far: two single rows plus one row for each of the note's two parcels.
  EXPECT_THROW(mauvais->insert(), except::MauvaisFormatDate);
  EXPECT_THROW(mauvais->insert(note), except::MauvaisFormatDate);
  EXPECT_EQ(valeur("SELECT count(*) FROM trace"), "4");
}

// Five events: i = 0 to 4. Ana has i < 3 and Bob the rest. LIV goes to odd i and ECH to even i.
// The dates run from 1 to 5 April. Only i = 4 names no existing parcel.
TEST_F(Evenements, ListsPagesCountsAndLaterChanges) {
  execute("DELETE FROM trace; DELETE FROM visibilitetypetrace;"
          "INSERT INTO visibilitetypetrace (id, situation, justification, libelle) VALUES (1, 'LIV', 'CFM', 'Livré')");
  int const note = lv(demo(), "LV-LIST-1", "'LOT-LIST'");
  int const colis = conteneur(note, "COLIS-LIST");
  metier::ListeObjets evenements;
  for (int i = 0; i < 5; ++i) {
    evenements.push_back(nouveau<trace>(
        sgbd_, {{L"acteur", Variant(i < 3 ? L"Ana" : L"Bob")}, {L"situation", Variant(i % 2 ? L"LIV" : L"ECH")},
                {L"justification", Variant(L"CFM")}, {L"reference", Variant(i == 4 ? L"SANS-COLIS" : L"COLIS-LIST")},
                {L"date", Variant(L"2024-04-0" + std::to_wstring(i + 1) + L" 10:00:00")}}));
  }
  trace::insert(sgbd_, evenements, nullptr);

  unsigned long long total = 0;
  std::set<long long> vus;
  // Pages of 2 at offsets 0, 2 and 4, sorted by ascending id. Together they must cover the five
  // ids exactly once, and every call reports a total of 5.
  for (unsigned long long decalage = 0; decalage < 6; decalage += 2) {
    for (auto const& t : trace::Liste(sgbd_, total, datetime::DateNulle(), datetime::DateNulle(), L"", L"", L"", false,
                                      2, decalage, {{L"id", metier::tri::Croissant}})) {
      vus.insert(t->get(L"id").Entier());
    }
  }
  EXPECT_EQ(total, 5u);
  EXPECT_EQ(vus.size(), 5u);

  // Four filters apply here: from 2 April, reference containing "COLIS", actor Ana, and type label
  // "Livré" (LIV CFM). Only i = 1 passes. i = 3 is Bob's and i = 4 has no parcel.
  auto const filtre = trace::Liste(sgbd_, total, datetime(L"02/04/2024 00:00:00"),
                                   datetime::DateNulle(), L"COLIS", L"Ana", L"Livré", false, 10, 0, {});
  EXPECT_EQ(total, 1u);
  ASSERT_EQ(filtre.size(), 1u);
  EXPECT_EQ(filtre[0]->get(L"date").DateTime().ToString(), L"02/04/2024 10:00:00");

  // With the flag set, only events without a parcel are listed, which means i = 4. The new
  // reference's apostrophe is stored as given.
  auto const sansColis = trace::Liste(sgbd_, total, datetime::DateNulle(), datetime(L"30/04/2024 00:00:00"),
                                      L"", L"", L"", true, 10, 0, {});
  ASSERT_EQ(sansColis.size(), 1u);
  EXPECT_EQ(total, 1u);
  sansColis[0]->updateReference(L"COLIS-L'AUTRE");
  EXPECT_EQ(valeur("SELECT reference FROM trace WHERE idconteneur IS NULL"), "COLIS-L'AUTRE");

  // The events of the parcel, with the note's creation.
  auto const duColis = trace::Liste(sgbd_, colis);
  // The parcel has four events (i = 0 to 3) plus the note's creation, five in all, newest first.
  ASSERT_EQ(duColis.size(), 5u);
  // The note's creation (today) is the newest.
  EXPECT_EQ(duColis[0]->get(L"justification").Chaine(), L"CRE");
  EXPECT_EQ(duColis[0]->get(L"suiviimage").Chaine(), L"conteneur_pasdetraces");
  // The newest parcel event is i = 3, dated 4 April. i = 4 has no parcel.
  EXPECT_EQ(duColis[1]->get(L"date").DateTime().ToString().substr(0, 10), L"04/04/2024");

  EXPECT_TRUE(trace::numeroExiste(sgbd_, L"LOT-LIST"));
  EXPECT_TRUE(trace::numeroExiste(sgbd_, L"COLIS-LIST"));
  EXPECT_FALSE(trace::numeroExiste(sgbd_, L"COLIS-L'ABSENT"));
  // An empty set still gives "()". Each value is quoted and its apostrophes doubled.
  EXPECT_EQ(trace::setToSQLIn(sgbd_, {}), L"()");
  EXPECT_EQ(trace::setToSQLIn(sgbd_, {L"b", L"l'a"}), L"('b', 'l''a')");

  // Each call returns the next number, one more than the previous call.
  int const lot = trace::nextNumeroLot(sgbd_);
  EXPECT_EQ(trace::nextNumeroLot(sgbd_), lot + 1);
  // Records one call of the routine in appelroutine, with the lot number as its argument.
  trace::pointageToSuivi(sgbd_, lot);
  EXPECT_EQ(valeur("SELECT count(*) FROM appelroutine WHERE routine = 'korvum.pointagetosuivi' AND argument = '" +
                   std::to_string(lot) + "'"),
            "1");

  // Entries 1 and 2 are stored events. Entry 0, the note's creation, is not a trace row, so the
  // count drops from 5 to 3. An empty list deletes nothing.
  metier::ListeObjets aEffacer(duColis.begin() + 1, duColis.begin() + 3);
  trace::eraseListe(aEffacer);
  trace::eraseListe({});
  EXPECT_EQ(valeur("SELECT count(*) FROM trace"), "3");

  // An id that is not wholly a number changes nothing.
  auto const piege = nouveau<trace>(sgbd_, {{L"id", Variant(L"1 OR 1=1")}});
  EXPECT_THROW(trace::eraseListe({piege}), except::VariantException);
  EXPECT_THROW(piege->updateReference(L"X"), except::VariantException);
  EXPECT_EQ(valeur("SELECT count(*) FROM trace"), "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM trace WHERE reference = 'X'"), "0");
}

// Checks four things. One bad report refuses the whole list. A stored report gets its note from a
// matching reference. A report without a date gets the current time. A note longer than 255 is
// cut.
TEST_F(Evenements, NoteReportsStoredListedAndRefusedWhole) {
  execute("DELETE FROM tracereport");
  int const note = lv(demo(), "LV-REP-1");
  conteneur(note, "COLIS-REP-1", 1500);
  std::wstring const reference40 = std::wstring(L"LV-REP-1") + std::wstring(32, L'0');

  // The third report has a null idlv and an empty reference. It alone breaks the rule, yet the
  // whole list is refused.
  metier::ListeObjets mauvais{
      nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"A")}, {L"situation", Variant(L"LIV")}, {L"reference", Variant(L"LV-REP-1")}}),
      nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"A")}, {L"situation", Variant(L"LIV")}, {L"idlv", Variant(note)}}),
      nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"A")}, {L"situation", Variant(L"LIV")}, {L"idlv", Variant()},
                                   {L"reference", Variant(L"")}})};
  // Since nothing may be stored, the message is checked and the table must stay empty.
  try {
    tracereport::insert(sgbd_, mauvais, nullptr);
    FAIL() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getMessage()), L"Une tracereport doit avoir un idlv ou une référence non vide.");
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM tracereport"), "0");

  // The first report gets idlv from its reference LV-REP-1. The second's 40-character reference
  // matches no note, so idlv stays null. The third is given its note directly.
  tracereport::insert(
      sgbd_,
      {nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"Livreur 1")}, {L"situation", Variant(L"LIV")},
                                    {L"justification", Variant(L"CFM")}, {L"reference", Variant(L"LV-REP-1")},
                                    {L"date", Variant(L"05/01/2024 10:30:00")}, {L"lot", Variant(L"42")}}),
       nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"Livreur 1")}, {L"situation", Variant(L"COM")},
                                    {L"idlv", Variant()}, {L"reference", Variant(reference40)},
                                    {L"nbanomalies", Variant(2)}, {L"note", Variant(std::wstring(300, L'x'))}}),
       nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"Livreur 2")}, {L"situation", Variant(L"POD")},
                                    {L"idlv", Variant(note)}, {L"date", Variant(L"2024-01-06 09:00:00")}})},
      nullptr);
  Lignes const rangs = lignes("SELECT reference, idlv, note, nbanomalies, lot, date::text, idtraceur IS NOT NULL,"
                              " length(note) FROM tracereport ORDER BY id");
  ASSERT_EQ(rangs.size(), 3u);
  // A missing note is stored as "" with length 0, missing anomalies as 0, and the tracer is set.
  EXPECT_EQ(rangs[0], (Ligne{"LV-REP-1", std::to_string(note), "", "0", "42", "2024-01-05 10:30:00", "t", "0"}));
  EXPECT_EQ(rangs[1][0], toUtf8(reference40));
  EXPECT_EQ(rangs[1][1], std::nullopt);
  EXPECT_EQ(rangs[1][3], "2");
  EXPECT_EQ(rangs[1][7], "255");
  EXPECT_EQ(valeur("SELECT now() - date < interval '1 hour' FROM tracereport WHERE situation = 'COM'"), "t");

  // Adds a fourth report, dated 7 January, to the note through its reference.
  nouveau<tracereport>(sgbd_, {{L"acteur", Variant(L"Livreur 3")}, {L"situation", Variant(L"ECH")},
                               {L"justification", Variant(L"CFM")}, {L"reference", Variant(L"LV-REP-1")},
                               {L"date", Variant(L"2024-01-07 09:00:00")}})
      ->insert();
  // Three reports belong to the note: the first, the third and this single insert. The one with
  // the 40-character reference has no note. The list is newest first.
  auto const duLv = tracereport::Liste(sgbd_, note);
  ASSERT_EQ(duLv.size(), 3u);
  // The double space means the reference reads as empty in this listing. The weight comes from the
  // note's 1500 parcel, shown through PoidsEnKg.
  EXPECT_EQ(duLv[0]->Label(), L"ECHCFM de  par Livreur 3");
  EXPECT_EQ(duLv[0]->get(L"poidstotalenkg").Chaine(), metier::PoidsEnKg(Variant(1500)).Chaine());
  EXPECT_EQ(duLv[0]->get(L"suiviimage").Chaine(), L"statutsuivi1");

  unsigned long long total = 0;
  // The first page of 2, by descending id, starts with the latest report. The total still counts
  // all 4.
  auto const page = tracereport::Liste(sgbd_, total, datetime::DateNulle(), datetime::DateNulle(), L"", L"", L"",
                                       false, false, false, 2, 0, {{L"tracereport.id", metier::tri::Decroissant}});
  EXPECT_EQ(total, 4u);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0]->get(L"acteur").Chaine(), L"Livreur 3");
  EXPECT_EQ(page[0]->get(L"suiviimage").Chaine(), L"statutsuivi");

  // With all three flags set, no report matches. With the search text "REP", actor "Livreur 1" and
  // type "liv", only the first report matches.
  auto const filtre = tracereport::Liste(sgbd_, total, datetime::DateNulle(), datetime::DateNulle(), L"", L"", L"",
                                         true, true, true, 10, 0, {});
  EXPECT_EQ(total, 0u);
  EXPECT_TRUE(filtre.empty());
  auto const parActeur = tracereport::Liste(sgbd_, total, datetime::DateNulle(), datetime::DateNulle(), L"REP",
                                            L"Livreur 1", L"liv", false, false, false, 10, 0, {});
  EXPECT_EQ(total, 1u);

  // With the first flag alone set, only the report without a note is listed. It is renamed, then
  // deleted, which leaves 3 rows.
  auto sansLv = tracereport::Liste(sgbd_, total, datetime::DateNulle(), datetime::DateNulle(), L"", L"", L"", true,
                                   false, false, 10, 0, {});
  ASSERT_EQ(sansLv.size(), 1u);
  sansLv[0]->updateReference(L"LV-REP-NOUVELLE");
  EXPECT_EQ(valeur("SELECT count(*) FROM tracereport WHERE reference = 'LV-REP-NOUVELLE'"), "1");
  metier::ListeObjets aEffacer(sansLv.begin(), sansLv.end());
  tracereport::eraseListe(aEffacer);
  EXPECT_EQ(valeur("SELECT count(*) FROM tracereport"), "3");
}

}  // namespace
}  // namespace zyl::test
