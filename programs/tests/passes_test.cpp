// The unattended imports against what a depot's folders do to their files:
// a file that grows while it is imported or after its commit, a writer that
// holds a file open and pauses, a folder the run cannot write (a fault
// point, and a read-only mount where the run may mount), a duplicate a full
// "ImportsRates" cannot take, a file of the same name as one still in
// "EnCours", a file changed between its digest and its view, and files no
// pass can import while the server stops and starts again. The real kaldun, tarvik and solmek run as processes on the sample
// folders of scripts/echantillons; they stop themselves at the pause points
// of test builds (ZYL_PANNE) while the test acts on the files, then go on.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BancImports.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/test/Relais.h"

namespace zyl::test {
namespace {

std::vector<Prog> const TroisProgrammes = {Prog::Kaldun, Prog::Tarvik, Prog::Solmek};

// The byte offset after the first n rows of a file of the harness (its
// seven header lines first).
std::size_t apresLignes(std::string const& octets, int n) {
  std::size_t position = 0;
  for (int i = 0; i < 7 + n; ++i) position = octets.find("\r\n", position) + 2;
  return position;
}

// The first n rows of a file of the harness, as a file of their own.
Fichier debutDe(Fichier const& f, int n) {
  Fichier debut;
  debut.nom = f.nom;
  debut.octets = f.octets.substr(0, apresLignes(f.octets, n));
  debut.lignes = n;
  for (std::string const& numero : f.bons)
    if (std::stoi(numero.substr(numero.size() - 6)) <= n) debut.bons.push_back(numero);
  for (auto const& [numero, ligne] : f.mauvais)
    if (ligne <= 7 + n) debut.mauvais.emplace(numero, ligne);
  return debut;
}

// The inode of a file (a copy replaced whole gets a new one), 0 when it
// is missing.
ino_t inodeDe(fs::path const& chemin) {
  struct stat etat {};
  return ::stat(chemin.c_str(), &etat) == 0 ? etat.st_ino : 0;
}

void ajoute(fs::path const& chemin, std::string const& octets) {
  std::ofstream(chemin, std::ios::binary | std::ios::app) << octets;
}

std::string hexadecimal(std::string const& octets) {
  std::string texte;
  char chiffres[3];
  for (unsigned char c : octets) {
    std::snprintf(chiffres, sizeof chiffres, "%02x", c);
    texte += chiffres;
  }
  return texte;
}

// The lines a run writes into its program's log, kept as they come.
class Suivi {
 public:
  explicit Suivi(fs::path const& journal) : journal_(journal) { journal_.nouvelles(); }

  // Waits until a new line satisfies the condition (every new line is shown
  // to it), or the program ends: whether one did.
  bool attends(ProcessusProgramme& processus, std::function<bool(std::wstring const&)> const& condition) {
    auto const fin = std::chrono::steady_clock::now() + delai(180s);
    while (std::chrono::steady_clock::now() < fin) {
      bool const termine = processus.attends(0s).has_value();
      if (lis(condition)) return true;
      if (termine) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  // Waits for n more passes of a window program.
  bool passes(ProcessusProgramme& processus, Prog p, int n) {
    int vues = 0;
    return attends(processus, [&](std::wstring const& l) { return debutDePasse(p, l) && ++vues >= n; });
  }
  // The lines written so far.
  std::vector<std::wstring> const& lignes() {
    lis({});
    return vues_;
  }
  // How many lines begin with the text.
  int compte(std::wstring const& debut) {
    lis({});
    return static_cast<int>(std::count_if(vues_.begin(), vues_.end(), [&](std::wstring const& l) {
      return l.compare(0, debut.size(), debut) == 0;
    }));
  }

  static bool debutDePasse(Prog p, std::wstring const& ligne) {
    return ligne.rfind(p == Prog::Tarvik ? L"INFO Tentative d'importation..." : L"INFO Tentative d'importation automatique", 0) == 0;
  }

 private:
  bool lis(std::function<bool(std::wstring const&)> const& condition) {
    bool vu = false;
    for (std::wstring const& l : journal_.nouvelles()) {
      vues_.push_back(l);
      if (condition && condition(l)) vu = true;
    }
    return vu;
  }

  Journal journal_;
  std::vector<std::wstring> vues_;
};

// A folder mounted read-only over itself for the object's life.
class LectureSeule {
 public:
  explicit LectureSeule(fs::path chemin) : chemin_(std::move(chemin)) {
    if (::mount(chemin_.c_str(), chemin_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      erreur_ = errno;
      return;
    }
    monte_ = true;
    if (::mount(nullptr, chemin_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) erreur_ = errno;
  }
  ~LectureSeule() {
    if (monte_) ::umount2(chemin_.c_str(), MNT_DETACH);
  }
  LectureSeule(LectureSeule const&) = delete;
  LectureSeule& operator=(LectureSeule const&) = delete;

  bool pret() const { return monte_ && erreur_ == 0; }
  std::string raison() const { return std::strerror(erreur_); }

 private:
  fs::path chemin_;
  bool monte_ = false;
  int erreur_ = 0;
};

// A tmpfs of that size mounted over a folder for the object's life.
class MontageTmpfs {
 public:
  explicit MontageTmpfs(fs::path chemin, std::string const& taille = "16m") : chemin_(std::move(chemin)) {
    if (::mount("tmpfs", chemin_.c_str(), "tmpfs", 0, ("size=" + taille).c_str()) != 0) erreur_ = errno;
  }
  ~MontageTmpfs() {
    if (pret()) ::umount2(chemin_.c_str(), MNT_DETACH);
  }
  MontageTmpfs(MontageTmpfs const&) = delete;
  MontageTmpfs& operator=(MontageTmpfs const&) = delete;

  bool pret() const { return erreur_ == 0; }
  std::string raison() const { return std::strerror(erreur_); }

 private:
  fs::path chemin_;
  int erreur_ = 0;
};

// An exclusive lock on a file, as a live run holds it on its file in
// "EnCours".
class VerrouDeRun {
 public:
  explicit VerrouDeRun(fs::path const& chemin) : fd_(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << chemin;
  }
  ~VerrouDeRun() { libere(); }
  VerrouDeRun(VerrouDeRun const&) = delete;
  VerrouDeRun& operator=(VerrouDeRun const&) = delete;

  void libere() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

class Passes : public BancImports {
 protected:
  void SetUp() override {
    BancImports::SetUp();
    if (HasFatalFailure()) return;
    reglages(0, false);
  }

  std::wstring chemin(Prog p, std::string const& nom) const { return versWide(dossier(p) / nom); }
  fs::path enCours(Prog p, std::string const& nom) const { return dossier(p) / "EnCours" / nom; }

  // The first half of the file dropped, the program started and stopped at
  // the pause point, the second half appended to the file it claimed, and
  // the program let go on (null when it did not stop there).
  std::unique_ptr<ProcessusProgramme> grandit(Prog p, Fichier const& f, char const* pause) const {
    std::string const debut = debutDe(f, f.lignes / 2).octets;
    std::ofstream(dossier(p) / f.nom, std::ios::binary) << debut;
    auto processus = demarreJusqua(p, pause);
    if (!processus) return nullptr;
    ajoute(enCours(p, f.nom), f.octets.substr(debut.size()));
    processus->signale(SIGCONT);
    return processus;
  }

  // A writer that wrote the first bytes of the file and holds it open.
  std::ofstream ecrit(Prog p, Fichier const& f, std::size_t octets) const {
    std::ofstream ecrivain(dossier(p) / f.nom, std::ios::binary);
    ecrivain << f.octets.substr(0, octets) << std::flush;
    return ecrivain;
  }

  // The line that ends the import of a file.
  static std::function<bool(std::wstring const&)> importTermine(std::wstring const& fichier) {
    std::wstring const debut = L"INFO Importation de " + fichier + L" termin";
    return [debut](std::wstring const& l) { return l.compare(0, debut.size(), debut) == 0; };
  }

  // Stops a window program (SIGTERM): its exit code.
  static int arrete(ProcessusProgramme& processus) {
    processus.signale(SIGTERM);
    return processus.attends(delai(120s)).value_or(-1);
  }

  // The rows of "fichierimporte" under that name.
  std::string importsDe(Prog p, std::wstring const& fichier) {
    return base(p).connecte().valeur("SELECT count(*) FROM fichierimporte WHERE nom = '" + toUtf8(fichier) + "'").value_or("");
  }
  // The file imported whole, by one import.
  void verifieUneFois(Prog p, Fichier const& f, std::string const& prefixe) {
    verifie(p, f, prefixe, false);
    EXPECT_EQ(importsDe(p, chemin(p, f.nom)), "1");
  }
  void deplaceEtTue(char const* pannes);

  // Whether the rows of that query of the program's database are free: a
  // clerk's lock of them, asked without waiting, is had.
  bool libre(Prog p, std::string const& requete) {
    try {
      base(p).connecte().execute(requete + " FOR UPDATE NOWAIT");
      return true;
    } catch (std::runtime_error const&) {
      return false;
    }
  }
  // Whether the rows of that query, held by the stopped run, became free
  // while it stayed stopped: the server let go of them (its idle bound),
  // since the run could not. Waits at most a time generous for any bound a
  // test sets.
  bool libereParLeServeur(ProcessusProgramme& processus, Prog p, std::string const& requete) {
    auto const fin = std::chrono::steady_clock::now() + delai(120s);
    while (!libre(p, requete)) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(50ms);
    }
    return estArrete(processus.pid());
  }
};

// A file that grows after its claim. Bytes appended while it is imported
// (the run stopped between its read and its commit): nothing of it is
// committed, it goes back to its folder with an ATTENTION line, and a later
// pass stores it whole once. Bytes appended after its commit (the run
// stopped between its commit and the removal): it is kept whole in
// "ImportsRates" with its ERREUR line, never removed nor imported again,
// its first rows stored once; kaldun ends with 1. The same when the run
// died there (killed at that point) and the file grew in "EnCours", before
// the next run or while the next run finishes it: that run keeps it so,
// and counts it as failed, not as imported with its first rows' counts.
TEST_F(Passes, AFileThatGrowsAfterItsClaimIsNeverCutShort) {
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p));
    std::string const prefixe = "L" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "ajout.csv", prefixe, 20);
    Suivi suivi(journal(p));
    auto const processus = grandit(p, f, "pause-validation");
    ASSERT_TRUE(processus);
    if (p == Prog::Kaldun) {
      EXPECT_EQ(processus->attends(delai(120s)), 0) << processus->sorties();
      EXPECT_TRUE(stockes(p, prefixe).empty());
      EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets);
      EXPECT_EQ(passe(p), 0);
    } else {
      EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
      EXPECT_EQ(arrete(*processus), 0);
    }
    std::vector<std::wstring> const lignes = Journal(journal(p)).toutes();
    EXPECT_EQ(std::count(lignes.begin(), lignes.end(),
                         L"ATTENTION Fichier " + chemin(p, f.nom) +
                             L" modifié pendant son importation : repris au passage suivant"),
              1);
    verifieUneFois(p, f, prefixe);
  }
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p) + " after the commit");
    std::string const prefixe = "C" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "suite.csv", prefixe, 20);
    Fichier const debut = debutDe(f, 10);
    Suivi suivi(journal(p));
    auto const processus = grandit(p, f, "pause-suppression");
    ASSERT_TRUE(processus);
    std::wstring const erreur =
        L"ERREUR Fichier " + chemin(p, f.nom) + L" modifié après son importation : conservé dans ImportsRates";
    if (p == Prog::Kaldun) {
      EXPECT_EQ(processus->attends(delai(120s)), 1) << processus->sorties();
      EXPECT_EQ(passe(p), 0);
    } else {
      EXPECT_TRUE(suivi.attends(*processus, [&](std::wstring const& l) { return l == erreur; }));
      EXPECT_TRUE(suivi.passes(*processus, p, 3));
      EXPECT_EQ(arrete(*processus), 0);
    }
    EXPECT_EQ(suivi.compte(erreur), 1);
    EXPECT_EQ(litFichier(resultats(p) / "ImportsRates" / f.nom), f.octets);
    EXPECT_FALSE(fs::exists(dossier(p) / f.nom));
    EXPECT_FALSE(fs::exists(enCours(p, f.nom)));
    EXPECT_EQ(stockes(p, prefixe), std::multiset<std::string>(debut.bons.begin(), debut.bons.end()));
    EXPECT_EQ(importsDe(p, chemin(p, f.nom)), "1");
  }
  // Both after a run that died there: written on before the next run, or
  // while the next run finishes it (stopped between the publication and
  // the removal).
  for (bool const pendantLaFinition : {false, true}) {
    SCOPED_TRACE(pendantLaFinition ? "kaldun killed after the commit, the file written on while it is finished"
                                   : "kaldun killed after the commit");
    Prog const p = Prog::Kaldun;
    std::string const prefixe = pendantLaFinition ? "FF-" : "MK-";
    Fichier const f = fichier(p, pendantLaFinition ? "fin.csv" : "mort.csv", prefixe, 20);
    Fichier const debut = debutDe(f, 10);
    std::ofstream(dossier(p) / f.nom, std::ios::binary) << debut.octets;
    ASSERT_TRUE(tueA(p, "pause-suppression"));
    Suivi suivi(journal(p));
    if (pendantLaFinition) {
      auto const processus = demarreJusqua(p, "pause-suppression");
      ASSERT_TRUE(processus);
      ajoute(enCours(p, f.nom), f.octets.substr(debut.octets.size()));
      processus->signale(SIGCONT);
      EXPECT_EQ(processus->attends(delai(120s)), 1) << processus->sorties();
    } else {
      ajoute(enCours(p, f.nom), f.octets.substr(debut.octets.size()));
      EXPECT_EQ(passe(p), 1);
    }
    EXPECT_EQ(suivi.compte(L"ERREUR Fichier " + chemin(p, f.nom) +
                           L" modifié après son importation : conservé dans ImportsRates"),
              1);
    EXPECT_EQ(suivi.compte(L"INFO 1 fichier dont l'import a raté."), 1);
    EXPECT_EQ(suivi.compte(L"INFO 1 fichier importé correctement."), 0);
    EXPECT_EQ(suivi.compte(L"INFO 1 fichier importé partiellement."), 0);
    EXPECT_EQ(litFichier(resultats(p) / "ImportsRates" / f.nom), f.octets);
    EXPECT_FALSE(fs::exists(enCours(p, f.nom)));
    EXPECT_EQ(stockes(p, prefixe), std::multiset<std::string>(debut.bons.begin(), debut.bons.end()));
    EXPECT_EQ(importsDe(p, chemin(p, f.nom)), "1");
  }
}

// solmek over a folder where no mark can be made beside a claimed file
// (a fault point: ENOSPC at each mark, as a file system without a free
// inode gives), over 20 passes: one ERREUR line for the file, a second once
// it changed, the file back in its folder each time, nothing in "EnCours"
// nor in "backup"; once marks can be made again, it is imported. The fault
// guarded: the line logged at every pass.
TEST_F(Passes, AMarkSolmekCannotMakeIsOneErrorPerStateOfTheFile) {
  reglages(0, false, 10);
  Prog const p = Prog::Solmek;
  Fichier const f = fichier(p, "marque.csv", "MQ-", 5, false);
  depose(p, f);
  std::wstring const refus = L"ERREUR Impossible de marquer le fichier " + chemin(p, f.nom) + L" en cours : ";
  Suivi suivi(journal(p));
  ::setenv("ZYL_PANNE", "marque", 1);
  auto const processus = demarre(p);
  ::unsetenv("ZYL_PANNE");
  ASSERT_TRUE(suivi.passes(*processus, p, 20)) << processus->sorties();
  EXPECT_EQ(suivi.compte(refus), 1);
  // A new state of the file, wherever the running pass holds it now.
  for (std::error_code erreur;; std::this_thread::sleep_for(1ms)) {
    fs::last_write_time(dossier(p) / f.nom, fs::file_time_type::clock::now(), erreur);
    if (!erreur) break;
    fs::last_write_time(enCours(p, f.nom), fs::file_time_type::clock::now(), erreur);
    if (!erreur) break;
  }
  EXPECT_TRUE(suivi.passes(*processus, p, 5));
  EXPECT_EQ(arrete(*processus), 0);
  EXPECT_EQ(suivi.compte(refus), 2);
  EXPECT_EQ(suivi.compte(L"ERREUR"), 2);
  EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets);
  EXPECT_TRUE(fs::is_empty(dossier(p) / "EnCours"));
  EXPECT_FALSE(fs::exists(dossier(p) / "backup" / f.nom));
  EXPECT_EQ(passe(p), 0);
  verifieUneFois(p, f, "MQ-");
}

// The same over a real folder without a free inode: an ext4 of few inodes
// loop-mounted over solmek's folder, filled with hidden files. The claim
// (a rename) goes through, the mark cannot be made: one ERREUR line over 20
// passes, the file back in its folder; once inodes are freed, the file is
// imported at the next passes. Needs the right to mount a loop device.
TEST_F(Passes, AFolderWithoutAFreeInodeIsOneErrorPerStateOfTheFile) {
  reglages(0, false, 10);
  Prog const p = Prog::Solmek;
  Ext4EnBoucle const montage(dossier(p), d() / "sans-inode.img", 32);
  if (!montage.pret())
    GTEST_SKIP() << "a loop-mounted ext4 needs mkfs.ext4 and the right to mount a loop device: " << montage.raison();
  fs::create_directories(dossier(p) / "EnCours");
  fs::create_directories(dossier(p) / "backup");
  Fichier const f = fichier(p, "plein.csv", "IN-", 5, false);
  depose(p, f);
  std::vector<fs::path> remplissage;
  for (int i = 0;; ++i) {
    fs::path const chemin = dossier(p) / (".plein-" + std::to_string(i));
    int const fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      ASSERT_EQ(errno, ENOSPC) << chemin;
      break;
    }
    ::close(fd);
    remplissage.push_back(chemin);
  }
  std::wstring const refus = L"ERREUR Impossible de marquer le fichier " + chemin(p, f.nom) + L" en cours : " +
                             toUtf16(std::strerror(ENOSPC));
  Suivi suivi(journal(p));
  auto const processus = demarre(p);
  ASSERT_TRUE(suivi.passes(*processus, p, 20)) << processus->sorties();
  EXPECT_EQ(suivi.compte(refus), 1);
  for (std::size_t i = 0; i < 4 && i < remplissage.size(); ++i) fs::remove(remplissage[i]);
  EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
  EXPECT_EQ(arrete(*processus), 0);
  EXPECT_EQ(suivi.compte(refus), 1);
  verifieUneFois(p, f, "IN-");
}

// A file moved into "ImportsRates" by a copy, across file systems, the run
// stopped in the middle of the copy then killed: no part of the file
// stands in "ImportsRates", only the hidden copy; the next run removes that
// copy and moves the file there whole, under its own name. The file is one
// two runs died on (their marks beside it in "EnCours"), which goes to
// "ImportsRates" at once. The fault guarded: a truncated file in
// "ImportsRates" under the file's name, and the whole one then beside it
// under a "-1" variant. Here another file system is a fault point of the
// runs (pannes), in the next test a real one.
void Passes::deplaceEtTue(char const* pannes) {
  Prog const p = Prog::Kaldun;
  fs::path const rates = resultats(p) / "ImportsRates";
  std::string octets;
  for (int i = 0; octets.size() < 300'000; ++i) octets += "ligne " + std::to_string(i) + " d'un gros fichier\r\n";
  fs::create_directories(dossier(p) / "EnCours");
  fs::path const reclame = enCours(p, "gros.dat");
  std::ofstream(reclame, std::ios::binary) << octets;
  for (int rang = 1; rang <= 2; ++rang)
    std::ofstream(toUtf8(importfichiers::marqueDeTravail(versWide(reclame), rang)), std::ios::binary);
  auto const nomsDansRates = [&] {
    std::vector<std::string> noms;
    for (auto const& e : fs::directory_iterator(rates)) noms.push_back(e.path().filename().string());
    return noms;
  };
  std::string const pause = std::string(pannes) + (*pannes != '\0' ? "," : "") + "pause-copie";
  {
    auto const processus = demarreJusqua(p, pause.c_str());
    ASSERT_TRUE(processus);
    std::vector<std::string> const noms = nomsDansRates();
    ASSERT_EQ(noms.size(), 1U);
    EXPECT_EQ(noms[0].rfind(".deplacement-", 0), 0U) << noms[0];
    EXPECT_EQ(litFichier(reclame), octets);
    processus->signale(SIGKILL);
    processus->attends(60s);
  }
  if (*pannes != '\0') ::setenv("ZYL_PANNE", pannes, 1);
  EXPECT_EQ(passe(p), 1);
  ::unsetenv("ZYL_PANNE");
  EXPECT_EQ(nomsDansRates(), std::vector<std::string>{"gros.dat"});
  EXPECT_EQ(litFichier(rates / "gros.dat"), octets);
  EXPECT_TRUE(fs::is_empty(dossier(p) / "EnCours"));
}

TEST_F(Passes, AMoveThatCopiesKilledInTheMiddleLeavesNoPartOfTheFile) {
  fs::create_directories(resultats(Prog::Kaldun) / "ImportsRates");
  deplaceEtTue("deplacement-copie");
}

// The same with "ImportsRates" on a file system of its own (a tmpfs
// mounted over it): the rename fails with EXDEV. Needs the right to mount.
TEST_F(Passes, AMoveAcrossFileSystemsKilledInTheMiddleLeavesNoPartOfTheFile) {
  fs::path const rates = resultats(Prog::Kaldun) / "ImportsRates";
  fs::create_directories(rates);
  MontageTmpfs const montage(rates);
  if (!montage.pret()) GTEST_SKIP() << "a tmpfs mount needs the right to mount: " << montage.raison();
  deplaceEtTue("");
}

// A folder where no file may be renamed (a fault point: EROFS at each
// claim): one ERREUR line per file (tarvik and solmek: over many passes),
// nothing touched, kaldun ends with 1; once the folder takes renames again,
// every file is imported.
TEST_F(Passes, AClaimTheSystemRefusesIsAnErrorPerFileAndLosesNothing) {
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p));
    std::vector<Fichier> fichiers;
    for (std::string const nomFichier : {"a.csv", "b.csv"}) {
      fichiers.push_back(fichier(p, nomFichier, "P" + nom(p).substr(0, 1) + nomFichier.substr(0, 1) + "-", 10));
      depose(p, fichiers.back());
    }
    Suivi suivi(journal(p));
    ::setenv("ZYL_PANNE", "prise", 1);
    auto const processus = demarre(p);
    ::unsetenv("ZYL_PANNE");
    if (p == Prog::Kaldun) {
      EXPECT_EQ(processus->attends(delai(120s)), 1) << processus->sorties();
    } else {
      EXPECT_TRUE(suivi.passes(*processus, p, 10));
      EXPECT_EQ(arrete(*processus), 0);
    }
    for (Fichier const& f : fichiers) {
      EXPECT_EQ(suivi.compte(L"ERREUR Impossible de prendre le fichier " + chemin(p, f.nom) + L" : "), 1) << f.nom;
      EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets);
    }
    EXPECT_EQ(passe(p), 0);
    for (Fichier const& f : fichiers) verifie(p, f, "P" + nom(p).substr(0, 1) + f.nom.substr(0, 1) + "-", false);
  }
}

// The same over a folder mounted read-only, with its "EnCours" (each claim
// refused) and without (no "EnCours" can be made: the pass fails as for an
// invalid folder): the files stay as they were. Needs the right to mount.
TEST_F(Passes, AReadOnlyMountIsAnErrorAndLosesNothing) {
  {
    DossierTemporaire const essai("montage");
    LectureSeule const montage(essai.chemin());
    if (!montage.pret())
      GTEST_SKIP() << "a read-only bind mount needs the right to mount (root, or CAP_SYS_ADMIN): "
                   << montage.raison();
  }
  for (Prog p : TroisProgrammes) {
    std::vector<std::pair<Fichier, std::string>> fichiers;
    for (bool avecEnCours : {true, false}) {
      SCOPED_TRACE(nom(p) + (avecEnCours ? " with EnCours" : " without EnCours"));
      std::string const prefixe = "O" + nom(p).substr(0, 1) + (avecEnCours ? "E" : "S") + "-";
      Fichier const f = fichier(p, avecEnCours ? "avec.csv" : "sans.csv", prefixe, 10);
      depose(p, f);
      fichiers.emplace_back(f, prefixe);
      if (avecEnCours)
        fs::create_directories(dossier(p) / "EnCours");
      else
        fs::remove_all(dossier(p) / "EnCours");
      Suivi suivi(journal(p));
      {
        LectureSeule const montage(dossier(p));
        ASSERT_TRUE(montage.pret()) << montage.raison();
        auto const processus = demarre(p);
        if (p == Prog::Kaldun) {
          EXPECT_EQ(processus->attends(delai(120s)), 1) << processus->sorties();
        } else {
          EXPECT_TRUE(suivi.passes(*processus, p, 10));
          EXPECT_EQ(arrete(*processus), 0);
        }
      }
      if (avecEnCours) {
        for (auto const& [g, prefixeG] : fichiers)
          EXPECT_EQ(suivi.compte(L"ERREUR Impossible de prendre le fichier " + chemin(p, g.nom) + L" : "), 1) << g.nom;
      } else {
        EXPECT_GE(suivi.compte(L"ERREUR Erreur : Dossier des fichiers en cours invalide : " +
                               versWide(dossier(p) / "EnCours") + L" : "),
                  1);
        EXPECT_EQ(suivi.compte(L"ERREUR Impossible de prendre le fichier "), 0);
      }
      for (auto const& [g, prefixeG] : fichiers) {
        EXPECT_EQ(litFichier(dossier(p) / g.nom), g.octets);
        EXPECT_TRUE(stockes(p, prefixeG).empty());
      }
    }
  }
}

// A file dropped while one of the same name is still in "EnCours" (its run
// alive): no ERREUR line, kaldun ends with 0, and it is imported at a later
// pass, after the first.
TEST_F(Passes, AFileOfTheSameNameAsOneInProgressWaitsForIt) {
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p));
    std::string const lettre = nom(p).substr(0, 1);
    Fichier const premier = fichier(p, "meme.csv", "M" + lettre + "A-", 5, false);
    Fichier const second = fichier(p, "meme.csv", "M" + lettre + "B-", 5, false);
    fs::create_directories(dossier(p) / "EnCours");
    std::ofstream(enCours(p, premier.nom), std::ios::binary) << premier.octets;
    VerrouDeRun verrou(enCours(p, premier.nom));
    depose(p, second);
    Suivi suivi(journal(p));
    if (p == Prog::Kaldun) {
      EXPECT_EQ(passe(p), 0);
    } else {
      auto const processus = demarre(p);
      EXPECT_TRUE(suivi.passes(*processus, p, 5));
      EXPECT_EQ(suivi.compte(L"ERREUR"), 0);
      EXPECT_EQ(litFichier(dossier(p) / second.nom), second.octets);
      verrou.libere();
      int importes = 0;
      EXPECT_TRUE(suivi.attends(*processus, [&, termine = importTermine(chemin(p, second.nom))](std::wstring const& l) {
        return termine(l) && ++importes >= 2;
      }));
      EXPECT_EQ(arrete(*processus), 0);
    }
    EXPECT_EQ(suivi.compte(L"ERREUR"), 0);
    if (p == Prog::Kaldun) {
      EXPECT_EQ(litFichier(dossier(p) / second.nom), second.octets);
      EXPECT_TRUE(stockes(p, "M" + lettre + "B-").empty());
      verrou.libere();
      EXPECT_EQ(passe(p), 0);
    }
    EXPECT_EQ(stockes(p, "M" + lettre + "A-"), std::multiset<std::string>(premier.bons.begin(), premier.bons.end()));
    EXPECT_EQ(stockes(p, "M" + lettre + "B-"), std::multiset<std::string>(second.bons.begin(), second.bons.end()));
    EXPECT_FALSE(fs::exists(dossier(p) / second.nom));
    EXPECT_FALSE(fs::exists(enCours(p, second.nom)));
  }
}

// A CSV file of the suite rewritten between its digest and its view, its
// size and time put back (the run stopped there): what is stored is what
// was digested, and the table's digest is that of the stored bytes.
TEST_F(Passes, TheRowsStoredAreTheBytesDigested) {
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p));
    std::string const lettre = nom(p).substr(0, 1);
    Fichier const f = fichier(p, "vue.csv", "V" + lettre + "-", 5, false);
    depose(p, f);
    Suivi suivi(journal(p));
    auto const processus = demarreJusqua(p, "pause-vue");
    ASSERT_TRUE(processus);
    struct stat avant {};
    ASSERT_EQ(::stat(enCours(p, f.nom).c_str(), &avant), 0);
    std::string autre = f.octets;
    for (std::size_t i = autre.find("V" + lettre + "-"); i != std::string::npos; i = autre.find("V" + lettre + "-", i))
      autre[i] = 'W';
    {
      std::fstream flux(enCours(p, f.nom), std::ios::binary | std::ios::in | std::ios::out);
      flux << autre;
    }
    timespec const temps[2] = {avant.st_atim, avant.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, enCours(p, f.nom).c_str(), temps, 0), 0);
    processus->signale(SIGCONT);
    if (p == Prog::Kaldun) {
      EXPECT_EQ(processus->attends(delai(120s)), 0) << processus->sorties();
    } else {
      EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
      EXPECT_EQ(arrete(*processus), 0);
    }
    EXPECT_EQ(stockes(p, "V" + lettre + "-"), std::multiset<std::string>(f.bons.begin(), f.bons.end()));
    EXPECT_TRUE(stockes(p, "W" + lettre + "-").empty());
    EXPECT_EQ(base(p).connecte().valeur("SELECT (empreinte = encode(sha256(decode('" + hexadecimal(f.octets) +
                                        "', 'hex')), 'hex'))::text FROM fichierimporte WHERE nom = '" +
                                        toUtf8(chemin(p, f.nom)) + "'"),
              "true");
  }
}

// A writer that wrote half a file and holds it open, pausing longer than
// the settling delay: no pass takes it while the writer holds it; once it
// has held the file unchanged for long (ten times the settling delay, a
// minute at least), one ATTENTION line names the file, at no later pass;
// once the writer has finished, the file is stored whole once. Where the system
// grants no lease (a fault point), the settling delay alone decides, so the
// half file is taken; the writer goes on before the commit (the run stopped
// there), the look before the commit sends the file back, and it is stored
// whole once.
TEST_F(Passes, AFileHeldOpenForWritingIsStoredWholeOnce) {
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p));
    std::string const prefixe = "E" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "lent.csv", prefixe, 20);
    std::size_t const moitie = apresLignes(f.octets, 10);
    std::ofstream ecrivain = ecrit(p, f, moitie);
    // The writer pauses for long: its file's time put back two hours.
    auto const pause = [&] {
      fs::last_write_time(dossier(p) / f.nom, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    std::wstring const attente = L"ATTENTION Fichier " + chemin(p, f.nom) +
                                 L" ouvert en écriture sans changer depuis plus de 60 s : il sera importé une fois fermé";
    Suivi suivi(journal(p));
    if (p == Prog::Kaldun) {
      EXPECT_EQ(passe(p), 0);
      EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets.substr(0, moitie));
      EXPECT_TRUE(stockes(p, prefixe).empty());
      EXPECT_EQ(suivi.compte(attente), 0);
      pause();
      EXPECT_EQ(passe(p), 0);
      EXPECT_EQ(suivi.compte(attente), 1);
      ecrivain << f.octets.substr(moitie);
      ecrivain.close();
      EXPECT_EQ(passe(p), 0);
    } else {
      auto const processus = demarre(p);
      EXPECT_TRUE(suivi.passes(*processus, p, 5));
      EXPECT_EQ(litFichier(dossier(p) / f.nom), f.octets.substr(0, moitie));
      EXPECT_TRUE(stockes(p, prefixe).empty());
      EXPECT_EQ(suivi.compte(attente), 0);
      pause();
      EXPECT_TRUE(suivi.passes(*processus, p, 10));
      EXPECT_EQ(suivi.compte(attente), 1);
      ecrivain << f.octets.substr(moitie);
      ecrivain.close();
      EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
      EXPECT_EQ(arrete(*processus), 0);
    }
    // Its only ATTENTION line: one line for the long pause, whatever the
    // passes, and none for a writer still at work.
    EXPECT_EQ(suivi.compte(L"ATTENTION Fichier "), 1);
    EXPECT_EQ(suivi.compte(attente), 1);
    verifieUneFois(p, f, prefixe);
  }
  for (Prog p : TroisProgrammes) {
    SCOPED_TRACE(nom(p) + " without leases");
    std::string const prefixe = "B" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "bail.csv", prefixe, 20);
    std::size_t const moitie = apresLignes(f.octets, 10);
    std::ofstream ecrivain = ecrit(p, f, moitie);
    Suivi suivi(journal(p));
    auto const processus = demarreJusqua(p, "bail,pause-validation");
    ASSERT_TRUE(processus);
    ecrivain << f.octets.substr(moitie);
    ecrivain.close();
    processus->signale(SIGCONT);
    if (p == Prog::Kaldun) {
      EXPECT_EQ(processus->attends(delai(120s)), 0) << processus->sorties();
      EXPECT_EQ(passe(p), 0);
    } else {
      EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
      EXPECT_EQ(arrete(*processus), 0);
    }
    EXPECT_EQ(suivi.compte(L"ATTENTION Fichier " + chemin(p, f.nom) +
                           L" modifié pendant son importation : repris au passage suivant"),
              1);
    verifieUneFois(p, f, prefixe);
  }
}

// A program started with a descriptor open for writing on a file of its
// folder, inherited from the shell that started it: once the outside
// writer is done, the file is imported. The fault guarded: the program's
// own copy of the descriptor refusing it the file's read lease for as long
// as it runs.
TEST_F(Passes, AnInheritedWritingDescriptorDoesNotHoldAFileBack) {
  Prog const p = Prog::Kaldun;
  Fichier const f = fichier(p, "herite.csv", "HK-", 5, false);
  fs::path const fichierEcrit = depose(p, f);
  ProcessusProgramme processus("/bin/sh",
                               {"-c", "exec \"$0\" \"$1\" 3>>\"$2\"", programme(nom(p)).string(), racine(p).string(),
                                fichierEcrit.string()},
                               d() / "travail");
  EXPECT_EQ(processus.attends(delai(120s)), 0) << processus.sorties();
  verifieUneFois(p, f, "HK-");
}

// solmek stopped before its commit (a frozen or cut-off workstation),
// holding the open note its file groups onto: the server ends its session
// once it sat idle for the bound ("zyl.inactivite_import", here 2 s), the
// note is free again for the clerks while the run is still stopped (only
// the server can have let go), and when the run goes on its file is
// imported whole at the next pass, the parcels on that note. The fault
// guarded: the server kept the session and its locks for as long as it
// took to learn that the client was gone (hours with the system's
// defaults), and the note form and the closing of the note waited as long.
TEST_F(Passes, ASolmekStoppedBeforeItsCommitLetsGoOfItsNotesWithinTheIdleBound) {
  Prog const p = Prog::Solmek;
  reglages(0, false);
  base_.connecte().execute("ALTER DATABASE " + base_.nom() + " SET zyl.inactivite_import = '2s'");
  auto const gel = [](int) { return std::string("GEL"); };
  depose(p, fichier(p, "veille.csv", "GV-", 3, false, gel));
  ASSERT_EQ(passe(p), 0);
  std::string const note =
      base_.connecte().valeur("SELECT max(idlv) FROM conteneur WHERE numero LIKE 'GV-%'").value_or("");
  ASSERT_FALSE(note.empty());

  Fichier const f = fichier(p, "gel.csv", "GF-", 20, true, gel);
  depose(p, f);
  Suivi suivi(journal(p));
  auto const processus = demarreJusqua(p, "pause-validation");
  ASSERT_TRUE(processus);
  EXPECT_FALSE(libre(p, "SELECT 1 FROM lv WHERE id = " + note)) << "the stopped run held no lock on its note";
  EXPECT_TRUE(libereParLeServeur(*processus, p, "SELECT 1 FROM lv WHERE id = " + note));

  processus->signale(SIGCONT);
  EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, f.nom))));
  EXPECT_EQ(arrete(*processus), 0);
  verifieUneFois(p, f, "GF-");
  EXPECT_EQ(base_.connecte().valeur("SELECT count(*) FROM conteneur WHERE numero LIKE 'GF-%' AND idlv = " + note),
            std::to_string(f.bons.size()));
}

// solmek and tarvik frozen while they print the labels of a file they
// imported (stopped in the drawing of the labels they stamped, a fault
// point of test builds): the server ends the session once the printing's
// transaction sat idle for the bound, so that the labels they stamped are
// free again while the run is still stopped, and no longer stamped; when
// the run goes on, the job it was drawing is never sent, and the labels
// print once, at the next pass (tarvik's with the next file of that
// SIRET). The fault guarded: the printing's transaction had no bound, and
// a run frozen while it printed held its parcels for as long as the server
// kept its session (hours), a clerk's printing of them waiting as long.
TEST_F(Passes, AProgramFrozenWhileItPrintsLetsGoOfItsLabelsAndPrintsThemLater) {
  reglages(0, true);
  for (Prog const p : {Prog::Solmek, Prog::Tarvik}) {
    SCOPED_TRACE(nom(p));
    bool const tarvik = p == Prog::Tarvik;
    base(p).connecte().execute("ALTER DATABASE " + base(p).nom() + " SET zyl.inactivite_import = '2s'");
    std::string const prefixe = tarvik ? "GT-" : "GS-";
    Fichier const f = fichier(p, "gel-impression.csv", prefixe, 10, false);
    depose(p, f);
    Suivi suivi(journal(p));
    auto const processus = demarreJusqua(p, "gel-impression");
    ASSERT_TRUE(processus);
    std::string const etiquettes =
        std::string(tarvik ? "FROM exp.um WHERE codebarres" : "FROM conteneur WHERE numero") + " LIKE '" + prefixe + "%'";
    std::string const stampees = "SELECT count(*) " + etiquettes + " AND dateimpression IS NOT NULL";
    EXPECT_FALSE(libre(p, "SELECT 1 " + etiquettes)) << "the frozen printing held no lock on its labels";
    EXPECT_TRUE(libereParLeServeur(*processus, p, "SELECT 1 " + etiquettes));
    EXPECT_EQ(base(p).connecte().valeur(stampees), "0");

    processus->signale(SIGCONT);
    std::vector<std::string> imprimees = f.bons;
    if (tarvik) {
      // The next file of the SIRET prints them, with its own.
      EXPECT_TRUE(suivi.attends(*processus, [&](std::wstring const& l) {
        return l == L"ERREUR Impression des étiquettes impossible pour le siret " + versWide(Siret);
      }));
      Fichier const suivant = fichier(p, "apres-gel.csv", "GU-", 5, false);
      depose(p, suivant);
      EXPECT_TRUE(suivi.attends(*processus, importTermine(chemin(p, suivant.nom))));
      imprimees.insert(imprimees.end(), suivant.bons.begin(), suivant.bons.end());
    } else {
      int impressions = 0;
      EXPECT_TRUE(suivi.attends(*processus, [&](std::wstring const& l) {
        return l == L"INFO Impression terminée." && ++impressions == 2;
      }));
      EXPECT_EQ(suivi.compte(L"ERREUR Impression des étiquettes impossible sur l'imprimante Colis"), 1);
    }
    EXPECT_EQ(arrete(*processus), 0);
    verifie(p, f, prefixe, false);
    verifieEtiquettes(p, imprimees);
    EXPECT_EQ(base(p).connecte().valeur(stampees), std::to_string(f.bons.size()));
  }
}

// frelis frozen while it prints the notes it stamped (stopped in the
// drawing, a fault point of test builds): the server ends its session once
// the printing's transaction sat idle for the bound
// ("zyl.inactivite_import", here 2 s), so that the notes are free again
// and no longer stamped while the run is still stopped; when it goes on,
// the job it was drawing is never sent, and the next run prints each note
// once. The fault guarded: the printing's transaction had no bound, and a
// frelis frozen or cut off while it printed held its notes for as long as
// the server kept its session (hours), kaldun's parcels for those notes
// and a shipper's reprint of them waiting as long.
TEST_F(Passes, AFrelisFrozenWhileItPrintsLetsGoOfItsNotesAndPrintsThemLater) {
  BaseDeTest& depot = base(Prog::Kaldun);
  depot.connecte().execute("ALTER DATABASE " + depot.nom() + " SET zyl.inactivite_import = '2s'");
  std::vector<std::string> const numeros = deposeNotes("gel-frelis.csv", "FRG", 5);
  ASSERT_EQ(passe(Prog::Kaldun), 0);
  std::string const notes = "FROM lv WHERE numero LIKE 'FRG%'";
  std::string const stampees = "SELECT count(*) " + notes + " AND dateimpression IS NOT NULL";
  ASSERT_EQ(depot.connecte().valeur("SELECT count(*) " + notes), "5");

  auto const processus = demarreJusqua("frelis", racine(Prog::Kaldun), "gel-impression");
  ASSERT_TRUE(processus);
  EXPECT_FALSE(libre(Prog::Kaldun, "SELECT 1 " + notes)) << "the frozen printing held no lock on its notes";
  EXPECT_TRUE(libereParLeServeur(*processus, Prog::Kaldun, "SELECT 1 " + notes));
  EXPECT_EQ(depot.connecte().valeur(stampees), "0");
  processus->signale(SIGCONT);
  EXPECT_TRUE(processus->attends(delai(120s)).has_value()) << processus->sorties();
  EXPECT_EQ(depot.connecte().valeur(stampees), "0") << "stamped by a run whose job was never sent";
  EXPECT_EQ(imprime("Depot").first.find("FRG"), std::string::npos) << "the frozen run's job was sent";

  ProcessusProgramme suivant(programme("frelis"), {racine(Prog::Kaldun).string()}, d() / "travail");
  EXPECT_EQ(suivant.attends(delai(120s)), 0) << suivant.sorties();
  EXPECT_EQ(depot.connecte().valeur(stampees), "5");
  uneFoisChacun(imprime("Depot").first, numeros);
}

// A file left in "EnCours" whose content no pass can import (solmek: a file
// of type "lv"; tarvik: a file no plug-in converts), a good file of its
// name waiting in the folder, over 40 passes: one ERREUR line for its
// content, the file kept once in "ImportsRates" with its line, one backup
// copy per content (solmek), and the good file stored once. The fault
// guarded: the file converted, logged and copied again at every pass, and
// the good one never taken.
TEST_F(Passes, AFileInProgressNoPassCanImportGivesWayToTheFileOfItsName) {
  reglages(0, false, 10);
  for (Prog p : {Prog::Tarvik, Prog::Solmek}) {
    SCOPED_TRACE(nom(p));
    std::string const prefixe = "G" + nom(p).substr(0, 1) + "-";
    std::string const nomFichier = p == Prog::Solmek ? "lot.csv" : "lot.dat";
    Fichier bon = fichier(p, nomFichier, prefixe, 5, false);
    std::string mauvais = "PAS UN FICHIER DE LA SUITE\r\n";
    std::wstring refus = L"ERREUR Erreur inconnue lors de la traduction de " + chemin(p, nomFichier) + L" : ?";
    if (p == Prog::Solmek) {
      mauvais = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nlv\r\nnumero\r\nN1\r\n";
      refus = L"ERREUR Impossible d'importer " + chemin(p, nomFichier) +
              L" car la traduction a créé un fichier de type lv : ?";
    } else {
      bon.octets = "ETRANGER\r\n" + bon.octets;  // converted by the plug-in
    }
    fs::create_directories(dossier(p) / "EnCours");
    std::ofstream(enCours(p, nomFichier), std::ios::binary) << mauvais;
    depose(p, bon);
    fs::path const secours = dossier(p) / "backup" / nomFichier;
    auto const copie = [&] { return inodeDe(secours); };

    Suivi suivi(journal(p));
    auto const processus = demarre(p);
    ASSERT_TRUE(suivi.passes(*processus, p, 20)) << processus->sorties();
    ino_t const copieApres20 = copie();
    EXPECT_TRUE(suivi.passes(*processus, p, 20));
    EXPECT_EQ(arrete(*processus), 0);
    EXPECT_EQ(suivi.compte(refus), 1);
    EXPECT_EQ(suivi.compte(L"ERREUR Fichier " + chemin(p, nomFichier) + L" inimportable : conservé dans ImportsRates"), 1);
    EXPECT_EQ(litFichier(resultats(p) / "ImportsRates" / nomFichier), mauvais);
    EXPECT_EQ(stockes(p, prefixe), std::multiset<std::string>(bon.bons.begin(), bon.bons.end()));
    EXPECT_FALSE(fs::exists(dossier(p) / nomFichier));
    EXPECT_FALSE(fs::exists(enCours(p, nomFichier)));
    if (p == Prog::Solmek) {
      EXPECT_EQ(litFichier(secours), bon.octets);
      EXPECT_EQ(copie(), copieApres20);
    }
  }
}

// A duplicate tarvik cannot move into a full "ImportsRates" (a small tmpfs
// mounted over it and filled), over twenty passes: one ERREUR line saying
// so, the file whole in "EnCours", not counted; once there is room, it goes
// there whole, with its ATTENTION line and its end line. Needs the right to
// mount. The fault guarded: an ATTENTION and an ERREUR line at every pass.
TEST_F(Passes, ADuplicateThatCannotBeMovedIsOneLineAndGoesWholeOnceThereIsRoom) {
  reglages(0, false, 10);
  Prog const p = Prog::Tarvik;
  Fichier const f = fichier(p, "unites.csv", "DT-", 10);
  depose(p, f);
  EXPECT_EQ(passe(p), 0);
  verifie(p, f, "DT-", false);
  std::string const date =
      base(p).connecte().valeur("SELECT to_char(dateimport, 'DD/MM/YYYY HH24:MI:SS') FROM fichierimporte").value_or("");
  fs::path const rates = resultats(p) / "ImportsRates";
  MontageTmpfs const montage(rates, "256k");
  if (!montage.pret()) GTEST_SKIP() << "a tmpfs mount needs the right to mount: " << montage.raison();
  fs::path const remplissage = rates / ".remplissage";
  {
    int const fd = ::open(remplissage.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    std::string const bloc(4096, 'x');
    while (::write(fd, bloc.data(), bloc.size()) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }
  Fichier copie = f;
  copie.nom = "copie.csv";
  depose(p, copie);
  std::wstring const refus = L"ERREUR Fichier " + chemin(p, copie.nom) + L" déjà importé le " + toUtf16(date) +
                             L" : impossible de le conserver dans ImportsRates (" + toUtf16(std::strerror(ENOSPC)) +
                             L"), il reste en cours";
  std::wstring const doublon = L"ATTENTION " + chemin(p, copie.nom) + L" : Fichier déjà importé le " + toUtf16(date);
  Suivi suivi(journal(p));
  auto const processus = demarre(p);
  ASSERT_TRUE(suivi.passes(*processus, p, 20)) << processus->sorties();
  EXPECT_EQ(suivi.compte(refus), 1);
  EXPECT_EQ(suivi.compte(doublon), 0);
  EXPECT_EQ(suivi.compte(L"INFO 1 fichier dont l'import a raté. "), 0);
  EXPECT_EQ(litFichier(enCours(p, copie.nom)), copie.octets);

  fs::remove(remplissage);
  EXPECT_TRUE(suivi.attends(*processus, [&](std::wstring const& l) {
    return l.starts_with(L"INFO Importation de " + chemin(p, copie.nom) + L" non effectuée : fichier déjà importé");
  }));
  EXPECT_EQ(arrete(*processus), 0);
  EXPECT_EQ(suivi.compte(doublon), 1);
  EXPECT_EQ(suivi.compte(refus), 1);
  EXPECT_FALSE(fs::exists(enCours(p, copie.nom)));
  int copies = 0;
  for (auto const& e : fs::directory_iterator(rates))
    if (litFichier(e.path()) == copie.octets) ++copies;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(stockes(p, "DT-"), std::multiset<std::string>(f.bons.begin(), f.bons.end()));
}

// Files no pass can import (no plug-in converts one, the other is of a type
// the program refuses), over a hundred passes of tarvik and of solmek: one
// ERREUR line each and one backup copy (solmek); touched, the first is tried
// once more. Then the server stops for twenty passes: a good file dropped
// meanwhile is tried at every pass and imported at the first pass after the
// server is back.
TEST_F(Passes, FilesNoPassCanImportAreSetAsideWhileServerFailuresAreTriedAgain) {
  reglages(0, false, 10);
  for (Prog p : {Prog::Tarvik, Prog::Solmek}) {
    SCOPED_TRACE(nom(p));
    // The program reaches the server through a relay that can stand for a
    // stopped server.
    auto const relais = Relais::versSocket(BaseDeTest::hote() + "/.s.PGSQL." + BaseDeTest::port());
    fs::path const params = racine(p) / "conf" / "params.xml";
    std::string texte = litFichier(params);
    std::string const serveur = "<Serveur>" + BaseDeTest::hote() + "</Serveur><Port>" + BaseDeTest::port() + "</Port>";
    ASSERT_NE(texte.find(serveur), std::string::npos) << texte;
    texte.replace(texte.find(serveur), serveur.size(),
                  "<Serveur>127.0.0.1</Serveur><Port>" + std::to_string(relais->port()) + "</Port>");
    std::ofstream(params, std::ios::binary) << texte;

    fs::path const inconnu = dossier(p) / "inconnu.txt";
    std::ofstream(inconnu, std::ios::binary) << "PAS UN FICHIER DE LA SUITE\r\n";
    std::ofstream(dossier(p) / "notes.csv", std::ios::binary)
        << "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nlv\r\nnumero\r\nN1\r\n";
    std::wstring const intraduisible =
        L"ERREUR Erreur inconnue lors de la traduction de " + versWide(inconnu) + L" : ?";
    std::wstring const refuse = L"ERREUR Impossible d'importer " + chemin(p, "notes.csv") +
                                L" car la traduction a créé un fichier de type lv : ?";
    fs::path const secours = dossier(p) / "backup" / "inconnu.txt";
    auto const copie = [&] { return inodeDe(secours); };

    Suivi suivi(journal(p));
    auto const processus = demarre(p);
    ASSERT_TRUE(suivi.passes(*processus, p, 100)) << processus->sorties();
    EXPECT_EQ(suivi.compte(intraduisible), 1);
    EXPECT_EQ(suivi.compte(refuse), 1);
    ino_t const premiereCopie = copie();
    if (p == Prog::Solmek) {
      EXPECT_NE(premiereCopie, 0U);
    }
    EXPECT_TRUE(fs::exists(inconnu));

    fs::last_write_time(inconnu, fs::file_time_type::clock::now());
    EXPECT_TRUE(suivi.passes(*processus, p, 20));
    EXPECT_EQ(suivi.compte(intraduisible), 2);
    EXPECT_EQ(suivi.compte(refuse), 1);
    if (p == Prog::Solmek) {
      EXPECT_NE(copie(), premiereCopie);
    }
    ino_t const secondeCopie = copie();

    relais->arrete(true);
    EXPECT_TRUE(suivi.passes(*processus, p, 5));
    std::string const prefixe = "S" + nom(p).substr(0, 1) + "-";
    Fichier const bon = fichier(p, "bon.csv", prefixe, 5, false);
    depose(p, bon);
    EXPECT_TRUE(suivi.passes(*processus, p, 15));
    EXPECT_TRUE(stockes(p, prefixe).empty());
    EXPECT_TRUE(fs::exists(dossier(p) / bon.nom) || fs::exists(enCours(p, bon.nom)));
    relais->arrete(false);
    // Lines written before the server came back.
    suivi.lignes();
    int passes = 0;
    bool importe = false;
    EXPECT_TRUE(suivi.attends(*processus, [&, termine = importTermine(chemin(p, bon.nom))](std::wstring const& l) {
      if (Suivi::debutDePasse(p, l)) ++passes;
      importe = importe || termine(l);
      return importe || passes >= 3;
    }));
    EXPECT_TRUE(importe);
    EXPECT_LE(passes, 1);
    EXPECT_EQ(arrete(*processus), 0);
    EXPECT_EQ(stockes(p, prefixe), std::multiset<std::string>(bon.bons.begin(), bon.bons.end()));
    EXPECT_EQ(suivi.compte(intraduisible), 2);
    EXPECT_EQ(suivi.compte(refuse), 1);
    EXPECT_EQ(copie(), secondeCopie);
  }
}

}  // namespace
}  // namespace zyl::test
