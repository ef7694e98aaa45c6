// The standard controls and the life of a window: when its handle is
// allocated (CreateWnd), VisibleChanging before a change of visibility,
// pictures placed by TImage, labels sized to their text, scroll boxes,
// forms placed inside forms, icons and the component registry.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/forms/Icon.h"
#include "vcl/forms/Registration.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Picture.h"
#include "vcl/system/SysUtils.h"
#include "vcl/testing/Fixture.h"
#include "vcl/wingui/user.h"
#include "zyltest/DossierTemporaire.h"

namespace vcl {
namespace {

// Fixture that gives each test a fresh 400×300 form. The tests create their controls with new,
// using this form as owner, and keep no other pointer to them.
class Controles : public test::TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<TForm>(nullptr);
    fiche_->SetBounds(0, 0, 400, 300);
  }
  // The form is destroyed before the base TearDown runs, so it goes away while the test
  // environment is still in place.
  void TearDown() override {
    fiche_.reset();
    test::TestVcl::TearDown();
  }
  std::unique_ptr<TForm> fiche_;
};

// Counts its window creations.
class Compteur : public TPanel {
 public:
  using TPanel::TPanel;
  // Counts completed CreateWnd calls, so a test can tell a first window creation from a
  // recreation.
  int creations = 0;
  // Holds the value of Visible() at each VisibleChanging call, which is the state before the
  // change.
  std::vector<bool> visibleAvant;

 protected:
  void CreateWnd() override {
    // The base call comes first, so the count rises only after the base CreateWnd has returned.
    TPanel::CreateWnd();
    ++creations;
  }
  void VisibleChanging() override { visibleAvant.push_back(Visible()); }
};

TEST_F(Controles, TheHandleIsAllocatedAtTheFirstShowOrWhenNeeded) {
  auto* a = new Compteur(fiche_.get());
  a->SetParent(fiche_.get());
  EXPECT_FALSE(a->HandleAllocated());
  EXPECT_EQ(a->creations, 0);
  fiche_->Show();
  EXPECT_TRUE(a->HandleAllocated());
  EXPECT_EQ(a->creations, 1);
  // A control placed in a shown parent gets its window then; hidden ones
  // wait for HandleNeeded.
  auto* b = new Compteur(fiche_.get());
  b->SetParent(fiche_.get());
  // b is parented to a form that is already shown, so its window is created during SetParent.
  EXPECT_EQ(b->creations, 1);
  auto* c = new Compteur(fiche_.get());
  // Hidden before it is parented, c gets no window from SetParent. Asking for Handle() then forces
  // the creation.
  c->Hide();
  c->SetParent(fiche_.get());
  EXPECT_EQ(c->creations, 0);
  EXPECT_NE(c->Handle(), nullptr);
  EXPECT_EQ(c->creations, 1);
  // Hiding and showing the form again does not recreate a's window, so its count stays at 1.
  fiche_->Hide();
  fiche_->Show();
  EXPECT_EQ(a->creations, 1);
}

// Hide, Hide, Show leaves two records: true before the first Hide and false before the Show. The
// second Hide changes nothing and records nothing.
TEST_F(Controles, VisibleChangingComesBeforeTheChange) {
  auto* a = new Compteur(fiche_.get());
  a->SetParent(fiche_.get());
  a->Hide();
  a->Hide();
  a->Show();
  EXPECT_EQ(a->visibleAvant, (std::vector<bool>{true, false}));
}

TEST_F(Controles, ImagesArePlacedAsStretchProportionalAndCenterSay) {
  auto* image = new TImage(fiche_.get());
  image->SetBounds(0, 0, 100, 80);
  TBitmap dessin;
  dessin.SetSize(40, 20);
  image->Picture()->SetGraphic(&dessin);
  struct Cas {
    bool stretch, proportional, center;
    TRect attendu;
  };
  // Worked examples for a 40×20 picture in a 100×80 control. Center gives (100-40)/2=30 and
  // (80-20)/2=30. Proportional stretch scales by min(100/40, 80/20)=2.5, giving 100×50, and
  // centring that adds (80-50)/2=15 at the top.
  const Cas cas[] = {
      {false, false, false, {0, 0, 40, 20}},
      {false, false, true, {30, 30, 70, 50}},
      {true, false, false, {0, 0, 100, 80}},
      {true, true, false, {0, 0, 100, 50}},
      {true, true, true, {0, 15, 100, 65}},
      {false, true, false, {0, 0, 40, 20}},  // smaller: not enlarged
  };
  for (const Cas& c : cas) {
    image->SetStretch(c.stretch);
    image->SetProportional(c.proportional);
    image->SetCenter(c.center);
    EXPECT_EQ(image->DestRect(), c.attendu);
  }
  // A picture larger than the control shrinks with Proportional alone.
  dessin.SetSize(200, 400);
  image->Picture()->SetGraphic(&dessin);
  image->SetStretch(false);
  image->SetCenter(false);
  EXPECT_EQ(image->DestRect(), TRect(0, 0, 40, 80));
  // AutoSize takes the picture's size.
  image->SetAutoSize(true);
  EXPECT_EQ(image->Width(), 200);
  EXPECT_EQ(image->Height(), 400);
}

TEST_F(Controles, LabelsTakeTheSizeOfTheirText) {
  auto* l = new TLabel(fiche_.get());
  l->SetParent(fiche_.get());
  l->Font()->SetName(L"Arial");
  l->Font()->SetHeight(-11);
  l->SetCaption(L"Transports");
  // A 1×1 bitmap supplies a canvas that uses the label's font, so the text can be measured apart
  // from the label.
  TBitmap mesure;
  mesure.SetSize(1, 1);
  mesure.Canvas()->SetFont(l->Font());
  const int ligne = mesure.Canvas()->TextHeight(L"Wg");
  const int largeur = l->Width();
  EXPECT_EQ(largeur, mesure.Canvas()->TextWidth(L"Transports"));
  EXPECT_EQ(l->Height(), ligne);
  l->SetCaption(L"Transports ZYL");
  EXPECT_GT(l->Width(), largeur);
  // Word-wrapped, it keeps its width and grows in height.
  l->SetWordWrap(true);
  // With WordWrap on, the width set here is kept. The longer caption breaks into at least three
  // lines.
  l->SetWidth(60);
  l->SetCaption(L"Transports ZYL en Rhône-Alpes");
  EXPECT_EQ(l->Width(), 60);
  EXPECT_GE(l->Height(), 3 * ligne);
}

// Controls scale their fonts by CurrentPPI: the screen's density for
// every control, windowed or not, placed or not, and the test setting
// reaches them all for its scope only.
TEST_F(Controles, EveryControlIsShownAtTheScreensDensity) {
  auto* panneau = new TPanel(fiche_.get());
  panneau->SetParent(fiche_.get());
  auto* etiquette = new TLabel(fiche_.get());
  etiquette->SetParent(panneau);
  // seul has neither an owner nor a parent, yet it must report the same density as the placed
  // controls.
  TPanel seul(nullptr);
  const std::vector<const TControl*> controles{fiche_.get(), panneau, etiquette, &seul};
  for (const TControl* c : controles) EXPECT_EQ(c->CurrentPPI(), 96);
  {
    // Densite sets 144 only for this block. Once it closes, every control reads 96 again.
    test::Densite densite(144);
    for (const TControl* c : controles) EXPECT_EQ(c->CurrentPPI(), 144);
    EXPECT_EQ(Screen->PixelsPerInch(), 144);
  }
  for (const TControl* c : controles) EXPECT_EQ(c->CurrentPPI(), 96);
}

TEST_F(Controles, AScrollBoxScrollsItsChildren) {
  auto* boite = new TScrollBox(fiche_.get());
  boite->SetBounds(0, 0, 200, 100);
  boite->SetParent(fiche_.get());
  auto* haut = new TPanel(fiche_.get());
  haut->SetBounds(10, 10, 50, 300);
  haut->SetParent(boite);
  fiche_->Show();
  test::Traite();
  TControlScrollBar* v = boite->VertScrollBar();
  EXPECT_TRUE(v->IsScrollBarVisible());
  EXPECT_FALSE(boite->HorzScrollBar()->IsScrollBarVisible());
  // The range is the bottom of the content: top 10 plus height 300 gives 310.
  EXPECT_EQ(v->Range(), 310);
  // The visible vertical bar takes its width out of the client area.
  EXPECT_EQ(boite->ClientWidth(), 200 - v->Size());
  v->SetPosition(50);
  // Scrolling by 50 moves the child from 10 to 10-50 = -40.
  EXPECT_EQ(haut->Top(), -40);
  // The position is clamped to range minus client height, 310-100 = 210. The child's top becomes
  // 10-210 = -200.
  v->SetPosition(1000);  // no further than the content
  EXPECT_EQ(v->Position(), 210);
  EXPECT_EQ(haut->Top(), -200);
  v->SetPosition(0);
  EXPECT_EQ(haut->Top(), 10);
  // Bringing a child into view.
  auto* bas = new TPanel(fiche_.get());
  bas->SetBounds(10, 400, 50, 20);
  bas->SetParent(boite);
  // ScrollInView scrolls only far enough for bas's bottom edge to meet the bottom of the client
  // area.
  boite->ScrollInView(bas);
  EXPECT_EQ(bas->Top() + bas->Height(), boite->ClientHeight());
}

TEST_F(Controles, AFormPlacedInAFormIsAChildControl) {
  // A module panel in the host's menu column, with its rounded top.
  struct Panneau : TForm {
    explicit Panneau(TComponent* o) : TForm(o) {
      SetBorderStyle(bsNone);
      SetBounds(0, 0, 170, 120);
    }
    int creations = 0;
    void CreateWnd() override {
      TForm::CreateWnd();
      ++creations;
      // A rounded rectangle with 15×15 corners is joined with a plain rectangle from y=8 downward,
      // so only the top corners stay rounded. bas is deleted after the combine, and r is handed to
      // SetWindowRgn.
      zylwin::HRGN r = zylwin::CreateRoundRectRgn(1, 1, Width() + 1, Height(), 15, 15);
      zylwin::HRGN bas = zylwin::CreateRectRgn(0, 8, Width(), Height());
      zylwin::CombineRgn(r, r, bas, zylwin::RGN_OR);
      zylwin::DeleteObject(bas);
      zylwin::SetWindowRgn(Handle(), r, zylwin::TRUE);
    }
  };
  auto* menu = new TPanel(fiche_.get());
  menu->SetAlign(alLeft);
  menu->SetWidth(170);
  menu->SetParent(fiche_.get());
  auto* panneau = new Panneau(nullptr);
  panneau->SetAlignWithMargins(true);
  panneau->SetAlign(alTop);
  panneau->SetParent(menu);
  panneau->Show();
  fiche_->Show();
  test::Traite();
  EXPECT_EQ(panneau->creations, 1);
  EXPECT_TRUE(panneau->Showing());
  // A parented form becomes a child widget, not a top-level window.
  EXPECT_FALSE(test::Widget(panneau)->isWindow());
  // The menu is 170 wide and the margins are 3 on each side, so the panel spans 3 to 167
  // horizontally. Its own height of 120 is kept from top 3.
  EXPECT_EQ(panneau->BoundsRect(), TRect(3, 3, 167, 123));
  // Closing the parented form only hides it.
  panneau->Close();
  EXPECT_FALSE(panneau->Visible());
  EXPECT_EQ(GetParentForm(menu), fiche_.get());
  EXPECT_EQ(GetParentForm(panneau), fiche_.get());
  // With false, the search stops at the nearest form, which is panneau itself, instead of
  // continuing up to the host.
  EXPECT_EQ(GetParentForm(panneau, false), panneau);
}

TEST_F(Controles, IconsReadAndWritePictures) {
  zyl::test::DossierTemporaire dossier;
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(qRgba(255, 0, 0, 255));
  const std::string chemin = (dossier.chemin() / "icone.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(chemin)));
  TIcon icone;
  icone.LoadFromFile(std::wstring(chemin.begin(), chemin.end()));
  EXPECT_EQ(icone.Width(), 16);
  // The icon's handle is the TIcon object itself.
  EXPECT_EQ(icone.Handle(), &icone);
  const std::wstring copie = (dossier.chemin() / "copie.ico").wstring();
  // Writing to .ico and reading the file back keeps the 16-pixel size.
  icone.SaveToFile(copie);
  TIcon relue;
  relue.LoadFromFile(copie);
  EXPECT_EQ(relue.Height(), 16);
  // Loading a missing file throws Exception.
  EXPECT_THROW(relue.LoadFromFile((dossier.chemin() / "absente.ico").wstring()), Exception);
}

TEST_F(Controles, RegisteredComponentsAreFoundByName) {
  RegisterComponents(L"Palette", {ComponentClass<TButton>(L"TButton"), ComponentClass<TLabel>(L"TLabel")});
  // Registering TButton again under the same palette lists it only once, and first-registration
  // order is kept.
  RegisterComponents(L"Palette", {ComponentClass<TButton>(L"TButton"), ComponentClass<TPanel>(L"TPanel")});
  EXPECT_EQ(RegisteredComponents(L"Palette"), (std::vector<std::wstring>{L"TButton", L"TLabel", L"TPanel"}));
  EXPECT_TRUE(RegisteredComponents(L"Autre").empty());
  // The lookup ignores case, so "tlabel" finds TLabel.
  const TComponentClass* classe = FindComponentClass(L"tlabel");
  ASSERT_NE(classe, nullptr);
  std::unique_ptr<TComponent> c(classe->Create(fiche_.get()));
  EXPECT_EQ(c->ClassName(), L"TLabel");
  EXPECT_EQ(c->Owner(), fiche_.get());
  // An unknown name yields nullptr rather than throwing.
  EXPECT_EQ(FindComponentClass(L"TInconnu"), nullptr);
}

}  // namespace
}  // namespace vcl
