// kaldun run as a process on a temporary data root whose main parameter
// file names a fresh test database, its filters folder (set by
// "chemins.xml" of the working folder) holding the test plug-in that
// converts "ETRANGER" files and holds the pass on "ATTENTE" files.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/test/Depot.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/LecturePython.h"
#include "zyl/test/Programme.h"
#include "zyl/version.h"
#include "zylwin/text.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string const ColonnesColis = "expediteur_reference;destinataire_nom;destinataire_ligne1;destinataire_codepostal;"
                                  "destinataire_ville;poids;numero";
std::string const ColonnesLv =
    "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;destinataire_nom;"
    "destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs";

std::string colis(std::string const& numero, std::string const& poids = "2") {
  return "KAL1;Hélène DUPONT;2 RUE DU PORT;13002;MARSEILLE;" + poids + ";" + numero;
}

std::string fichier(std::string const& type, std::string const& colonnes, std::vector<std::string> const& lignes) {
  std::string octets = enTeteZYL3(type, colonnes);
  for (std::string const& l : lignes) octets += l + "\r\n";
  return octets;
}

fs::path kaldun() { return programme("kaldun"); }

class Kaldun : public AvecDepot<Kaldun> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    if (compte("SELECT count(*) FROM tiers WHERE reference = 'KAL1'") == 0) creeExpediteur(sgbd_, L"KAL1");
    ecritParams(racine_, base().nom());
    // The files are complete when written: taken at once.
    racine_.ecrit("conf/kaldun.xml", "<kaldun.xml><delaiStabilite>0</delaiStabilite></kaldun.xml>");
    fs::create_directories(imports_);
    fs::create_directories(filtres_.chemin());
    fs::copy_file(fs::path(std::getenv("ZYL_FILTRES_ESSAI")) / "d_convertit.so", filtres_.chemin() / "d_convertit.so");
    ecritChemins("<filtres>" + filtres_.chemin().string() + "</filtres>");
  }

  void ecritChemins(std::string const& valeurs) const {
    travail_.ecrit("chemins.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml>" + valeurs + "</chemins.xml>\n");
  }
  fs::path ecrit(std::string const& nom, std::string const& contenu) const {
    fs::path const chemin = imports_ / nom;
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin;
  }
  int lance(std::string* erreurs = nullptr) {
    return zyl::test::execute(kaldun(), {racine_.chemin().string()}, travail_.chemin(), nullptr, erreurs);
  }
  std::vector<std::wstring> journal() const { return lignesJournal(racine_.chemin() / "logs" / "kaldun.log"); }
  std::string journalBrut() const { return litFichier(racine_.chemin() / "logs" / "kaldun.log"); }
  static std::vector<std::string> noms(fs::path const& dossier) {
    std::vector<std::string> resultat;
    for (auto const& e : fs::directory_iterator(dossier)) resultat.push_back(e.path().filename().string());
    std::sort(resultat.begin(), resultat.end());
    return resultat;
  }

  DossierTemporaire racine_{"racine"};
  DossierTemporaire travail_{"travail"};
  DossierTemporaire filtres_{"filtres"};
  fs::path const imports_ = racine_.chemin() / "imports";
};

TEST_F(Kaldun, APassImportsConvertsCountsAndKeepsWhatItCouldNotImport) {
  ecrit("notes.csv", fichier("lv", ColonnesLv,
                             {"KAL1;Kaldun SA;1 RUE DE LA GARE;69007;LYON;MARTIN;1 RUE HAUTE;13002;MARSEILLE;KLV1;KN1#1000#KN2#500#",
                              "KAL1;Kaldun SA;1 RUE DE LA GARE;69007;LYON;DURAND;3 RUE BASSE;13002;MARSEILLE;KLV2;KN3#700#"}));
  ecrit("colis.csv", fichier("conteneur", ColonnesColis, {colis("KC1"), colis("KC2", "lourd"), "KAL1;COURT"}));
  ecrit("etranger.dat", "ETRANGER\r\n" + fichier("conteneur", ColonnesColis, {colis("KC3")}));
  ecrit("inconnu.dat", "AUTRE\r\n");
  ecrit("SUITE.CSV", fichier("Conteneur", ColonnesColis, {colis("KC4")}));
  fs::create_directories(imports_ / "sous");

  EXPECT_EQ(lance(), 0);

  std::string const brut = journalBrut();
  EXPECT_THAT(brut, ::testing::HasSubstr(zylwin::wideVersLatin1(
                        L"] INFO 3 fichiers importés correctement.\n1 fichier importé partiellement.\n\r\n")));
  auto const lignes = journal();
  EXPECT_EQ(compteLignes(lignes, L"INFO Initialisation du moteur de données..."), 1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " + versWide(kaldun())), 1);
  EXPECT_EQ(compteLignes(lignes, L"ERREUR Erreur inconnue lors de la traduction de " + versWide(imports_) +
                                     L"/inconnu.dat : ?"),
            1);

  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('KLV1', 'KLV2')"), 2);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN ('KN1', 'KN2', 'KN3')"), 3);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN ('KC1', 'KC3', 'KC4')"), 3);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'KC2'"), 0);
  EXPECT_EQ(valeur("SELECT a.nom FROM conteneur c JOIN lv l ON l.id = c.idlv JOIN adressestatique a "
                   "ON a.id = l.idadressedestination WHERE c.numero = 'KC1'"),
            "Hélène DUPONT");

  // What was imported is gone; the unconverted file and the sub-folder stay.
  EXPECT_THAT(noms(imports_), ElementsAre("EnCours", "ImportsOK", "ImportsRates", "inconnu.dat", "sous"));
  EXPECT_TRUE(fs::is_empty(imports_ / "EnCours"));
  auto const ok = noms(imports_ / "ImportsOK");
  auto const rates = noms(imports_ / "ImportsRates");
  EXPECT_EQ(ok.size(), 4U);
  EXPECT_EQ(rates, ok);
  int fichiersAvecRejets = 0;
  for (fs::path const& dossier : {imports_ / "ImportsOK", imports_ / "ImportsRates"}) {
    for (std::string const& nom : noms(dossier)) {
      SCOPED_TRACE(nom);
      std::string const octets = litFichier(dossier / nom);
      // The header block as read, an empty line, the rows; CR LF only.
      EXPECT_EQ(octets.rfind("FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n", 0), 0U);
      std::size_t finEnTete = 0;
      for (int i = 0; i < 7; ++i) finEnTete = octets.find("\r\n", finEnTete) + 2;
      EXPECT_EQ(octets.substr(finEnTete, 2), "\r\n");
      for (std::size_t i = octets.find('\n'); i != std::string::npos; i = octets.find('\n', i + 1))
        EXPECT_EQ(octets.at(i - 1), '\r');
      EXPECT_TRUE(zylwin::estUtf8Valide(octets));
      auto const cellules = cellulesLuesParPython(dossier / nom, 8);
      if (dossier.filename() == "ImportsRates" && !cellules.empty()) {
        ++fichiersAvecRejets;
        ASSERT_EQ(cellules.size(), 2U);
        EXPECT_EQ(cellules[0].at(6), L"KC2");
        EXPECT_EQ(cellules[1].at(0), L"KAL1");
        EXPECT_EQ(cellules[1].at(1), L"COURT");
      }
      if (dossier.filename() == "ImportsOK") {
        for (auto const& ligne : cellules) EXPECT_THAT(ligne.at(1), ::testing::AnyOf(L"Hélène DUPONT", L"Kaldun SA"));
      }
    }
  }
  EXPECT_EQ(fichiersAvecRejets, 1);
}

TEST_F(Kaldun, ItsConnectionCarriesItsNameAndVersionDuringThePass) {
  ecrit("attente.dat", "ATTENTE\r\n");
  ProcessusProgramme processus(kaldun(), {racine_.chemin().string()}, travail_.chemin());
  ASSERT_TRUE(attendsFichier(filtres_.chemin() / "attente.en_cours")) << processus.sorties();

  std::wstring const application = L"Kaldun " + version(versWide(kaldun())).fileVersion();
  EXPECT_EQ(compte("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + base().nom() +
                   "' AND application_name = '" + zylwin::wideVersUtf8(application) + "'"),
            1);
  filtres_.ecrit("attente.fin", "");

  EXPECT_EQ(processus.attends(), 0);
  EXPECT_EQ(compteLignes(journal(), L"INFO Rien n'a été importé."), 1);
  EXPECT_TRUE(fs::exists(imports_ / "attente.dat"));
}

// A file converted by a plug-in is announced before its conversion: its
// "Importation de" line comes before the conversion's "converti en" line.
// The fault guarded: the file announced once converted.
TEST_F(Kaldun, AFileIsAnnouncedBeforeItsConversion) {
  fs::path const f = ecrit("etranger.dat", "ETRANGER\r\n" + fichier("conteneur", ColonnesColis, {colis("KA1")}));
  EXPECT_EQ(lance(), 0);
  auto const lignes = journal();
  auto const position = [&](std::wstring const& debut) {
    return std::find_if(lignes.begin(), lignes.end(), [&](std::wstring const& l) {
      std::size_t const fin = l.find(L"] ");
      return fin != std::wstring::npos && l.compare(fin + 2, debut.size(), debut) == 0;
    });
  };
  auto const annonce = position(L"INFO Importation de " + versWide(f));
  auto const conversion = position(L"INFO " + versWide(f) + L" converti en ");
  ASSERT_NE(annonce, lignes.end()) << journalBrut();
  ASSERT_NE(conversion, lignes.end()) << journalBrut();
  EXPECT_LT(annonce, conversion) << journalBrut();
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'KA1'"), 1);
}

// Run from cron, a failed pass also says why on standard error: the log's
// ERREUR lines, as they stand there. A folder the pass cannot work in (the
// imports folder missing, its "EnCours" a file) is said once: the fault
// guarded is the exception's line and the handler's, the same failure told
// twice.
TEST_F(Kaldun, AFailureEndsTheRunWithOneAndItsReasonInTheLogAndOnStandardError) {
  struct Cas {
    char const* nom;
    std::string chemins;     // "chemins.xml" values besides the filters
    char const* reglages;    // "kaldun.xml", none when null
    bool connexionRefusee;
    bool enCoursFichier;     // "EnCours" of the imports folder is a file
    std::wstring ligne;      // a line of the log
    bool seule;              // the run's only ERREUR line
  };
  fs::path const absent = racine_.chemin() / "absent";
  Cas const cas[] = {
      {"dossier absent", "<imports>" + absent.string() + "</imports>", nullptr, false, false,
       L"ERREUR Erreur : Dossier d'import invalide : " + versWide(absent) + L"/", true},
      {"EnCours est un fichier", "", nullptr, false, true,
       L"ERREUR Erreur : Dossier des fichiers en cours invalide : " + versWide(imports_ / "EnCours") + L" : " +
           toUtf16(std::strerror(ENOTDIR)),
       true},
      {"réglages illisibles", "", "<kaldun.xml><niveauLogMini>", false, false,
       L"ERREUR Erreur inconnue lors de l'importation du dossier", false},
      {"connexion refusée", "", nullptr, true, false, L"ERREUR Erreur de base de données", false},
  };
  fs::path const source = ecrit("colis.csv", fichier("conteneur", ColonnesColis, {colis("KF1")}));
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    ecritChemins("<filtres>" + filtres_.chemin().string() + "</filtres>" + c.chemins);
    fs::remove(racine_.chemin() / "conf" / "kaldun.xml");
    if (c.reglages != nullptr) racine_.ecrit("conf/kaldun.xml", c.reglages);
    ecritParams(racine_, base().nom(), c.connexionRefusee ? "zyl_personne" : "");
    fs::remove(racine_.chemin() / "logs" / "kaldun.log");
    if (c.enCoursFichier) ecrit("EnCours", "un fichier, pas un dossier");

    std::string erreurs;
    EXPECT_EQ(lance(&erreurs), 1);
    if (c.enCoursFichier) fs::remove(imports_ / "EnCours");

    EXPECT_TRUE(erreursRecopiees(racine_.chemin() / "logs" / "kaldun.log", erreurs));
    auto const lignes = journal();
    EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(),
                            [&](std::wstring const& l) { return l.find(c.ligne) != std::wstring::npos; }))
        << toUtf8(c.ligne);
    if (c.seule) {
      EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                              [](std::wstring const& l) { return l.find(L"] ERREUR ") != std::wstring::npos; }),
                1);
    }
    EXPECT_FALSE(contient(lignes, L"Fermeture de l'application"));
    EXPECT_TRUE(fs::exists(source));
  }
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'KF1'"), 0);
}

// A file naming senders the database does not have yet creates each once,
// and its log says once of each that it did not exist, as the sender
// lookup writes it: two new senders, two such lines, for a notes file and a
// parcels file alike. Before, the lookup made again once the sender's
// reference was locked wrote its line a second time: four lines for two
// senders, a clean file reading as failing to whoever watches the log.
TEST_F(Kaldun, UnNouvelExpediteurSeDitUneFois) {
  ecrit("notes.csv", fichier("lv", ColonnesLv,
                             {"KNL1;Nouveau Un;1 RUE DE LA GARE;69007;LYON;MARTIN;1 RUE HAUTE;13002;MARSEILLE;KNL11;KNC1#1000#",
                              "KNL1;Nouveau Un;1 RUE DE LA GARE;69007;LYON;DURAND;3 RUE BASSE;13002;MARSEILLE;KNL12;KNC2#500#",
                              "KNL2;Nouveau Deux;1 RUE DE LA GARE;69007;LYON;MARTIN;1 RUE HAUTE;13002;MARSEILLE;KNL21;KNC3#700#"}));
  ecrit("colis.csv", fichier("conteneur", ColonnesColis,
                             {"KNC1;Hélène DUPONT;2 RUE DU PORT;13002;MARSEILLE;2;KNP1",
                              "KNC1;Hélène DUPONT;2 RUE DU PORT;13002;MARSEILLE;2;KNP2",
                              "KNC2;Hélène DUPONT;2 RUE DU PORT;13002;MARSEILLE;2;KNP3"}));
  EXPECT_EQ(lance(), 0);
  auto const lignes = journal();
  for (std::string const reference : {"KNL1", "KNL2", "KNC1", "KNC2"}) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = '" + reference + "'"), 1);
    EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                            [&](std::wstring const& l) {
                              return l.find(L"L'expéditeur de référence " + versWide(reference) + L" n'existe pas") !=
                                     std::wstring::npos;
                            }),
              1)
        << journalBrut();
  }
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN ('KNC1', 'KNC2', 'KNC3', 'KNP1', 'KNP2', 'KNP3')"),
            6);
}

}  // namespace
}  // namespace zyl::test
