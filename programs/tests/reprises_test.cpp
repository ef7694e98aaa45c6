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
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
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
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char const* Siret = "90000000400012";

int taille(char const* variable, int ci, int complet) {
  if (char const* valeur = std::getenv(variable)) return std::stoi(valeur);
  return std::getenv("ZYL_REPRISES_COMPLET") != nullptr ? complet : ci;
}
int lignesFichier() { return taille("ZYL_REPRISES_LIGNES", 200, 2000); }
int lignesArret() { return taille("ZYL_REPRISES_LIGNES_ARRET", 1000, 10000); }
// How long a wait may last: the complete form's files are ten times longer,
// and a pass over one of them, labels printed, takes that much longer under
// the sanitizers.
std::chrono::seconds delai(std::chrono::seconds ci) {
  return std::getenv("ZYL_REPRISES_COMPLET") == nullptr ? ci : ci * 10;
}
// The shares of a file at which a program is killed: the CI's share of the
// points, or, for the complete run, every tenth from 0 % to 90 %.
std::vector<int> points(std::vector<int> ci) {
  if (std::getenv("ZYL_REPRISES_COMPLET") == nullptr) return ci;
  return {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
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

std::string const EnTete = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nconteneur\r\n";

Fichier fichier(Prog p, std::string const& nom, std::string const& prefixe, int lignes, bool avecMauvais = true,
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

// The position of a progress line ("INFO Import du colis <n> ..."), or 0.
int progression(std::wstring const& ligne) {
  std::wstring const debut = L"INFO Import du colis ";
  if (ligne.compare(0, debut.size(), debut) != 0) return 0;
  return std::stoi(ligne.substr(debut.size()));
}

class Reprises : public ::testing::Test {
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
  // it may be, a pass every 100 ms for the window programs, the settling
  // delay given, labels printed or not.
  void reglages(int delai, bool etiquettes = true) const {
    std::string const commun = "<niveauLogMini>1</niveauLogMini><tailleMaxiJournal>1024576</tailleMaxiJournal>"
                               "<delaiStabilite>" + std::to_string(delai) + "</delaiStabilite>";
    auto const ecrit = [](fs::path const& chemin, std::string const& racineXml, std::string const& contenu) {
      std::ofstream(chemin, std::ios::binary) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << racineXml << ">"
                                              << contenu << "</" << racineXml << ">\n";
    };
    ecrit(racine(Prog::Kaldun) / "conf" / "kaldun.xml", "kaldun.xml", commun);
    ecrit(racine(Prog::Tarvik) / "conf" / "tarvik.xml", "tarvik.xml",
          commun + "<chemin>" + (racine(Prog::Tarvik) / "import").string() +
              "</chemin><periode>100</periode><impressionEtiquettes>" + (etiquettes ? "1" : "0") +
              "</impressionEtiquettes>");
    ecrit(racine(Prog::Solmek) / "conf" / "solmek.xml", "solmek.xml",
          commun + "<chemin>" + dossier(Prog::Solmek).string() +
              "</chemin><periode>100</periode><impressionEtiquettes>" + (etiquettes ? "1" : "0") +
              "</impressionEtiquettes><imprimanteDansConteneurTag>1</imprimanteDansConteneurTag>"
              "<etatEtiquette>etiquette.xml</etatEtiquette>");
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
    if (etiquettes) {
      auto const [texte, pages] = imprime(p == Prog::Tarvik ? "Etiquettes" : "Colis");
      EXPECT_EQ(pages, static_cast<int>(f.bons.size()));
      for (std::string const& numero : f.bons) EXPECT_NE(texte.find(numero), std::string::npos) << numero;
    }
  }

  // SIGKILL at these shares of the rows, then between the commit and the
  // publication, then a normal run.
  void tueAuxPoints(Prog p, std::vector<int> const& pourcents) {
    std::string const prefixe = "T" + nom(p).substr(0, 1) + "-";
    Fichier const f = fichier(p, "gros.csv", prefixe, lignesFichier());
    depose(p, f);
    for (int pourcent : pourcents) {
      SCOPED_TRACE(pourcent);
      int const rang = f.lignes * pourcent / 100;
      std::wstring const debut = L"INFO Importation de " + versWide(dossier(p) / f.nom);
      tueQuand(p, [&](std::wstring const& l) {
        return rang == 0 ? l.compare(0, debut.size(), debut) == 0 : progression(l) >= rang;
      });
      EXPECT_TRUE(stockes(p, prefixe).empty());
      EXPECT_TRUE(dansResultats(p, "ImportsOK", prefixe).empty());
    }
    // Between the commit and the publication (a fault point of test
    // builds): the rows stand, the results wait, nothing is printed.
    ::setenv("ZYL_PANNE", "publication", 1);
    {
      auto const processus = demarre(p);
      processus->attends(delai(600s));
    }
    ::unsetenv("ZYL_PANNE");
    EXPECT_EQ(stockes(p, prefixe).size(), f.bons.size());
    EXPECT_TRUE(dansResultats(p, "ImportsOK", prefixe).empty());
    EXPECT_TRUE(fs::exists(dossier(p) / "EnCours" / f.nom));

    EXPECT_EQ(passe(p), 0);
    verifie(p, f, prefixe, p != Prog::Kaldun);
  }

  DossierTemporaire dossier_{"reprises"};
  BaseDeTest base_{"reprises"};
  BaseDeTest multi_{"reprises_mt", Saveur::MultiTransporteur};
};

TEST_F(Reprises, KaldunKilledAtEachPointThenRunAgainStoresEveryRowOnce) { tueAuxPoints(Prog::Kaldun, points({0, 30, 60, 90})); }

TEST_F(Reprises, TarvikKilledAtEachPointThenRunAgainStoresAndPrintsEveryRowOnce) {
  tueAuxPoints(Prog::Tarvik, points({10, 40, 70}));
}

TEST_F(Reprises, SolmekKilledAtEachPointThenRunAgainStoresAndPrintsEveryRowOnce) {
  tueAuxPoints(Prog::Solmek, points({20, 50, 80}));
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
  std::string lignes;
  std::vector<std::string> numeros;
  for (int i = 1; i <= 200; ++i) {
    char numero[16];
    std::snprintf(numero, sizeof numero, "FRL%05d", i);
    numeros.push_back(numero);
    lignes += std::string("EXP001;DEMO EXPEDITIONS;12 AV JEAN JAURES;69007;LYON;CLIENT ") + std::to_string(i) +
              ";1 RUE DU PORT;13002;MARSEILLE;" + numero + ";" + numero + "C1#1000#\r\n";
  }
  std::ofstream(dossier(Prog::Kaldun) / "notes.csv", std::ios::binary)
      << "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nlv\r\n"
         "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
         "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs\r\n"
      << lignes;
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
  std::string const texte = imprime("Depot").first;
  for (std::string const& numero : numeros) {
    std::size_t const premiere = texte.find(numero);
    EXPECT_NE(premiere, std::string::npos) << numero;
    EXPECT_EQ(texte.find(numero, premiere + 1), std::string::npos) << numero << " printed twice";
  }
}

}  // namespace
}  // namespace zyl::test
