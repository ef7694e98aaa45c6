// The four unattended programs run as processes on the sample folders of
// scripts/echantillons, over fresh copies of the carrier and multi-carrier
// databases: kaldun imports the depot's folder and frelis prints the notes
// it made; tarvik imports its SIRET folder and solmek the shipper's folder,
// both offscreen, each stopped by SIGTERM after its first pass. Each run is
// checked by its exit code, its log (no ERREUR line but those the samples
// plant, no key of a settings file or report definition missing), the rows
// stored and stamped, the result files and the PDFs of the virtual
// printers.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "zyl/test/LecturePython.h"
#include "zyl/test/Programme.h"
#include "zyl/test/Soutien.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"
#include "zylwin/text.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> chaines(nlohmann::json const& liste) { return liste.get<std::vector<std::string>>(); }

// "'a','b'": a list of sample numbers for SQL (the samples' own texts).
std::string listeSQL(std::vector<std::string> const& numeros) {
  std::string liste;
  for (std::string const& n : numeros) liste += (liste.empty() ? "'" : ",'") + n + "'";
  return liste;
}

// The ERREUR lines of a log, without their time stamp.
// The ERREUR lines, those of the rejected rows ("ERREUR Ligne <n> de
// <file> rejetée : <reason>") apart.
std::vector<std::wstring> erreurs(std::vector<std::wstring> const& lignes, bool rejets = false) {
  std::vector<std::wstring> trouvees;
  for (std::wstring const& l : lignes) {
    std::size_t const fin = l.find(L"] ");
    if (fin == std::wstring::npos || l.compare(fin + 2, 7, L"ERREUR ") != 0) continue;
    if ((l.compare(fin + 2, 13, L"ERREUR Ligne ") == 0 && l.find(L" rejetée : ") != std::wstring::npos) == rejets)
      trouvees.push_back(l.substr(fin + 2));
  }
  return trouvees;
}

// The warnings and errors that something the program looked for is missing
// (a key of a settings file or of a report definition, a file): the
// samples hold all of it. (tarvik's INFO lines that trace its choice of a
// label, from the carrier's and round's own to the common one, are no
// warning.)
std::vector<std::wstring> manquants(std::vector<std::wstring> const& lignes) {
  std::vector<std::wstring> trouvees;
  for (std::wstring const& l : lignes) {
    if (l.find(L"n'existe pas") != std::wstring::npos && l.find(L"] INFO ") == std::wstring::npos)
      trouvees.push_back(l);
  }
  return trouvees;
}

std::vector<fs::path> pdfs(fs::path const& dossier) {
  std::vector<fs::path> trouves;
  for (auto const& f : fs::directory_iterator(dossier))
    if (f.path().extension() == ".pdf") trouves.push_back(f.path());
  std::sort(trouves.begin(), trouves.end());
  return trouves;
}

std::vector<std::string> noms(fs::path const& dossier) {
  std::vector<std::string> resultat;
  for (auto const& e : fs::directory_iterator(dossier)) resultat.push_back(e.path().filename().string());
  std::sort(resultat.begin(), resultat.end());
  return resultat;
}

// The "numero"-like cells at a column of the rows of every result file of
// a folder, read by Python's csv after the header block and its empty line.
std::vector<std::wstring> cellulesResultats(fs::path const& dossier, std::size_t colonne) {
  std::vector<std::wstring> cellules;
  for (std::string const& nom : noms(dossier)) {
    for (auto const& ligne : cellulesLuesParPython(dossier / nom, 8)) {
      if (ligne.size() > colonne) cellules.push_back(ligne[colonne]);
    }
  }
  return cellules;
}

class Echantillons : public AvecBase<Echantillons> {
 public:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    multi_ = std::make_unique<BaseDeTest>("echantillons_mt", Saveur::MultiTransporteur);
    dossier_ = std::make_unique<DossierTemporaire>("echantillons");
    fs::path const source(std::getenv("ZYL_SOURCE_DIR"));
    fs::path const bin(std::getenv("ZYL_BIN_DIR"));
    int code = -1;
    std::string const sortie =
        lance({(source / "scripts" / "echantillons").string(), (dossier_->chemin() / "d").string(), "--base",
               base().nom(), "--base-mt", multi_->nom(), "--serveur", BaseDeTest::hote(), "--port", BaseDeTest::port(),
               "--role", BaseDeTest::utilisateur(), "--periode", "100", "--filtre",
               (fs::path(std::getenv("ZYL_FILTRES_ESSAI")) / "d_convertit.so").string(), "--chiffre",
               (bin / "zylchiffre").string()},
              &code);
    ASSERT_EQ(code, 0) << sortie;
    std::ifstream(d() / "attendu.json") >> attendu_;
    // The printers of the samples, for every program started from here.
    ::setenv("ZYL_PDF_PRINTERS", attendu_["imprimantes"].get<std::string>().c_str(), 1);
  }
  static void TearDownTestSuite() {
    ::unsetenv("ZYL_PDF_PRINTERS");
    dossier_.reset();
    multi_.reset();
    AvecBase::TearDownTestSuite();
  }

 protected:
  void SetUp() override { ASSERT_TRUE(outilsPdfDisponibles()); }

  static fs::path d() { return dossier_->chemin() / "d"; }
  static fs::path travail() { return d() / "travail"; }
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("<null>"); }
  static std::string valeurMT(std::string const& sql) { return multi_->connecte().valeur(sql).value_or("<null>"); }
  static int compte(std::string const& sql) { return std::stoi(valeur(sql)); }
  static int compteMT(std::string const& sql) { return std::stoi(valeurMT(sql)); }

  // Runs a program that does one pass and ends; its exit code.
  static int execute(std::string const& nom, std::string const& racine, std::string* sorties) {
    return zyl::test::execute(programme(nom), {(d() / racine).string()}, travail(), sorties);
  }

  // Starts a window program, waits until its log shows the second start
  // of a pass (the first one is over), then asks it to stop; its exit code.
  static int passeEtArret(std::string const& nom, std::string const& racine, std::wstring const& debutPasse,
                          std::string* sorties) {
    ProcessusProgramme processus(programme(nom), {(d() / racine).string()}, travail());
    fs::path const log = d() / racine / "logs" / (nom + ".log");
    auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::optional<int> code;
    while (compteLignes(lignesJournal(log), L"INFO " + debutPasse) < 2) {
      code = processus.attends(std::chrono::seconds(0));
      if (code || std::chrono::steady_clock::now() > fin) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Ended on its own: a failure the exit code and the log show.
    if (!code) {
      processus.signale(SIGTERM);
      code = processus.attends();
    }
    *sorties = processus.sorties();
    return code.value_or(-1);
  }

  static inline std::unique_ptr<BaseDeTest> multi_;
  static inline std::unique_ptr<DossierTemporaire> dossier_;
  static inline nlohmann::json attendu_;
};

TEST_F(Echantillons, KaldunImporteLeDepotEtFrelisImprimeSesNotes) {
  nlohmann::json const& a = attendu_["depot"];
  std::vector<std::string> const notes = chaines(a["notes"]);
  std::vector<std::string> colis = chaines(a["colis"]);
  std::vector<std::string> const colisNotes = chaines(a["colis_des_notes"]);
  fs::path const imports = d() / "depot" / "imports";
  std::string sorties;

  ASSERT_EQ(execute("kaldun", "depot", &sorties), 0) << sorties;

  auto const lignes = lignesJournal(d() / "depot" / "logs" / "kaldun.log");
  // The planted faults, and nothing else: a weight that is no number, a
  // row cut short, a file no plug-in converts.
  EXPECT_THAT(erreurs(lignes),
              UnorderedElementsAre(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : lourd",
                                   L"ERREUR Erreur survenue lors de l'import d'un colis",
                                   L"ERREUR Erreur à l'importation : Ligne incomplète : 2 colonnes au lieu de 11",
                                   L"ERREUR Erreur inconnue lors de la traduction de " +
                                       versWide(imports / "inconnu.dat") + L" : ?"));
  // Each rejected row once, with its line of its file.
  EXPECT_THAT(erreurs(lignes, true),
              UnorderedElementsAre(::testing::EndsWith(L" de " + versWide(imports / "colis.csv") +
                                                       L" rejetée : Valeur numérique incorrecte : lourd"),
                                   ::testing::EndsWith(L" de " + versWide(imports / "notes.csv") +
                                                       L" rejetée : Ligne incomplète : 2 colonnes au lieu de 11")));
  std::string const brut = litFichier(d() / "depot" / "logs" / "kaldun.log");
  EXPECT_NE(brut.find(zylwin::wideVersLatin1(L"] INFO 1 fichier importé correctement.\n2 fichiers importés "
                                             L"partiellement.\n\r\n")),
            std::string::npos)
      << brut;
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " + versWide(programme("kaldun"))), 1);
  EXPECT_THAT(manquants(lignes), IsEmpty());

  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN (" + listeSQL(notes) + ")"),
            static_cast<int>(notes.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN (" + listeSQL(colisNotes) + ")"),
            static_cast<int>(colisNotes.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN (" + listeSQL(colis) + ")"),
            static_cast<int>(colis.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'ECHPLOURD'"), 0);

  // What was imported left the folder; the file no plug-in converts stays.
  EXPECT_THAT(noms(imports), ElementsAre("EnCours", "ImportsOK", "ImportsRates", "inconnu.dat"));
  EXPECT_THAT(noms(imports / "EnCours"), IsEmpty());
  EXPECT_EQ(noms(imports / "ImportsOK").size(), 3u);
  std::vector<std::wstring> const refuses = cellulesResultats(imports / "ImportsRates", 1);
  EXPECT_THAT(refuses, UnorderedElementsAreArray({L"LIGNE COURTE", L"Hélène DUPONT"}));
  EXPECT_EQ(cellulesResultats(imports / "ImportsOK", 0).size(), notes.size() + colis.size());

  // frelis prints every closed note waiting at depot 1, the imported ones
  // among them, and stamps them.
  int const enAttente = compte(
      "SELECT count(*) FROM vuelv v JOIN expediteur e ON e.idtiers = v.idexpediteur WHERE v.dateimpression IS NULL "
      "AND v.datecloture IS NOT NULL AND e.depotimpression = 1 AND v.impression = 'Dépôt'");
  ASSERT_GE(enAttente, static_cast<int>(notes.size()));

  ASSERT_EQ(execute("frelis", "depot", &sorties), 0) << sorties;

  auto const journal = lignesJournal(d() / "depot" / "logs" / "frelis.log");
  EXPECT_THAT(erreurs(journal), IsEmpty());
  EXPECT_THAT(manquants(journal), IsEmpty());
  EXPECT_EQ(compteLignes(journal, L"INFO Fermeture de l'application " + versWide(programme("frelis"))), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN (" + listeSQL(notes) + ") AND dateimpression IS NULL"),
            0);
  EXPECT_EQ(compte("SELECT count(*) FROM vuelv WHERE dateimpression IS NULL AND datecloture IS NOT NULL AND "
                   "impression = 'Dépôt'"),
            0);
  std::vector<fs::path> const imprimes = pdfs(d() / "imprimantes" / "Depot");
  ASSERT_FALSE(imprimes.empty());
  std::string texte;
  for (fs::path const& p : imprimes) texte += textePdf(p);
  for (std::string const& n : notes) EXPECT_NE(texte.find(n), std::string::npos) << n;
  EXPECT_NE(texte.find("Lettres de voiture du dépôt"), std::string::npos);
}

TEST_F(Echantillons, TarvikImporteLeDossierSiretEtImprimeSesEtiquettes) {
  nlohmann::json const& a = attendu_["multitransporteur"];
  std::vector<std::string> const unites = chaines(a["unites"]);
  fs::path const chemin = d() / "multitransporteur" / "import";
  std::string sorties;

  EXPECT_EQ(passeEtArret("tarvik", "multitransporteur", L"Tentative d'importation...", &sorties), 0) << sorties;

  auto const lignes = lignesJournal(d() / "multitransporteur" / "logs" / "tarvik.log");
  // The planted weight that is no number, and nothing else.
  EXPECT_THAT(erreurs(lignes),
              UnorderedElementsAre(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : beaucoup",
                                   L"ERREUR Erreur survenue lors de l'import d'un colis"));
  EXPECT_THAT(erreurs(lignes, true), ElementsAre(::testing::EndsWith(L" rejetée : Valeur numérique incorrecte : beaucoup")));
  EXPECT_EQ(compteLignes(lignes, L"INFO 1 fichier importé correctement. 1 fichier importé partiellement. "), 1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Arrêt demandé par le système."), 1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " + versWide(programme("tarvik"))), 1);
  EXPECT_THAT(manquants(lignes), IsEmpty());

  EXPECT_EQ(compteMT("SELECT count(*) FROM exp.um WHERE codebarres IN (" + listeSQL(unites) + ")"),
            static_cast<int>(unites.size()));
  EXPECT_EQ(compteMT("SELECT count(*) FROM exp.um WHERE codebarres = 'UMLOURD'"), 0);
  EXPECT_EQ(compteMT("SELECT count(*) FROM exp.um WHERE dateimpression IS NULL"), 0);
  EXPECT_EQ(valeurMT("SELECT string_agg(DISTINCT transporteur_siret, ',') FROM exp.vueum"),
            a["siret"].get<std::string>());

  // The SIRET folder is empty; the other folders were never looked into.
  EXPECT_THAT(noms(chemin / a["siret"].get<std::string>()), ElementsAre("EnCours"));
  EXPECT_THAT(noms(chemin / a["siret"].get<std::string>() / "EnCours"), IsEmpty());
  for (std::string const& reste : chaines(a["restent"])) EXPECT_TRUE(fs::exists(chemin / reste)) << reste;
  fs::path const imports = d() / "multitransporteur" / "imports";
  EXPECT_THAT(cellulesResultats(imports / "ImportsRates", 6), ElementsAre(L"UMLOURD"));

  std::vector<std::string> attendus;
  for (std::string const& u : unites) attendus.push_back("CODE-128:" + u);
  std::vector<std::string> lus;
  for (fs::path const& p : pdfs(d() / "imprimantes" / "Etiquettes")) {
    std::vector<std::string> const codes = decodePdf(p);
    lus.insert(lus.end(), codes.begin(), codes.end());
  }
  EXPECT_THAT(lus, UnorderedElementsAreArray(attendus));
}

TEST_F(Echantillons, SolmekImporteLesColisDuChargeurEtImprimeLeursEtiquettes) {
  nlohmann::json const& a = attendu_["chargeur"];
  std::vector<std::string> const colis = chaines(a["colis"]);
  std::vector<std::string> const etiquettes = chaines(a["etiquettes"]);
  fs::path const chemin = d() / "chargeur" / "import";
  std::string sorties;

  EXPECT_EQ(passeEtArret("solmek", "chargeur", L"Tentative d'importation automatique du dossier " +
                                                    versWide(chemin) + L"...",
                         &sorties),
            0)
      << sorties;

  auto const lignes = lignesJournal(d() / "chargeur" / "logs" / "solmek.log");
  EXPECT_THAT(erreurs(lignes), IsEmpty());
  EXPECT_EQ(compteLignes(lignes, L"INFO 2 fichiers importés correctement. "), 1);
  EXPECT_EQ(compteLignes(lignes, L"INFO " + std::to_wstring(etiquettes.size()) +
                                     L" étiquettes à imprimer sur l'imprimante Colis"),
            1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Arrêt demandé par le système."), 1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " + versWide(programme("solmek"))), 1);
  EXPECT_THAT(manquants(lignes), IsEmpty());

  std::string const liste = listeSQL(colis);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN (" + liste + ")"), static_cast<int>(colis.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN (" + liste + ") AND dateimpression IS NULL"), 0);
  EXPECT_EQ(valeur("SELECT string_agg(tag, ',' ORDER BY tag) FROM conteneur WHERE numero IN (" + liste + ")"),
            [&] {
              std::vector<std::string> tags = chaines(a["tags"]);
              std::sort(tags.begin(), tags.end());
              std::string t;
              for (std::string const& s : tags) t += (t.empty() ? "" : ",") + s;
              return t;
            }());
  EXPECT_THAT(noms(chemin), ElementsAre("EnCours", "backup"));
  EXPECT_THAT(noms(chemin / "EnCours"), IsEmpty());
  EXPECT_THAT(noms(chemin / "backup"), UnorderedElementsAreArray(chaines(a["sauvegardes"])));

  // The demo's label: the parcel number as a Code 128 and as a QR code.
  std::vector<std::string> attendus;
  for (std::string const& c : etiquettes) {
    attendus.push_back("CODE-128:" + c);
    attendus.push_back("QR-Code:" + c);
  }
  std::vector<std::string> lus;
  for (fs::path const& p : pdfs(d() / "imprimantes" / "Colis")) {
    std::vector<std::string> const codes = decodePdf(p);
    lus.insert(lus.end(), codes.begin(), codes.end());
  }
  EXPECT_THAT(lus, UnorderedElementsAreArray(attendus));
}

}  // namespace
}  // namespace zyl::test
