// The picture viewer's zoom, fit and saving, and the web view handed to
// the desktop's opener.
#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/WebView.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Picture.h"
#include "vcl/testing/Doubles.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenDlgImage.h"
#include "zyl/ihm/FenWebView.h"
#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test gets a temporary folder and a helper that draws a test picture.
class Visionneuse : public zyl::test::AvecFiches {
 protected:
  // A picture of that size: a blue frame and a red diagonal on white.
  static std::unique_ptr<vcl::TPicture> image(int largeur, int hauteur) {
    auto p = std::make_unique<vcl::TPicture>();
    vcl::TBitmap* b = p->Bitmap();
    b->SetSize(largeur, hauteur);
    vcl::TCanvas* c = b->Canvas();
    c->Brush()->SetColor(vcl::clWhite);
    c->FillRect(vcl::TRect(0, 0, largeur, hauteur));
    c->Pen()->SetColor(vcl::clBlue);
    c->Pen()->SetWidth(4);
    c->Brush()->SetStyle(vcl::bsClear);
    // A pen 4 wide, drawn 2 pixels in from each edge, puts the frame against the picture's edges.
    c->Rectangle(2, 2, largeur - 2, hauteur - 2);
    c->Pen()->SetColor(vcl::clRed);
    c->MoveTo(0, 0);
    c->LineTo(largeur, hauteur);
    return p;
  }
  zyl::test::DossierTemporaire dossier_;
};

TEST_F(Visionneuse, ZoomStepsStopAboveTenAndBelowOneHundredth) {
  auto* f = new TFImage();
  EXPECT_DOUBLE_EQ(f->Zoom(), 1.0);
  for (int i = 0; i < 9; ++i) f->ZoomIn->Click();
  // Each zoom-in step is a factor of 4/3. Nine steps give (4/3)^9 ≈ 13.3183, which is above ten,
  // and a tenth click leaves the zoom unchanged.
  EXPECT_NEAR(f->Zoom(), 13.3183, 1e-4);
  f->ZoomIn->Click();
  EXPECT_NEAR(f->Zoom(), 13.3183, 1e-4);
  delete f;

  f = new TFImage();
  int pas = 0;
  double avant = 0;
  // Zoom-out is clicked until the value stops changing, capped at 100 clicks. 0.75^16 ≈ 0.01002 is
  // still above one hundredth and 0.75^17 ≈ 0.0075 is below it, so exactly 17 clicks change the
  // zoom.
  do {
    avant = f->Zoom();
    f->ZoomOut->Click();
    if (f->Zoom() != avant) ++pas;
  } while (f->Zoom() != avant && pas < 100);
  EXPECT_EQ(pas, 17);
  EXPECT_NEAR(f->Zoom(), std::pow(0.75, 17), 1e-9);
  delete f;
}

TEST_F(Visionneuse, ATallPictureFitsByHeightAndZoomResizesIt) {
  auto* f = new TFImage();
  auto const p = image(200, 400);
  f->setPicture(p.get());
  // The scroll area is wider than it is high, so a 200×400 picture fits by height: the zoom is the
  // area's height divided by 400.
  vcl::TRect const zone = f->ScrollBox1->ClientRect();
  ASSERT_GT(zone.Width(), zone.Height());
  EXPECT_DOUBLE_EQ(f->Zoom(), zone.Height() / 400.0);
  // The image size is the picture's size times the zoom, truncated to int.
  EXPECT_EQ(f->Image->Height(), static_cast<int>(400 * f->Zoom()));
  EXPECT_EQ(f->Image->Width(), static_cast<int>(200 * f->Zoom()));
  f->ZoomIn->Click();
  EXPECT_EQ(f->Image->Height(), static_cast<int>(400 * f->Zoom()));
  f->Show();
  vcl::test::Traite();
  vcl::test::EnregistrePng(f, dossier_.chemin() / "visionneuse.png");
  // When ZYL_IHM_PNG is set, a copy of the capture is also saved in that folder.
  if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(f, fs::path(d) / "visionneuse.png");
  delete f;
}

TEST_F(Visionneuse, SavingFollowsTheExtensionAndAFailureIsShown) {
  auto* f = new TFImage();
  auto const p = image(120, 80);
  f->setPicture(p.get());
  // The scripted choices answer the file dialog in order, here with a .jpg path.
  vcl::test::ChoixScriptes choix;
  fs::path const jpeg = dossier_.chemin() / "emarge.jpg";
  choix.Puis(jpeg.wstring());
  f->Enregistrer->Click();
  ASSERT_EQ(choix.Demandes().size(), 1u);
  EXPECT_EQ(choix.Demandes()[0].title, L"Enregistrer l'émargé");
  EXPECT_EQ(choix.Demandes()[0].kind, zylwin::FileDialog::Kind::Save);
  EXPECT_EQ(choix.Demandes()[0].defaultExtension, L"jpg");
  EXPECT_NE(choix.Demandes()[0].options & zylwin::FOS_OVERWRITEPROMPT, 0u) << "asks before it replaces a file";
  // The file is written in the format of its extension, which the file command checks from its
  // content.
  EXPECT_THAT(zyl::test::lance({"file", "-b", jpeg.string()}), ::testing::HasSubstr("JPEG image data"));

  f->SaveEmarge((dossier_.chemin() / "emarge.png").wstring());
  EXPECT_THAT(zyl::test::lance({"file", "-b", (dossier_.chemin() / "emarge.png").string()}),
              ::testing::HasSubstr("PNG image data"));

  // A file that cannot be written: a message over the viewer.
  f->Show();
  // The folder "absent" is never created, so the save fails and an error message opens over the
  // viewer.
  f->SaveEmarge((dossier_.chemin() / "absent" / "emarge.jpg").wstring());
  vcl::test::Traite();
  auto* message = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Titre->Caption(), L"Erreur");
  message->validate();
  vcl::test::Traite();
  delete f;
}

TEST_F(Visionneuse, TheModalViewerReturnsFalseOnceClosed) {
  vcl::test::RepondeurFiches repondeur;
  // Closing with the glyph makes the modal viewer return false. Noms lists the forms the responder
  // answered.
  repondeur.Puis(vcl::test::CliqueSur(L"BnClose"));
  auto const p = image(60, 40);
  EXPECT_FALSE(zyl::ihm::dialogues::image(L"Émargement", p.get()));
  EXPECT_THAT(repondeur.Noms(), ::testing::ElementsAre(L"FImage"));
}

TEST_F(Visionneuse, WithNobodyToAnswerTheViewerClosesCancelled) {
  ASSERT_TRUE(vcl::IsHeadless());
  auto const p = image(60, 40);
  // Headless and with no responder, the viewer closes as cancelled and logs that it did.
  EXPECT_FALSE(zyl::ihm::dialogues::image(L"Émargement", p.get()));
  EXPECT_THAT(journal.lignes(), ::testing::Contains(::testing::HasSubstr(L"(fermée sans réponse : Annuler)")));
  vcl::test::Traite();
}

// ------------------------------------------------------------------ web view

class VueWeb : public zyl::test::AvecFiches {
 protected:
  // The stub opener appends its first argument to ouverts.txt next to itself. owner_all makes it
  // executable, and ZYL_OPENER points to it until TearDown clears the variable.
  void SetUp() override {
    zyl::test::AvecFiches::SetUp();
    script_ = dossier_.ecrit("ouvreur.sh",
                             "#!/bin/sh\n"
                             "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/ouverts.txt\"\n");
    fs::permissions(script_, fs::perms::owner_all);
    ASSERT_TRUE(zylwin::SetEnv(L"ZYL_OPENER", script_.wstring()));
  }
  void TearDown() override {
    zylwin::SetEnv(L"ZYL_OPENER", std::nullopt);
    zyl::test::AvecFiches::TearDown();
  }
  // The addresses the stub opener received (it runs detached).
  std::vector<std::string> ouverts(std::size_t attendus) const {
    std::vector<std::string> lignes;
    // The file is read every 10 ms for up to 20 s, until it holds at least attendus lines.
    // Whatever was read is then returned, which may be fewer lines.
    auto const limite = std::chrono::steady_clock::now() + 20s;
    do {
      lignes.clear();
      std::ifstream f(dossier_.chemin() / "ouverts.txt");
      for (std::string l; std::getline(f, l);) lignes.push_back(l);
      if (lignes.size() >= attendus) break;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < limite);
    return lignes;
  }
  zyl::test::DossierTemporaire dossier_;
  fs::path script_;
};

TEST_F(VueWeb, TheAddressGoesToTheOpenerAndBothLinesAreLogged) {
  montreParent();
  zyl::ihm::AfficheVueWeb(parent_.get(), L"https://suivi.exemple.fr/colis/12", L"Suivi du colis");
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFWebView>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Titre->Caption(), L"Suivi du colis");
  // The parent stays disabled while the web view is open.
  EXPECT_FALSE(parent_->Enabled());
  EXPECT_THAT(ouverts(1), ::testing::ElementsAre("https://suivi.exemple.fr/colis/12"));
  EXPECT_TRUE(journal.contient(L"INFO Chargement de l'url https://suivi.exemple.fr/colis/12"));
  EXPECT_TRUE(journal.contient(L"INFO Chargement de la page réussie"));
  f->cancel();
  vcl::test::Traite();
  EXPECT_TRUE(parent_->Enabled());

  // An address that is not a web page opens nothing.
  zyl::ihm::AfficheVueWeb(nullptr, L"file:///etc/passwd", L"Fichier");
  vcl::test::Traite();
  EXPECT_TRUE(journal.contient(L"INFO Chargement de la page échouée"));
  zyl::test::derniere<TFWebView>()->cancel();
  vcl::test::Traite();
  // One line is already there, so the poll returns at once, showing that no second address had
  // arrived by then.
  EXPECT_THAT(ouverts(1), ::testing::ElementsAre("https://suivi.exemple.fr/colis/12"));
}

}  // namespace
