// The unattended imports as a depot runs them: the real kaldun, tarvik and
// solmek (and frelis) as processes on the sample folders of
// scripts/echantillons, over fresh copies of the carrier and multi-carrier
// databases, killed, stopped and started again while they import files with
// bad rows. After each case, by SQL and by reading the files: every good
// row stored once, every bad row once in "ImportsRates" and its line named
// in the log, rows stored plus rows rejected equal to the rows read, and no
// label page printed twice.
//
// The files hold ZYL_REPRISES_LIGNES rows (200 by default, 2,000 with
// ZYL_REPRISES_COMPLET set), the file stopped by SIGTERM
// ZYL_REPRISES_LIGNES_ARRET (1,000 by default, 10,000 with
// ZYL_REPRISES_COMPLET): the default sizes keep the run within the CI's
// budget.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BancImports.h"

namespace zyl::test {
namespace {

int lignesArret() { return taille("ZYL_REPRISES_LIGNES_ARRET", 1000, 10000); }
// The shares of a file at which a program is killed: the CI's share of the
// points, or, for the complete run, every tenth from 0 % to 90 %.
std::vector<int> points(std::vector<int> ci) {
  if (std::getenv("ZYL_REPRISES_COMPLET") == nullptr) return ci;
  return {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
}

// The position of a progress line ("INFO Import du colis <n> ..."), or 0.
int progression(std::wstring const& ligne) {
  std::wstring const debut = L"INFO Import du colis ";
  if (ligne.compare(0, debut.size(), debut) != 0) return 0;
  return std::stoi(ligne.substr(debut.size()));
}

// A day's file after yesterday's of its name: its rows, yesterday's, and
// the fault points of every run.
struct Jour {
  char const* nom;
  char const* prefixe;
  int hier;
  int jour;
  std::string pannes;
};

class Reprises : public BancImports {
 protected:
  // Yesterday's file imported; the day's file dropped, made on yesterday's
  // inode, and its run killed before its commit; then the next run: it
  // ends with 0, every row of the day's file stored once, nothing kept in
  // "ImportsRates".
  void jourTueAvantSonCommit(Jour const& c) {
    auto const pannes = [&](std::string const& autres) {
      std::string const liste = c.pannes + (c.pannes.empty() || autres.empty() ? "" : ",") + autres;
      if (liste.empty())
        ::unsetenv("ZYL_PANNE");
      else
        ::setenv("ZYL_PANNE", liste.c_str(), 1);
      return liste;
    };
    Fichier const hier = fichier(Prog::Kaldun, c.nom, c.prefixe, c.hier, false);
    Fichier const jour = fichier(Prog::Kaldun, c.nom, c.prefixe, c.jour, false);
    depose(Prog::Kaldun, hier);
    pannes("");
    ASSERT_EQ(passe(Prog::Kaldun), 0);
    IdentiteFichier const identite = identiteDe(depose(Prog::Kaldun, jour));
    std::wstring const chemin = versWide(dossier(Prog::Kaldun) / c.nom);
    base_.connecte().execute("UPDATE fichierimporte SET appareil = " + identite.appareil + ", inode = " +
                             identite.inode + " WHERE nom = '" + toUtf8(chemin) + "'");
    ASSERT_TRUE(tueA(Prog::Kaldun, pannes("pause-validation")));
    ASSERT_TRUE(fs::exists(dossier(Prog::Kaldun) / "EnCours" / c.nom));
    Journal j(journal(Prog::Kaldun));
    j.nouvelles();
    pannes("");
    EXPECT_EQ(passe(Prog::Kaldun), 0);
    ::unsetenv("ZYL_PANNE");
    std::multiset<std::string> attendus(hier.bons.begin(), hier.bons.end());
    attendus.insert(jour.bons.begin(), jour.bons.end());
    EXPECT_EQ(stockes(Prog::Kaldun, c.prefixe), attendus);
    EXPECT_EQ(jour.bons.size(), static_cast<std::size_t>(c.jour));
    EXPECT_FALSE(fs::exists(dossier(Prog::Kaldun) / "EnCours" / c.nom));
    EXPECT_FALSE(fs::exists(resultats(Prog::Kaldun) / "ImportsRates" / c.nom));
    std::vector<std::wstring> const lignes = j.nouvelles();
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(), L"INFO 1 fichier importé correctement."), 1);
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(),
                         L"ERREUR Fichier " + chemin + L" modifié après son importation : conservé dans ImportsRates"),
              0);
  }

  // SIGKILL at these shares of the rows, one file each (files taken in name
  // order, the rows of the case shared among them): the run after a kill
  // takes the file killed back and imports it whole, then takes the next
  // file and is killed in its turn (two deaths on one file would keep it in
  // "ImportsRates"). Then a run killed between the commit of the last file
  // and its publication, then a normal run.
  void tueAuxPoints(Prog p, std::vector<int> const& pourcents) {
    int const lignes = std::max(lignesFichier() / static_cast<int>(pourcents.size()), 20);
    std::vector<std::pair<Fichier, std::string>> fichiers;
    for (std::size_t i = 0; i < pourcents.size(); ++i) {
      std::string const prefixe = "T" + nom(p).substr(0, 1) + std::to_string(i) + "-";
      fichiers.emplace_back(fichier(p, "gros" + std::to_string(i) + ".csv", prefixe, lignes), prefixe);
      depose(p, fichiers.back().first);
    }
    for (std::size_t i = 0; i < pourcents.size(); ++i) {
      auto const& [f, prefixe] = fichiers[i];
      SCOPED_TRACE(pourcents[i]);
      int const rang = f.lignes * pourcents[i] / 100;
      std::wstring const debut = L"INFO Importation de " + versWide(dossier(p) / f.nom);
      bool commence = false;
      tueQuand(p, [&](std::wstring const& l) {
        commence = commence || l.compare(0, debut.size(), debut) == 0;
        return commence && (rang == 0 || progression(l) >= rang);
      });
      EXPECT_TRUE(stockes(p, prefixe).empty());
      EXPECT_TRUE(dansResultats(p, "ImportsOK", prefixe).empty());
      if (i > 0) {
        auto const& [precedent, prefixePrecedent] = fichiers[i - 1];
        EXPECT_EQ(stockes(p, prefixePrecedent).size(), precedent.bons.size());
      }
    }
    // Between the commit and the publication (a fault point of test
    // builds): the rows stand, the results wait, nothing is printed.
    auto const& [dernier, prefixeDernier] = fichiers.back();
    ::setenv("ZYL_PANNE", "publication", 1);
    {
      auto const processus = demarre(p);
      processus->attends(delai(600s));
    }
    ::unsetenv("ZYL_PANNE");
    EXPECT_EQ(stockes(p, prefixeDernier).size(), dernier.bons.size());
    EXPECT_TRUE(dansResultats(p, "ImportsOK", prefixeDernier).empty());
    EXPECT_TRUE(fs::exists(dossier(p) / "EnCours" / dernier.nom));

    EXPECT_EQ(passe(p), 0);
    std::vector<std::string> bons;
    for (auto const& [f, prefixe] : fichiers) {
      verifie(p, f, prefixe, false);
      bons.insert(bons.end(), f.bons.begin(), f.bons.end());
    }
    if (p != Prog::Kaldun) verifieEtiquettes(p, bons);
  }
};

TEST_F(Reprises, KaldunKilledAtEachPointThenRunAgainStoresEveryRowOnce) { tueAuxPoints(Prog::Kaldun, points({0, 30, 60, 90})); }

TEST_F(Reprises, TarvikKilledAtEachPointThenRunAgainStoresAndPrintsEveryRowOnce) {
  tueAuxPoints(Prog::Tarvik, points({10, 40, 70}));
}

TEST_F(Reprises, SolmekKilledAtEachPointThenRunAgainStoresAndPrintsEveryRowOnce) {
  tueAuxPoints(Prog::Solmek, points({20, 50, 80}));
}

// A day's file whose run died between its claim and its commit (stopped at
// the fault point before the commit, then killed), its start being the
// file of its name imported the day before: a header alone on a day
// without shipments, a cumulative export (yesterday's rows, then new
// ones). It is another file, even on the inode of yesterday's (made to
// happen: yesterday's row takes its device and inode), its birth time
// being another, and where the file system keeps neither birth time nor
// generation (fault points take them away from every run) nothing tells
// it from yesterday's: it is never taken for yesterday's written on. The
// next run stores its rows as it would without the crash (yesterday's rows
// of the cumulative export a second time, as a new file of it does) and
// ends with 0. The fault guarded: the file taken for yesterday's written
// on, none of its rows stored and the run counting it imported, or, where
// the file system keeps no birth time, keeping it in "ImportsRates".
TEST_F(Reprises, ADayFileKilledBeforeItsCommitIsImportedWholeByTheNextRun) {
  reglages(0, false);
  for (Jour const& c : {Jour{"jour.csv", "JR-", 0, 12, ""}, Jour{"stock.csv", "ST-", 6, 12, ""},
                        Jour{"nuit.csv", "NU-", 0, 11, "sans-naissance,sans-generation"}}) {
    SCOPED_TRACE(c.nom);
    // Where this file system keeps no birth time, the case of the fault
    // points stands for the others.
    if (c.pannes.empty() && !identiteDe(dossier(Prog::Kaldun)).naissance) continue;
    jourTueAvantSonCommit(c);
  }
}

// The same on a file system that keeps no birth time: an ext4 with 128-byte
// inodes, loop-mounted over kaldun's folder. A header-only "jour.csv"
// imported, then the next day's, of 11 rows, made on the inode the first
// one freed (ext4 reuses it at once; made to happen otherwise), its run
// killed before its commit: the next run stores its 11 rows once and ends
// with 0, the inode's generation telling the two files apart. Needs the
// right to mount a loop device. The fault guarded: the new file kept in
// "ImportsRates" as one changed after its import, none of its rows
// stored, exit 1.
TEST_F(Reprises, OnExt4WithoutBirthTimeADayFileKilledBeforeItsCommitIsImportedWhole) {
  reglages(0, false);
  Ext4EnBoucle const montage(dossier(Prog::Kaldun), d() / "ext4-128.img");
  if (!montage.pret())
    GTEST_SKIP() << "a loop-mounted ext4 needs mkfs.ext4 and the right to mount a loop device: " << montage.raison();
  EXPECT_FALSE(identiteDe(dossier(Prog::Kaldun)).naissance);
  jourTueAvantSonCommit({"jour.csv", "JE-", 0, 11, ""});
}

// The same bytes sent again under the same name, the run killed before its
// commit: the next run takes the file back as a new file (its identity is
// another) whose contents were imported: it goes to "ImportsRates" with the
// "déjà importé" ATTENTION line and counts as failed (kaldun ends with 1),
// the rows stored once, as without the crash. The fault guarded: the file
// taken for the earlier import, removed, "déjà enregistrée" and counted
// imported partially.
TEST_F(Reprises, TheSameBytesSentAgainAndKilledBeforeTheCommitAreADuplicate) {
  reglages(0, false);
  Fichier const f = fichier(Prog::Kaldun, "colis.csv", "RE-", 20);
  depose(Prog::Kaldun, f);
  ASSERT_EQ(passe(Prog::Kaldun), 0);
  depose(Prog::Kaldun, f);
  ASSERT_TRUE(tueA(Prog::Kaldun, "pause-validation"));
  ASSERT_TRUE(fs::exists(dossier(Prog::Kaldun) / "EnCours" / f.nom));
  Journal j(journal(Prog::Kaldun));
  j.nouvelles();
  EXPECT_EQ(passe(Prog::Kaldun), 1);
  std::vector<std::wstring> const lignes = j.nouvelles();
  std::wstring const doublon = L"ATTENTION " + versWide(dossier(Prog::Kaldun) / f.nom) + L" : Fichier déjà importé le ";
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [&](std::wstring const& l) { return l.compare(0, doublon.size(), doublon) == 0; }),
            1);
  EXPECT_EQ(std::count(lignes.begin(), lignes.end(), L"INFO 1 fichier dont l'import a raté."), 1);
  EXPECT_EQ(std::count(lignes.begin(), lignes.end(), L"INFO 1 fichier importé partiellement."), 0);
  verifie(Prog::Kaldun, f, "RE-", false);
  int copies = 0;
  for (auto const& e : fs::directory_iterator(resultats(Prog::Kaldun) / "ImportsRates"))
    if (litFichier(e.path()) == f.octets) ++copies;
  EXPECT_EQ(copies, 1);
}

// tarvik killed while it prints the labels after a file (stopped at the
// fault point where its printing begins, then killed): the file has left
// "EnCours" and so have its marks, before the printing; nothing of it is
// left there, and the next run imports nothing again. The fault guarded:
// the marks removed only after the printing, left in "EnCours" without
// their file.
TEST_F(Reprises, TarvikKilledWhileItPrintsLeavesNoMarkInEnCours) {
  reglages(0, true);
  Fichier const f = fichier(Prog::Tarvik, "etiquettes.csv", "KI-", 10);
  depose(Prog::Tarvik, f);
  {
    auto const processus = demarreJusqua(Prog::Tarvik, "pause-impression");
    ASSERT_TRUE(processus);
    EXPECT_TRUE(fs::is_empty(dossier(Prog::Tarvik) / "EnCours"));
    processus->signale(SIGKILL);
    processus->attends(60s);
  }
  EXPECT_TRUE(fs::is_empty(dossier(Prog::Tarvik) / "EnCours"));
  EXPECT_EQ(passe(Prog::Tarvik), 0);
  verifie(Prog::Tarvik, f, "KI-", false);
  EXPECT_TRUE(fs::is_empty(dossier(Prog::Tarvik) / "EnCours"));
}

// A conversion plug-in that ends the program on one file (the test plug-in
// aborts on a "PLANTE" file): kaldun run, and solmek started, three times.
// The first two runs die on it, each leaving its mark beside it in
// "EnCours"; the third keeps it in "ImportsRates" with its ERREUR line and
// imports the folder's other file (kaldun then ends with 1). The fault
// guarded: a program that dies on the same file at every start and never
// imports anything else.
TEST_F(Reprises, AFileTheProgramDiesOnIsKeptInImportsRatesAtTheThirdRun) {
  reglages(0, false);
  for (Prog p : {Prog::Kaldun, Prog::Solmek}) {
    SCOPED_TRACE(nom(p));
    std::string const prefixe = "PL" + nom(p).substr(0, 1) + "-";
    fs::path const plante = dossier(p) / "a-plante.dat";
    std::ofstream(plante, std::ios::binary) << "PLANTE\r\n";
    Fichier const bon = fichier(p, "b-bon.csv", prefixe, 5, false);
    depose(p, bon);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      auto const processus = demarre(p);
      EXPECT_EQ(processus->attends(delai(120s)), 128 + SIGABRT) << processus->sorties();
      EXPECT_TRUE(fs::exists(dossier(p) / "EnCours" / plante.filename()));
      EXPECT_TRUE(stockes(p, prefixe).empty());
    }
    Journal j(journal(p));
    j.nouvelles();
    EXPECT_EQ(passe(p), p == Prog::Kaldun ? 1 : 0);
    std::vector<std::wstring> const lignes = j.nouvelles();
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(),
                         L"ERREUR Fichier " + versWide(plante) +
                             L" : deux passes interrompues sur ce fichier, conservé dans ImportsRates"),
              1);
    EXPECT_EQ(litFichier(resultats(p) / "ImportsRates" / plante.filename()), "PLANTE\r\n");
    EXPECT_EQ(stockes(p, prefixe), std::multiset<std::string>(bon.bons.begin(), bon.bons.end()));
    EXPECT_TRUE(fs::is_empty(dossier(p) / "EnCours"));
    EXPECT_FALSE(fs::exists(plante));
  }
}

// SIGTERM in the middle of a long file: the program ends with its usual
// stop line before the next hundred rows, nothing of the file stored, the
// file back in its folder; the next run stores it whole.
TEST_F(Reprises, SigtermStopsEachProgramBetweenRowsAndTheNextRunStoresTheFileWhole) {
  reglages(0, false);
  for (Prog p : {Prog::Kaldun, Prog::Tarvik, Prog::Solmek}) {
    SCOPED_TRACE(nom(p));
    std::string const prefixe = "A" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "long.csv", prefixe, lignesArret());
    depose(p, f);
    Journal j(journal(p));
    j.nouvelles();
    auto const processus = demarre(p);
    int vu = 0;
    ASSERT_TRUE(attends(*processus, j, [&](std::wstring const& l) {
      vu = std::max(vu, progression(l));
      return vu >= 150;
    }));
    processus->signale(SIGTERM);
    std::optional<int> const code = processus->attends(60s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    int dernier = vu;
    bool arret = false;
    bool fermeture = false;
    for (std::wstring const& l : j.nouvelles()) {
      dernier = std::max(dernier, progression(l));
      arret = arret || l == L"INFO Arrêt demandé : importation de " + versWide(dossier(p) / f.nom) + L" annulée";
      fermeture = fermeture || l == L"INFO Fermeture de l'application " + versWide(programme(nom(p)));
    }
    EXPECT_LT(dernier, vu + 100);
    EXPECT_TRUE(arret);
    EXPECT_TRUE(fermeture);
    EXPECT_TRUE(stockes(p, prefixe).empty());
    EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets);

    EXPECT_EQ(passe(p), 0);
    verifie(p, f, prefixe, false);
  }
}

// Two kaldun started together over one folder: each file imported by one
// of them, each row once.
TEST_F(Reprises, TwoRunsStartedTogetherStoreEachRowOnce) {
  Fichier const a = fichier(Prog::Kaldun, "a.csv", "DA-", lignesFichier() / 2);
  Fichier const b = fichier(Prog::Kaldun, "b.csv", "DB-", lignesFichier() / 2);
  depose(Prog::Kaldun, a);
  depose(Prog::Kaldun, b);
  auto const premier = demarre(Prog::Kaldun);
  auto const second = demarre(Prog::Kaldun);
  EXPECT_EQ(premier->attends(delai(600s)), 0);
  EXPECT_EQ(second->attends(delai(600s)), 0);
  verifie(Prog::Kaldun, a, "DA-", false);
  verifie(Prog::Kaldun, b, "DB-", false);
}

// Two files whose new consignees come in crossed order, imported at once
// by two runs: they meet on the same frozen addresses, each waiting for
// the other (a deadlock that running a row again cannot break: the rows
// each run stored before hold the other). Each row is stored once, the
// file whose run gave up being imported whole by the next run.
TEST_F(Reprises, TwoFilesWithCrossedConsigneesStoreEachRowOnce) {
  int const lignes = lignesFichier() / 2;
  auto const croise = [&](bool inverse) {
    return [lignes, inverse](int i) { return "CROISE " + std::to_string(inverse ? lignes + 1 - i : i); };
  };
  // The rows' sender address and flow are stored first: the two runs meet
  // only on the consignees.
  Fichier const amorce = fichier(Prog::Kaldun, "amorce.csv", "XP-", 1, false);
  depose(Prog::Kaldun, amorce);
  ASSERT_EQ(passe(Prog::Kaldun), 0);
  Fichier const a = fichier(Prog::Kaldun, "a.csv", "XA-", lignes, true, croise(false));
  Fichier const b = fichier(Prog::Kaldun, "b.csv", "XB-", lignes, true, croise(true));
  depose(Prog::Kaldun, a);
  depose(Prog::Kaldun, b);
  auto const premier = demarre(Prog::Kaldun);
  auto const second = demarre(Prog::Kaldun);
  EXPECT_EQ(premier->attends(delai(600s)), 0);
  EXPECT_EQ(second->attends(delai(600s)), 0);
  EXPECT_EQ(passe(Prog::Kaldun), 0);
  verifie(Prog::Kaldun, a, "XA-", false);
  verifie(Prog::Kaldun, b, "XB-", false);
  EXPECT_EQ(base_.connecte().valeur("SELECT count(*) FROM adressestatique WHERE nom = 'CROISE 1'"), "1");
}

// A file written in two halves with a pause longer than a pass (passes run
// every 100 ms; the settling delay is 2 s) is imported whole, once.
TEST_F(Reprises, AFileWrittenInTwoHalvesIsImportedWholeOnce) {
  reglages(2);
  Fichier const f = fichier(Prog::Solmek, "moitie.csv", "MS-", lignesFichier() / 4);
  std::size_t const milieu = f.octets.find("\r\n", f.octets.size() / 2) + 2;
  Journal j(journal(Prog::Solmek));
  j.nouvelles();
  auto const processus = demarre(Prog::Solmek);
  {
    std::ofstream(dossier(Prog::Solmek) / f.nom, std::ios::binary) << f.octets.substr(0, milieu);
  }
  // Several passes run during the pause.
  int passes = 0;
  attends(*processus, j, [&](std::wstring const& l) {
    return l.find(L"INFO Tentative d'importation automatique") == 0 && ++passes == 3;
  });
  std::this_thread::sleep_for(500ms);
  {
    std::ofstream(dossier(Prog::Solmek) / f.nom, std::ios::binary | std::ios::app) << f.octets.substr(milieu);
  }
  // Stopped once the pass that imported it has printed its labels: a stop
  // asked before them would leave them for the next run.
  bool importe = false;
  attends(*processus, j, [&](std::wstring const& l) {
    importe = importe || l.find(L"INFO Importation de " + versWide(dossier(Prog::Solmek) / f.nom) + L" terminé") == 0;
    return importe && l == L"INFO Impression terminée.";
  });
  processus->signale(SIGTERM);
  EXPECT_EQ(processus->attends(60s), 0);
  verifie(Prog::Solmek, f, "MS-", true);
  EXPECT_EQ(base_.connecte().valeur("SELECT count(*) FROM fichierimporte"), "1");
}

// A result folder that cannot be written: the file fails before any row
// and stays; once the folder is back, it is imported.
TEST_F(Reprises, AResultFolderThatCannotBeWrittenStoresNothing) {
  Fichier const f = fichier(Prog::Kaldun, "colis.csv", "RK-", lignesFichier() / 4);
  depose(Prog::Kaldun, f);
  fs::remove_all(resultats(Prog::Kaldun) / "ImportsRates");
  std::ofstream(resultats(Prog::Kaldun) / "ImportsRates") << "un fichier, pas un dossier";
  EXPECT_EQ(passe(Prog::Kaldun), 0);
  EXPECT_TRUE(stockes(Prog::Kaldun, "RK-").empty());
  EXPECT_EQ(litFichier(dossier(Prog::Kaldun) / f.nom), f.octets);
  fs::remove(resultats(Prog::Kaldun) / "ImportsRates");
  EXPECT_EQ(passe(Prog::Kaldun), 0);
  verifie(Prog::Kaldun, f, "RK-", false);
}

// A source that cannot be removed after its commit (a fault point of test
// builds): it stays in "EnCours", the next run removes it without importing
// it again, and no label is printed twice.
TEST_F(Reprises, ASourceThatCannotBeRemovedIsNotImportedAgain) {
  Fichier const f = fichier(Prog::Tarvik, "colis.csv", "ST-", lignesFichier() / 4);
  depose(Prog::Tarvik, f);
  ::setenv("ZYL_PANNE", "suppression", 1);
  EXPECT_EQ(passe(Prog::Tarvik), 0);
  ::unsetenv("ZYL_PANNE");
  EXPECT_TRUE(fs::exists(dossier(Prog::Tarvik) / "EnCours" / f.nom));
  EXPECT_EQ(stockes(Prog::Tarvik, "ST-").size(), f.bons.size());
  EXPECT_EQ(passe(Prog::Tarvik), 0);
  verifie(Prog::Tarvik, f, "ST-", true);
}

// The same file dropped twice: its rows once; the second copy in
// "ImportsRates" with its reason; no label printed twice.
TEST_F(Reprises, TheSameFileDroppedTwiceIsStoredOnce) {
  Fichier const f = fichier(Prog::Solmek, "colis.csv", "DS-", lignesFichier() / 4);
  depose(Prog::Solmek, f);
  EXPECT_EQ(passe(Prog::Solmek), 0);
  Fichier copie = f;
  copie.nom = "copie.csv";
  depose(Prog::Solmek, copie);
  EXPECT_EQ(passe(Prog::Solmek), 0);
  verifie(Prog::Solmek, f, "DS-", true);
  std::vector<std::wstring> const lignes = Journal(journal(Prog::Solmek)).toutes();
  std::wstring const motif = L"ATTENTION " + versWide(dossier(Prog::Solmek) / "copie.csv") + L" : Fichier déjà importé le ";
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [&](std::wstring const& l) { return l.compare(0, motif.size(), motif) == 0; }),
            1);
  int copies = 0;
  for (auto const& e : fs::directory_iterator(resultats(Prog::Solmek) / "ImportsRates"))
    if (litFichier(e.path()) == f.octets) ++copies;
  EXPECT_EQ(copies, 1);
  EXPECT_FALSE(fs::exists(dossier(Prog::Solmek) / "copie.csv"));
}

// SIGTERM raised from inside the drawing of the first printer's labels (a
// fault point of test builds), solmek printing for four printers: it ends
// after that printer, with its stop line and 0, only that printer's parcels
// stamped and their tags cleaned; the next run prints each of the other
// printers once.
TEST_F(Reprises, SigtermWhileSolmekPrintsEndsItAfterThatPrinter) {
  std::string imprimantes = std::getenv("ZYL_PDF_PRINTERS");
  std::string octets = EnTete + "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;"
                                "poids;numero;tag\r\n";
  std::map<std::string, std::vector<std::string>> parImprimante;
  for (char const* imprimante : {"P1", "P2", "P3", "P4"}) {
    fs::create_directories(d() / "imprimantes" / imprimante);
    imprimantes += ";" + std::string(imprimante) + "=" + (d() / "imprimantes" / imprimante).string();
    for (int i = 1; i <= 5; ++i) {
      std::string const numero = "IM-" + std::string(imprimante) + "-" + std::to_string(i);
      parImprimante[imprimante].push_back(numero);
      octets += "CLIENT;2 RUE DU PORT;69002;LYON;1,5;" + numero + ";carton#" + imprimante + "\r\n";
    }
  }
  ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
  std::ofstream(dossier(Prog::Solmek) / "imprimantes.csv", std::ios::binary) << octets;
  auto const etiquettes = [&](std::string const& imprimante) {
    std::vector<std::string> numeros;
    std::string const texte = imprime(imprimante).first;
    for (std::string const& numero : parImprimante[imprimante]) {
      std::size_t const premiere = texte.find(numero);
      if (premiere == std::string::npos) continue;
      numeros.push_back(numero);
      if (texte.find(numero, premiere + 1) != std::string::npos) numeros.push_back(numero);
    }
    return numeros;
  };
  auto const imprimes = [&](std::string const& tag) {
    return base_.connecte()
        .valeur("SELECT count(*) FROM conteneur WHERE numero LIKE 'IM-%' AND dateimpression IS NOT NULL AND tag " + tag)
        .value_or("");
  };

  Journal j(journal(Prog::Solmek));
  j.nouvelles();
  ::setenv("ZYL_PANNE", "arret-impression", 1);
  auto const processus = demarre(Prog::Solmek);
  ::unsetenv("ZYL_PANNE");
  std::optional<int> const code = processus->attends(delai(600s));
  ASSERT_TRUE(code.has_value()) << processus->sorties();
  EXPECT_EQ(*code, 0);
  std::vector<std::wstring> const lignes = j.nouvelles();
  auto const compte = [&](std::wstring const& ligne) { return std::count(lignes.begin(), lignes.end(), ligne); };
  EXPECT_EQ(compte(L"INFO 5 étiquettes à imprimer sur l'imprimante P1"), 1);
  EXPECT_EQ(compte(L"INFO 5 étiquettes à imprimer sur l'imprimante P2"), 0);
  EXPECT_EQ(compte(L"INFO Impression terminée."), 0);
  EXPECT_EQ(compte(L"INFO Arrêt demandé par le système."), 1);
  EXPECT_EQ(compte(L"INFO Fermeture de l'application " + versWide(programme("solmek"))), 1);
  EXPECT_EQ(etiquettes("P1"), parImprimante["P1"]);
  for (char const* imprimante : {"P2", "P3", "P4"}) EXPECT_EQ(imprime(imprimante).second, 0) << imprimante;
  EXPECT_EQ(imprimes("= 'carton'"), "5");
  EXPECT_EQ(imprimes("<> 'carton'"), "0");
  EXPECT_EQ(base_.connecte().valeur("SELECT count(*) FROM conteneur WHERE numero LIKE 'IM-%' AND tag LIKE 'carton#P_'"),
            std::string("15"));

  EXPECT_EQ(passe(Prog::Solmek), 0);
  for (char const* imprimante : {"P1", "P2", "P3", "P4"}) {
    EXPECT_EQ(etiquettes(imprimante), parImprimante[imprimante]) << imprimante;
    EXPECT_EQ(imprime(imprimante).second, 5) << imprimante;
  }
  EXPECT_EQ(imprimes("= 'carton'"), "20");
}

// Two frelis started together over 200 waiting notes: each note printed
// once.
TEST_F(Reprises, TwoFrelisAtOncePrintEachNoteOnce) {
  std::vector<std::string> const numeros = deposeNotes("notes.csv", "FRL", 200);
  ASSERT_EQ(passe(Prog::Kaldun), 0);
  ASSERT_EQ(base_.connecte().valeur("SELECT count(*) FROM lv WHERE numero LIKE 'FRL%' AND dateimpression IS NULL"),
            "200");

  auto const lanceFrelis = [&] {
    return std::make_unique<ProcessusProgramme>(programme("frelis"), std::vector<std::string>{racine(Prog::Kaldun).string()},
                                                d() / "travail");
  };
  auto const premier = lanceFrelis();
  auto const second = lanceFrelis();
  EXPECT_EQ(premier->attends(delai(600s)), 0) << premier->sorties();
  EXPECT_EQ(second->attends(delai(600s)), 0) << second->sorties();

  EXPECT_EQ(base_.connecte().valeur("SELECT count(*) FROM lv WHERE numero LIKE 'FRL%' AND dateimpression IS NULL"),
            "0");
  uneFoisChacun(imprime("Depot").first, numeros);
}

}  // namespace
}  // namespace zyl::test
