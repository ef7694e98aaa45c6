// Containers and the progress bar: the panel's fade, border, rounded top
// corners, drag-only mouse moves and enabling of its children; the group
// box's roll-up; the box lining its children up; the progress bar's
// columns and partial repaints.
#include <gtest/gtest.h>

#include <string>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/groupbox.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/panel.h"
#include "hurnet/progressbar.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/gdi.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

constexpr TColor kFondPanneaux = RGB(200, 200, 200);

using Conteneurs = AvecFiche;

// At 50 % over 150 pixels: the fade over columns 1-73, the background over
// 75-147; column 74 and 148 are painted by neither.
TEST_F(Conteneurs, AProgressBarPaintsItsColumns) {
  fiche_->SetColor(kFondPanneaux);
  auto* b = place(new SProgressBar(fiche_.get()), 0, 0, 150, 17);
  b->SetPosition(50);
  montre();
  const auto ligne = [&](int y) {
    const QImage image = test::Capture(fiche_.get());
    std::string s;
    for (int x = 0; x < 150; ++x) {
      const TColor p = test::Pixel(image, x, y);
      s += p == kFondPanneaux ? '.' : p == clWhite ? 'w' : p == 12164479 ? '|' : p == sctrl::Fade(16771797, 16760704, y - 1, 14) ? 'g' : '?';
    }
    return s;
  };
  EXPECT_EQ(ligne(5), "|" + std::string(73, 'g') + "." + std::string(73, 'w') + ".|");
  // Row 1 also shows the border's inner corner pixel at column 148.
  EXPECT_EQ(ligne(1), "|" + std::string(73, 'g') + "." + std::string(73, 'w') + "||");
  b->SetPosition(100);
  b->Invalidate();
  EXPECT_EQ(ligne(5), "|" + std::string(147, 'g') + ".|");
  // Out of range: clamped.
  b->SetPosition(500);
  EXPECT_EQ(b->Position(), 100);
  b->SetPosition(-5);
  EXPECT_EQ(b->Position(), 0);
  b->SetPosition(60);
  b->SetMax(40);
  EXPECT_EQ(b->Position(), 40);
  b->SetMax(100);
  b->SetMin(50);
  EXPECT_EQ(b->Position(), 50);
  // Min 50, Max 150: position 50 is pixel 1, 150 is pixel Width - 2.
  b->SetMax(150);
  EXPECT_EQ(b->PositionToPixel(50), 1);
  EXPECT_EQ(b->PositionToPixel(150), 148);
  b->Reset();
  EXPECT_EQ(b->Position(), 50);
  b->SetMin(150);
  EXPECT_EQ(b->PositionToPixel(150), 0);
}

// SetPosition draws only what changes: a mark drawn on the bar elsewhere
// stays; the part gained takes the fade, the part given up the background.
TEST_F(Conteneurs, AProgressBarRepaintsOnlyWhatChanges) {
  fiche_->SetColor(kFondPanneaux);
  auto* b = place(new SProgressBar(fiche_.get()), 0, 0, 150, 17);
  b->SetPosition(50);
  montre();
  b->Canvas()->SetPixels(10, 5, clRed);
  b->Canvas()->SetPixels(120, 5, clRed);
  b->SetPosition(60);  // columns 74..88 gained
  QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 10, 5), clRed);
  EXPECT_EQ(test::Pixel(image, 120, 5), clRed);
  EXPECT_EQ(test::Pixel(image, 74, 5), sctrl::Fade(16771797, 16760704, 4, 14));
  EXPECT_EQ(test::Pixel(image, 88, 5), sctrl::Fade(16771797, 16760704, 4, 14));
  EXPECT_EQ(test::Pixel(image, 89, 5), clWhite);
  b->SetPosition(30);  // columns 46..88 given up
  image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 10, 5), clRed);
  EXPECT_EQ(test::Pixel(image, 44, 5), sctrl::Fade(16771797, 16760704, 4, 14));
  EXPECT_EQ(test::Pixel(image, 45, 5), sctrl::Fade(16771797, 16760704, 4, 14));
  EXPECT_EQ(test::Pixel(image, 46, 5), clWhite);
  EXPECT_EQ(test::Pixel(image, 88, 5), clWhite);
  // Without a parent nothing is drawn, and nothing fails.
  SProgressBar seule(nullptr);
  seule.SetPosition(70);
  EXPECT_EQ(seule.Position(), 70);
}

// 150 pixels for three children: 50 each; 152: 52, 50, 50 at 0, 52, 102;
// a hidden child takes no room; the box takes the tallest child's height.
TEST_F(Conteneurs, ABoxLinesItsChildrenUp) {
  auto* box = place(new SHBox(fiche_.get()), 10, 10, 150, 100);
  SButton* enfants[3];
  for (int i = 0; i < 3; ++i) enfants[i] = place(new SButton(fiche_.get()), 0, 0, 75, 21 + i, box);
  const auto bornes = [&] {
    std::string s;
    for (auto* e : enfants) {
      if (!e->Visible()) continue;
      s += std::to_string(e->Left()) + "+" + std::to_string(e->Width()) + " ";
    }
    return s;
  };
  EXPECT_EQ(bornes(), "0+50 50+50 100+50 ");
  EXPECT_EQ(box->Height(), 23);
  box->SetWidth(152);
  EXPECT_EQ(bornes(), "0+52 52+50 102+50 ");
  enfants[1]->Hide();
  EXPECT_EQ(bornes(), "0+76 76+76 ");
  enfants[2]->Hide();
  EXPECT_EQ(box->Height(), 21);
  enfants[1]->Show();
  enfants[2]->Show();
  // Margins are kept.
  enfants[0]->SetAlignWithMargins(true);
  enfants[0]->Margins()->SetBounds(4, 2, 6, 3);
  box->Realign();
  EXPECT_EQ(enfants[0]->BoundsRect(), TRect(4, 2, 4 + 52 - 10, 2 + 21));
  EXPECT_EQ(box->Height(), 26);
}

// A box filling its form keeps the form's height instead of taking its
// tallest child's, and lays its children out once, without end.
TEST_F(Conteneurs, ABoxFillingItsFormKeepsTheFormsHeight) {
  fiche_->SetClientWidth(200);
  fiche_->SetClientHeight(120);
  auto* box = new SHBox(fiche_.get());
  box->SetParent(fiche_.get());
  SButton* enfants[2];
  for (int i = 0; i < 2; ++i) enfants[i] = place(new SButton(fiche_.get()), 0, 0, 75, 21, box);
  box->SetAlign(alClient);
  montre();
  EXPECT_EQ(box->BoundsRect(), TRect(0, 0, 200, 120));
  EXPECT_EQ(enfants[1]->Left(), 100);
  EXPECT_EQ(enfants[1]->Width(), 100);
}

// Clicking the link hides the other children, shows "Dérouler" and raises
// OnResize; again shows them and "Enrouler". With the layer's AutoSize the
// box shrinks to the link and grows back.
TEST_F(Conteneurs, AGroupBoxRollsUpAndDown) {
  auto* g = place(new SGroupBox(fiche_.get()), 10, 10, 200, 150);
  g->SetCaption(L"Options");
  auto* a = place(new SButton(fiche_.get()), 10, 30, 75, 21, g);
  auto* l = place(new SLabel(fiche_.get()), 10, 100, 50, 12, g);
  // As the forms place them: stacked at the top below the link, so that
  // only the height follows the content.
  a->SetAlignWithMargins(true);
  a->Margins()->SetBounds(5, 20, 5, 3);
  a->SetAlign(alTop);
  l->SetAlign(alTop);
  g->SetEnroulable(true);
  SLightClickableLabel* lien = g->Enrouleur();
  ASSERT_NE(lien, nullptr);
  EXPECT_EQ(lien->Caption(), L"Enrouler");
  EXPECT_EQ(lien->Top(), 0);
  EXPECT_EQ(lien->Left(), 200 - lien->Width() - 1);
  g->SetAutoSize(true);
  const int hauteur = g->Height();
  int redimensions = 0;
  g->OnResize = TNotifyEvent::Of([&](TObject* s) {
    EXPECT_EQ(s, g);
    ++redimensions;
  });
  montre();
  test::Clic(lien, 5, 5);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(l->Visible());
  EXPECT_TRUE(lien->Visible());
  EXPECT_EQ(lien->Caption(), L"Dérouler");
  EXPECT_TRUE(g->Enroulee());
  EXPECT_GE(redimensions, 1);
  EXPECT_LT(g->Height(), hauteur);
  const int apres = redimensions;
  test::Clic(g->Enrouleur(), 5, 5);
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(l->Visible());
  EXPECT_EQ(lien->Caption(), L"Enrouler");
  EXPECT_GT(redimensions, apres);
  EXPECT_EQ(g->Height(), hauteur);
  g->SetEnroulable(false);
  EXPECT_EQ(g->Enrouleur(), nullptr);
}

// The roll-up link was made without a font name and drawn in whatever the
// font system makes of none (a monospace face at one density, a serif at
// another). It is drawn as a link in Tahoma is, at both densities, bears a
// name as the other controls do, and stays clear of the frame's line.
TEST_F(Conteneurs, AGroupBoxLinkIsDrawnInTheDefaultFace) {
  for (const int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    test::Densite densite(ppi);
    auto* g = place(new SGroupBox(fiche_.get()), 10, 10, 300, 150);
    g->SetCaption(L"Filtres");
    g->SetEnroulable(true);
    SLightClickableLabel* lien = g->Enrouleur();
    ASSERT_NE(lien, nullptr);
    EXPECT_EQ(lien->Name(), L"Enrouleur");
    auto* temoin = place(new SLightClickableLabel(fiche_.get()), 20, 80, 105, 17, g);
    temoin->SetFontName(L"Tahoma");
    temoin->SetCaption(L"Enrouler");
    temoin->SetAutoSize(true);
    montre();
    ASSERT_EQ(lien->Width(), temoin->Width());
    ASSERT_EQ(lien->Height(), temoin->Height());
    const QImage image = test::Capture(g);
    int differents = 0;
    for (int y = 0; y < lien->Height(); ++y) {
      for (int x = 0; x < lien->Width(); ++x) {
        if (test::Pixel(image, lien->Left() + x, lien->Top() + y) !=
            test::Pixel(image, temoin->Left() + x, temoin->Top() + y)) {
          ++differents;
        }
      }
    }
    EXPECT_EQ(differents, 0) << "the link's pixels are its Tahoma twin's";
    EXPECT_LE(lien->Top() + lien->Height(), g->BorderRect().Top) << "above the frame's top line";
    EXPECT_LE(lien->Left() + lien->Width(), g->BorderRect().Right) << "left of its right line";
    delete g;
  }
}

// The frame runs below the caption, Round x Round corners, in BorderColor.
TEST_F(Conteneurs, AGroupBoxFramesItsContentBelowTheCaption) {
  auto* g = place(new SGroupBox(fiche_.get()), 10, 10, 200, 150);
  g->SetCaption(L"Options");
  const int texte = g->Canvas()->TextHeight(L"Options");
  EXPECT_EQ(g->BorderRect(), TRect(0, texte + 3, 199, 149));
  montre();
  const QImage image = test::Capture(g);
  EXPECT_EQ(test::Pixel(image, 100, texte + 3), 12571089);
  EXPECT_EQ(test::Pixel(image, 0, 80), 12571089);
  EXPECT_EQ(test::Pixel(image, 0, texte + 3), clWhite);  // a rounded corner
  EXPECT_TRUE(hurnet::test::proche(image, {10, 0, 80, texte}, 8404992, 32));
}

TEST_F(Conteneurs, APanelFadesAndFramesItself) {
  auto* p = place(new SPanel(fiche_.get()), 10, 10, 150, 100);
  p->SetCaption(L"Expéditeur");
  montre();
  QImage image = test::Capture(p);
  for (int x : {0, 1, 75, 149}) EXPECT_EQ(test::Pixel(image, x, 50 + (x == 75 ? 40 : 0)), sctrl::Fade(clWhite, 15780518, x, 152)) << x;
  EXPECT_TRUE(hurnet::test::proche(image, {30, 35, 120, 65}, 0));
  p->SetBorder(true);
  image = test::Capture(p);
  EXPECT_EQ(test::Pixel(image, 1, 0), 12164479);
  EXPECT_EQ(test::Pixel(image, 0, 0), clWhite);
  p->SetRoundCorner(false);
  image = test::Capture(p);
  EXPECT_EQ(test::Pixel(image, 0, 0), 12164479);
  EXPECT_EQ(test::Pixel(image, 149, 99), 12164479);
}

// The two top corners are cut by 12 x 12 ellipses, the bottom ones stay
// square, also after a resize.
TEST_F(Conteneurs, APanelWithTopRoundCornersIsCutAtTheTop) {
  auto* p = place(new SPanel(fiche_.get()), 10, 10, 100, 60);
  p->SetTopRoundCorner(true);
  montre();
  for (const TSize taille : {TSize{100, 60}, TSize{140, 80}}) {
    p->SetBounds(10, 10, taille.cx, taille.cy);
    const QImage image = test::Capture(p);
    zylwin::HRGN forme = zylwin::CreateRoundRectRgn(0, 0, taille.cx + 1, taille.cy, 12, 12);
    zylwin::HRGN bas = zylwin::CreateRectRgn(0, 13, taille.cx, taille.cy);
    zylwin::CombineRgn(forme, forme, bas, zylwin::RGN_OR);
    int differences = 0;
    for (int y = 0; y < taille.cy; ++y) {
      for (int x = 0; x < taille.cx; ++x) {
        if ((zylwin::PtInRegion(forme, x, y) != 0) != (test::Pixel(image, x, y) != -1)) ++differences;
      }
    }
    zylwin::DeleteObject(forme);
    zylwin::DeleteObject(bas);
    EXPECT_EQ(differences, 0) << taille.cx;
    EXPECT_EQ(test::Pixel(image, 0, 0), -1);
    EXPECT_EQ(test::Pixel(image, taille.cx - 1, 0), -1);
    EXPECT_NE(test::Pixel(image, 0, taille.cy - 1), -1);
    EXPECT_NE(test::Pixel(image, taille.cx - 1, taille.cy - 1), -1);
    EXPECT_NE(test::Pixel(image, taille.cx / 2, 0), -1);
  }
}

// Disabling a panel disables its direct children; enabling it enables them
// all, also those disabled before.
TEST_F(Conteneurs, APanelPassesItsEnablingOn) {
  auto* p = place(new SPanel(fiche_.get()), 10, 10, 200, 100);
  auto* a = place(new SButton(fiche_.get()), 5, 5, 75, 21, p);
  auto* b = place(new SButton(fiche_.get()), 5, 30, 75, 21, p);
  auto* l = place(new SLabel(fiche_.get()), 100, 5, 50, 12, p);
  auto* interieur = place(new SPanel(fiche_.get()), 100, 30, 90, 60, p);
  auto* c = place(new SButton(fiche_.get()), 5, 5, 75, 21, interieur);
  b->SetEnabled(false);
  p->SetEnabled(false);
  for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(l),
                      static_cast<TControl*>(interieur), static_cast<TControl*>(c)}) {
    EXPECT_FALSE(x->Enabled());
  }
  p->SetEnabled(true);
  for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(l),
                      static_cast<TControl*>(interieur), static_cast<TControl*>(c)}) {
    EXPECT_TRUE(x->Enabled());
  }
}

// OnMouseMove is raised only between a press on the panel and its release.
TEST_F(Conteneurs, APanelReportsMovesOnlyWhileDragging) {
  auto* p = place(new SPanel(fiche_.get()), 10, 10, 200, 100);
  std::string journal;
  p->OnMouseDown = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int x, int y) {
    journal += "bas(" + std::to_string(x) + "," + std::to_string(y) + "),";
  });
  p->OnMouseUp = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int, int) { journal += "haut,"; });
  p->OnMouseMove = TMouseMoveEvent::Of([&](TObject*, TShiftState, int x, int y) {
    journal += "deplace(" + std::to_string(x) + "," + std::to_string(y) + "),";
  });
  montre();
  test::Deplace(p, 20, 20);
  test::Deplace(p, 30, 20);
  EXPECT_EQ(journal, "");
  test::Enfonce(p, 30, 20);
  test::Deplace(p, 50, 25);
  test::Relache(p, 50, 25);
  test::Deplace(p, 60, 25);
  EXPECT_EQ(journal, "bas(30,20),deplace(50,25),haut,");
  EXPECT_FALSE(p->Focused());
}

}  // namespace
