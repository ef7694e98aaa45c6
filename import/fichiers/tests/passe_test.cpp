// The folder pass on a fresh test database, with a program of its own whose
// rows go to a table "essai_ligne" (a cell "KO" refused, a cell "BOUM" the
// whole file failing after its rows): files claimed only once complete,
// one transaction per file with its row of "fichierimporte", results
// published after the commit, files taken back from "EnCours", the same
// contents never stored twice, and the stop between rows.
#include "zyl/importfichiers/Passe.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/importfichiers/FichierImport.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rows into essai_ligne; "KO" refused; a file whose last cell is "BOUM"
// fails after its rows; a file of type "lv" is refused as a content no pass
// can import.
class ProgrammeDEssai : public importfichiers::Programme {
 public:
  std::wstring nom() const override { return L"essai"; }
  void avant(importfichiers::Fichier const& fichier) override {
    if (avantLecture) avantLecture(fichier);
  }
  void importe(importfichiers::Fichier const& fichier, importfichiers::FichierImport& import, int& nbOk,
               int& nbKo) override {
    bd::VueCSV const& vue = import.vue();
    if (vue.NomType() == L"lv")
      throw importfichiers::ContenuInimportable(L"Impossible d'importer " + fichier.nom + L" : type lv", L"?", L"");
    bool boum = false;
    importcsv::Parcours parcours;
    parcours.ligne = [&] {
      std::wstring const valeur = vue.ValeurColonne(L"valeur").Chaine();
      if (valeur == L"KO") throw except::ZYLException(L"Erreur à l'importation", L"Valeur refusée", L"");
      boum = valeur == L"BOUM";
      base->ExecSQL(L"INSERT INTO essai_ligne(valeur) VALUES('" + base->EchappeChaine(valeur) + L"')");
    };
    parcours.avancement = [](int position) { return L"Ligne " + std::to_wstring(position); };
    parcours.rejet = L"Erreur à l'importation";
    nbOk = nbKo = 0;
    importcsv::parcourt(*base, vue, parcours, nbOk, nbKo, &import.importes(), import.rejetes(), nullptr);
    if (boum) throw except::ZYLException(L"Erreur", L"Le fichier échoue après ses lignes", L"");
    if (pendant) pendant(fichier);
    importes.push_back(fichier.nom);
  }
  void apres(importfichiers::Fichier const& fichier, int nbOk, int nbKo) override {
    apresFichiers.push_back(fichier.nom + L" " + std::to_wstring(nbOk) + L"/" + std::to_wstring(nbKo));
  }
  void dejaImporte(importfichiers::Fichier const& fichier) override { dejaImportes.push_back(fichier.nom); }

  boost::shared_ptr<bd::Sgbd> base;
  std::vector<std::wstring> importes;
  std::vector<std::wstring> apresFichiers;
  std::vector<std::wstring> dejaImportes;
  // After the file is read and digested, before its view is made.
  std::function<void(importfichiers::Fichier const&)> avantLecture;
  // After its rows, before its commit.
  std::function<void(importfichiers::Fichier const&)> pendant;
};

// The stop asked of a pass, standing for a writer that goes on during the
// settling delay: the first time it is asked, a row is appended to the file.
std::function<bool()> ecrivainPendantLAttente(fs::path const& chemin) {
  return [chemin, ajoute = false]() mutable {
    if (!ajoute) std::ofstream(chemin, std::ios::binary | std::ios::app) << "B\r\n";
    ajoute = true;
    return false;
  };
}

// A file's device, inode, birth time (nanoseconds) and, without it, its
// inode's generation, as the table writes them ("<null>" where the file
// system keeps none).
struct IdentiteDEssai {
  std::string appareil;
  std::string inode;
  std::string naissance;
  std::string generation;
  // The values of the table's columns appareil, inode, naissance and
  // generation.
  std::string valeursSQL() const {
    auto const sql = [](std::string const& v) { return v == "<null>" ? std::string("NULL") : v; };
    return appareil + ", " + inode + ", " + sql(naissance) + ", " + sql(generation);
  }
};
IdentiteDEssai identiteDe(fs::path const& chemin) {
  struct statx x {};
  EXPECT_EQ(::statx(AT_FDCWD, chemin.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &x), 0) << chemin;
  IdentiteDEssai identite{std::to_string(makedev(x.stx_dev_major, x.stx_dev_minor)), std::to_string(x.stx_ino),
                          "<null>", "<null>"};
  if ((x.stx_mask & STATX_BTIME) != 0) {
    identite.naissance =
        std::to_string(static_cast<std::int64_t>(x.stx_btime.tv_sec) * 1'000'000'000 + x.stx_btime.tv_nsec);
  } else {
    int const fd = ::open(chemin.c_str(), O_RDONLY);
    long generation = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0)
      identite.generation = std::to_string(static_cast<std::uint32_t>(generation));
    if (fd >= 0) ::close(fd);
  }
  return identite;
}

// Whether the file system of the file gives its inode's generation.
bool generationDisponible(fs::path const& chemin) {
  int const fd = ::open(chemin.c_str(), O_RDONLY);
  long generation = 0;
  bool const disponible = fd >= 0 && ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
  if (fd >= 0) ::close(fd);
  return disponible;
}

// An exclusive lock on a file, as a live run holds it.
class VerrouDEssai {
 public:
  explicit VerrouDEssai(fs::path const& chemin) : fd_(::open(chemin.c_str(), O_RDONLY)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~VerrouDEssai() { ::close(fd_); }

 private:
  int fd_;
};

class Passe : public AvecBase<Passe> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute("CREATE TABLE essai_ligne (valeur text NOT NULL)");
  }

  void SetUp() override {
    sgbd_->Connecte(L"importfichiers_test");
    programme_.base = sgbd_;
    base().connecte().execute("DELETE FROM essai_ligne; DELETE FROM fichierimporte");
    fs::create_directories(arrivee_);
  }
  void TearDown() override { sgbd_->Deconnecte(); }

  static std::string fichier(std::vector<std::string> const& valeurs) {
    std::string octets = enTeteZYL3("conteneur", "valeur");
    for (std::string const& v : valeurs) octets += v + "\r\n";
    return octets;
  }
  fs::path ecrit(std::string const& nom, std::string const& contenu, fs::path const& dossier = {}) const {
    fs::path const chemin = (dossier.empty() ? arrivee_ : dossier) / nom;
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin;
  }
  // One pass; the counts correct, partiel, rate.
  std::vector<int> passe(std::function<bool()> arret = {}, int delai = 0,
                         importfichiers::Observations* observations = nullptr, int* echecs = nullptr) {
    importfichiers::Reglages reglages;
    reglages.base = sgbd_;
    reglages.dossier = versWide(arrivee_);
    reglages.resultats = versWide(resultats_.chemin());
    reglages.delaiStabilite = delai;
    reglages.arret = std::move(arret);
    reglages.observations = observations;
    reglages.echecs = echecs;
    int correct = 0, partiel = 0, rate = 0;
    importfichiers::importeDossier(reglages, programme_, correct, partiel, rate);
    return {correct, partiel, rate};
  }
  static std::vector<std::string> noms(fs::path const& dossier) {
    std::vector<std::string> resultat;
    if (!fs::exists(dossier)) return resultat;
    for (auto const& e : fs::directory_iterator(dossier)) resultat.push_back(e.path().filename().string());
    std::sort(resultat.begin(), resultat.end());
    return resultat;
  }
  static std::vector<std::string> lignes() {
    std::vector<std::string> valeurs;
    for (Ligne const& l : base().connecte().execute("SELECT valeur FROM essai_ligne ORDER BY valeur"))
      valeurs.push_back(*l[0]);
    return valeurs;
  }
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("<null>"); }
  static void execute(std::string const& sql) { base().connecte().execute(sql); }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
  ProgrammeDEssai programme_;
  DossierTemporaire racine_{"passe"};
  DossierTemporaire resultats_{"resultats"};
  fs::path const arrivee_ = racine_.chemin() / "arrivee";
  JournalDeTest journal_;
};

// A file is imported in one transaction with its row of the table; its
// results are published under one name in both folders, with its rows'
// bytes; the file is gone.
TEST_F(Passe, AFileIsImportedWithItsRowAndItsResultsThenRemoved) {
  std::string const contenu = fichier({"A", "KO", "B"});
  IdentiteDEssai const identite = identiteDe(ecrit("colis.csv", contenu));
  EXPECT_THAT(passe(), ElementsAre(0, 1, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours"));
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  EXPECT_EQ(valeur("SELECT programme || ' ' || nom || ' ' || taille || ' ' || lignesimportees || ' ' || "
                   "lignesrejetees || ' ' || (empreinte = encode(sha256(convert_to('" +
                   contenu + "', 'UTF8')), 'hex')) FROM fichierimporte"),
            "essai " + (arrivee_ / "colis.csv").string() + " " + std::to_string(contenu.size()) + " 2 1 true");
  // The identity of the file read, from the descriptor that read it.
  EXPECT_EQ(valeur("SELECT appareil || ' ' || inode || ' ' || coalesce(naissance::text, '<null>') || ' ' || "
                   "coalesce(generation::text, '<null>') FROM fichierimporte"),
            identite.appareil + " " + identite.inode + " " + identite.naissance + " " + identite.generation);
  auto const ok = noms(resultats_.chemin() / "ImportsOK");
  ASSERT_EQ(ok.size(), 1U);
  EXPECT_THAT(ok[0], ::testing::MatchesRegex("zyl.*\\.csv"));
  EXPECT_EQ(noms(resultats_.chemin() / "ImportsRates"), ok);
  EXPECT_EQ(litFichier(resultats_.chemin() / "ImportsRates" / ok[0]), enTeteZYL3("conteneur", "valeur") + "\r\nKO\r\n");
  EXPECT_EQ(litFichier(resultats_.chemin() / "ImportsOK" / ok[0]), enTeteZYL3("conteneur", "valeur") + "\r\nA\r\nB\r\n");
  EXPECT_THAT(programme_.apresFichiers, ElementsAre(versWide(arrivee_ / "colis.csv") + L" 2/1"));
}

// What a transfer leaves unfinished, hidden files, links and folders are
// never taken.
TEST_F(Passe, NamesOfATransferHiddenFilesLinksAndFoldersStay) {
  for (std::string const nom : {".cache.csv", "a.tmp", "b.part", "c.filepart"}) ecrit(nom, fichier({"X"}));
  DossierTemporaire const ailleurs("ailleurs");
  fs::create_symlink(ailleurs.ecrit("cible.csv", fichier({"L"})), arrivee_ / "lien.csv");
  fs::create_directories(arrivee_ / "sous.csv");
  ecrit("d.csv", fichier({"D"}));
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("D"));
  EXPECT_THAT(noms(arrivee_), ElementsAre(".cache.csv", "EnCours", "a.tmp", "b.part", "c.filepart", "lien.csv",
                                          "sous.csv"));
}

// A file still growing over the settling delay waits for a later pass,
// which takes it whole.
TEST_F(Passe, AFileStillWrittenWaitsForTheNextPass) {
  fs::path const chemin = ecrit("moitie.csv", fichier({"A"}));
  EXPECT_THAT(passe(ecrivainPendantLAttente(chemin), 1), ElementsAre(0, 0, 0));
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_TRUE(fs::exists(chemin));
  EXPECT_THAT(passe({}, 1), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

// Passes that run again and again wait for nothing: a file is taken by the
// first pass that finds it unchanged since the settling delay.
TEST_F(Passe, RepeatedPassesTakeAFileOnceItHasNotChangedForTheDelay) {
  importfichiers::Observations observations;
  fs::path const chemin = ecrit("moitie.csv", fichier({"A"}));
  auto const debut = std::chrono::steady_clock::now();
  EXPECT_THAT(passe({}, 1, &observations), ElementsAre(0, 0, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(900));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  std::ofstream(chemin, std::ios::binary | std::ios::app) << "B\r\n";
  EXPECT_THAT(passe({}, 1, &observations), ElementsAre(0, 0, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_THAT(passe({}, 1, &observations), ElementsAre(0, 0, 0));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_THAT(passe({}, 1, &observations), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

// A file whose import fails is rolled back whole and handed back to its
// folder; so is one whose result file cannot be written, before any row.
TEST_F(Passe, AFailedFileStoresNothingAndGoesBack) {
  ecrit("boum.csv", fichier({"A", "BOUM"}));
  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_EQ(valeur("SELECT count(*) FROM fichierimporte"), "0");
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "boum.csv"));
  EXPECT_THAT(noms(resultats_.chemin() / "ImportsOK"), IsEmpty());
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur : Le fichier échoue après ses lignes"));

  fs::remove(arrivee_ / "boum.csv");
  ecrit("colis.csv", fichier({"C"}));
  fs::remove_all(resultats_.chemin() / "ImportsRates");
  ecrit("ImportsRates", "un fichier, pas un dossier", resultats_.chemin());
  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "colis.csv"));
  fs::remove(resultats_.chemin() / "ImportsRates");
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("C"));
}

// Files left in "EnCours": a live run's (its lock held) is left alone; a
// dead run's is imported whole when the table has no row of it, and only
// finished (its waiting results published, the file removed) when it has.
TEST_F(Passe, FilesLeftInProgressAreTakenBackWhenTheirRunDied) {
  fs::create_directories(arrivee_ / "EnCours");
  fs::path const vivant = ecrit("vivant.csv", fichier({"V"}), arrivee_ / "EnCours");
  ecrit("mort.csv", fichier({"M"}), arrivee_ / "EnCours");
  {
    VerrouDEssai const verrou(vivant);
    EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
    EXPECT_THAT(lignes(), ElementsAre("M"));
    EXPECT_THAT(noms(arrivee_ / "EnCours"), ElementsAre("vivant.csv"));
  }

  // A run that died after its commit: its row stands, with the identity of
  // the file it read, its results wait under their own names.
  std::string const contenu = fichier({"T"});
  fs::path const termine = ecrit("termine.csv", contenu, arrivee_ / "EnCours");
  std::string const nom = (arrivee_ / "termine.csv").string();
  execute("INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, lignesrejetees, appareil, "
          "inode, naissance, generation) VALUES ('essai', '" + nom + "', " + std::to_string(contenu.size()) +
          ", encode(sha256(convert_to('" + contenu + "', 'UTF8')), 'hex'), 1, 0, " + identiteDe(termine).valeursSQL() +
          ")");
  std::string const enAttente = toUtf8(importfichiers::nomResultatEnAttente(versWide(termine)));
  ecrit(enAttente, "resultat OK", resultats_.chemin() / "ImportsOK");
  ecrit(enAttente, "resultat KO", resultats_.chemin() / "ImportsRates");
  programme_.importes.clear();
  EXPECT_THAT(passe(), ElementsAre(2, 0, 0));
  EXPECT_THAT(programme_.importes, ElementsAre(versWide(arrivee_ / "vivant.csv")));
  EXPECT_THAT(lignes(), ElementsAre("M", "V"));
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  EXPECT_EQ(valeur("SELECT count(*) FROM fichierimporte"), "3");
  std::vector<std::string> publies;
  for (std::string const d : {"ImportsOK", "ImportsRates"}) {
    for (std::string const& n : noms(resultats_.chemin() / d)) {
      if (litFichier(resultats_.chemin() / d / n).rfind("resultat", 0) == 0) publies.push_back(d + "/" + n);
    }
  }
  ASSERT_EQ(publies.size(), 2U);
  EXPECT_THAT(publies[0], ::testing::MatchesRegex("ImportsOK/zyl.*\\.csv"));
  EXPECT_TRUE(journal_.contient(L"INFO Importation de " + toUtf16(nom) +
                                L" déjà enregistrée : ses résultats sont publiés"));
}

// The same contents dropped again are not stored twice: the copy goes to
// "ImportsRates" with its reason. A file that stored no row may come again.
TEST_F(Passe, TheSameContentsAreNotImportedTwice) {
  ecrit("premier.csv", fichier({"A", "B"}));
  ecrit("vide.csv", fichier({}));
  EXPECT_THAT(passe(), ElementsAre(2, 0, 0));
  std::string const date = valeur("SELECT to_char(dateimport, 'DD/MM/YYYY HH24:MI:SS') FROM fichierimporte WHERE "
                                  "lignesimportees = 2");
  ecrit("second.csv", fichier({"A", "B"}));
  ecrit("vide2.csv", fichier({}));
  programme_.apresFichiers.clear();
  int echecs = 0;
  EXPECT_THAT(passe({}, 0, nullptr, &echecs), ElementsAre(1, 0, 1));
  // A failure for the exit code, as every file kept in "ImportsRates"; no
  // summary of an import that did not take place.
  EXPECT_EQ(echecs, 1);
  EXPECT_THAT(programme_.apresFichiers, ElementsAre(versWide(arrivee_ / "vide2.csv") + L" 0/0"));
  EXPECT_THAT(programme_.dejaImportes, ElementsAre(versWide(arrivee_ / "second.csv")));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
  EXPECT_TRUE(journal_.contient(L"ATTENTION " + versWide(arrivee_ / "second.csv") + L" : Fichier déjà importé le " +
                                toUtf16(date)));
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours"));
  int copies = 0;
  for (std::string const& n : noms(resultats_.chemin() / "ImportsRates"))
    if (litFichier(resultats_.chemin() / "ImportsRates" / n) == fichier({"A", "B"})) ++copies;
  EXPECT_EQ(copies, 1);
}

// A duplicate that cannot be moved into "ImportsRates" (no folder can be
// made there: a file stands at its name) stays in "EnCours": one ERREUR
// line saying why over twenty passes that keep observations, a failure at
// each, uncounted; at each pass of a program that passes once. Once the
// folder can be made, the next pass moves the file there whole, with its
// ATTENTION line, counted as failed. The fault guarded: an ATTENTION and
// an ERREUR line at every pass, the file counted failed at every pass.
TEST_F(Passe, ADuplicateThatCannotBeMovedIsOneLinePerStateAndGoesWholeOnceItCan) {
  std::string const contenu = fichier({"A", "B"});
  ecrit("premier.csv", contenu);
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  std::string const date = valeur("SELECT to_char(dateimport, 'DD/MM/YYYY HH24:MI:SS') FROM fichierimporte");
  fs::path const rates = resultats_.chemin() / "ImportsRates";
  fs::remove_all(rates);
  ecrit("ImportsRates", "pas un dossier", resultats_.chemin());
  ecrit("second.csv", contenu);
  std::wstring const nom = versWide(arrivee_ / "second.csv");
  std::wstring const refus = L"ERREUR Fichier " + nom + L" déjà importé le " + toUtf16(date) +
                             L" : impossible de le conserver dans ImportsRates (" +
                             toUtf16(std::strerror(ENOTDIR)) + L"), il reste en cours";
  std::wstring const doublon = L"ATTENTION " + nom + L" : Fichier déjà importé le " + toUtf16(date);
  importfichiers::Observations observations;
  for (int i = 0; i < 20; ++i) {
    int echecs = 0;
    EXPECT_THAT(passe({}, 0, &observations, &echecs), ElementsAre(0, 0, 0));
    EXPECT_EQ(echecs, 1);
  }
  EXPECT_EQ(journal_.compte(refus), 1);
  EXPECT_EQ(journal_.compte(doublon), 0);
  EXPECT_EQ(litFichier(arrivee_ / "EnCours" / "second.csv"), contenu);
  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(refus), 2);
  EXPECT_THAT(programme_.dejaImportes, IsEmpty());

  fs::remove(rates);
  EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 1));
  EXPECT_EQ(journal_.compte(doublon), 1);
  EXPECT_EQ(journal_.compte(refus), 2);
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  std::vector<std::string> const gardes = noms(rates);
  ASSERT_EQ(gardes.size(), 1U);
  EXPECT_EQ(litFichier(rates / gardes.front()), contenu);
  EXPECT_THAT(programme_.dejaImportes, ElementsAre(nom));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

// A stop asked between two rows rolls the file back and hands it back; the
// next pass stores it whole.
TEST_F(Passe, AStopBetweenRowsRollsTheFileBack) {
  ecrit("long.csv", fichier({"A", "B", "C", "D"}));
  int demandes = 0;
  EXPECT_THROW(passe([&] { return ++demandes > 3; }), importcsv::ArretDemande);
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "long.csv"));
  EXPECT_TRUE(journal_.contient(L"INFO Arrêt demandé : importation de " + versWide(arrivee_ / "long.csv") +
                                L" annulée"));
  EXPECT_THAT(noms(resultats_.chemin() / "ImportsOK"), IsEmpty());
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B", "C", "D"));
}

// A file that cannot be removed after its commit stays in "EnCours"; the
// next pass removes it without importing it again.
TEST_F(Passe, AFileThatCouldNotBeRemovedIsNotImportedAgain) {
  ecrit("colis.csv", fichier({"A"}));
  ::setenv("ZYL_PANNE", "suppression", 1);
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  ::unsetenv("ZYL_PANNE");
  EXPECT_THAT(noms(arrivee_ / "EnCours"), ElementsAre("colis.csv"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur : Impossible de supprimer " + versWide(arrivee_ / "EnCours" / "colis.csv")));
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A"));
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  EXPECT_EQ(noms(resultats_.chemin() / "ImportsOK").size(), 1U);
}

// A run that died between its commit and the removal, its file written on
// since: the table holds the file's start under its name and identity. The
// file taken back is not imported again whole (its first rows are in): it
// goes to "ImportsRates" with its ERREUR line, its results published, and
// counts as failed, never as imported with the earlier import's counts.
TEST_F(Passe, AFileWrittenOnAfterTheCommitOfARunThatDiedIsKeptNotImportedAgain) {
  ecrit("colis.csv", fichier({"A", "B"}));
  ::setenv("ZYL_PANNE", "suppression", 1);
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  ::unsetenv("ZYL_PANNE");
  fs::path const enCours = arrivee_ / "EnCours" / "colis.csv";
  ASSERT_TRUE(fs::exists(enCours));
  std::ofstream(enCours, std::ios::binary | std::ios::app) << "C\r\n";
  int echecs = 0;
  EXPECT_THAT(passe({}, 0, nullptr, &echecs), ElementsAre(0, 0, 1));
  EXPECT_EQ(echecs, 1);
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  EXPECT_EQ(litFichier(resultats_.chemin() / "ImportsRates" / "colis.csv"), fichier({"A", "B", "C"}));
  EXPECT_TRUE(journal_.contient(L"ERREUR Fichier " + versWide(arrivee_ / "colis.csv") +
                                L" modifié après son importation : conservé dans ImportsRates"));
  EXPECT_EQ(valeur("SELECT count(*) FROM fichierimporte"), "1");
  // A file of that name whose start is another content is imported whole.
  ecrit("colis.csv", fichier({"X", "Y"}), arrivee_ / "EnCours");
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B", "X", "Y"));
}

// Test builds' fault points, for the pass's life.
class Panne {
 public:
  explicit Panne(char const* points) { ::setenv("ZYL_PANNE", points, 1); }
  ~Panne() { ::unsetenv("ZYL_PANNE"); }
  Panne(Panne const&) = delete;
  Panne& operator=(Panne const&) = delete;
};

// A file left in "EnCours" by a run that died, whose start is the file of
// its name imported the day before, on each kind of file system: one that
// keeps birth times, one that keeps only inode generations, one that keeps
// neither (fault points take them away). A new file (a header alone the day
// before, then the day's rows; a cumulative export), even one made on the
// earlier file's inode (made to happen: the earlier row takes the new
// file's device and inode), is imported whole, as it would be without the
// crash. The very file a dead run committed, then written on, is kept in
// "ImportsRates" and counted failed where its identity tells it from a
// later file on its inode; where nothing does, it is imported whole too:
// no new file is ever held for one written on. The fault guarded: a new
// file taken for the earlier one written on, none of its rows stored,
// where the file system keeps no birth time.
TEST_F(Passe, AFileTakenBackIsHeldForOneWrittenOnOnlyWhenItsIdentitySaysSo) {
  struct Mode {
    char const* pannes;
    bool distincte;  // the identity tells a file from a later one on its inode
  };
  std::vector<Mode> const modes = {
      {"", true}, {"sans-naissance", true}, {"sans-naissance,sans-generation", false}};
  struct Cas {
    char const* nom;
    std::vector<std::string> hier;
    std::vector<std::string> jour;
    bool prolonge;  // the file of the day before, written on in "EnCours"
  };
  std::vector<std::string> const douze = {"C01", "C02", "C03", "C04", "C05", "C06",
                                          "C07", "C08", "C09", "C10", "C11", "C12"};
  std::vector<std::string> const six(douze.begin(), douze.begin() + 6);
  std::vector<Cas> const cas = {
      {"jour.csv", {}, douze, false}, {"cumul.csv", six, douze, false}, {"suite.csv", six, douze, true}};
  for (Mode const& m : modes) {
    for (Cas const& c : cas) {
      SCOPED_TRACE(std::string(c.nom) + " [" + m.pannes + "]");
      execute("DELETE FROM essai_ligne; DELETE FROM fichierimporte");
      fs::remove_all(resultats_.chemin() / "ImportsRates");
      fs::path const reclame = arrivee_ / "EnCours" / c.nom;
      {
        Panne const panne(c.prolonge ? (std::string(m.pannes) + ",suppression").c_str() : m.pannes);
        ecrit(c.nom, fichier(c.hier));
        EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
      }
      IdentiteDEssai identite;
      if (c.prolonge) {
        ASSERT_TRUE(fs::exists(reclame));
        std::ofstream(reclame, std::ios::binary | std::ios::app) << fichier(c.jour).substr(fichier(c.hier).size());
        identite = identiteDe(reclame);
      } else {
        fs::create_directories(arrivee_ / "EnCours");
        identite = identiteDe(ecrit(c.nom, fichier(c.jour), arrivee_ / "EnCours"));
        execute("UPDATE fichierimporte SET appareil = " + identite.appareil + ", inode = " + identite.inode +
                " WHERE nom = '" + (arrivee_ / c.nom).string() + "'");
      }
      // This file system keeps no birth time, or no generation: the mode is
      // another's.
      if ((m.pannes == std::string() && identite.naissance == "<null>") ||
          (m.pannes == std::string("sans-naissance") && !generationDisponible(reclame))) {
        fs::remove(reclame);
        continue;
      }
      std::wstring const modifie = L"ERREUR Fichier " + versWide(arrivee_ / c.nom) +
                                   L" modifié après son importation : conservé dans ImportsRates";
      int const modifiesAvant = journal_.compte(modifie);
      Panne const panne(m.pannes);
      int echecs = 0;
      bool const garde = c.prolonge && m.distincte;
      std::vector<int> const comptes = passe({}, 0, nullptr, &echecs);
      std::vector<std::string> attendues = c.hier;
      if (!garde) attendues.insert(attendues.end(), c.jour.begin(), c.jour.end());
      std::sort(attendues.begin(), attendues.end());
      EXPECT_EQ(lignes(), attendues);
      EXPECT_EQ(comptes, (garde ? std::vector<int>{0, 0, 1} : std::vector<int>{1, 0, 0}));
      EXPECT_EQ(echecs, garde ? 1 : 0);
      EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
      EXPECT_EQ(fs::exists(resultats_.chemin() / "ImportsRates" / c.nom), garde);
      EXPECT_EQ(journal_.compte(modifie) - modifiesAvant, garde ? 1 : 0);
    }
  }
}

// A file that grows between its read and its commit is rolled back and
// handed back with an ATTENTION line; the next pass stores it whole.
TEST_F(Passe, AFileThatGrowsDuringItsImportGoesBackAndIsStoredWholeLater) {
  ecrit("colis.csv", fichier({"A", "B"}));
  programme_.pendant = [&](importfichiers::Fichier const& f) {
    std::ofstream(toUtf8(f.reclame), std::ios::binary | std::ios::app) << "C\r\n";
    programme_.pendant = nullptr;
  };
  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_EQ(valeur("SELECT count(*) FROM fichierimporte"), "0");
  EXPECT_EQ(litFichier(arrivee_ / "colis.csv"), fichier({"A", "B", "C"}));
  EXPECT_THAT(noms(resultats_.chemin() / "ImportsOK"), IsEmpty());
  EXPECT_TRUE(journal_.contient(L"ATTENTION Fichier " + versWide(arrivee_ / "colis.csv") +
                                L" modifié pendant son importation : repris au passage suivant"));
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B", "C"));
}

// The view of a CSV file of the suite is made from the bytes digested, not
// from the file read again: a file rewritten in between (its size and time
// put back, so that nothing tells) stores what was digested.
TEST_F(Passe, TheViewIsMadeFromTheBytesDigested) {
  std::string const contenu = fichier({"A", "B"});
  ecrit("colis.csv", contenu);
  programme_.avantLecture = [&](importfichiers::Fichier const& f) {
    struct stat avant {};
    ASSERT_EQ(::stat(toUtf8(f.reclame).c_str(), &avant), 0);
    { std::fstream(toUtf8(f.reclame), std::ios::binary | std::ios::in | std::ios::out) << fichier({"X", "Y"}); }
    timespec const temps[2] = {avant.st_atim, avant.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, toUtf8(f.reclame).c_str(), temps, 0), 0);
  };
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
  EXPECT_EQ(valeur("SELECT (empreinte = encode(sha256(convert_to('" + contenu + "', 'UTF8')), 'hex'))::text FROM "
                   "fichierimporte"),
            "true");
}

// A file some process holds open for writing refuses the read lease: no
// pass takes it until its writer closes it. Where the system grants no
// lease (a fault point), the settling delay alone decides.
TEST_F(Passe, AFileHeldOpenForWritingWaitsForItsWriter) {
  std::ofstream ecrivain(arrivee_ / "colis.csv", std::ios::binary);
  ecrivain << fichier({"A"}) << std::flush;
  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "colis.csv"));
  ecrivain << "B\r\n";
  ecrivain.close();
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));

  std::ofstream autre(arrivee_ / "autre.csv", std::ios::binary);
  autre << fichier({"C"}) << std::flush;
  Panne const panne("bail");
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B", "C"));
}

// A claim the system refuses (a fault point: EROFS), and a claim whose mark
// cannot be made beside the file (a fault point: ENOSPC, as on a file
// system without a free inode), are logged at ERREUR with the system's
// reason and counted as a failure, the file not counted nor touched, back
// in its folder, nothing left in "EnCours"; passes that keep observations
// log it once per state of the file, but try it at every pass. The fault
// guarded for the mark: its line logged again at every pass.
TEST_F(Passe, AClaimTheSystemRefusesIsLoggedAndTheFileKept) {
  struct Cas {
    char const* panne;
    std::wstring ligne;
  };
  std::wstring const chemin = versWide(arrivee_ / "colis.csv");
  std::vector<Cas> const cas = {
      {"prise", L"ERREUR Impossible de prendre le fichier " + chemin + L" : " + toUtf16(std::strerror(EROFS))},
      {"marque", L"ERREUR Impossible de marquer le fichier " + chemin + L" en cours : " +
                     toUtf16(std::strerror(ENOSPC))},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.panne);
    execute("DELETE FROM essai_ligne; DELETE FROM fichierimporte");
    std::string const contenu = fichier({"A"});
    ecrit("colis.csv", contenu);
    importfichiers::Observations observations;
    {
      Panne const panne(c.panne);
      int echecs = 0;
      EXPECT_THAT(passe({}, 0, nullptr, &echecs), ElementsAre(0, 0, 0));
      EXPECT_EQ(echecs, 1);
      EXPECT_THAT(passe({}, 0, &observations, &echecs), ElementsAre(0, 0, 0));
      EXPECT_THAT(passe({}, 0, &observations, &echecs), ElementsAre(0, 0, 0));
      EXPECT_EQ(echecs, 3);
      EXPECT_EQ(journal_.compte(c.ligne), 2);
      std::filesystem::last_write_time(arrivee_ / "colis.csv", std::filesystem::file_time_type::clock::now());
      EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
      EXPECT_EQ(journal_.compte(c.ligne), 3);
    }
    EXPECT_EQ(litFichier(arrivee_ / "colis.csv"), contenu);
    EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
    EXPECT_THAT(passe({}, 0, &observations), ElementsAre(1, 0, 0));
    EXPECT_THAT(lignes(), ElementsAre("A"));
  }
}

// A folder "EnCours" that cannot be made fails the pass before any file is
// touched.
TEST_F(Passe, AnInProgressFolderThatCannotBeMadeFailsThePass) {
  ecrit("EnCours", "un fichier, pas un dossier");
  ecrit("colis.csv", fichier({"A"}));
  EXPECT_EQ(refus([&] { passe(); }), L"Dossier des fichiers en cours invalide : " +
                                          versWide(arrivee_ / "EnCours") + L" : " + toUtf16(std::strerror(ENOTDIR)));
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "colis.csv"));
  EXPECT_THAT(lignes(), IsEmpty());
}

// Files whose own content no pass can import (no plug-in converts the
// first, the program refuses the type of the second) are set aside by
// passes that keep observations while they stay the same: logged once,
// tried again once changed. Without observations (a run that passes once)
// they are tried at every pass.
TEST_F(Passe, FilesNoPassCanImportAreSetAsideWhileTheyStayTheSame) {
  ecrit("inconnu.txt", "PAS UN FICHIER DE LA SUITE\r\n");
  ecrit("notes.csv", enTeteZYL3("lv", "valeur") + "N\r\n");
  std::wstring const traduction =
      L"ERREUR Erreur inconnue lors de la traduction de " + versWide(arrivee_ / "inconnu.txt") + L" : ?";
  std::wstring const type = L"ERREUR Impossible d'importer " + versWide(arrivee_ / "notes.csv") + L" : type lv : ?";
  importfichiers::Observations observations;
  for (int i = 0; i < 5; ++i) EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(traduction), 1);
  EXPECT_EQ(journal_.compte(type), 1);
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours", "inconnu.txt", "notes.csv"));

  std::filesystem::last_write_time(arrivee_ / "inconnu.txt", std::filesystem::file_time_type::clock::now());
  for (int i = 0; i < 3; ++i) EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(traduction), 2);
  EXPECT_EQ(journal_.compte(type), 1);

  EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(traduction), 3);
  EXPECT_EQ(journal_.compte(type), 2);
}

// Files taken back from "EnCours" whose own content no pass can import are
// set aside as the folder's are (one ERREUR line): handed back when they
// can be; when a file of their name waits in the folder, kept in
// "ImportsRates" under a free variant of their name with their ERREUR
// line, once, and counted as failed, so that the waiting file is taken.
// The fault guarded: the same file converted and logged again at every
// pass, the waiting file never taken.
TEST_F(Passe, FilesTakenBackThatNoPassCanImportAreSetAsideToo) {
  struct Cas {
    char const* nom;
    bool observations;  // a program that passes again and again
    bool enAttente;     // a good file of its name in the folder
  };
  std::vector<Cas> const cas = {
      {"seul.csv", true, false},
      {"lot.csv", true, true},
      {"lot2.csv", false, true},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    execute("DELETE FROM essai_ligne");
    fs::remove_all(resultats_.chemin() / "ImportsRates");
    fs::create_directories(resultats_.chemin() / "ImportsRates");
    ecrit(c.nom, "occupe", resultats_.chemin() / "ImportsRates");
    fs::create_directories(arrivee_ / "EnCours");
    std::string const mauvais = enTeteZYL3("lv", "valeur") + "N\r\n";
    ecrit(c.nom, mauvais, arrivee_ / "EnCours");
    // Contents of their own: the same contents again would not be stored.
    std::string const bon = std::string("BON ") + c.nom;
    if (c.enAttente) ecrit(c.nom, fichier({bon}));
    std::wstring const chemin = versWide(arrivee_ / c.nom);
    std::wstring const refus = L"ERREUR Impossible d'importer " + chemin + L" : type lv : ?";
    std::wstring const inimportable = L"ERREUR Fichier " + chemin + L" inimportable : conservé dans ImportsRates";
    importfichiers::Observations observations;
    std::vector<int> comptes(3, 0);
    int echecs = 0;
    for (int i = 0; i < 5; ++i) {
      std::vector<int> const passe1 = passe({}, 0, c.observations ? &observations : nullptr, &echecs);
      for (std::size_t k = 0; k < 3; ++k) comptes[k] += passe1[k];
      if (!c.observations && !c.enAttente) break;
    }
    EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
    if (c.enAttente) {
      EXPECT_EQ(journal_.compte(refus), 1);
      EXPECT_EQ(journal_.compte(inimportable), 1);
      EXPECT_THAT(comptes, ElementsAre(1, 0, 1));
      EXPECT_EQ(echecs, 1);
      EXPECT_THAT(lignes(), ElementsAre(bon));
      EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours"));
      std::string const souche = std::string(c.nom).substr(0, std::string(c.nom).size() - 4);
      EXPECT_EQ(litFichier(resultats_.chemin() / "ImportsRates" / (souche + "-1.csv")), mauvais);
    } else {
      EXPECT_EQ(journal_.compte(refus), 1);
      EXPECT_EQ(journal_.compte(inimportable), 0);
      EXPECT_THAT(comptes, ElementsAre(0, 0, 0));
      EXPECT_EQ(echecs, 0);
      EXPECT_EQ(litFichier(arrivee_ / c.nom), mauvais);
      fs::remove(arrivee_ / c.nom);
    }
  }
}

// A file taken back that two runs died on (their marks beside it) may end
// the program again: it is kept in "ImportsRates" with its ERREUR line,
// counted as failed, and the pass goes on with the folder. One death alone
// takes it back whole; a file whose import the table holds is only
// finished, whatever the marks. The run's own mark stands beside the file
// while it works on it, and none is left once the file is gone. The fault
// guarded: a file the program dies on taken back first at every start.
TEST_F(Passe, AFileTwoRunsDiedOnIsKeptInImportsRatesAndThePassGoesOn) {
  struct Cas {
    char const* nom;
    int morts;      // marks left beside it
    bool importe;   // the table holds its import (a run died before removing it)
    bool conserve;  // kept in ImportsRates
  };
  std::vector<Cas> const cas = {
      {"zero.csv", 0, false, false},
      {"une.csv", 1, false, false},
      {"deux.csv", 2, false, true},
      {"fini.csv", 2, true, false},
  };
  fs::create_directories(arrivee_ / "EnCours");
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    execute("DELETE FROM essai_ligne");
    // Contents of their own: the same contents again would not be stored.
    std::string const r = std::string("R ") + c.nom;
    std::string const suivante = std::string("S ") + c.nom;
    fs::path const reclame = ecrit(c.nom, fichier({r}), arrivee_ / "EnCours");
    for (int rang = 1; rang <= c.morts; ++rang)
      std::ofstream(toUtf8(importfichiers::marqueDeTravail(versWide(reclame), rang)), std::ios::binary);
    std::wstring const chemin = versWide(arrivee_ / c.nom);
    if (c.importe) {
      IdentiteDEssai const identite = identiteDe(reclame);
      std::string const contenu = fichier({r});
      execute("INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, lignesrejetees, "
              "appareil, inode, naissance, generation) VALUES ('essai', '" + toUtf8(chemin) + "', " +
              std::to_string(contenu.size()) + ", encode(sha256(convert_to('" + contenu + "', 'UTF8')), 'hex'), 1, 0, " +
              identite.valeursSQL() + ")");
    }
    ecrit("suivant.csv", fichier({suivante}));
    std::vector<bool> marquesPendant;
    programme_.avantLecture = [&](importfichiers::Fichier const& f) {
      if (f.nom != chemin) return;
      for (int rang = 1; rang <= 2; ++rang)
        marquesPendant.push_back(fs::exists(toUtf8(importfichiers::marqueDeTravail(f.reclame, rang))));
    };
    int echecs = 0;
    std::vector<int> const comptes = passe({}, 0, nullptr, &echecs);
    std::wstring const ligne =
        L"ERREUR Fichier " + chemin + L" : deux passes interrompues sur ce fichier, conservé dans ImportsRates";
    EXPECT_EQ(journal_.compte(ligne), c.conserve ? 1 : 0);
    EXPECT_EQ(echecs, c.conserve ? 1 : 0);
    std::vector<int> const attendus = c.conserve ? std::vector<int>{1, 0, 1} : std::vector<int>{2, 0, 0};
    std::vector<std::string> const stockees =
        c.conserve || c.importe ? std::vector<std::string>{suivante} : std::vector<std::string>{r, suivante};
    EXPECT_EQ(comptes, attendus) << journal_.brut();
    EXPECT_EQ(lignes(), stockees);
    EXPECT_EQ(fs::exists(resultats_.chemin() / "ImportsRates" / c.nom), c.conserve);
    if (c.conserve) {
      EXPECT_THAT(marquesPendant, IsEmpty());
    } else if (!c.importe) {
      EXPECT_THAT(marquesPendant, ElementsAre(true, c.morts >= 1));
    }
    EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
    EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours"));
    programme_.avantLecture = nullptr;
  }
}

// The same bytes sent again under the same name, left in "EnCours" by a
// run that died before its commit: a new file (its own identity), so a
// duplicate of the contents, as without the crash: in "ImportsRates" with
// its ATTENTION line, counted failed, its rows stored once. The fault
// guarded: the file taken for the earlier import that a dead run did not
// finish, removed and counted by that import's rows.
TEST_F(Passe, TheSameBytesSentAgainAndTakenBackAreADuplicate) {
  std::string const contenu = fichier({"A", "KO", "B"});
  ecrit("colis.csv", contenu);
  EXPECT_THAT(passe(), ElementsAre(0, 1, 0));
  fs::create_directories(arrivee_ / "EnCours");
  ecrit("colis.csv", contenu, arrivee_ / "EnCours");
  EXPECT_THAT(passe(), ElementsAre(0, 0, 1));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
  EXPECT_THAT(noms(arrivee_ / "EnCours"), IsEmpty());
  std::wstring const doublon = L"ATTENTION " + versWide(arrivee_ / "colis.csv") + L" : Fichier déjà importé le ";
  std::vector<std::wstring> const journal = journal_.lignes();
  EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                          [&](std::wstring const& l) { return l.rfind(doublon, 0) == 0; }),
            1);
  EXPECT_FALSE(journal_.contient(L"INFO Importation de " + versWide(arrivee_ / "colis.csv") +
                                 L" déjà enregistrée : ses résultats sont publiés"));
  int copies = 0;
  for (std::string const& n : noms(resultats_.chemin() / "ImportsRates"))
    if (litFichier(resultats_.chemin() / "ImportsRates" / n) == contenu) ++copies;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(valeur("SELECT count(*) FROM fichierimporte"), "1");
}

// A move into "ImportsRates" that must copy (a fault point: as across file
// systems) goes through a hidden copy renamed into place: the duplicate is
// there whole under its name, no copy left beside it. A copy a dead run
// left there is removed at the next pass; one a live run holds is kept.
TEST_F(Passe, AMoveThatMustCopyLeavesNoPartOfTheFile) {
  std::string const contenu = fichier({"A", "B"});
  ecrit("premier.csv", contenu);
  EXPECT_THAT(passe(), ElementsAre(1, 0, 0));
  fs::path const rates = resultats_.chemin() / "ImportsRates";
  fs::path const abandonnee = ecrit(".deplacement-abandonne", contenu.substr(0, 10), rates);
  fs::path const vivante = ecrit(".deplacement-en-cours", contenu.substr(0, 10), rates);
  VerrouDEssai const verrou(vivante);
  ecrit("second.csv", contenu);
  {
    Panne const panne("deplacement-copie");
    EXPECT_THAT(passe(), ElementsAre(0, 0, 1));
  }
  std::vector<std::string> caches;
  int copies = 0;
  for (std::string const& n : noms(rates)) {
    if (n.front() == '.') caches.push_back(n);
    if (litFichier(rates / n) == contenu) ++copies;
  }
  EXPECT_THAT(caches, ElementsAre(".deplacement-en-cours"));
  EXPECT_EQ(copies, 1);
  EXPECT_THAT(noms(arrivee_), ElementsAre("EnCours"));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

// A file the memory cannot hold (a fault point failing the allocation of
// its read) is content no pass can import: one ERREUR line, set aside by
// passes that keep observations, the file left in its folder; imported
// once the memory holds it and it changed.
TEST_F(Passe, AFileTheMemoryCannotHoldIsSetAside) {
  std::string const contenu = fichier({"A"});
  ecrit("gros.csv", contenu);
  std::wstring const ligne = L"ERREUR Erreur : Fichier " + versWide(arrivee_ / "gros.csv") +
                             L" trop volumineux pour être lu (" + std::to_wstring(contenu.size()) + L" octets)";
  importfichiers::Observations observations;
  {
    Panne const panne("allocation-lecture");
    for (int i = 0; i < 4; ++i) EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  }
  EXPECT_EQ(journal_.compte(ligne), 1);
  EXPECT_EQ(litFichier(arrivee_ / "gros.csv"), contenu);
  EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  std::filesystem::last_write_time(arrivee_ / "gros.csv", std::filesystem::file_time_type::clock::now());
  EXPECT_THAT(passe({}, 0, &observations), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A"));
}

// A file some process holds open for writing and has not changed for a
// long time (its modification time put back two hours: no waiting) gets
// one ATTENTION line naming it, once per state for passes that keep
// observations, at each pass for one that passes once. A writer that
// changed it lately (a transfer still running) gets none. Once closed, it
// is imported.
TEST_F(Passe, AFileHeldOpenForWritingForLongGetsOneAttentionLine) {
  std::ofstream ecrivain(arrivee_ / "colis.csv", std::ios::binary);
  ecrivain << fichier({"A"}) << std::flush;
  std::wstring const ligne = L"ATTENTION Fichier " + versWide(arrivee_ / "colis.csv") +
                             L" ouvert en écriture sans changer depuis plus de 60 s : il sera importé une fois fermé";
  importfichiers::Observations observations;
  for (int i = 0; i < 3; ++i) EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(ligne), 0);
  std::filesystem::last_write_time(arrivee_ / "colis.csv",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  for (int i = 0; i < 3; ++i) EXPECT_THAT(passe({}, 0, &observations), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(ligne), 1);
  for (int i = 0; i < 2; ++i) EXPECT_THAT(passe(), ElementsAre(0, 0, 0));
  EXPECT_EQ(journal_.compte(ligne), 3);
  ecrivain << "B\r\n";
  ecrivain.close();
  EXPECT_THAT(passe({}, 0, &observations), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

// A file taken back from "EnCours" without its row in the table waits the
// settling delay like any other: a writer that goes on meanwhile keeps it
// for a later pass, which stores it whole.
TEST_F(Passe, AFileTakenBackWithoutItsRowWaitsTheSettlingDelay) {
  fs::create_directories(arrivee_ / "EnCours");
  fs::path const chemin = ecrit("repris.csv", fichier({"A"}), arrivee_ / "EnCours");
  EXPECT_THAT(passe(ecrivainPendantLAttente(chemin), 1), ElementsAre(0, 0, 0));
  EXPECT_THAT(lignes(), IsEmpty());
  EXPECT_TRUE(fs::exists(chemin));
  EXPECT_THAT(passe({}, 1), ElementsAre(1, 0, 0));
  EXPECT_THAT(lignes(), ElementsAre("A", "B"));
}

}  // namespace
}  // namespace zyl::test
