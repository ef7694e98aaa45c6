/*
 * Tests ParamsREG, a parameter set kept in the registry through vcl::TRegistry. Values are named
 * strings under a key, and sections are subkeys. StartSection and EndSection move a current path,
 * and AddValue writes there. Each test starts from a freshly deleted key named after the test.
 * Results are read back through a new ParamsREG, or through lit and sousCles, which open the key
 * without creating it, as another reader would.
 */
#include "zyl/params/paramsreg.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zylwin/registry.h"
#include "zylwin/text.h"

namespace {

using zyl::params::ParamsREG;

// Each test works under its own key of the registry of the private home.
class ParamsREGTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cle_ = L"Software\\ZYL\\test\\" + zylwin::utf8VersWide(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes whatever an earlier run left, so the checks that a key or value is absent hold.
    vcl::TRegistry().DeleteKey(L"\\" + cle_);
  }

  // The registry as another reader sees it.
  static std::wstring lit(std::wstring const& cle, std::wstring const& nom) {
    vcl::TRegistry registre;
    // Passing false to OpenKey creates nothing. "<absente>" tells a missing key apart from a
    // missing value on an existing key, which reads as "".
    return registre.OpenKey(L"\\" + cle, false) ? registre.ReadString(nom) : L"<absente>";
  }
  static std::vector<std::wstring> sousCles(std::wstring const& cle) {
    vcl::TRegistry registre;
    return registre.OpenKey(L"\\" + cle, false) ? registre.GetKeyNames() : std::vector<std::wstring>{L"<absente>"};
  }

  std::wstring cle_;
};

// Load on a missing key returns false and leaves an empty set.
TEST_F(ParamsREGTest, UneCleAbsenteNeSOuvrePasEtResteVide) {
  ParamsREG jeu;
  EXPECT_FALSE(jeu.Load(cle_));
  EXPECT_EQ(jeu.Sections(), 0);
  EXPECT_EQ(jeu.ReadValue(L"x"), L"");
  EXPECT_FALSE(jeu.SectionExists(L"x"));
  EXPECT_EQ(lit(cle_, L"x"), L"<absente>");  // reading created nothing
}

TEST_F(ParamsREGTest, ValeursEtSectionsVontDansLesCles) {
  {
    ParamsREG jeu;
    ASSERT_TRUE(jeu.New(cle_));
    jeu.AddValue(L"logs", L"/srv/journaux");
    // The three-argument form writes into the subkey Base without moving the current path.
    jeu.AddValue(L"Base", L"Serveur", L"localhost");
    jeu.StartSection(L"Bases");
    jeu.StartSection(L"principale");
    jeu.AddValue(L"Port", L"5432");
    jeu.EndAllSections();
    jeu.AddValue(L"apres", L"à la racine");
    jeu.Save();
  }
  EXPECT_EQ(lit(cle_, L"logs"), L"/srv/journaux");
  EXPECT_EQ(lit(cle_ + L"\\Base", L"Serveur"), L"localhost");
  EXPECT_EQ(lit(cle_ + L"\\Bases\\principale", L"Port"), L"5432");
  EXPECT_EQ(lit(cle_, L"apres"), L"à la racine");
  EXPECT_EQ(lit(cle_ + L"\\Bases\\principale", L"apres"), L"");

  ParamsREG relu;
  ASSERT_TRUE(relu.Load(cle_));
  // Sections counts only direct subkeys, here Base and Bases; index 2 throws std::out_of_range.
  EXPECT_EQ(relu.Sections(), 2);
  EXPECT_EQ(relu.Section(0), L"Base");
  EXPECT_EQ(relu.Section(1), L"Bases");
  EXPECT_THROW(relu.Section(2), std::out_of_range);
  EXPECT_EQ(relu.ReadValue(L"logs"), L"/srv/journaux");
  EXPECT_EQ(relu.ReadValue(L"Base", L"Serveur"), L"localhost");
  EXPECT_EQ(relu.ReadValue(L"absente"), L"");
}

TEST_F(ParamsREGTest, SectionExistsNeRepondOuiQuePourCeQuiExiste) {
  ParamsREG jeu;
  jeu.New(cle_);
  jeu.AddValue(L"valeur", L"v");
  jeu.StartSection(L"section");
  jeu.EndSection();
  // SectionExists is also true for a value's name.
  EXPECT_TRUE(jeu.SectionExists(L"valeur"));
  EXPECT_TRUE(jeu.SectionExists(L"section"));
  EXPECT_TRUE(jeu.SectionExists(L"SECTION"));  // the registry ignores case
  EXPECT_FALSE(jeu.SectionExists(L"autre"));
  EXPECT_EQ(sousCles(cle_ + L"\\autre"), std::vector<std::wstring>{L"<absente>"});
}

TEST_F(ParamsREGTest, EndSectionNeRemonteQueDUnNiveau) {
  ParamsREG jeu;
  jeu.New(cle_);
  jeu.StartSection(L"A");
  jeu.StartSection(L"B");
  jeu.EndSection();
  EXPECT_EQ(jeu.CheminCourant(), cle_ + L"\\A");
  jeu.EndSection();
  // The second EndSection still leaves the path at A; only EndAllSections returns to cle_.
  EXPECT_EQ(jeu.CheminCourant(), cle_ + L"\\A");
  jeu.AddValue(L"ici", L"1");
  EXPECT_EQ(lit(cle_ + L"\\A", L"ici"), L"1");
  jeu.EndAllSections();
  EXPECT_EQ(jeu.CheminCourant(), cle_);
  EXPECT_EQ(jeu.Sections(), 1);
}

TEST_F(ParamsREGTest, RemoveSectionNeSupprimeQueLEnfantNomme) {
  ParamsREG jeu;
  jeu.New(cle_);
  jeu.AddValue(L"garde", L"1");
  jeu.AddValue(L"retiree", L"2");
  jeu.AddValue(L"Perdue", L"x", L"1");
  jeu.AddValue(L"Gardee", L"x", L"2");
  // RemoveSection removes a subkey or a value of that name. An unknown name is ignored, and the
  // current path does not move.
  jeu.RemoveSection(L"Perdue");
  jeu.RemoveSection(L"retiree");
  jeu.RemoveSection(L"inconnue");
  EXPECT_EQ(jeu.CheminCourant(), cle_);
  EXPECT_EQ(jeu.Sections(), 1);
  EXPECT_EQ(sousCles(cle_), std::vector<std::wstring>{L"Gardee"});
  EXPECT_EQ(lit(cle_, L"garde"), L"1");
  EXPECT_EQ(lit(cle_, L"retiree"), L"");
  EXPECT_EQ(lit(cle_ + L"\\Gardee", L"x"), L"2");
}

}  // namespace
