// The two roots of the package: the font model (density, ParentFont, the
// font handed down the tree), hover and press from real Qt events, and the
// fade strip.
#include <gtest/gtest.h>

#include <string>

#include "Banc.h"
#include "hurnet/edging.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/smartcontrol.h"
#include "hurnet/smartlightcontrol.h"
#include "hurnet/utils.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fonts.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

// Counts the font changes that reach it.
class Fenetre : public SSmartControl {
 public:
  using SSmartControl::SSmartControl;
  int changements = 0;
  std::string messages;

 protected:
  void FontChanged() override {
    ++changements;
    SSmartControl::FontChanged();
  }
  void TextChanged(TMessage& m) override {
    messages += "texte,";
    SSmartControl::TextChanged(m);
  }
  void DPIChanged(TMessage& m) override {
    messages += "densite,";
    SSmartControl::DPIChanged(m);
  }
  void MouseEnter(TMessage& m) override {
    messages += "entree,";
    SSmartControl::MouseEnter(m);
  }
  void MouseLeave(TMessage& m) override {
    messages += "sortie,";
    SSmartControl::MouseLeave(m);
  }
};

class Leger : public SSmartLightControl {
 public:
  using SSmartLightControl::SSmartLightControl;
  int changements = 0;
  std::string messages;

 protected:
  void FontChanged() override {
    ++changements;
    SSmartLightControl::FontChanged();
  }
  void TextChanged(TMessage& m) override {
    messages += "texte,";
    SSmartLightControl::TextChanged(m);
  }
  void DPIChanged(TMessage& m) override {
    messages += "densite,";
    SSmartLightControl::DPIChanged(m);
  }
  void MouseEnter(TMessage& m) override {
    messages += "entree,";
    SSmartLightControl::MouseEnter(m);
  }
  void MouseLeave(TMessage& m) override {
    messages += "sortie,";
    SSmartLightControl::MouseLeave(m);
  }
};

using Racines = AvecFiche;

TEST_F(Racines, FontSizeIsStoredAt96PpiAndReadScaled) {
  auto* f = place(new Fenetre(fiche_.get()), 10, 10, 50, 20);
  auto* l = place(new Leger(fiche_.get()), 10, 40, 50, 20);
  f->SetFontSize(10);
  EXPECT_EQ(f->FontSize(), 10);
  test::Densite densite(144);
  // A stored 8 reads 12; writing 12 is no change; writing 8 stores 8 again
  // and is one.
  f->SetFontSize(8);
  ASSERT_EQ(f->FontSize(), 12);
  f->changements = 0;
  f->SetFontSize(12);
  EXPECT_EQ(f->changements, 0);
  EXPECT_EQ(f->FontSize(), 12);
  f->SetFontSize(8);
  EXPECT_EQ(f->changements, 1);
  EXPECT_EQ(f->FontSize(), 12);
  // The windowless root compares with what it stored.
  l->SetFontSize(8);
  EXPECT_EQ(l->FontSize(), 12);
  l->changements = 0;
  l->SetFontSize(8);
  EXPECT_EQ(l->changements, 0);
  l->SetFontSize(12);
  EXPECT_EQ(l->changements, 1);
  EXPECT_EQ(l->FontSize(), 18);
}

// The density the controls paint at is their CurrentPPI: at 144 pixels per
// inch a label sized to its text measures it in 12 points, not 8.
TEST_F(Racines, ControlsMeasureTheirTextAtTheirDensity) {
  const std::wstring texte = L"Transports ZYL";
  TBitmap mesure;
  mesure.SetSize(1, 1);
  mesure.Canvas()->Font()->SetName(L"Tahoma");
  const auto largeur = [&](int points) {
    mesure.Canvas()->Font()->SetSize(points);
    return mesure.Canvas()->TextWidth(texte);
  };
  auto* l = place(new SLabel(fiche_.get()), 10, 10, 50, 12);
  l->SetCaption(texte);
  l->SetAutoSize(true);
  l->SetFontName(L"Tahoma");
  EXPECT_EQ(l->Width(), largeur(8));
  test::Densite densite(144);
  ASSERT_EQ(l->CurrentPPI(), 144);
  EXPECT_EQ(l->FontSize(), 12);
  l->SetFontName(L"tahoma");
  EXPECT_EQ(l->Width(), largeur(12));
  EXPECT_GT(largeur(12), largeur(8));
}

TEST_F(Racines, ParentFontUnderAPlainPanelOnlySetsTheFlag) {
  auto* panneau = place(new TPanel(fiche_.get()), 0, 0, 200, 200);
  panneau->Font()->SetName(L"Courier New");
  auto* f = place(new Fenetre(fiche_.get()), 10, 10, 50, 20, panneau);
  auto* l = place(new Leger(fiche_.get()), 10, 40, 50, 20, panneau);
  f->SetParentFont(true);
  l->SetParentFont(true);
  EXPECT_TRUE(f->ParentFont());
  EXPECT_TRUE(l->ParentFont());
  EXPECT_EQ(f->FontName(), L"tahoma");
  EXPECT_EQ(l->FontName(), L"");
  EXPECT_EQ(f->changements, 0);
  EXPECT_EQ(l->changements, 0);
}

// A change reaches the children with ParentFont, and through them their
// own; a child without ParentFont stops it, even for its ParentFont
// children.
TEST_F(Racines, AFontChangeReachesOnlyParentFontChildrenAndTheirs) {
  auto* racine = place(new Fenetre(fiche_.get()), 0, 0, 300, 200);
  auto* a = place(new Fenetre(fiche_.get()), 0, 0, 100, 100, racine);
  auto* a1 = place(new Fenetre(fiche_.get()), 0, 0, 50, 50, a);
  auto* a2 = place(new Fenetre(fiche_.get()), 50, 0, 50, 50, a);
  auto* la = place(new Leger(fiche_.get()), 0, 60, 50, 20, a);
  auto* b = place(new Fenetre(fiche_.get()), 100, 0, 100, 100, racine);
  auto* b1 = place(new Fenetre(fiche_.get()), 0, 0, 50, 50, b);
  auto* l = place(new Leger(fiche_.get()), 200, 0, 50, 20, racine);
  auto* l2 = place(new Leger(fiche_.get()), 200, 30, 50, 20, racine);
  for (auto* c : {a, a1, b1}) c->SetParentFont(true);
  for (auto* c : {la, l}) c->SetParentFont(true);
  racine->SetFontName(L"Times");
  racine->SetFontColor(clNavy);
  racine->SetFontStyles({fsItalic});
  racine->SetFontSize(11);
  for (SSmartControl* c : {static_cast<SSmartControl*>(racine), static_cast<SSmartControl*>(a),
                           static_cast<SSmartControl*>(a1)}) {
    EXPECT_EQ(c->FontName(), L"Times");
    EXPECT_EQ(c->FontColor(), clNavy);
    EXPECT_EQ(c->FontStyles(), TFontStyles{fsItalic});
    EXPECT_EQ(c->FontSize(), 11);
  }
  for (SSmartLightControl* c : {static_cast<SSmartLightControl*>(la), static_cast<SSmartLightControl*>(l)}) {
    EXPECT_EQ(c->FontName(), L"Times");
    EXPECT_EQ(c->FontColor(), clNavy);
    EXPECT_EQ(c->FontSize(), 11);
  }
  for (SSmartControl* c : {static_cast<SSmartControl*>(a2), static_cast<SSmartControl*>(b),
                           static_cast<SSmartControl*>(b1)}) {
    EXPECT_EQ(c->FontName(), L"tahoma");
    EXPECT_EQ(c->FontSize(), 8);
  }
  EXPECT_EQ(l2->FontName(), L"");
  EXPECT_EQ(l2->changements, 0);
  // Set while placed in an SSmartControl: the parent's font is copied.
  auto* c = new Fenetre(fiche_.get());
  c->SetParentFont(true);
  c->SetParent(racine);
  EXPECT_EQ(c->FontName(), L"Times");
  EXPECT_EQ(c->FontSize(), 11);
  auto* d = place(new Leger(fiche_.get()), 0, 0, 10, 10, racine);
  d->SetParentFont(true);
  EXPECT_EQ(d->FontName(), L"Times");
  EXPECT_EQ(d->FontStyles(), TFontStyles{fsItalic});
}

// Real pointer and button events: the left button presses and takes the
// focus, the right one does neither; a disabled windowed control still
// follows the pointer, a disabled windowless one does not.
TEST_F(Racines, HoverAndPressFollowTheMouse) {
  auto* f = place(new Fenetre(fiche_.get()), 10, 10, 60, 30);
  auto* autre = place(new Fenetre(fiche_.get()), 100, 10, 60, 30);
  auto* l = place(new Leger(fiche_.get()), 10, 100, 60, 30);
  f->SetTabStop(true);
  autre->SetTabStop(true);
  montre();
  autre->SetFocus();
  test::Deplace(f, 5, 5);
  EXPECT_TRUE(f->Survoled());
  test::Enfonce(f, 5, 5, Qt::RightButton);
  EXPECT_FALSE(f->Clicked());
  EXPECT_FALSE(f->Focused());
  test::Relache(f, 5, 5, Qt::RightButton);
  test::Enfonce(f, 5, 5);
  EXPECT_TRUE(f->Clicked());
  EXPECT_TRUE(f->Focused());
  test::Relache(f, 5, 5);
  EXPECT_FALSE(f->Clicked());
  test::Deplace(fiche_.get(), 300, 250);
  EXPECT_FALSE(f->Survoled());

  f->SetEnabled(false);
  l->SetEnabled(false);
  test::Deplace(f, 5, 5);
  EXPECT_TRUE(f->Survoled());
  test::Deplace(l, 5, 5);
  EXPECT_FALSE(l->Survoled());
  l->SetEnabled(true);
  test::Deplace(fiche_.get(), 300, 250);
  test::Deplace(l, 5, 5);
  EXPECT_TRUE(l->Survoled());
  l->SetEnabled(false);
  test::Deplace(fiche_.get(), 300, 250);
  EXPECT_TRUE(l->Survoled());
  // The windowless root presses with the left button only.
  l->SetEnabled(true);
  test::Enfonce(l, 5, 5, Qt::RightButton);
  EXPECT_FALSE(l->Clicked());
  test::Relache(l, 5, 5, Qt::RightButton);
  test::Enfonce(l, 5, 5);
  EXPECT_TRUE(l->Clicked());
  test::Relache(l, 5, 5);
  EXPECT_FALSE(l->Clicked());
}

// The layer's own mouse events are not raised by the roots.
// A change of text, a change of density and the pointer's crossings reach
// the roots' own handlers, each once.
TEST_F(Racines, MessagesReachTheRootsOwnHandlers) {
  auto* f = place(new Fenetre(fiche_.get()), 10, 10, 60, 30);
  auto* l = place(new Leger(fiche_.get()), 10, 100, 60, 30);
  montre();
  const auto parcours = [&](TControl* c) {
    c->SetCaption(L"Colis");
    c->SetCaption(L"Colis");  // no change, no message
    c->Perform(zylwin::WM_DPICHANGED);
    test::Deplace(c, 5, 5);
    test::Deplace(fiche_.get(), 300, 250);
  };
  parcours(f);
  parcours(l);
  EXPECT_EQ(f->messages, "texte,densite,entree,sortie,");
  EXPECT_EQ(l->messages, "texte,densite,entree,sortie,");
}

TEST_F(Racines, TheLayersMouseEventsStaySilent) {
  auto* f = place(new Fenetre(fiche_.get()), 10, 10, 60, 30);
  auto* l = place(new Leger(fiche_.get()), 10, 100, 60, 30);
  int evenements = 0;
  const auto compte = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int, int) { ++evenements; });
  const auto entree = TNotifyEvent::Of([&](TObject*) { ++evenements; });
  for (TControl* c : {static_cast<TControl*>(f), static_cast<TControl*>(l)}) {
    c->OnMouseDown = compte;
    c->OnMouseUp = compte;
    c->OnMouseEnter = entree;
    c->OnMouseLeave = entree;
  }
  montre();
  test::Clic(f, 5, 5);
  test::Clic(l, 5, 5);
  test::Deplace(fiche_.get(), 300, 250);
  EXPECT_EQ(evenements, 0);
}

// The strip fades from its colour into the form's, or into white on any
// other parent; the end colour itself is never reached.
TEST_F(Racines, TheEdgingFadesIntoTheFormOrWhite) {
  const TColor fond = RGB(240, 200, 100);
  fiche_->SetColor(fond);
  auto* bord = new SEdging(fiche_.get());
  bord->SetParent(fiche_.get());
  auto* panneau = place(new TPanel(fiche_.get()), 100, 50, 200, 100);
  panneau->SetBevelOuter(bvNone);
  auto* bord2 = place(new SEdging(fiche_.get()), 0, 0, 15, 100, panneau);
  bord2->SetAlign(alNone);
  bord2->SetBounds(0, 0, 15, 100);
  montre();
  ASSERT_EQ(bord->Width(), 15);
  ASSERT_EQ(bord->Height(), 300);
  const QImage image = test::Capture(fiche_.get());
  const TColor debut = 16766378;
  for (int x = 0; x < 15; ++x) {
    EXPECT_EQ(test::Pixel(image, x, 0), sctrl::Fade(debut, fond, x, 15)) << x;
    EXPECT_EQ(test::Pixel(image, x, 299), sctrl::Fade(debut, fond, x, 15)) << x;
    EXPECT_EQ(test::Pixel(image, 100 + x, 60), sctrl::Fade(debut, clWhite, x, 15)) << x;
  }
  EXPECT_EQ(test::Pixel(image, 0, 0), debut);
  EXPECT_NE(test::Pixel(image, 14, 0), fond);
  EXPECT_EQ(test::Pixel(image, 15, 0), fond);
}

}  // namespace
