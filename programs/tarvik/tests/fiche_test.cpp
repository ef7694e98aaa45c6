// tarvik's hidden form offscreen: its icon in a stand-in notification
// area, the menu of a right click, "Quitter", and the timer's passes.
#include "zyl/tarvik/FTarvik.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "vcl/controls/Messages.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Timer.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Fixture.h"
#include "zyl/chemins.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/Soutien.h"

namespace {

namespace fs = std::filesystem;

class FicheTarvik : public vcl::test::TestVcl {
 protected:
  void TearDown() override {
    vcl::test::TestVcl::TearDown();
    zyl::params::Parametres::reinitialisePourTest();
  }
  static void reglages(std::string const& contenu) { zyl::test::ecritConfiguration("tarvik.xml", contenu); }
  int passes() const { return journal_.compte(L"INFO Tentative d'importation..."); }

  zyl::test::Installation installation_;
  zyl::test::JournalDeTest journal_;
  vcl::test::ZoneFactice zone_;
};

TEST_F(FicheTarvik, LIconeSonMenuEtQuitter) {
  reglages("");
  auto* fiche = new TFTarvik(nullptr);
  ASSERT_EQ(zone_.Icones().size(), 1u);
  EXPECT_EQ(zone_.Icones().front().tip, L"Tarvik");
  EXPECT_EQ(zone_.Icones().front().callbackMessage, fiche->messageIcone());
  EXPECT_EQ(fiche->miQuitter->Caption(), L"Quitter");
  EXPECT_EQ(fiche->Timer1->Interval(), 0u);

  zone_.Clic(fiche->Handle(), 0, zylwin::WM_LBUTTONDOWN);
  vcl::test::Traite();
  EXPECT_EQ(fiche->PopupMenu1->QtMenu(), nullptr);
  zone_.Clic(fiche->Handle(), 0, zylwin::WM_RBUTTONDOWN);
  EXPECT_TRUE(vcl::test::Attends([&] { return fiche->PopupMenu1->QtMenu() != nullptr; }));

  fiche->Show();
  fiche->miQuitter->Click();
  EXPECT_FALSE(fiche->Visible());
  delete fiche;
  EXPECT_TRUE(zone_.Icones().empty());
  EXPECT_EQ(zone_.Suppressions(), 1);
  // Without a period no pass ever ran.
  EXPECT_EQ(passes(), 0);
}

TEST_F(FicheTarvik, UnePasseParPeriodeMemeApresUnDossierInvalide) {
  // "." is never a folder to import: each pass logs it and the timer goes
  // on.
  reglages("<periode>10</periode><chemin>.</chemin>");
  auto* fiche = new TFTarvik(nullptr);
  EXPECT_EQ(fiche->Timer1->Interval(), 10u);
  EXPECT_TRUE(vcl::test::Attends([&] { return passes() >= 2; })) << journal_.brut();
  EXPECT_TRUE(fiche->Timer1->Enabled());
  EXPECT_GE(journal_.compte(L"ERREUR Dossier d'import invalide : ."), 2);
  delete fiche;
}

}  // namespace
