// The parcel import inside a file's transaction, its rows sent in batches:
// what it stores, rejects, copies and logs is what the walk row by row
// does; bad rows at the edges of a batch are rejected alone; a batch that
// a closing takes while a row waits for it sends the row to the round's
// next open batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Import.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/observateur.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/test/Contenu.h"
#include "zyl/test/JournalDeTest.h"

namespace zyl::quirel::test {
namespace {

using exp::um;

std::wstring const kSiretLot = L"90000000400012";

std::string const kColonnesLot =
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;identifiantcommande;"
    "contreremboursement;valeurdeclaree;tournee;portdu;instructionslivraison;message;codebarres;numero;"
    "expediteur_reference";

// A reference longer than the column's 35 characters: the server refuses
// the row.
std::string const kTropLongue(40, 'R');

// What one import left inside its transaction (rolled back afterwards).
struct Bilan {
  std::map<std::string, std::vector<std::wstring>> tables;
  std::vector<std::wstring> erreurs;
  int groupages = 0, creations = 0, reussites = 0, echecs = 0;
  std::wstring importes, rejetes;
};

class ImportColisEnLot : public BaseExpedition<ImportColisEnLot> {
 protected:
  void SetUp() override {
    BaseExpedition<ImportColisEnLot>::SetUp();
    zyl::test::chargeVilles({"13002 MARSEILLE", "69200 VENISSIEUX", "75011 PARIS"});
  }
  void TearDown() override {
    importcsv::changeEnvoiEnLot(true);
    utils::ListeVilles::reinitialisePourTest();
    BaseExpedition<ImportColisEnLot>::TearDown();
  }

  void importe(std::vector<std::string> const& lignes, Bilan& bilan) {
    std::wostringstream importes, rejetes;
    auto const vue = fichierCSV(dossier_, "conteneur", kColonnesLot, lignes);
    um::importe(sgbd_, kSiretLot, vue.get(), bilan.reussites, bilan.echecs, importes, rejetes, nullptr);
    bilan.importes += importes.str();
    bilan.rejetes += rejetes.str();
  }

  // Every row of the shipment tables without keys, numbers and times, and
  // each order with its round and its units: read inside the transaction.
  std::map<std::string, std::vector<std::wstring>> contenu() {
    std::map<std::string, std::vector<std::wstring>> tables;
    auto const lis = [&](std::string const& nom, std::wstring const& sql) {
      auto const vue = sgbd_->OpenSQL(sql);
      for (vue->Premier(); !vue->EstFini(); vue->Suivant()) tables[nom].push_back(vue->ValeurColonne(0).Chaine());
    };
    for (char const* table : {"adresse", "transporteur", "tournee", "consignation", "ot", "um", "reference"}) {
      lis(table, L"SELECT (SELECT coalesce(jsonb_object_agg(k, v), '{}') FROM jsonb_each(to_jsonb(t)) AS e(k, v) "
                 L"WHERE k !~ '^id' AND k NOT IN ('numero', 'datecreation', 'dateimpression'))::text FROM exp." +
                     toUtf16(table) + L" t ORDER BY 1");
    }
    lis("ordres",
        L"SELECT concat_ws('|', t.nom, c.datecloture IS NULL, ae.nom, ad.nom, o.portdu, o.contreremboursement, "
        L"o.valeurdeclaree, o.instructions, o.message, (SELECT string_agg(concat_ws('/', u.codebarres, u.poids, "
        L"(SELECT string_agg(libelle, ',' ORDER BY r.id) FROM exp.reference r WHERE r.idum = u.id)), ';' ORDER BY "
        L"u.id) FROM exp.um u WHERE u.idot = o.id)) FROM exp.ot o JOIN exp.consignation c ON c.id = o.idconsignation "
        L"JOIN exp.tournee t ON t.id = c.idtournee JOIN exp.adresse ae ON ae.id = o.idadresseexpedition "
        L"JOIN exp.adresse ad ON ad.id = o.idadressedestination ORDER BY 1");
    return tables;
  }

  // The files imported one after the other in one transaction, rows sent
  // in batches or row by row, then rolled back.
  Bilan enTransaction(bool enLot, std::vector<std::vector<std::string>> const& fichiers) {
    importcsv::changeEnvoiEnLot(enLot);
    Bilan bilan;
    zyl::test::JournalDeTest journal;
    sgbd_->BeginTransaction();
    for (auto const& lignes : fichiers) importe(lignes, bilan);
    bilan.tables = contenu();
    sgbd_->Rollback();
    importcsv::changeEnvoiEnLot(true);
    for (std::wstring const& ligne : journal.lignes()) {
      if (ligne.starts_with(L"ERREUR Ligne ") || ligne.starts_with(L"ERREUR Erreur survenue") ||
          ligne.starts_with(L"ERREUR Pas de correspondance")) {
        // Each run reads its own copy of the file.
        std::wstring sansFichier = ligne;
        std::size_t const de = sansFichier.find(L" de /");
        std::size_t const fin = sansFichier.find(L" rejetée : ");
        if (de != std::wstring::npos && fin != std::wstring::npos && de < fin) sansFichier.erase(de, fin - de);
        bilan.erreurs.push_back(sansFichier);
      }
      if (ligne.starts_with(L"INFO Groupage sur l'ordre de transport d'id ")) ++bilan.groupages;
      if (ligne == L"INFO Création d'un nouvel OT") ++bilan.creations;
    }
    // A batch logs the checks of its rows before their outcomes.
    std::sort(bilan.erreurs.begin(), bilan.erreurs.end());
    return bilan;
  }

  static void attendMemesResultats(Bilan const& ligneALigne, Bilan const& enLot) {
    EXPECT_EQ(enLot.reussites, ligneALigne.reussites);
    EXPECT_EQ(enLot.echecs, ligneALigne.echecs);
    EXPECT_EQ(enLot.importes, ligneALigne.importes);
    EXPECT_EQ(enLot.rejetes, ligneALigne.rejetes);
    EXPECT_EQ(enLot.erreurs, ligneALigne.erreurs);
    EXPECT_EQ(enLot.groupages, ligneALigne.groupages);
    EXPECT_EQ(enLot.creations, ligneALigne.creations);
    zyl::test::attendMemesTables(ligneALigne.tables, enLot.tables);
  }

  zyl::test::DossierTemporaire dossier_{"colislot"};
};

// Grouping, new addresses and rounds met in the file, amounts, texts kept
// where the order has none, quotes and backslashes, and rows refused when
// read (weight, amount, short row) or by the server (a reference too
// long). A second walk in batches after the rollback finds none of the
// rolled-back keys.
TEST_F(ImportColisEnLot, BatchesStoreWhatRowByRowStores) {
  std::vector<std::string> const lignes = {
      "A;1 RUE;75011;PARIS;1;R1#R2;1.50;10;RAMASSE 1;0;;;CB1;C1;E",
      "B;2 RUE;13002;MARSEILLE;2;R3;0;0;RAMASSE 1;0;LIVRER;;CB2;C2;E",
      "A;1 RUE;75011;PARIS;0,5;;2;0;RAMASSE 1;0;MATIN;APPELER;;C3;E",
      "A;1 RUE;75011;PARIS;1;;0;0;RAMASSE 1;1;;;;C4;E",
      "C;3 RUE;69200;VENISSIEUX;12,5 kg;;0;0;RAMASSE 1;0;;;;C5;E",
      "B;2 RUE;13002;MARSEILLE;1;" + kTropLongue + ";0;0;RAMASSE 1;0;;;;C6;E",
      "D;4 RUE;75011;NULLE-PART;1;;0;0;RAMASSE 2;0;;;;C7;E",
      "B;2 RUE;13002;MARSEILLE;3;R4# R5 ;0;5;RAMASSE 1;0;SOIR;;;C8;E",
      "E;5 RUE;75011;PARIS;1;;douze;0;RAMASSE 1;0;;;;C9;E",
      "D;4 RUE;75011;NULLE-PART;2;;0;0;RAMASSE 2;0;;;;C10;E",
      "A;1 RUE;75011;PARIS;1;R1;0;0;RAMASSE 2;0;;;;C11;E",
      "A;1 RUE",
      "F;6 RUE;75011;PARIS;1;;0;0;;0;;;;C13;E",
      "O'BRIEN \\ FILS;7 RUE \"B\";75011;PARIS;1;X'1;0;0;RAMASSE 1;0;L'ENTREE;;;C14;E",
      "A;1 RUE;75011;PARIS;4;R9;0;0;RAMASSE 1;0;;;;C15;E",
  };
  Bilan const enLot = enTransaction(true, {lignes});
  Bilan const ligneALigne = enTransaction(false, {lignes});
  EXPECT_EQ(ligneALigne.reussites, 11);
  EXPECT_EQ(ligneALigne.echecs, 4);
  EXPECT_EQ(ligneALigne.tables.at("ot").size(), 7u);
  attendMemesResultats(ligneALigne, enLot);
  attendMemesResultats(ligneALigne, enTransaction(true, {lignes}));
}

// A batch of LignesParLot rows whose keys the run knows (a first file
// made them) with a row the server refuses first, in the middle and last:
// each is rejected alone with its reason, the others are stored once.
TEST_F(ImportColisEnLot, BadRowsAtTheEdgesOfABatchAreRejectedAlone) {
  std::vector<std::string> const premier = {"A;1 RUE;75011;PARIS;1;;0;0;RAMASSE 1;0;;;;C0;E"};
  std::vector<std::string> lot;
  std::set<std::size_t> const mauvaises = {0, importcsv::LignesParLot / 2, importcsv::LignesParLot - 1};
  std::wstring rejetees;
  for (std::size_t i = 0; i < importcsv::LignesParLot; ++i) {
    std::string const reference = mauvaises.contains(i) ? kTropLongue : "R" + std::to_string(i);
    lot.push_back("A;1 RUE;75011;PARIS;1;" + reference + ";1;0;RAMASSE 1;0;;;;C" + std::to_string(i + 1) + ";E");
    if (mauvaises.contains(i)) rejetees += toUtf16(lot.back()) + L";\n";
  }
  Bilan const enLot = enTransaction(true, {premier, lot});
  EXPECT_EQ(enLot.reussites, static_cast<int>(importcsv::LignesParLot) - 2);
  EXPECT_EQ(enLot.echecs, 3);
  EXPECT_EQ(enLot.rejetes, rejetees);
  // One order, its units and amounts each counted once.
  ASSERT_EQ(enLot.tables.at("ot").size(), 1u);
  EXPECT_EQ(enLot.tables.at("um").size(), importcsv::LignesParLot - 2);
  EXPECT_EQ(enLot.tables.at("reference").size(), importcsv::LignesParLot - 3);
  EXPECT_NE(enLot.tables.at("ot").front().find(L"\"contreremboursement\": " +
                                                std::to_wstring(100 * (importcsv::LignesParLot - 3))),
            std::wstring::npos)
      << toUtf8(enLot.tables.at("ot").front());
  int const premiereLigne = 8;  // the ZYL3 header and the column line come first
  for (std::size_t i : mauvaises) {
    std::wstring const debut = L"ERREUR Ligne " + std::to_wstring(premiereLigne + static_cast<int>(i)) + L" rejetée : ";
    EXPECT_EQ(std::count_if(enLot.erreurs.begin(), enLot.erreurs.end(),
                            [&](std::wstring const& l) {
                              return l.starts_with(debut) && l.find(L"character varying(35)") != std::wstring::npos;
                            }),
              1)
        << i;
  }
  attendMemesResultats(enTransaction(false, {premier, lot}), enLot);
}

// The round's batch is being closed by another workstation (its lock
// taken, not yet committed) when the file's rows look for it: they wait,
// find it closed, and go to the round's next open batch; the closed batch
// keeps what it held.
TEST_F(ImportColisEnLot, ABatchClosedWhileARowWaitsSendsItToTheNextOpenBatch) {
  for (bool const enLot : {true, false}) {
    importcsv::changeEnvoiEnLot(true);
    int reussites = 0, echecs = 0;
    std::wostringstream importes, rejetes;
    auto const avant = fichierCSV(dossier_, "conteneur", kColonnesLot, {"A;1 RUE;75011;PARIS;1;;0;0;RAMASSE 1;0;;;;C0;E"});
    um::importe(sgbd_, kSiretLot, avant.get(), reussites, echecs, importes, rejetes, nullptr);
    ASSERT_EQ(reussites, 1);
    std::string const fermee = valeur("SELECT id FROM exp.consignation WHERE datecloture IS NULL");

    std::promise<void> verrouille;
    std::thread cloture([&] {
      auto autre = zyl::test::creePostgres(base(), L"cloture");
      autre->Connecte(L"quirel_test cloture");
      autre->BeginTransaction();
      autre->ExecSQL(exp::consignation::sqlVerrouCloture(toUtf16(fermee)) +
                     L"UPDATE exp.consignation SET datecloture = now() WHERE id = " + toUtf16(fermee));
      verrouille.set_value();
      // Until the import waits for the batch's lock.
      zyl::test::Connexion temoin(base().connecte());
      for (int i = 0; i < 500; ++i) {
        auto const attente = temoin.valeur(
            "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND objsubid = 2 AND objid = " +
            fermee + " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        if (attente && *attente != "0") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      autre->Commit();
      autre->Deconnecte();
    });
    verrouille.get_future().wait();
    zyl::test::JournalDeTest journal;
    importcsv::changeEnvoiEnLot(enLot);
    sgbd_->BeginTransaction();
    auto const fichier = fichierCSV(dossier_, "conteneur", kColonnesLot,
                                    {"A;1 RUE;75011;PARIS;2;;0;0;RAMASSE 1;0;;;;C1;E",
                                     "A;1 RUE;75011;PARIS;3;;0;0;RAMASSE 1;0;;;;C2;E"});
    um::importe(sgbd_, kSiretLot, fichier.get(), reussites, echecs, importes, rejetes, nullptr);
    sgbd_->Commit();
    cloture.join();
    EXPECT_EQ(reussites, 3) << enLot;
    EXPECT_EQ(echecs, 0) << enLot;
    EXPECT_EQ(colonne("SELECT u.poids FROM exp.um u JOIN exp.ot o ON o.id = u.idot WHERE o.idconsignation = " + fermee +
                      " ORDER BY u.id"),
              "1000")
        << enLot;
    EXPECT_EQ(colonne("SELECT u.poids FROM exp.um u JOIN exp.ot o ON o.id = u.idot JOIN exp.consignation c ON "
                      "c.id = o.idconsignation WHERE c.datecloture IS NULL ORDER BY u.id"),
              "2000,3000")
        << enLot;
    EXPECT_EQ(valeur("SELECT count(DISTINCT idot) FROM exp.um u JOIN exp.ot o ON o.id = u.idot WHERE "
                     "o.idconsignation <> " + fermee),
              "1")
        << enLot;
    EXPECT_TRUE(journal.contient(L"INFO Le lot de consignation d'id " + toUtf16(fermee) +
                                 L" a été clôturé entre-temps") ||
                journal.contient(L"INFO Le lot de l'ordre de transport d'id " +
                                 toUtf16(valeur("SELECT min(id) FROM exp.ot")) + L" a été clôturé entre-temps"))
        << journal.brut();
    execute("DELETE FROM exp.ot; DELETE FROM exp.consignation;");
  }
}

// Two files for one round that has no open batch, imported at once by two
// workstations: the second waits for the first's transaction and puts its
// parcel into the batch the first opened.
TEST_F(ImportColisEnLot, TwoFilesOfARoundWithoutAnOpenBatchShareTheBatchOneOpens) {
  for (bool const enLot : {true, false}) {
    importcsv::changeEnvoiEnLot(enLot);
    int reussites = 0, echecs = 0;
    std::wostringstream importes, rejetes;
    auto const avant = fichierCSV(dossier_, "conteneur", kColonnesLot, {"A;1 RUE;75011;PARIS;1;;0;0;RAMASSE 1;0;;;;C0;E"});
    um::importe(sgbd_, kSiretLot, avant.get(), reussites, echecs, importes, rejetes, nullptr);
    exp::consignation::cloture(sgbd_, std::stoi(valeur("SELECT id FROM exp.consignation WHERE datecloture IS NULL")));

    zyl::test::Connexion observatrice = base().connecte();
    sgbd_->BeginTransaction();
    auto const premier = fichierCSV(dossier_, "conteneur", kColonnesLot, {"A;1 RUE;75011;PARIS;2;;0;0;RAMASSE 1;0;;;;C1;E"});
    um::importe(sgbd_, kSiretLot, premier.get(), reussites, echecs, importes, rejetes, nullptr);
    auto second = enAutreSession([this](auto const& autre) {
      int r = 0, e = 0;
      std::wostringstream i, j;
      auto const fichier = fichierCSV(dossier_, "conteneur", kColonnesLot, {"A;1 RUE;75011;PARIS;3;;0;0;RAMASSE 1;0;;;;C2;E"});
      um::importe(autre, kSiretLot, fichier.get(), r, e, i, j, nullptr);
      return r;
    });
    EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << enLot;
    sgbd_->Commit();
    EXPECT_EQ(second.get(), 1) << enLot;
    EXPECT_EQ(reussites, 2) << enLot;
    EXPECT_EQ(colonne("SELECT count(DISTINCT c.id) || ' ' || string_agg(u.poids::text, ',' ORDER BY u.poids) FROM "
                      "exp.um u JOIN exp.ot o ON o.id = u.idot JOIN exp.consignation c ON c.id = o.idconsignation "
                      "WHERE c.datecloture IS NULL"),
              "1 2000,3000")
        << enLot;
    execute("DELETE FROM exp.ot; DELETE FROM exp.consignation;");
  }
}

// Two files that need the same new round, or the same new address, imported
// at once by two workstations, rows in batches and one by one: the second
// waits for the first's transaction before its first row and finds the
// round and its open batch, or the address, the first made. The fault
// guarded: a round of that name twice for the carrier, each with its open
// batch (the round's orders reach the carrier as two consignments), or the
// address twice (its parcels no longer group).
TEST_F(ImportColisEnLot, TwoFilesMeetingANewRoundOrAddressMakeItOnce) {
  struct Cas {
    char const* quoi;
    std::string premier, second;
    std::string compte;
  };
  for (bool const enLot : {true, false}) {
    std::string const n = enLot ? "1" : "2";
    std::vector<Cas> const cas = {
        {"round", "A;1 RUE;75011;PARIS;1;;0;0;NOUVELLE " + n + ";0;;;;C1;E",
         "B;2 RUE;13002;MARSEILLE;2;;0;0;NOUVELLE " + n + ";0;;;;C2;E",
         "SELECT count(*) || ' ' || (SELECT count(*) FROM exp.consignation c JOIN exp.tournee t ON t.id = c.idtournee "
         "WHERE t.nom = 'NOUVELLE " + n + "' AND c.datecloture IS NULL) FROM exp.tournee WHERE nom = 'NOUVELLE " +
             n + "'"},
        {"address", "NOUVEAU " + n + ";9 RUE;75011;PARIS;1;;0;0;RAMASSE 1;0;;;;C3;E",
         "NOUVEAU " + n + ";9 RUE;75011;PARIS;2;;0;0;RAMASSE 2;0;;;;C4;E",
         "SELECT count(*) || ' ' || count(*) FROM exp.adresse WHERE nom = 'NOUVEAU " + n + "'"},
    };
    for (Cas const& c : cas) {
      SCOPED_TRACE(std::string(c.quoi) + (enLot ? " in batches" : " row by row"));
      importcsv::changeEnvoiEnLot(enLot);
      zyl::test::Connexion observatrice = base().connecte();
      int reussites = 0, echecs = 0;
      std::wostringstream importes, rejetes;
      sgbd_->BeginTransaction();
      auto const premier = fichierCSV(dossier_, "conteneur", kColonnesLot, {c.premier});
      um::importe(sgbd_, kSiretLot, premier.get(), reussites, echecs, importes, rejetes, nullptr);
      auto second = enAutreSession([this, &c](auto const& autre) {
        int r = 0, e = 0;
        std::wostringstream i, j;
        auto const fichier = fichierCSV(dossier_, "conteneur", kColonnesLot, {c.second});
        um::importe(autre, kSiretLot, fichier.get(), r, e, i, j, nullptr);
        return r;
      });
      EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second file did not wait";
      sgbd_->Commit();
      EXPECT_EQ(second.get(), 1);
      EXPECT_EQ(reussites, 1);
      EXPECT_EQ(valeur(c.compte), "1 1");
    }
  }
}

// Two files whose rows name two rounds without an open batch (the state
// after a full closing) in opposite orders, imported at once by two
// workstations, the second started once the first stored its first row,
// rows in batches and one by one: the second waits for the first before
// its own first row; no deadlock, every row stored once, one open batch
// per round. The fault guarded: a round locked as a row meets it, the
// first file holding the first round and waiting for the second, the other
// file the reverse: "deadlock detected", rows run again, a file given up.
TEST_F(ImportColisEnLot, TwoFilesCrossingTwoRoundsQueueInsteadOfDeadlocking) {
  for (bool const enLot : {true, false}) {
    SCOPED_TRACE(enLot ? "in batches" : "row by row");
    std::string const n = enLot ? "1" : "2";
    std::string const un = "CROISEE " + n + "A", deux = "CROISEE " + n + "B";
    importcsv::changeEnvoiEnLot(true);
    int reussites = 0, echecs = 0;
    std::wostringstream importes, rejetes;
    auto const avant = fichierCSV(dossier_, "conteneur", kColonnesLot,
                                  {"A;1 RUE;75011;PARIS;1;;0;0;" + un + ";0;;;;C0;E",
                                   "A;1 RUE;75011;PARIS;1;;0;0;" + deux + ";0;;;;C0;E"});
    um::importe(sgbd_, kSiretLot, avant.get(), reussites, echecs, importes, rejetes, nullptr);
    ASSERT_EQ(reussites, 2);
    execute("UPDATE exp.consignation SET datecloture = now() WHERE datecloture IS NULL");

    importcsv::changeEnvoiEnLot(enLot);
    zyl::test::JournalDeTest journal;
    zyl::test::Connexion observatrice = base().connecte();
    std::future<int> second;
    // New consignees: each row runs alone, its progress given before the
    // next row.
    zyl::test::ApresLaPremiereLigne barriere([&] {
      second = enAutreSession([this, &un, &deux, &n](auto const& autre) {
        int r = 0, e = 0;
        std::wostringstream i, j;
        auto const fichier = fichierCSV(dossier_, "conteneur", kColonnesLot,
                                        {"Y1 " + n + ";1 RUE;75011;PARIS;1;;0;0;" + deux + ";0;;;;Y1;E",
                                         "Y2 " + n + ";1 RUE;75011;PARIS;1;;0;0;" + un + ";0;;;;Y2;E"});
        um::importe(autre, kSiretLot, fichier.get(), r, e, i, j, nullptr);
        return r;
      });
      EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second file did not wait";
    });
    reussites = 0;
    sgbd_->BeginTransaction();
    try {
      auto const premier = fichierCSV(dossier_, "conteneur", kColonnesLot,
                                      {"X1 " + n + ";1 RUE;75011;PARIS;1;;0;0;" + un + ";0;;;;X1;E",
                                       "X2 " + n + ";1 RUE;75011;PARIS;1;;0;0;" + deux + ";0;;;;X2;E"});
      um::importe(sgbd_, kSiretLot, premier.get(), reussites, echecs, importes, rejetes, &barriere);
      sgbd_->Commit();
    } catch (except::ZYLException const& e) {
      ADD_FAILURE() << toUtf8(e.getMessage());
      sgbd_->Rollback();
    }
    ASSERT_TRUE(second.valid());
    try {
      EXPECT_EQ(second.get(), 2);
    } catch (except::ZYLException const& e) {
      ADD_FAILURE() << toUtf8(e.getMessage());
    }
    EXPECT_EQ(reussites, 2);
    EXPECT_EQ(journal.brut().find("deadlock"), std::string::npos) << journal.brut();
    EXPECT_EQ(colonne("SELECT t.nom || ' ' || count(DISTINCT c.id) || ' ' || count(*) FROM exp.um u JOIN exp.ot o ON "
                      "o.id = u.idot JOIN exp.consignation c ON c.id = o.idconsignation JOIN exp.tournee t ON t.id = "
                      "c.idtournee WHERE c.datecloture IS NULL AND t.nom IN ('" + un + "', '" + deux +
                      "') GROUP BY t.nom ORDER BY t.nom"),
              un + " 1 2," + deux + " 1 2");
  }
}

}  // namespace
}  // namespace zyl::quirel::test
