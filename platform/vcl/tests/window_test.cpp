// Window stand-ins: regions shaping windows, popups that never take the
// focus, the caret, the clipboard, the mouse capture, and how a control's
// painting is put together (erase, Paint, graphic children clipped to
// themselves, drawing outside Paint shown at once).
#include <gtest/gtest.h>

#include <QRegion>
#include <QWidget>

#include <memory>

#include "Sondes.h"
#include "vcl/controls/Caret.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "vcl/wingui/user.h"

namespace vcl {
namespace {

using test::Journal;
using test::SondeFenetre;

class Fenetres : public test::TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<TForm>(nullptr);
    fiche_->SetBorderStyle(bsNone);
    fiche_->SetColor(clWhite);
    fiche_->SetBounds(40, 30, 300, 200);
  }
  void TearDown() override {
    test::SortDesFenetres();
    fiche_.reset();
    test::TestVcl::TearDown();
  }
  void montre() {
    fiche_->Show();
    test::Traite();
  }
  Journal journal_;
  std::unique_ptr<TForm> fiche_;
};

TEST_F(Fenetres, AnEllipticRegionShapesTheWindow) {
  auto* p = new TPanel(fiche_.get());
  p->SetBevelOuter(bvNone);
  p->SetColor(clRed);
  p->SetBounds(10, 10, 40, 20);
  p->SetParent(fiche_.get());
  montre();
  ASSERT_NE(zylwin::SetWindowRgn(p->Handle(), zylwin::CreateEllipticRgn(0, 0, 40, 20), zylwin::TRUE), 0);
  const QRegion masque = test::Widget(p)->mask();
  EXPECT_TRUE(masque.contains(QPoint(20, 10)));
  EXPECT_FALSE(masque.contains(QPoint(0, 0)));
  EXPECT_FALSE(masque.contains(QPoint(39, 19)));
  zylwin::HRGN lu = zylwin::CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(zylwin::GetWindowRgn(p->Handle(), lu), zylwin::COMPLEXREGION);
  EXPECT_TRUE(zylwin::PtInRegion(lu, 20, 10));
  EXPECT_FALSE(zylwin::PtInRegion(lu, 1, 1));
  zylwin::DeleteObject(lu);
  // On screen the corners show the form behind.
  const QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 30, 20), clRed);
  EXPECT_EQ(test::Pixel(image, 10, 10), clWhite);
  // Without region the whole rectangle is the window again.
  zylwin::SetWindowRgn(p->Handle(), nullptr, zylwin::TRUE);
  EXPECT_TRUE(test::Widget(p)->mask().isEmpty());
}

// A drop-down list: a popup tool window that answers the activation
// messages and would like the focus on a click.
class Liste : public SondeFenetre {
 public:
  using SondeFenetre::SondeFenetre;
  LRESULT activationSouris = zylwin::MA_NOACTIVATE;

 protected:
  void CreateParams(TCreateParams& params) override {
    SondeFenetre::CreateParams(params);
    params.Style = zylwin::WS_POPUP;
    params.ExStyle = zylwin::WS_EX_TOOLWINDOW;
  }
  void WndProc(TMessage& m) override {
    if (m.Msg == zylwin::WM_MOUSEACTIVATE) {
      m.Result = activationSouris;
      return;
    }
    SondeFenetre::WndProc(m);
  }
};

TEST_F(Fenetres, APopupNeverTakesTheFocusAndLosesTheMouseToAClickOutside) {
  SondeFenetre* champ = new SondeFenetre(fiche_.get(), journal_, "champ");
  champ->SetBounds(10, 10, 120, 21);
  champ->SetParent(fiche_.get());
  auto* liste = new Liste(fiche_.get(), journal_, "liste");
  liste->prendFocusAuClic = true;
  liste->SetTabStop(false);
  liste->SetVisible(false);
  liste->SetParent(champ);
  montre();
  ASSERT_TRUE(champ->Focused());
  // Opened under the field, in screen coordinates, without activation.
  const TPoint p = champ->ClientToScreen({0, champ->Height() + 1});
  ASSERT_TRUE(zylwin::SetWindowPos(liste->Handle(), zylwin::HWND_TOP, p.X, p.Y, 150, 80,
                                   zylwin::SWP_NOACTIVATE | zylwin::SWP_SHOWWINDOW));
  test::Traite();
  EXPECT_TRUE(liste->Showing());
  EXPECT_TRUE(test::Widget(liste)->isWindow());
  EXPECT_EQ(liste->BoundsRect(), TRect(p.X, p.Y, p.X + 150, p.Y + 80));
  EXPECT_TRUE(champ->Focused());
  EXPECT_TRUE(fiche_->Active());
  journal_.vide();
  test::Clic(liste, 10, 12);
  EXPECT_EQ(journal_.actions(), "liste:bas(10,12),liste:capture,liste:clic,liste:haut");
  EXPECT_TRUE(champ->Focused());
  EXPECT_TRUE(fiche_->Active());
  // A popup that eats the activating click loses its press (the release
  // still comes, as on Windows, and makes no click).
  liste->activationSouris = zylwin::MA_NOACTIVATEANDEAT;
  journal_.vide();
  test::Clic(liste, 10, 12);
  EXPECT_EQ(journal_.actions(), "liste:haut");
  journal_.vide();
  test::Clic(fiche_.get(), 200, 150);
  EXPECT_EQ(journal_.actions(), "liste:capture");
  liste->Hide();
  journal_.vide();
  test::Clic(fiche_.get(), 200, 150);
  EXPECT_EQ(journal_.actions(), "");
}

TEST_F(Fenetres, TheCaretBelongsToAWindowAndIsDrawnOverIt) {
  auto* p = new TPanel(fiche_.get());
  p->SetBevelOuter(bvNone);
  p->SetColor(clBlack);
  p->SetBounds(20, 20, 100, 40);
  p->SetParent(fiche_.get());
  montre();
  const zylwin::HWND h = p->Handle();
  ASSERT_TRUE(zylwin::CreateCaret(h, nullptr, 1, 14));
  EXPECT_FALSE(CaretState().Shown);  // created hidden
  ASSERT_TRUE(zylwin::SetCaretPos(5, 3));
  ASSERT_TRUE(zylwin::ShowCaret(h));
  CaretInfo etat = CaretState();
  EXPECT_EQ(etat.Window, h);
  EXPECT_EQ(etat.Bounds, TRect(5, 3, 6, 17));
  EXPECT_TRUE(etat.Shown);
  zylwin::POINT pos;
  ASSERT_TRUE(zylwin::GetCaretPos(&pos));
  EXPECT_EQ(pos.x, 5);
  EXPECT_EQ(pos.y, 3);
  zylwin::SetCaretPos(5, 3);  // starts a visible blink phase again
  QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 25, 30), clWhite);  // inverted black
  EXPECT_EQ(test::Pixel(image, 26, 30), clBlack);
  // Hidden twice needs showing twice.
  zylwin::HideCaret(h);
  zylwin::HideCaret(h);
  zylwin::ShowCaret(h);
  EXPECT_FALSE(CaretState().Shown);
  image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 25, 30), clBlack);
  // Another window cannot show it; freeing its window destroys it.
  EXPECT_FALSE(zylwin::ShowCaret(fiche_->Handle()));
  delete p;
  EXPECT_EQ(CaretState().Window, nullptr);
  EXPECT_FALSE(zylwin::DestroyCaret());
}

TEST_F(Fenetres, TheClipboardKeepsText) {
  Clipboard()->SetAsText(L"Lettre de voiture n° 12 – €");
  EXPECT_EQ(Clipboard()->AsText(), L"Lettre de voiture n° 12 – €");
  EXPECT_TRUE(Clipboard()->HasFormat(zylwin::CF_UNICODETEXT));
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(zylwin::CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), L"");
}

TEST_F(Fenetres, TakingTheCaptureAwayTellsItsHolder) {
  SondeFenetre* a = new SondeFenetre(fiche_.get(), journal_, "a");
  a->SetParent(fiche_.get());
  SondeFenetre* b = new SondeFenetre(fiche_.get(), journal_, "b");
  b->SetParent(fiche_.get());
  montre();
  journal_.vide();
  zylwin::SetCapture(a->Handle());
  EXPECT_EQ(zylwin::GetCapture(), a->Handle());
  zylwin::SetCapture(b->Handle());
  zylwin::ReleaseCapture();
  EXPECT_EQ(zylwin::GetCapture(), nullptr);
  EXPECT_EQ(journal_.actions(), "a:capture,b:capture");
}

// Paints its Color-erased buffer with a red square.
class Peinte : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clRed);
    Canvas()->FillRect({0, 0, 10, 10});
  }
};

// Tries to paint far beyond its bounds.
class Debordante : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;

 protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clBlue);
    Canvas()->FillRect({-50, -50, 100, 100});
  }
};

TEST_F(Fenetres, PaintingErasesThenPaintsThenPaintsGraphicChildrenClippedToThemselves) {
  auto* c = new Peinte(fiche_.get());
  c->SetColor(clWhite);
  c->SetBounds(0, 0, 60, 60);
  c->SetParent(fiche_.get());
  auto* g = new Debordante(fiche_.get());
  g->SetBounds(5, 5, 10, 10);
  g->SetParent(c);
  montre();
  QImage image = test::Capture(fiche_.get());
  // Every third pixel: red from Paint (0..9), blue from the graphic child
  // (5..14, though it fills far more), white from the erase.
  const std::string attendu =
      "RRRWWW\n"
      "RRRWWW\n"
      "RRBBBW\n"
      "WWBBBW\n"
      "WWBBBW\n"
      "WWWWWW";
  std::string lu;
  for (int y = 1; y < 18; y += 3) {
    if (!lu.empty()) lu += '\n';
    for (int x = 1; x < 18; x += 3) {
      const TColor p = test::Pixel(image, x, y);
      lu += p == clRed ? 'R' : p == clBlue ? 'B' : p == clWhite ? 'W' : '?';
    }
  }
  EXPECT_EQ(lu, attendu);
  // Drawing outside Paint shows at once; a repaint erases it.
  c->Canvas()->Brush()->SetColor(clLime);
  c->Canvas()->FillRect({30, 30, 40, 40});
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 35, 35), clLime);
  c->Invalidate();
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 35, 35), clWhite);
  // With csOpaque the control is not erased first.
  c->SetControlStyle(c->ControlStyle() << csOpaque);
  c->Canvas()->Brush()->SetColor(clLime);
  c->Canvas()->FillRect({30, 30, 40, 40});
  c->Invalidate();
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 35, 35), clLime);
  // The graphic control's canvas reads its own coordinates.
  EXPECT_EQ(g->Canvas()->Pixels(2, 2), clBlue);
  EXPECT_EQ(g->Canvas()->ClipRect(), TRect(0, 0, 10, 10));
}

TEST_F(Fenetres, HintsShowWhereShowHintSaysSo) {
  auto* p = new TPanel(fiche_.get());
  p->SetParent(fiche_.get());
  auto* b = new TButton(fiche_.get());
  b->SetParent(p);
  b->SetHint(L"Rapporter un bogue|Ouvre le journal");
  EXPECT_FALSE(b->ShowHint());
  fiche_->SetShowHint(true);
  EXPECT_TRUE(b->ShowHint());
  p->SetShowHint(false);
  EXPECT_FALSE(b->ShowHint());
  EXPECT_EQ(GetShortHint(b->Hint()), L"Rapporter un bogue");
}

}  // namespace
}  // namespace vcl
