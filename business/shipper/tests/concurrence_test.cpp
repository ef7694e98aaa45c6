// Grouping and closing on two workstations at once: one inserts parcels,
// grouped onto the sender's open note, while another closes the sender's
// due notes again and again. A closed note never gains a parcel after its
// closing, and every parcel ends on an open note or in its note's batch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Attentes.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/test/AutrePoste.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/PostesEnsemble.h"

namespace zyl::test {
namespace {

using bavrin::lv;

class GroupageEtCloture : public AvecChargeur<GroupageEtCloture> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    // What each note held when it was closed, read by the closing itself
    // (a function's statements see what was committed when they run).
    execute(
        "CREATE TABLE temoin_cloture (idlv integer, nbcolis bigint, valeurdeclaree bigint);"
        "CREATE FUNCTION temoin_cloture() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO temoin_cloture SELECT NEW.id, (SELECT count(*) FROM conteneur WHERE idlv = NEW.id), "
        "(SELECT valeurdeclaree FROM lv WHERE id = NEW.id); RETURN NULL; END $$;"
        "CREATE TRIGGER temoin_cloture AFTER UPDATE OF datecloture ON lv FOR EACH ROW "
        "WHEN (OLD.datecloture IS NULL AND NEW.datecloture IS NOT NULL) EXECUTE FUNCTION temoin_cloture()");
  }
  void SetUp() override {
    AvecChargeur::SetUp();
    execute("DELETE FROM lv; DELETE FROM lotcloture; DELETE FROM temoin_cloture;"
            "UPDATE expediteur SET limitecolis = 0 WHERE login = 'demo'");
  }

  // One parcel of 1 kg, declared value 1 €, to the demo consignee.
  boost::shared_ptr<lv> saisie(boost::shared_ptr<bd::Sgbd> const& sgbd = nullptr) {
    auto note = saisieDemo(sgbd ? sgbd : sgbd_, 1, 1000);
    note->set(L"contreremboursement", Variant(money(0)));
    note->set(L"valeurdeclaree", Variant(money(100)));
    return note;
  }
};

// A file of one parcel of 1 kg a row, to the consignees named, at that
// street in 75011 PARIS, imported in a transaction of its own on that
// connection: how many rows it stored, or -1 when one was rejected.
int importeColis(boost::shared_ptr<bd::Sgbd> const& sgbd, DossierTemporaire const& dossier,
                 std::vector<std::string> const& destinataires, observateur* obs = nullptr,
                 std::string const& rue = "1 RUE") {
  std::vector<std::string> lignes;
  for (std::string const& nom : destinataires) lignes.push_back(nom + ";" + rue + ";75011;PARIS;1");
  auto const vue = fichierCSV(dossier, "conteneur",
                              "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
                              lignes);
  int stockees = 0, rejetees = 0;
  std::wostringstream acceptes, rejetes;
  sgbd->BeginTransaction();
  bavrin::conteneur::importe(sgbd, vue.get(), stockees, rejetees, acceptes, rejetes, obs);
  sgbd->Commit();
  return rejetees == 0 ? stockees : -1;
}

// The other workstation: its own connection and settings, closing the
// demo sender's due notes again and again.
void fermeEnBoucle(BaseDeTest const& base, std::function<bool()> const& continuer) {
  auto sgbd = creePostgres(base, L"cloture");
  sgbd->Connecte(L"bavrin_test cloture");
  while (continuer()) lv::cloture(lv::ListeEnCours(sgbd, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {}));
}

TEST_F(GroupageEtCloture, AClosedNoteNeverGainsAParcelAndEveryParcelStaysInItsBatch) {
  AutrePoste autre([](std::function<bool()> const& continuer) { fermeEnBoucle(base(), continuer); });
  constexpr int kTours = 200;
  int echecs = 0;
  for (int i = 0; i < kTours; ++i) {
    try {
      saisie()->insert();
    } catch (std::exception const&) {
      ++echecs;
    }
  }
  EXPECT_TRUE(autre.arrete()) << "the closing workstation failed";
  EXPECT_EQ(echecs, 0);
  lv::cloture(lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {}));

  // The closings did happen, many of them, during the insertions.
  EXPECT_GT(std::stoi(valeur("SELECT count(DISTINCT numerolot) FROM lv")), 10);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), std::to_string(kTours));
  // Nothing came after a note's closing: neither a parcel nor an amount.
  EXPECT_EQ(valeur("SELECT count(*) FROM temoin_cloture t JOIN lv ON lv.id = t.idlv WHERE t.nbcolis <> "
                   "(SELECT count(*) FROM conteneur WHERE idlv = lv.id) OR t.valeurdeclaree <> lv.valeurdeclaree"),
            "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL AND id NOT IN (SELECT idlv FROM "
                   "temoin_cloture)"),
            "0");
  // Every parcel's note is closed into a batch that was completed.
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur c JOIN lv ON lv.id = c.idlv WHERE lv.datecloture IS NULL OR "
                   "lv.numerolot IS NULL OR NOT EXISTS (SELECT 1 FROM lotcloture b WHERE b.numerolot = lv.numerolot)"),
            "0");
  // Each note's amount is its parcels' declared values.
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE valeurdeclaree <> 100 * (SELECT count(*) FROM conteneur WHERE "
                   "idlv = lv.id)"),
            "0");
}

// The same with the parcel import, its rows sent in batches, one file a
// transaction: a row's note is chosen and written by the server in one
// statement, which passes over a note closed meanwhile.
TEST_F(GroupageEtCloture, ImportedParcelsNeverLandOnANoteClosedMeanwhile) {
  DossierTemporaire dossier("concurrence");
  AutrePoste autre([](std::function<bool()> const& continuer) { fermeEnBoucle(base(), continuer); });
  constexpr int kFichiers = 20;
  constexpr int kLignes = 20;
  int stockees = 0, rejetees = 0;
  for (int f = 0; f < kFichiers; ++f) {
    std::vector<std::string> lignes;
    for (int i = 0; i < kLignes; ++i) lignes.push_back("ALAIN DUPONT;1 RUE;75011;PARIS;1;1;I" + std::to_string(f * kLignes + i));
    auto const vue = fichierCSV(dossier, "conteneur",
                                "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                                "valeurdeclaree;numero",
                                lignes);
    std::wostringstream acceptes, rejetes;
    sgbd_->BeginTransaction();
    bavrin::conteneur::importe(sgbd_, vue.get(), stockees, rejetees, acceptes, rejetes, nullptr);
    sgbd_->Commit();
  }
  EXPECT_TRUE(autre.arrete()) << "the closing workstation failed";
  EXPECT_EQ(rejetees, 0);
  EXPECT_EQ(stockees, kFichiers * kLignes);
  lv::cloture(lv::ListeEnCours(sgbd_, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {}));

  EXPECT_GT(std::stoi(valeur("SELECT count(DISTINCT numerolot) FROM lv")), 5);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), std::to_string(kFichiers * kLignes));
  EXPECT_EQ(valeur("SELECT count(*) FROM temoin_cloture t JOIN lv ON lv.id = t.idlv WHERE t.nbcolis <> "
                   "(SELECT count(*) FROM conteneur WHERE idlv = lv.id) OR t.valeurdeclaree <> lv.valeurdeclaree"),
            "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE valeurdeclaree <> 100 * (SELECT count(*) FROM conteneur WHERE "
                   "idlv = lv.id)"),
            "0");
}

// The note form's grouping locks every open note it could add the parcels
// to, until its save commits, then takes the one of most parcels; a
// closing of the same notes locks them by ascending id. A third session
// holds the lower note until the closing waits for it and the grouping
// waits too. Before, the grouping locked them most parcels first: it held
// the higher note while waiting for the lower one, the closing the other
// way round, and the server rolled one back with "deadlock detected".
TEST_F(GroupageEtCloture, TheNoteFormsGroupingAndAClosingNeverDeadlock) {
  saisie()->insert();
  std::string const basse = valeur("SELECT max(id) FROM lv");
  // A second open note like the first, of more parcels.
  std::string const haute = valeur(
      "CREATE TEMP TABLE copie AS SELECT * FROM lv WHERE id = " + basse +
      "; UPDATE copie SET id = nextval('cle_lv'), numero = nextnumero('L'); INSERT INTO lv SELECT * FROM copie; "
      "SELECT id FROM copie");
  execute("INSERT INTO conteneur (idlv, poidsdeclare, marchandise) VALUES (" + haute + ", 1, 'x'), (" + haute +
          ", 1, 'x')");
  Connexion gardienne = base().connecte();
  Connexion observatrice = base().connecte();
  gardienne.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + basse + " FOR UPDATE");
  PostesEnsemble cloture(1, [](int, std::function<void()> const& depart) {
    auto sgbd = creePostgres(base(), L"cloture");
    sgbd->Connecte(L"bavrin_test cloture");
    auto const liste = lv::ListeEnCours(sgbd, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
    depart();
    if (lv::cloture(liste).cloturees.size() != 2) throw std::runtime_error("the closing did not close both notes");
  });
  cloture.lache();
  ASSERT_TRUE(attendent(observatrice, 1));
  PostesEnsemble enregistrement(1, [this](int, std::function<void()> const& depart) {
    auto sgbd = creePostgres(base(), L"saisie");
    sgbd->Connecte(L"bavrin_test saisie");
    auto const note = saisie(sgbd);
    depart();
    sgbd->BeginTransaction();
    note->insert();
    sgbd->Commit();
  });
  enregistrement.lache();
  EXPECT_TRUE(attendent(observatrice, 2)) << "the note's save never waited";
  gardienne.execute("COMMIT");
  EXPECT_EQ(cloture.attend(), 0) << "the closing failed";
  EXPECT_EQ(enregistrement.attend(), 0) << "the note's save failed";
  // The parcel went onto a note of its own: both others were closed.
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NULL"), "1");
}

// A file whose rows need the sender's two open notes, the higher first,
// and, started once its first row is stored, another workstation that
// needs them in the other order: a second file, or a closing of both notes
// (which locks them by ascending id); or the note form's grouping onto the
// lower one. The other waits for the whole file: no deadlock, every row
// stored once, the closing closing each note with the file's parcel, the
// form's parcel on the note it was saved for. Before, the file locked each
// note as a row met it: it held the higher note and waited for the lower
// one, the other workstation the reverse, and the server rolled one back
// with "deadlock detected", again at each retry of the row. Rows in
// batches, and one by one (the note's insertion groups them).
TEST_F(GroupageEtCloture, AFileAndAnotherWorkstationNeedingItsNotesInTheOtherOrderQueue) {
  // The way of sending given back however the test ends.
  struct Envoi {
    bool const enLot = importcsv::envoiEnLot();
    ~Envoi() { importcsv::changeEnvoiEnLot(enLot); }
  } const envoi;
  enum class Autre { Fichier, Cloture, Saisie };
  for (int cas = 0; cas < 6; ++cas) {
    Autre const genre = static_cast<Autre>(cas % 3);
    bool const cloture = genre == Autre::Cloture;
    importcsv::changeEnvoiEnLot(cas < 3);
    SCOPED_TRACE(std::string(cloture                    ? "a closing"
                             : genre == Autre::Fichier ? "a second file"
                                                       : "the note form's grouping") +
                 (cas < 3 ? ", in batches" : ", row by row"));
    execute("DELETE FROM lv; DELETE FROM temoin_cloture");
    DossierTemporaire dossier("croisement");
    JournalDeTest const journal;
    ASSERT_EQ(importeColis(sgbd_, dossier, {"CROISE UN", "CROISE DEUX"}), 2);
    Connexion observatrice = base().connecte();
    std::unique_ptr<PostesEnsemble> autre;
    ApresLaPremiereLigne barriere([&] {
      autre = std::make_unique<PostesEnsemble>(1, [&](int, std::function<void()> const& depart) {
        auto sgbd = creePostgres(base(), L"autre");
        sgbd->Connecte(L"bavrin_test autre");
        auto const liste = lv::ListeEnCours(sgbd, L"", L"", L"", lv::StatutLvEnCours::ACloturer, {});
        // The form's note to the first consignee, on the file's addresses
        // and flow.
        auto const note = boost::make_shared<lv>(sgbd, true);
        Lignes const lignes = base().connecte().execute(
            "SELECT lv.id, idadresseexpedition, idadressedestination, idflux FROM lv JOIN adressestatique d ON "
            "d.id = lv.idadressedestination WHERE d.nom = 'CROISE UN'");
        auto const cle = [&](std::size_t i) { return std::stoi(lignes.at(0).at(i).value()); };
        note->set(L"idadresseexpedition", Variant(cle(1)));
        note->set(L"idadressedestination", Variant(cle(2)));
        note->set(L"idflux", Variant(cle(3)));
        note->set(L"portdu", Variant(false));
        note->set(L"contreremboursement", Variant(money(0)));
        note->set(L"valeurdeclaree", Variant(money(0)));
        note->colis.push_back({L"Textile", L"", L"", L"", 1, 1000});
        depart();
        bool fait = false;
        switch (genre) {
          case Autre::Fichier: fait = importeColis(sgbd, dossier, {"CROISE UN", "CROISE DEUX"}) == 2; break;
          case Autre::Cloture: fait = lv::cloture(liste).cloturees.size() == 2; break;
          case Autre::Saisie:
            sgbd->BeginTransaction();
            fait = note->insert() == cle(0);
            sgbd->Commit();
            break;
        }
        if (!fait) throw std::runtime_error("the other workstation's work was not done whole");
      });
      autre->lache();
      EXPECT_TRUE(attendent(observatrice, 1)) << "the other workstation never waited";
    });
    // A connection of its own, whose run knows no address yet: each row
    // goes alone, and the barrier comes between them.
    auto poste = creePostgres(base(), L"fichier");
    poste->Connecte(L"bavrin_test fichier");
    int stockees = -1;
    try {
      stockees = importeColis(poste, dossier, {"CROISE DEUX", "CROISE UN"}, &barriere);
    } catch (except::ZYLException const& e) {
      // Ended here, or the other workstation could wait for it for ever.
      ADD_FAILURE() << toUtf8(e.getMessage());
      poste->Rollback();
    }
    ASSERT_NE(autre, nullptr);
    EXPECT_EQ(autre->attend(), 0) << "the other workstation failed";
    EXPECT_EQ(stockees, 2);
    for (char const* texte : {"deadlock", "conflit de verrous"}) {
      EXPECT_EQ(journal.brut().find(texte), std::string::npos) << journal.brut();
    }
    EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY idlv) FROM (SELECT idlv, count(*) AS n FROM conteneur "
                     "GROUP BY idlv) s"),
              cloture ? "2,2" : genre == Autre::Fichier ? "3,3" : "3,2");
    if (cloture) {
      EXPECT_EQ(valeur("SELECT string_agg(nbcolis::text, ',' ORDER BY idlv) FROM temoin_cloture"), "2,2");
    }
  }
}

// A file holds only the notes its rows can join: another note of the
// sender stays free for the note form's save and the closing while the
// file is under way (stopped after its first row), in batches and row by
// row; each returns at once (nothing holds the note: a lock asked without
// waiting is had), and the file's notes get the file's parcels. The other
// note goes to another consignee, or to another address of one of the
// file's consignees, same reference and name (a chain's other store), flow
// and carriage. Before, the file locked every open, due note of the sender
// before its first row and held them to its commit, then every note to a
// consignee of its reference and name, whatever the address: the form and
// the closing waited for the whole file (here their lock time-out).
TEST_F(GroupageEtCloture, AFileLeavesTheSendersOtherNotesFree) {
  struct Envoi {
    bool const enLot = importcsv::envoiEnLot();
    ~Envoi() { importcsv::changeEnvoiEnLot(enLot); }
  } const envoi;
  for (bool const autreMagasin : {false, true}) {
    for (bool const enLot : {true, false}) {
      importcsv::changeEnvoiEnLot(enLot);
      SCOPED_TRACE(std::string(autreMagasin ? "another address of a consignee of the file" : "another consignee") +
                   (enLot ? ", in batches" : ", row by row"));
      execute("DELETE FROM lv");
      DossierTemporaire dossier("autres");
      ASSERT_EQ(importeColis(sgbd_, dossier, {"FICHIER UN", "FICHIER DEUX"}), 2);
      // The other note: the demo's, of the Messagerie flow, or the first
      // consignee's at 2 RUE, of the file's flow.
      int autre = 0;
      if (autreMagasin) {
        ASSERT_EQ(importeColis(sgbd_, dossier, {"FICHIER UN"}, nullptr, "2 RUE"), 1);
        autre = std::stoi(valeur("SELECT max(id) FROM lv"));
      } else {
        autre = saisie()->insert();
      }
      Lignes const cle = base().connecte().execute(
          "SELECT idadresseexpedition, idadressedestination, idflux, (SELECT libelle FROM fluxstatique f WHERE "
          "f.id = lv.idflux) FROM lv WHERE id = " + std::to_string(autre));
      // The other workstation, which waits at most 10 s for a lock.
      auto poste = creePostgres(base(), L"saisie");
      poste->Connecte(L"bavrin_test saisie");
      poste->ExecSQL(L"SET lock_timeout = '10s'");
      Connexion sansAttendre = base().connecte();
      ApresLaPremiereLigne barriere([&] {
        EXPECT_NO_THROW(sansAttendre.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + std::to_string(autre) +
                                             " FOR UPDATE NOWAIT; ROLLBACK"))
            << "the file holds the other note";
        sansAttendre.execute("ROLLBACK");
        try {
          // The form's parcel on the other note's addresses, flow and
          // carriage.
          auto const note = boost::make_shared<lv>(poste, true);
          note->set(L"idadresseexpedition", Variant(std::stoi(cle.at(0).at(0).value())));
          note->set(L"idadressedestination", Variant(std::stoi(cle.at(0).at(1).value())));
          note->set(L"idflux", Variant(std::stoi(cle.at(0).at(2).value())));
          note->set(L"portdu", Variant(false));
          note->set(L"contreremboursement", Variant(money(0)));
          note->set(L"valeurdeclaree", Variant(money(0)));
          note->colis.push_back({L"Textile", L"", L"", L"", 1, 1000});
          poste->BeginTransaction();
          EXPECT_EQ(note->insert(), autre);
          poste->Commit();
          auto liste = lv::ListeEnCours(poste, toUtf16(cle.at(0).at(3).value()), L"", L"",
                                        lv::StatutLvEnCours::ACloturer, {});
          std::erase_if(liste, [&](auto const& n) { return n->get(L"id").Entier() != autre; });
          ASSERT_EQ(liste.size(), 1u);
          EXPECT_EQ(lv::cloture(liste).cloturees, std::set<long long>{autre});
        } catch (except::ZYLException const& e) {
          ADD_FAILURE() << toUtf8(e.getMessage());
          if (poste->EnTransaction()) poste->Rollback();
        }
      });
      EXPECT_EQ(importeColis(sgbd_, dossier, {"FICHIER DEUX", "FICHIER UN"}, &barriere), 2);
      EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY idlv) FROM (SELECT idlv, count(*) AS n FROM "
                       "conteneur GROUP BY idlv) s"),
                "2,2,2");
      EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE datecloture IS NOT NULL AND id = " + std::to_string(autre)),
                "1");
    }
  }
}

}  // namespace
}  // namespace zyl::test
