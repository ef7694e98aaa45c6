// The harness of the unattended imports' process tests: the real kaldun,
// tarvik and solmek (and frelis) as processes on the sample folders of
// scripts/echantillons, over fresh copies of the carrier and multi-carrier
// databases; files of each program's rows (some bad), the programs' logs
// read as they grow, and what must hold once a file is imported: every good
// row stored once, every bad row once in "ImportsRates" and its line named
// in the log, no label printed twice.
//
// The files hold ZYL_REPRISES_LIGNES rows (200 by default, 2,000 with
// ZYL_REPRISES_COMPLET set).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/test/Programme.h"
#include "zyl/test/Soutien.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"
#include "zylwin/text.h"

namespace zyl::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline constexpr char const* Siret = "90000000400012";

inline int taille(char const* variable, int ci, int complet) {
  if (char const* valeur = std::getenv(variable)) return std::stoi(valeur);
  return std::getenv("ZYL_REPRISES_COMPLET") != nullptr ? complet : ci;
}
inline int lignesFichier() { return taille("ZYL_REPRISES_LIGNES", 200, 2000); }
// How long a wait may last: the complete form's files are ten times longer,
// and a pass over one of them, labels printed, takes that much longer under
// the sanitizers.
inline std::chrono::seconds delai(std::chrono::seconds ci) {
  return std::getenv("ZYL_REPRISES_COMPLET") == nullptr ? ci : ci * 10;
}
enum class Prog { Kaldun, Tarvik, Solmek };

// A file of one program's rows: every 50th row (from the 8th) bad, in turn
// a negative weight, a weight that is no number, a bare tab that moves the
// later cells, and for the depot a blank sender reference.
struct Fichier {
  std::string nom;
  std::string octets;
  std::vector<std::string> bons;
  std::map<std::string, int> mauvais;  // number → line of the file
  int lignes = 0;
};

inline std::string const EnTete = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nconteneur\r\n";

inline Fichier fichier(Prog p, std::string const& nom, std::string const& prefixe, int lignes, bool avecMauvais = true,
                std::function<std::string(int)> const& destinataire = {}) {
  Fichier f;
  f.nom = nom;
  f.lignes = lignes;
  switch (p) {
    case Prog::Kaldun:
      f.octets = EnTete + "expediteur_reference;destinataire_nom;destinataire_ligne1;destinataire_codepostal;"
                          "destinataire_ville;poids;numero\r\n";
      break;
    case Prog::Tarvik:
      f.octets = EnTete + "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                          "tournee;codebarres\r\n";
      break;
    case Prog::Solmek:
      f.octets = EnTete + "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                          "numero;tag\r\n";
      break;
  }
  for (int i = 1; i <= lignes; ++i) {
    char numero[32];
    std::snprintf(numero, sizeof numero, "%s%06d", prefixe.c_str(), i);
    int const genre = i % 50 == 8 && avecMauvais ? (i / 50) % (p == Prog::Kaldun ? 4 : 3) + 1 : 0;
    std::string const poids = genre == 1 ? "-5" : genre == 2 ? "lourd" : "1,5";
    std::string const nomDestinataire = destinataire ? destinataire(i) : std::string("DEST ") + numero;
    std::string const dest = genre == 3 ? "DEST\t" + std::string(numero) : nomDestinataire;
    std::string ligne;
    switch (p) {
      case Prog::Kaldun:
        ligne = std::string(genre == 4 ? "  " : "EXP001") + ";" + dest + ";2 RUE DU PORT;13002;MARSEILLE;" + poids +
                ";" + numero;
        break;
      case Prog::Tarvik:
        ligne = dest + ";1 QUAI;13002;MARSEILLE;" + poids + ";RAMASSE 1;" + numero;
        break;
      case Prog::Solmek:
        ligne = dest + ";2 RUE DU PORT;69002;LYON;" + poids + ";" + numero + ";carton#Colis";
        break;
    }
    f.octets += ligne + "\r\n";
    if (genre == 0)
      f.bons.push_back(numero);
    else
      f.mauvais.emplace(numero, 7 + i);
  }
  return f;
}

// The log of a program, read as it grows. A program archives its log at
// its start when it is too long: a new file starts again from its first
// line, and the archives (the same stem, ".log") keep the older lines.
class Journal {
 public:
  explicit Journal(fs::path chemin) : chemin_(std::move(chemin)) {}
  // The lines written since the last call (without their time stamp).
  std::vector<std::wstring> nouvelles() {
    std::ifstream flux(chemin_, std::ios::binary);
    struct stat etat {};
    if (!flux || ::stat(chemin_.c_str(), &etat) != 0) return {};
    if (etat.st_ino != inode_) {
      inode_ = etat.st_ino;
      lu_ = 0;
    }
    flux.seekg(static_cast<std::streamoff>(lu_));
    std::string texte((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    std::size_t const fin = texte.rfind('\n');
    if (fin == std::string::npos) return {};
    lu_ += fin + 1;
    return decoupe(texte.substr(0, fin + 1));
  }
  // Every line of the log and of its archives.
  std::vector<std::wstring> toutes() const {
    std::vector<std::wstring> lignes;
    std::string const souche = chemin_.stem().string();
    for (auto const& e : fs::directory_iterator(chemin_.parent_path())) {
      std::string const nom = e.path().filename().string();
      if (nom.rfind(souche, 0) != 0 || e.path().extension() != ".log") continue;
      std::vector<std::wstring> const l = decoupe(litFichier(e.path()));
      lignes.insert(lignes.end(), l.begin(), l.end());
    }
    return lignes;
  }

 private:
  static std::vector<std::wstring> decoupe(std::string const& texte) {
    std::vector<std::wstring> lignes;
    std::istringstream l(texte);
    for (std::string ligne; std::getline(l, ligne);) {
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      std::wstring const w = zylwin::latin1VersWide(ligne);
      std::size_t const date = w.find(L"] ");
      lignes.push_back(date == std::wstring::npos ? w : w.substr(date + 2));
    }
    return lignes;
  }

  fs::path chemin_;
  std::size_t lu_ = 0;
  ino_t inode_ = 0;
};


// A file's device and inode as the table "fichierimporte" writes them, and
// whether the file system keeps its birth time.
struct IdentiteFichier {
  std::string appareil;
  std::string inode;
  bool naissance = false;
};
inline IdentiteFichier identiteDe(fs::path const& chemin) {
  struct statx x {};
  EXPECT_EQ(::statx(AT_FDCWD, chemin.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &x), 0) << chemin;
  return {std::to_string(makedev(x.stx_dev_major, x.stx_dev_minor)), std::to_string(x.stx_ino),
          (x.stx_mask & STATX_BTIME) != 0};
}

// An ext4 file system of its own, from an image file, mounted (loop) over a
// folder for the object's life: 128-byte inodes, too small for a birth
// time, and, when asked, few inodes. Needs mkfs.ext4 and the right to
// mount a loop device (root, or CAP_SYS_ADMIN): pret() says whether it is
// mounted, raison() why not.
class Ext4EnBoucle {
 public:
  Ext4EnBoucle(fs::path dossier, fs::path const& image, int inodes = 0) : dossier_(std::move(dossier)) {
    fs::create_directories(dossier_);
    std::ofstream(image, std::ios::binary);
    fs::resize_file(image, 8 << 20);
    std::vector<std::string> mkfs = {"mkfs.ext4", "-q", "-F", "-I", "128"};
    if (inodes > 0) mkfs.insert(mkfs.end(), {"-N", std::to_string(inodes)});
    mkfs.push_back(image.string());
    int code = -1;
    std::string sortie = lance(mkfs, &code);
    if (code == 0) sortie = lance({"mount", "-o", "loop", image.string(), dossier_.string()}, &code);
    monte_ = code == 0;
    if (!monte_) raison_ = sortie;
  }
  ~Ext4EnBoucle() {
    if (monte_ && ::umount2(dossier_.c_str(), 0) != 0) ::umount2(dossier_.c_str(), MNT_DETACH);
  }
  Ext4EnBoucle(Ext4EnBoucle const&) = delete;
  Ext4EnBoucle& operator=(Ext4EnBoucle const&) = delete;

  bool pret() const { return monte_; }
  std::string const& raison() const { return raison_; }

 private:
  fs::path dossier_;
  bool monte_ = false;
  std::string raison_;
};

// Whether the process stopped itself (SIGSTOP).
inline bool estArrete(pid_t pid) {
  std::ifstream flux("/proc/" + std::to_string(pid) + "/stat");
  std::string texte;
  std::getline(flux, texte);
  std::size_t const fin = texte.rfind(')');
  return fin != std::string::npos && fin + 2 < texte.size() && texte[fin + 2] == 'T';
}

class BancImports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outilsPdfDisponibles());
    fs::path const source(std::getenv("ZYL_SOURCE_DIR"));
    fs::path const bin(std::getenv("ZYL_BIN_DIR"));
    int code = -1;
    std::string const sortie =
        lance({(source / "scripts" / "echantillons").string(), d().string(), "--base", base_.nom(), "--base-mt",
               multi_.nom(), "--serveur", BaseDeTest::hote(), "--port", BaseDeTest::port(), "--role",
               BaseDeTest::utilisateur(), "--periode", "100", "--filtre",
               (fs::path(std::getenv("ZYL_FILTRES_ESSAI")) / "d_convertit.so").string(), "--chiffre",
               (bin / "zylchiffre").string()},
              &code);
    ASSERT_EQ(code, 0) << sortie;
    std::string imprimantes;
    for (char const* nom : {"Depot", "Etiquettes", "Colis"})
      imprimantes += (imprimantes.empty() ? "" : ";") + std::string(nom) + "=" + (d() / "imprimantes" / nom).string();
    ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
    // The samples' files give way to the cases' own.
    for (Prog p : {Prog::Kaldun, Prog::Tarvik, Prog::Solmek}) {
      for (auto const& e : fs::directory_iterator(dossier(p)))
        if (e.is_regular_file()) fs::remove(e.path());
    }
    reglages(0);
  }
  void TearDown() override { ::unsetenv("ZYL_PDF_PRINTERS"); }

  fs::path d() const { return dossier_.chemin() / "d"; }
  static std::string nom(Prog p) { return p == Prog::Kaldun ? "kaldun" : p == Prog::Tarvik ? "tarvik" : "solmek"; }
  fs::path racine(Prog p) const {
    return d() / (p == Prog::Kaldun ? "depot" : p == Prog::Tarvik ? "multitransporteur" : "chargeur");
  }
  // Where the program finds its files.
  fs::path dossier(Prog p) const {
    return p == Prog::Kaldun ? racine(p) / "imports" : p == Prog::Tarvik ? racine(p) / "import" / Siret
                                                                         : racine(p) / "import";
  }
  fs::path resultats(Prog p) const { return racine(p) / "imports"; }
  fs::path journal(Prog p) const { return racine(p) / "logs" / (nom(p) + ".log"); }
  BaseDeTest& base(Prog p) { return p == Prog::Tarvik ? multi_ : base_; }

  // The programs' settings: every line at INFO and up, the log as long as
  // it may be, a pass every periode ms for the window programs, the settling
  // delay given, labels printed or not.
  void reglages(int delai, bool etiquettes = true, int periode = 100) const {
    ecritReglages(racine(Prog::Kaldun) / "conf" / "kaldun.xml", "kaldun.xml", communReglages(delai));
    reglagesTarvik(racine(Prog::Tarvik), delai, etiquettes, periode);
    ecritReglages(racine(Prog::Solmek) / "conf" / "solmek.xml", "solmek.xml",
                  communReglages(delai) + "<chemin>" + dossier(Prog::Solmek).string() + "</chemin><periode>" +
                      std::to_string(periode) + "</periode><impressionEtiquettes>" + (etiquettes ? "1" : "0") +
                      "</impressionEtiquettes><imprimanteDansConteneurTag>1</imprimanteDansConteneurTag>"
                      "<etatEtiquette>etiquette.xml</etatEtiquette>");
  }
  // tarvik's settings in a data root (the samples', or another
  // workstation's copy of it): its SIRET folders in that root's "import".
  static void reglagesTarvik(fs::path const& racineTarvik, int delai, bool etiquettes = true, int periode = 100) {
    ecritReglages(racineTarvik / "conf" / "tarvik.xml", "tarvik.xml",
                  communReglages(delai) + "<chemin>" + (racineTarvik / "import").string() + "</chemin><periode>" +
                      std::to_string(periode) + "</periode><impressionEtiquettes>" + (etiquettes ? "1" : "0") +
                      "</impressionEtiquettes>");
  }
  static std::string communReglages(int delai) {
    return "<niveauLogMini>1</niveauLogMini><tailleMaxiJournal>1024576</tailleMaxiJournal><delaiStabilite>" +
           std::to_string(delai) + "</delaiStabilite>";
  }
  static void ecritReglages(fs::path const& chemin, std::string const& racineXml, std::string const& contenu) {
    std::ofstream(chemin, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << racineXml << ">"
                                            << contenu << "</" << racineXml << ">\n";
  }

  fs::path depose(Prog p, Fichier const& f) const {
    fs::path const chemin = dossier(p) / f.nom;
    std::ofstream(chemin, std::ios::binary) << f.octets;
    return chemin;
  }

  std::unique_ptr<ProcessusProgramme> demarre(Prog p) const {
    return std::make_unique<ProcessusProgramme>(programme(nom(p)), std::vector<std::string>{racine(p).string()},
                                                d() / "travail");
  }

  // The program started with the fault points given, stopped at the first
  // one it reached (null when it ended first).
  std::unique_ptr<ProcessusProgramme> demarreJusqua(Prog p, char const* pannes) const {
    return demarreJusqua(nom(p), racine(p), pannes);
  }
  // The same for any program of the suite, over that data root.
  std::unique_ptr<ProcessusProgramme> demarreJusqua(std::string const& nomProgramme, fs::path const& racineProgramme,
                                                    char const* pannes) const {
    ::setenv("ZYL_PANNE", pannes, 1);
    auto processus = std::make_unique<ProcessusProgramme>(
        programme(nomProgramme), std::vector<std::string>{racineProgramme.string()}, d() / "travail");
    ::unsetenv("ZYL_PANNE");
    auto const fin = std::chrono::steady_clock::now() + delai(180s);
    while (!estArrete(processus->pid())) {
      if (processus->attends(0s) || std::chrono::steady_clock::now() > fin) {
        ADD_FAILURE() << nomProgramme << " did not stop at " << pannes << "\n" << processus->sorties();
        return nullptr;
      }
      std::this_thread::sleep_for(5ms);
    }
    return processus;
  }

  // The program started with the fault points given and killed (SIGKILL)
  // where it stopped; whether it stopped there.
  bool tueA(Prog p, std::string const& pannes) const {
    auto const processus = demarreJusqua(p, pannes.c_str());
    if (!processus) return false;
    processus->signale(SIGKILL);
    processus->attends(std::chrono::seconds(60));
    return true;
  }

  // Starts the program and waits until a line of its log satisfies the
  // condition (or the program ends): whether one did.
  static bool attends(ProcessusProgramme& processus, Journal& journal,
                      std::function<bool(std::wstring const&)> const& condition) {
    auto const fin = std::chrono::steady_clock::now() + delai(300s);
    while (std::chrono::steady_clock::now() < fin) {
      for (std::wstring const& ligne : journal.nouvelles())
        if (condition(ligne)) return true;
      if (processus.attends(0s)) return false;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // One complete pass of the program; its exit code. A window program is
  // stopped by SIGTERM once its next pass has started.
  int passe(Prog p) {
    Journal j(journal(p));
    j.nouvelles();
    auto const processus = demarre(p);
    if (p != Prog::Kaldun) {
      std::wstring const debut = p == Prog::Tarvik ? L"INFO Tentative d'importation..."
                                                   : L"INFO Tentative d'importation automatique du dossier " +
                                                         versWide(dossier(p)) + L"...";
      int passes = 0;
      attends(*processus, j, [&](std::wstring const& l) { return l == debut && ++passes == 2; });
      processus->signale(SIGTERM);
    }
    std::optional<int> const code = processus->attends(delai(600s));
    EXPECT_TRUE(code.has_value()) << processus->sorties();
    return code.value_or(-1);
  }

  // Kills the program (SIGKILL) once a line of its log satisfies the
  // condition.
  void tueQuand(Prog p, std::function<bool(std::wstring const&)> const& condition) {
    Journal j(journal(p));
    j.nouvelles();
    auto const processus = demarre(p);
    EXPECT_TRUE(attends(*processus, j, condition)) << processus->sorties();
    processus->signale(SIGKILL);
    processus->attends(60s);
  }

  // The numbers of a prefix stored, each as often as it is.
  std::multiset<std::string> stockes(Prog p, std::string const& prefixe) {
    std::string const requete = p == Prog::Tarvik
                                    ? "SELECT codebarres FROM exp.um WHERE codebarres LIKE '" + prefixe + "%'"
                                    : "SELECT numero FROM conteneur WHERE numero LIKE '" + prefixe + "%'";
    std::multiset<std::string> numeros;
    for (Ligne const& l : base(p).connecte().execute(requete)) numeros.insert(*l[0]);
    return numeros;
  }
  // The numbers of a prefix in the rows of the published result files of a
  // folder, each as often as it is.
  std::multiset<std::string> dansResultats(Prog p, char const* sousDossier, std::string const& prefixe) const {
    std::multiset<std::string> numeros;
    fs::path const dossierResultats = resultats(p) / sousDossier;
    if (!fs::exists(dossierResultats)) return numeros;
    for (auto const& e : fs::directory_iterator(dossierResultats)) {
      std::string const nomFichier = e.path().filename().string();
      if (nomFichier.front() == '.') continue;  // not published
      std::istringstream lignes(litFichier(e.path()));
      int numeroLigne = 0;
      for (std::string ligne; std::getline(lignes, ligne);) {
        // The header block and its empty line; a file without that line is
        // no result file (a file already imported, moved there whole).
        if (++numeroLigne == 8 && ligne != "\r") break;
        if (numeroLigne <= 8) continue;
        for (std::size_t i = ligne.find(prefixe); i != std::string::npos; i = ligne.find(prefixe, i + 1)) {
          numeros.insert(ligne.substr(i, prefixe.size() + 6));
          break;
        }
      }
    }
    return numeros;
  }
  // A depot file of `n` notes of the sample sender, numbered `prefixe` and
  // five digits, to n consignees, one parcel each, dropped in kaldun's
  // folder as `nomFichier`: their numbers.
  std::vector<std::string> deposeNotes(std::string const& nomFichier, std::string const& prefixe, int n) const {
    std::string lignes;
    std::vector<std::string> numeros;
    for (int i = 1; i <= n; ++i) {
      char chiffres[16];
      std::snprintf(chiffres, sizeof chiffres, "%05d", i);
      numeros.push_back(prefixe + chiffres);
      lignes += std::string("EXP001;DEMO EXPEDITIONS;12 AV JEAN JAURES;69007;LYON;CLIENT ") + std::to_string(i) +
                ";1 RUE DU PORT;13002;MARSEILLE;" + numeros.back() + ";" + numeros.back() + "C1#1000#\r\n";
    }
    std::ofstream(dossier(Prog::Kaldun) / nomFichier, std::ios::binary)
        << "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nlv\r\n"
           "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
           "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs\r\n"
        << lignes;
    return numeros;
  }
  // Each number is in the printed text once.
  static void uneFoisChacun(std::string const& texte, std::vector<std::string> const& numeros) {
    for (std::string const& numero : numeros) {
      std::size_t const premiere = texte.find(numero);
      EXPECT_NE(premiere, std::string::npos) << numero;
      EXPECT_EQ(texte.find(numero, premiere + 1), std::string::npos) << numero << " printed twice";
    }
  }
  // The text of the pages printed on a printer, and their number.
  std::pair<std::string, int> imprime(std::string const& imprimante) const {
    std::string texte;
    int pages = 0;
    fs::path const dossierPdf = d() / "imprimantes" / imprimante;
    for (auto const& e : fs::directory_iterator(dossierPdf)) {
      if (e.path().extension() != ".pdf") continue;
      texte += textePdf(e.path());
      pages += infosPdf(e.path()).pages;
    }
    return {texte, pages};
  }

  // What must hold after every case for one file: every good row stored
  // once, every bad row once in "ImportsRates" and its line in the log, the
  // file's row of the table, the file gone; with etiquettes, each good row's
  // label printed once.
  void verifie(Prog p, Fichier const& f, std::string const& prefixe, bool etiquettes) {
    SCOPED_TRACE(nom(p) + " " + f.nom);
    std::multiset<std::string> const stockesSet = stockes(p, prefixe);
    EXPECT_EQ(stockesSet, std::multiset<std::string>(f.bons.begin(), f.bons.end()));
    std::multiset<std::string> mauvais;
    for (auto const& [numero, ligne] : f.mauvais) mauvais.insert(numero);
    EXPECT_EQ(dansResultats(p, "ImportsRates", prefixe), mauvais);
    EXPECT_EQ(dansResultats(p, "ImportsOK", prefixe), std::multiset<std::string>(f.bons.begin(), f.bons.end()));
    std::vector<std::wstring> const lignes = Journal(journal(p)).toutes();
    std::wstring const chemin = versWide(dossier(p) / f.nom);
    for (auto const& [numero, ligne] : f.mauvais) {
      std::wstring const attendue = L"ERREUR Ligne " + std::to_wstring(ligne) + L" de " + chemin + L" rejetée : ";
      EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(),
                              [&](std::wstring const& l) { return l.compare(0, attendue.size(), attendue) == 0; }))
          << numero;
    }
    EXPECT_EQ(base(p).connecte().valeur("SELECT lignesimportees || '+' || lignesrejetees FROM fichierimporte WHERE nom = '" +
                                        toUtf8(chemin) + "' AND lignesimportees > 0"),
              std::to_string(f.bons.size()) + "+" + std::to_string(f.mauvais.size()));
    EXPECT_EQ(f.bons.size() + f.mauvais.size(), static_cast<std::size_t>(f.lignes));
    EXPECT_FALSE(fs::exists(dossier(p) / f.nom));
    EXPECT_FALSE(fs::exists(dossier(p) / "EnCours" / f.nom));
    if (etiquettes) verifieEtiquettes(p, f.bons);
  }
  // Each good row's label printed once, and no other.
  void verifieEtiquettes(Prog p, std::vector<std::string> const& bons) const {
    auto const [texte, pages] = imprime(p == Prog::Tarvik ? "Etiquettes" : "Colis");
    EXPECT_EQ(pages, static_cast<int>(bons.size()));
    for (std::string const& numero : bons) EXPECT_NE(texte.find(numero), std::string::npos) << numero;
  }

  DossierTemporaire dossier_{"reprises"};
  BaseDeTest base_{"reprises"};
  BaseDeTest multi_{"reprises_mt", Saveur::MultiTransporteur};
};

}  // namespace zyl::test
