// The depot's folder import on a fresh test database, its imports folder
// in a temporary data root; the programs' filters folder holds no plug-in,
// so every foreign file stays unconverted.
#include "zyl/dossan/importation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/bd/Bdd.h"
#include "zyl/test/Depot.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using dossan::importation::estUnFichierCSVZYL3;
using dossan::importation::importeDossier;
using ::testing::ElementsAre;

// The columns of every parcel row. colis fills them in this order, with the weight before the
// parcel number.
std::string const Colonnes = "expediteur_reference;destinataire_nom;destinataire_ligne1;destinataire_codepostal;"
                             "destinataire_ville;poids;numero";

// A row for the sender LIS1 at a Marseille address. A weight such as "lourd" gets the row refused,
// as the first folder test shows.
std::string colis(std::string const& numero, std::string const& poids = "1,5") {
  return "LIS1;DUPONT;2 RUE DU PORT;13002;MARSEILLE;" + poids + ";" + numero;
}

// A parcel file of the suite: header block, rows, CR LF.
std::string fichierColis(std::vector<std::string> const& lignes) {
  // enTeteZYL3 gives the header block of type "conteneur". Each row is then ended by CR LF; an
  // empty list gives the header block alone.
  std::string octets = enTeteZYL3("conteneur", Colonnes);
  for (std::string const& l : lignes) octets += l + "\r\n";
  return octets;
}

class ImportDossier : public AvecDepot<ImportDossier> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    // Each test works on the test database "essai", with a city list that holds the postcode and
    // town of every colis row.
    bd::Bdd::InitBD(sgbd_, L"essai");
    ecritVilles({"13002 MARSEILLE"});
    // The sender is created only when the table tiers lacks it, so SetUp never inserts it twice.
    if (compte("SELECT count(*) FROM tiers WHERE reference = 'LIS1'") == 0) creeExpediteur(sgbd_, L"LIS1");
    imports_ = toUtf8(chemins::get(L"imports"));
    fs::create_directories(imports_);
  }
  void TearDown() override {
    // importeFichier loads the city list at each file, so the list is reset before the next test.
    utils::ListeVilles::reinitialisePourTest();
    AvecDepot::TearDown();
  }

  fs::path ecrit(std::string const& nom, std::string const& contenu) const {
    fs::path const chemin = imports_ / nom;
    // Binary mode writes the bytes as given, CR LF included.
    std::ofstream(chemin, std::ios::binary) << contenu;
    return chemin;
  }
  std::vector<std::string> fichiersDe(fs::path const& dossier) const {
    std::vector<std::string> noms;
    for (auto const& e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before ElementsAre compares
    // them.
    std::sort(noms.begin(), noms.end());
    return noms;
  }
  // A pass that takes the files at once (no settling delay).
  void importe(int& correct, int& partiel, int& rate) {
    // No observer, and options with a zero settling delay and an empty stop function.
    importeDossier(versWide(imports_), nullptr, correct, partiel, rate, {0, {}});
  }

  fs::path imports_;
};

TEST(EstUnFichierCSVZYL3, TheExtensionInAnyCaseAndTheExactFirstLine) {
  DossierTemporaire const d("zyl3");
  struct Cas {
    char const* nom;
    char const* contenu;
    bool attendu;
  };
  // Only a .csv extension, in any case, with a first line that is exactly the marker passes. A
  // trailing space, bytes before the marker, lower case, another extension or an empty file all
  // fail.
  Cas const cas[] = {
      {"a.csv", "FORMAT CSV ZYL3\r\n2.0\r\n", true},
      {"b.CSV", "FORMAT CSV ZYL3\n", true},
      {"c.txt", "FORMAT CSV ZYL3\r\n", false},
      {"d.csv", "FORMAT CSV ZYL3 \r\n", false},
      {"e.csv", "\xEF\xBB\xBF" "FORMAT CSV ZYL3\r\n", false},
      {"f.csv", "format csv zyl3\r\n", false},
      {"g.csv", "", false},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(estUnFichierCSVZYL3(versWide(d.ecrit(c.nom, c.contenu))), c.attendu);
  }
  EXPECT_FALSE(estUnFichierCSVZYL3(versWide(d.chemin() / "absent.csv")));
}

TEST_F(ImportDossier, MissingResultFoldersAreCreatedAndKeepTheRefusedRows) {
  // LV1 is stored and LV2 is refused for its weight, so the file counts once as partiel.
  ecrit("colis.CSV", fichierColis({colis("LV1"), colis("LV2", "lourd")}));
  int correct = 0, partiel = 0, rate = 0;

  importe(correct, partiel, rate);

  EXPECT_EQ(std::vector<int>({correct, partiel, rate}), std::vector<int>({0, 1, 0}));
  // The three folders are made by the pass, and the source file is no longer there.
  EXPECT_THAT(fichiersDe(imports_), ElementsAre("EnCours", "ImportsOK", "ImportsRates"));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'LV1'"), 1);
  auto const rates = fichiersDe(imports_ / "ImportsRates");
  ASSERT_EQ(rates.size(), 1U);
  // Named after the temporary copy, not after the source.
  EXPECT_THAT(rates[0], ::testing::MatchesRegex("zyl.*\\.csv"));
  EXPECT_THAT(fichiersDe(imports_ / "ImportsOK"), ElementsAre(rates[0]));
  // The refused file holds the header block, an empty line from the added CR LF, then the refused
  // row with its own CR LF.
  std::string const octets = litFichier(imports_ / "ImportsRates" / rates[0]);
  // Each row as the file held it.
  EXPECT_EQ(octets, enTeteZYL3("conteneur", Colonnes) + "\r\n" + colis("LV2", "lourd") + "\r\n");
  EXPECT_THAT(cellulesLuesParPython(imports_ / "ImportsOK" / rates[0], 8),
              ElementsAre(ElementsAre(L"LIS1", L"DUPONT", L"2 RUE DU PORT", L"13002", L"MARSEILLE", L"1,5", L"LV1")));
}

TEST_F(ImportDossier, AFileWithoutRowsIsImportedCorrectlyAndAFileNothingConvertsStays) {
  ecrit("vide.csv", fichierColis({}));
  // etranger.csv has the extension but not the marker, and etranger.txt has the suite's content
  // under another extension. With no plug-in, neither is converted; both stay and neither is
  // counted.
  ecrit("etranger.csv", "ETRANGER\r\n");
  ecrit("etranger.txt", fichierColis({colis("LV9")}));
  // A folder named like a CSV file is never taken.
  fs::create_directories(imports_ / "sous.csv");
  JournalDeTest const journal;
  int correct = 0, partiel = 0, rate = 0;

  importe(correct, partiel, rate);

  EXPECT_EQ(std::vector<int>({correct, partiel, rate}), std::vector<int>({1, 0, 0}));
  EXPECT_THAT(fichiersDe(imports_),
              ElementsAre("EnCours", "ImportsOK", "ImportsRates", "etranger.csv", "etranger.txt", "sous.csv"));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'LV9'"), 0);
  std::wstring const txt = versWide(imports_ / "etranger.txt");
  // The conversion failure of etranger.txt is logged once, under its full path.
  EXPECT_EQ(journal.compte(L"ERREUR Erreur inconnue lors de la traduction de " + txt + L" : ?"), 1);
  EXPECT_EQ(journal.compte(L"INFO Importation de " + versWide(imports_ / "vide.csv") +
                           L" terminé (Réussite(s) : 0, échec(s) : 0)"),
            1);
}

TEST_F(ImportDossier, ALinkIsNeverFollowed) {
  DossierTemporaire const ailleurs("ailleurs");
  fs::path const cible = ailleurs.ecrit("cible.csv", fichierColis({colis("LV7")}));
  // Only the link is in the import folder; its target lies elsewhere.
  fs::create_symlink(cible, imports_ / "lien.csv");
  int correct = 0, partiel = 0, rate = 0;

  importe(correct, partiel, rate);

  EXPECT_EQ(std::vector<int>({correct, partiel, rate}), std::vector<int>({0, 0, 0}));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'LV7'"), 0);
  EXPECT_TRUE(fs::is_symlink(imports_ / "lien.csv"));
  EXPECT_TRUE(fs::exists(cible));
}

TEST_F(ImportDossier, AFolderThatIsEmptyRelativeOrMissingIsRefusedBeforeAnything) {
  fs::path const fichier = ecrit("colis.csv", fichierColis({colis("LV5")}));
  fs::path const ici = fs::current_path();
  // From inside the import folder, "." names a real folder holding a file, so its refusal shows
  // that a relative path is refused as such.
  fs::current_path(imports_);
  for (std::wstring const& dossier : {std::wstring(), std::wstring(L"."), versWide(imports_ / "absent")}) {
    SCOPED_TRACE(toUtf8(dossier));
    int correct = 0, partiel = 0, rate = 0;
    EXPECT_EQ(refus([&] { importeDossier(dossier, nullptr, correct, partiel, rate, {0, {}}); }),
              L"Dossier d'import invalide : " + dossier);
  }
  fs::current_path(ici);
  // None of the three refused calls claimed or imported the file.
  EXPECT_TRUE(fs::exists(fichier));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = 'LV5'"), 0);
}

}  // namespace
}  // namespace zyl::test
