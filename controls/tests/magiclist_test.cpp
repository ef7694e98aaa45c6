// The magic list: its height with and without a dropped-down row, the row
// under a point, right clicks and the E key toggling and moving the drop,
// the bitmaps handed to the owner (fresh, pre-painted when selected, with
// the state flags) and the header drawn on the control's canvas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/magiclist.h"
#include "hurnet/scrollbar.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Magiques : public AvecFiche {
 protected:
  // 10 rows "0" … "9" of 20 pixels; 60 when dropped down.
  SMagicList* liste(int hauteur = 300) {
    auto* l = place(new SMagicList(fiche_.get()), 20, 20, 250, hauteur);
    l->SetLineHeight(20);
    for (int i = 0; i < 10; ++i) l->GetItems()->Add(std::to_wstring(i));
    return l;
  }
  // Whether two colours differ by at most 3 on each component.
  static bool voisin(TColor a, TColor b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 3 && std::abs(GetGValue(a) - GetGValue(b)) <= 3 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 3;
  }
  // The middle of row i in client pixels, no row dropped, no scrolling.
  static int ligne(int i) { return 4 + i * 20 + 10; }
};

TEST_F(Magiques, TheListIsTallerByTheDroppedRow) {
  auto* l = liste();
  EXPECT_EQ(l->ListHeight(), 200);
  l->SetItemIndex(3);
  l->ChangeDrop();
  EXPECT_EQ(l->ListHeight(), 240);
  EXPECT_EQ(l->DroppedRow(), 3);
  TRect r;
  l->RectIndex(3, r);
  EXPECT_EQ(r.Top, 60);
  EXPECT_EQ(r.Bottom, 120);
  l->RectIndex(4, r);
  EXPECT_EQ(r.Top, 120);
  // Rows 0 to 2 take 60 pixels, row 3 the next 60.
  EXPECT_EQ(l->IndexAt(0, 70), 3);
  EXPECT_EQ(l->IndexAt(0, 119), 3);
  EXPECT_EQ(l->IndexAt(0, 125), 4);
  EXPECT_EQ(l->IndexAt(0, 59), 2);
  l->ChangeDrop();
  EXPECT_EQ(l->ListHeight(), 200);
  EXPECT_EQ(l->DroppedRow(), -1);
  EXPECT_EQ(l->IndexAt(0, 70), 3);
  EXPECT_EQ(l->IndexAt(0, 125), 6);
}

TEST_F(Magiques, RightClicksToggleAndMoveTheDrop) {
  auto* l = liste();
  montre();
  test::Clic(l, 50, ligne(2), Qt::RightButton);
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(l->DroppedRow(), 2);
  test::Clic(l, 50, ligne(2), Qt::RightButton);
  EXPECT_FALSE(l->Dropped());
  EXPECT_EQ(l->DroppedRow(), -1);
  test::Clic(l, 50, ligne(2), Qt::RightButton);
  // Row 5 lies 40 pixels lower now that row 2 is 60 high.
  test::Clic(l, 50, ligne(5) + 40, Qt::RightButton);
  EXPECT_EQ(l->ItemIndex(), 5);
  EXPECT_EQ(l->DroppedRow(), 5);
  // A left click moves the selection, not the drop; E toggles it there.
  test::Clic(l, 50, ligne(1));
  EXPECT_EQ(l->ItemIndex(), 1);
  EXPECT_EQ(l->DroppedRow(), 5);
  test::Touche(Qt::Key_E);
  EXPECT_EQ(l->DroppedRow(), 1);
  test::Touche(Qt::Key_E);
  EXPECT_FALSE(l->Dropped());
}

TEST_F(Magiques, TheOwnerDrawsIntoFreshBitmapsPrePaintedWhenSelected) {
  auto* l = liste();
  l->SetItemIndex(2);
  l->SetChecked(2, true);
  l->ChangeDrop();
  struct Vu {
    int largeur = 0, hauteur = 0;
    SMLIOwnerDrawState etat;
    TColor haut = -1, milieu = -1, bas = -1, bord = -1;
  };
  std::map<int, Vu> vus;
  l->OnDrawItem = SMLOnDrawItem::Of([&](TObject*, TBitmap* b, int i, SMLIOwnerDrawState& etat) {
    Vu v;
    v.largeur = b->Width();
    v.hauteur = b->Height();
    v.etat = etat;
    v.haut = b->Canvas()->Pixels(5, 1);
    v.milieu = b->Canvas()->Pixels(5, b->Height() / 2);
    v.bas = b->Canvas()->Pixels(5, b->Height() - 2);
    v.bord = b->Canvas()->Pixels(0, 5);
    vus[i] = v;
    // The owner paints its row: unselected rows in pale yellow.
    if (!etat.Contains(mlSelected)) {
      b->Canvas()->Brush()->SetColor(11206655);
      b->Canvas()->FillRect(TRect(0, 0, b->Width(), b->Height()));
    }
  });
  montre();
  const QImage image = test::Capture(l);
  ASSERT_TRUE(vus.count(2));
  const Vu& choisie = vus[2];
  EXPECT_EQ(choisie.largeur, l->ContentRect().Right - l->ContentRect().Left);
  EXPECT_EQ(choisie.hauteur, 60);
  EXPECT_TRUE(choisie.etat.Contains(mlSelected));
  EXPECT_TRUE(choisie.etat.Contains(mlDropDowned));
  EXPECT_TRUE(choisie.etat.Contains(mlEnabled));
  // The gradient from 230,240,255 down to 191,223,255 inside the grey
  // frame.
  EXPECT_TRUE(voisin(choisie.haut, 16773862));
  EXPECT_TRUE(voisin(choisie.bas, 16768959));
  EXPECT_EQ(choisie.bord, 8421504);
  ASSERT_TRUE(vus.count(3));
  EXPECT_EQ(vus[3].hauteur, 20);
  EXPECT_FALSE(vus[3].etat.Contains(mlSelected));
  EXPECT_FALSE(vus[3].etat.Contains(mlDropDowned));
  // On screen: the selected row's gradient, then the owner's yellow row 3.
  EXPECT_EQ(test::Pixel(image, 10, 4 + 40 + 30), vus[2].milieu);
  EXPECT_EQ(test::Pixel(image, 10, 4 + 100 + 10), 11206655);
  test::EnregistrePng(l, ::testing::TempDir() + "/magiclist.png");
}

TEST_F(Magiques, TheHeaderBandIsTheOwnersAndTheBarStartsBelowIt) {
  auto* l = liste(150);
  ASSERT_NE(l->ScrollBar(), nullptr);
  l->SetHeaderHeight(24);
  int entetes = 0;
  l->OnDrawHeader = SMLOnDrawHeader::Of([&](TObject* s, TCanvas* c) {
    EXPECT_EQ(s, l);
    ++entetes;
    c->Font()->SetColor(16777215);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(6, 5, L"Destinataire");
  });
  montre();
  EXPECT_GE(entetes, 1);
  ASSERT_NE(l->ScrollBar(), nullptr);
  EXPECT_EQ(l->ScrollBar()->Top(), 24);
  EXPECT_EQ(l->BorderRect().Top, 24);
  EXPECT_EQ(l->ContentRect().Top, 28);
  const QImage image = test::Capture(l);
  EXPECT_EQ(test::Pixel(image, 100, 12), 12164479);  // the band in BorderColor
  EXPECT_TRUE(hurnet::test::proche(image, TRect(6, 5, 80, 20), 16777215, 16));
  // A click below the header lands on the row under it.
  test::Clic(l, 50, 28 + 20 + 5);
  EXPECT_EQ(l->ItemIndex(), 1);
  test::EnregistrePng(l, ::testing::TempDir() + "/magiclist_header.png");
}

}  // namespace
