// The module panel: a module built as the host finds them, loaded by
// dlopen, its panel rolled down and up by its title, its top corners
// rounded after a resize.
#include <dlfcn.h>

#include <gmock/gmock.h>

#include "Banc.h"
#include "hurnet/panel.h"
#include "zyl/ihm/FenPanneau.h"
#include "zyltest/Outils.h"

namespace {

// Keeps each Avancement value; the other notifications are ignored.
class Observateur : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const&) const override {}
  void Avancement(int a) override { avancements.push_back(a); }
  void Annule() override {}
  std::vector<int> avancements;
};

class Panneau : public zyl::test::AvecFiches {
 protected:
  void SetUp() override {
    AvecFiches::SetUp();
    // RTLD_NOW resolves every symbol at load, so a missing one fails here and not on first use.
    // RTLD_LOCAL keeps the module's symbols out of later lookups.
    module_ = dlopen(ZYL_MODULE_ESSAI, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    // Cree has C++ linkage, so it is found under its mangled name: _Z4Creev is Cree() taking no
    // arguments.
    auto* cree = reinterpret_cast<TPanneau* (*)()>(dlsym(module_, "_Z4Creev"));
    ASSERT_NE(cree, nullptr) << "Cree() exported under its g++ name";
    panneau_.reset(cree());
  }
  void TearDown() override {
    // The panel is destroyed before the base tear-down, while the module that holds its code is
    // still loaded.
    panneau_.reset();
    // Never unloaded, as the host does.
    AvecFiches::TearDown();
  }
  void* module_ = nullptr;
  std::unique_ptr<TPanneau> panneau_;
};

TEST(Module, ExporteCreeSousSonNomDeGpp) {
  const std::string chemin = ZYL_MODULE_ESSAI;
  EXPECT_EQ(chemin.substr(chemin.rfind('/') + 1), "module_essai.so") << "no lib prefix";
  if (!zyl::test::programmeDisponible("nm")) GTEST_SKIP() << "nm absent";
  const std::string symboles = zyl::test::lance({"nm", "-D", "--defined-only", chemin});
  // "T" marks a symbol defined in the code section; --defined-only leaves out imported ones.
  EXPECT_THAT(symboles, ::testing::HasSubstr(" T _Z4Creev"));
}

TEST_F(Panneau, CommenceEnrouleEtSeDerouleParSonTitre) {
  // A new panel starts rolled up at 25 high with its content hidden. 289 is the height the module
  // passes in.
  EXPECT_EQ(panneau_->Height(), 25);
  EXPECT_EQ(panneau_->hauteurDeroulee(), 289);
  EXPECT_EQ(panneau_->ordre(), 7);
  EXPECT_TRUE(panneau_->visibleParDefaut());
  EXPECT_EQ(panneau_->NomModule(), L"essai");
  EXPECT_FALSE(panneau_->Contenu->Visible());
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0) << "panels are not counted";

  Observateur a, b;
  panneau_->abonne(&a);
  panneau_->abonne(&b);
  // The parent is shown before the panel joins it, so the click lands on a visible title.
  montreParent();
  panneau_->SetParent(parent_.get());
  panneau_->Show();
  vcl::test::Traite();
  // A left click rolls the panel down and sends 1 to each subscriber; the right click below rolls
  // it up without a notification.
  vcl::test::Clic(panneau_->Titre, 20, 10);
  vcl::test::Traite();
  EXPECT_EQ(panneau_->Height(), 289);
  EXPECT_TRUE(panneau_->Contenu->Visible());
  EXPECT_THAT(a.avancements, ::testing::ElementsAre(1));
  EXPECT_THAT(b.avancements, ::testing::ElementsAre(1));
  vcl::test::Clic(panneau_->Titre, 20, 10, Qt::RightButton);
  vcl::test::Traite();
  EXPECT_EQ(panneau_->Height(), 25);
  EXPECT_FALSE(panneau_->Contenu->Visible());
  EXPECT_THAT(a.avancements, ::testing::ElementsAre(1)) << "rolling up tells nobody";
  // Deroule notifies on every call, even when the panel is already rolled down, so two calls add
  // two more 1s.
  panneau_->Deroule();
  panneau_->Deroule();
  EXPECT_THAT(a.avancements, ::testing::ElementsAre(1, 1, 1));
  // Both observers are unsubscribed before they go out of scope.
  panneau_->resilie(&a);
  panneau_->resilie(&b);
}

TEST_F(Panneau, CoinsHautArrondisApresRedimensionnement) {
  panneau_->Deroule();
  panneau_->Show();
  vcl::test::Traite();
  // The resize is what makes the panel recompute its corner shape.
  panneau_->SetBounds(0, 0, 220, 289);
  vcl::test::Traite();
  const QImage image = vcl::test::Capture(panneau_.get());
  vcl::test::EnregistrePng(panneau_.get(), ::testing::TempDir() + "panneau.png");
  const int l = panneau_->Width();
  const int h = panneau_->Height();
  EXPECT_EQ(l, 220);
  // Inside the rounded top corners a pixel reads -1. The bottom corners, the middle of the top
  // edge and the right edge lower down do not.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{l - 1, 0}, std::pair{1, 1}, std::pair{l - 2, 2}})
    EXPECT_EQ(vcl::test::Pixel(image, x, y), -1) << x << "," << y;
  for (auto [x, y] : {std::pair{0, h - 1}, std::pair{l - 1, h - 1}, std::pair{l / 2, 2}, std::pair{l - 1, 8}})
    EXPECT_NE(vcl::test::Pixel(image, x, y), -1) << x << "," << y;
}

}  // namespace
