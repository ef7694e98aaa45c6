/*
 * Tests the ParamsIHM settings singleton against conf/params.xml under a temporary root. Each test
 * reads the three IHM settings from that file or writes them back to it. The fixture points
 * zyl::chemins at the temporary root before each test. After each test it resets ParamsIHM,
 * Parametres and the path mapping, so the next test builds its singletons from its own file.
 * Warnings about missing fields go to the temporary journal, which the tests compare line by line.
 */
#include "zyl/params/paramsihm.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "xmllint.h"
#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using zyl::params::Parametres;
using zyl::params::ParamsIHM;
using zyl::test::versWide;
using zyl::test::xpath;

class ParamsIHMTest : public ::testing::Test {
 protected:
  // Maps the program's paths onto racine_, so that fichierParams names the file the singletons
  // read and write.
  void SetUp() override { zyl::chemins::init(L"/opt/zyl", versWide(racine_.chemin())); }
  // The loop in LectureDesTroisReglages resets the first two singletons the same way between its
  // cases.
  void TearDown() override {
    ParamsIHM::reinitialisePourTest();
    Parametres::reinitialisePourTest();
    zyl::chemins::reinitialisePourTest();
  }

  fs::path fichierParams() const { return racine_.chemin() / "conf" / "params.xml"; }

  zyl::test::DossierTemporaire racine_;
  zyl::test::JournalTemporaire journal_;
};

// With no file, each getter gives its default and logs one ATTENTION line. The lines come in the
// order ImageFond, UniquementDest, ImageFondEtendue. Saving still writes an IHM element, which is
// empty.
TEST_F(ParamsIHMTest, SansSectionIHMLesValeursParDefautEtUneSectionVide) {
  ParamsIHM& ihm = ParamsIHM::get();
  EXPECT_EQ(ihm.FichierImageFond(), L"");
  EXPECT_FALSE(ihm.getUniquementDest());
  EXPECT_FALSE(ihm.imageFondEtendu());
  std::wstring const debut = L"ATTENTION Le champ ";
  std::wstring const fin = L" n'existe pas dans le fichier " + versWide(fichierParams()) + L" section IHM";
  EXPECT_EQ(journal_.lignes(), (std::vector<std::wstring>{debut + L"ImageFond" + fin, debut + L"UniquementDest" + fin,
                                                          debut + L"ImageFondEtendue" + fin}));
  Parametres::save();
  EXPECT_EQ(xpath(fichierParams(), "count(/params.xml/IHM)"), "1");
  EXPECT_EQ(xpath(fichierParams(), "count(/params.xml/IHM/node())"), "0");
  EXPECT_EQ(&ParamsIHM::get(), &ihm);
}

TEST_F(ParamsIHMTest, LectureDesTroisReglages) {
  struct Cas {
    std::string uniquementDest;
    std::string imageFondEtendue;
    bool uniquement;
    bool etendue;
  } const cas[] = {{"1", "1", true, true}, {"0", "1", false, true}, {"2", "", false, false}, {"oui", "1 ", false, true}};
  for (auto const& c : cas) {
    racine_.ecrit("conf/params.xml", "<params.xml><IHM><ImageFond>/srv/images/fond été.png</ImageFond><UniquementDest>" +
                                         c.uniquementDest + "</UniquementDest><ImageFondEtendue>" + c.imageFondEtendue +
                                         "</ImageFondEtendue></IHM></params.xml>");
    ParamsIHM& ihm = ParamsIHM::get();
    EXPECT_EQ(ihm.FichierImageFond(), L"/srv/images/fond été.png");
    EXPECT_EQ(ihm.getUniquementDest(), c.uniquement) << c.uniquementDest;
    EXPECT_EQ(ihm.imageFondEtendu(), c.etendue) << c.imageFondEtendue;
    // Without these resets, get would return the instance built from the previous case's file.
    ParamsIHM::reinitialisePourTest();
    Parametres::reinitialisePourTest();
  }
}

TEST_F(ParamsIHMTest, SauveEcritLesTroisReglagesDansLeFichierPrincipal) {
  ParamsIHM& ihm = ParamsIHM::get();
  ihm.setImageFond(L"fond.png");
  ihm.setUniquementDest(true);
  ihm.setImageFondEtendu(false);
  // Another file opened meanwhile: Sauve goes back to the main one.
  Parametres::get(versWide(racine_.chemin() / "autre.xml"));
  ihm.Sauve();
  EXPECT_EQ(xpath(fichierParams(), "string(/params.xml/IHM/ImageFond)"), "fond.png");
  EXPECT_EQ(xpath(fichierParams(), "string(/params.xml/IHM/UniquementDest)"), "1");
  EXPECT_EQ(xpath(fichierParams(), "string(/params.xml/IHM/ImageFondEtendue)"), "0");
  // Exactly three children: the save replaced the settings rather than appending a second copy.
  EXPECT_EQ(xpath(fichierParams(), "count(/params.xml/IHM/*)"), "3");
  EXPECT_EQ(xpath(racine_.chemin() / "autre.xml", "count(/autre.xml/*)"), "0");
}

}  // namespace
