// The panel's menu over the test database: a click on each entry opens a
// new form of its own, modeless and without owner; two clicks open two
// forms, and closing one leaves the other working.
#include <filesystem>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenCarnet.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/chargeur/FenLVEnCours.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/chargeur/FenProfil.h"
#include "zyl/chargeur/FenReimpressions.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/PanneauChargeur.h"
#include "zyl/ihm/Listes.h"

namespace {

namespace fs = std::filesystem;

// The visible forms of that class, oldest first.
template <class T>
std::vector<T*> ouvertes() {
  std::vector<T*> v;
  for (int i = 0; i < vcl::Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<T*>(vcl::Screen->Forms(i)); f != nullptr && f->Visible()) v.push_back(f);
  return v;
}

// The same, as the framework's forms.
template <class T>
std::vector<zyl::ihm::CadreFiche*> vues() {
  std::vector<zyl::ihm::CadreFiche*> v;
  for (T* f : ouvertes<T>()) v.push_back(f);
  return v;
}

class MenuChargeurTest : public zyl::test::AvecFichesChargeur<MenuChargeurTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    // The lists' layouts the forms read when they are built.
    fs::path const cible = zyl::toUtf8(zyl::chemins::get(L"listes"));
    fs::create_directories(cible);
    fs::copy(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes", cible,
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON"});
    execute("DELETE FROM lv");
    panneau_ = new TPanneauChargeur();
    panneau_->SetParent(parent_.get());
    panneau_->SetAlign(vcl::alTop);
    parent_->SetBounds(0, 0, 300, 400);
    panneau_->Show();
    panneau_->Deroule();
    vcl::test::Traite();
  }
  void TearDown() override {
    delete panneau_;
    AvecFichesChargeur::TearDown();
  }

  // Closes a form through its title bar's close glyph, as a user does.
  static void fermeParLaCroix(zyl::ihm::CadreFiche* f) {
    clique(f->BnClose);
    vcl::test::Traite();
  }

  TPanneauChargeur* panneau_ = nullptr;
};

TEST_F(MenuChargeurTest, ChaqueEntreeOuvreSaFiche) {
  // What one entry opens: how many forms of its class are shown, and the
  // one shown last.
  struct Entree {
    SLightClickableLabel* lien;
    char const* fiche;
    std::vector<zyl::ihm::CadreFiche*> (*ouvertes)();
  };
  std::vector<Entree> const entrees{
      {panneau_->SaisieLV, "TFSaisieLV", &vues<TFSaisieLV>},
      {panneau_->DemandeEnlevement, "TFSaisieEnlevement", &vues<TFSaisieEnlevement>},
      {panneau_->LVEnCours, "TFLVEnCours", &vues<TFLVEnCours>},
      {panneau_->CarnetAdresse, "TFCarnet", &vues<TFCarnet>},
      {panneau_->Reimpressions, "TFReimpressions", &vues<TFReimpressions>},
      {panneau_->Historique, "TFHistorique", &vues<TFHistorique>},
      {panneau_->Profil, "TFProfil", &vues<TFProfil>},
      {panneau_->Parametres, "TFParametres", &vues<TFParametres>},
  };
  for (Entree const& e : entrees) {
    SCOPED_TRACE(e.fiche);
    ASSERT_TRUE(e.lien->Visible());
    int const avant = zyl::ihm::VarGlobales::NbFiches();
    EXPECT_TRUE(e.ouvertes().empty());
    clique(e.lien);
    std::vector<zyl::ihm::CadreFiche*> const vues = e.ouvertes();
    ASSERT_EQ(vues.size(), 1u);
    zyl::ihm::CadreFiche* f = vues.front();
    EXPECT_EQ(f->Owner(), nullptr);
    EXPECT_FALSE(f->FormState().Contains(vcl::fsModal));
    EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), avant + 1);
    // Modeless: the panel still takes clicks while the form is open.
    EXPECT_TRUE(panneau_->Enabled());
    EXPECT_TRUE(parent_->Enabled());
    fermeParLaCroix(f);
    EXPECT_TRUE(e.ouvertes().empty());
    EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), avant) << "the closed form freed itself";
  }
}

TEST_F(MenuChargeurTest, DeuxClicsOuvrentDeuxListesEnCours) {
  clique(panneau_->LVEnCours);
  clique(panneau_->LVEnCours);
  std::vector<TFLVEnCours*> const listes = ouvertes<TFLVEnCours>();
  ASSERT_EQ(listes.size(), 2u);
  EXPECT_NE(listes[0], listes[1]);
  for (TFLVEnCours* f : listes) fermeParLaCroix(f);
  EXPECT_TRUE(ouvertes<TFLVEnCours>().empty());
}

TEST_F(MenuChargeurTest, FermerUnHistoriqueLaisseLAutreUtilisable) {
  zyl::test::NoteDeTest n;
  n.dateCloture = "timestamp '2024-05-02 10:00:00'";
  int const note = zyl::test::creeNote(base(), n);
  clique(panneau_->Historique);
  clique(panneau_->Historique);
  std::vector<TFHistorique*> const historiques = ouvertes<TFHistorique>();
  ASSERT_EQ(historiques.size(), 2u);
  fermeParLaCroix(historiques[0]);
  ASSERT_EQ(ouvertes<TFHistorique>(), std::vector<TFHistorique*>{historiques[1]});

  // The other one still searches and shows what it finds.
  TFHistorique* f = historiques[1];
  clique(f->Filtrer);
  ASSERT_EQ(f->Liste->GetItems()->Count(), 1);
  EXPECT_EQ(zyl::ObjetDe(f->Liste->GetItems(), 0)->get(L"id").Entier(), note);
  fermeParLaCroix(f);
}

}  // namespace
