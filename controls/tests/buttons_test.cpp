// Buttons: the looks of the caption button (disabled, hovered, pressed by
// the space bar), its automatic width, the elliptic region of the round
// button, the picture button, the arrow button's click on press and its
// repetition, and the spin button's triangles and repetition.
#include <gtest/gtest.h>

#include <string>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/roundbutton.h"
#include "hurnet/spinbutton.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/gdi.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

constexpr TColor kGris = 8421504;
constexpr TColor kInactif = 14540253;

using Boutons = AvecFiche;

// Every pixel of the capture's region that has the colour.
bool contient(const QImage& image, const TRect& zone, TColor couleur) {
  return test::Motif(image, zone, couleur).find('#') != std::string::npos;
}

TEST_F(Boutons, ADisabledButtonIsFlatGreyWithoutRing) {
  auto* b = place(new SButton(fiche_.get()), 20, 20, 75, 21);
  b->SetCaption(L"Valider");
  b->SetEnabled(false);
  montre();
  const QImage image = test::Capture(b);
  // The fade's whole area, one pixel in from the border, minus the text.
  for (const TPoint p : {TPoint{2, 1}, TPoint{1, 2}, TPoint{2, 2}, TPoint{72, 1}, TPoint{73, 2}, TPoint{2, 19},
                         TPoint{72, 19}, TPoint{73, 18}, TPoint{5, 10}}) {
    EXPECT_EQ(test::Pixel(image, p.X, p.Y), kInactif) << p.X << "," << p.Y;
  }
  for (const TPoint p : {TPoint{1, 0}, TPoint{73, 0}, TPoint{0, 1}, TPoint{74, 19}, TPoint{1, 20}, TPoint{1, 1}}) {
    EXPECT_EQ(test::Pixel(image, p.X, p.Y), kGris) << p.X << "," << p.Y;
  }
  EXPECT_EQ(test::Pixel(image, 0, 0), clWhite);  // the form shows in the cut corner
  EXPECT_TRUE(hurnet::test::proche(image, {10, 4, 65, 17}, kGris, 16));  // grey text
  EXPECT_FALSE(hurnet::test::proche(image, {10, 4, 65, 17}, 6179123, 16));
}

TEST_F(Boutons, TheRingShowsHoverAndTheSpaceBarPressesAndClicksOnce) {
  auto* b = place(new SButton(fiche_.get()), 20, 20, 75, 21);
  b->SetCaption(L"OK");
  int clics = 0;
  b->OnClick = TNotifyEvent::Of([&](TObject* s) {
    EXPECT_EQ(s, b);
    ++clics;
  });
  auto* autre = place(new SButton(fiche_.get()), 20, 60, 75, 21);
  montre();
  autre->SetFocus();
  EXPECT_EQ(test::Pixel(test::Capture(b), 2, 1), 16775924);  // the plain fade
  test::Deplace(b, 30, 10);
  QImage image = test::Capture(b);
  EXPECT_EQ(test::Pixel(image, 1, 0), 9094655);
  EXPECT_EQ(test::Pixel(image, 2, 1), 9094655);
  test::Deplace(fiche_.get(), 300, 250);
  b->SetFocus();
  test::ToucheEnfoncee(Qt::Key_Space);
  EXPECT_TRUE(b->Clicked());
  image = test::Capture(b);
  EXPECT_EQ(test::Pixel(image, 1, 0), 8978431);
  EXPECT_EQ(test::Pixel(image, 2, 1), 8978431);
  EXPECT_EQ(clics, 0);
  test::ToucheRelachee(Qt::Key_Space);
  EXPECT_EQ(clics, 1);
  EXPECT_FALSE(b->Clicked());
  EXPECT_EQ(test::Pixel(test::Capture(b), 2, 1), 12164479);  // the focus ring
  test::Clic(b, 10, 10);
  EXPECT_EQ(clics, 2);
}

TEST_F(Boutons, AutosizeWidensToTheCaptionAndKeepsTheRightEdge) {
  auto* b = place(new SButton(fiche_.get()), 20, 20, 75, 21);
  auto* d = place(new SButton(fiche_.get()), 200, 60, 75, 21);
  d->SetAnchors({akTop, akRight});
  montre();  // the canvas takes the caption's bold font at the first paint
  b->SetCaption(L"OK");
  b->SetAutosize(true);
  EXPECT_EQ(b->Width(), 75);
  const std::wstring long_ = L"Enregistrer la tournée";
  const int texte = b->Canvas()->TextWidth(long_);
  ASSERT_GT(texte, 55);
  b->SetCaption(long_);
  EXPECT_EQ(b->Width(), texte + 20);
  EXPECT_EQ(b->Left(), 20);
  d->SetCaption(long_);
  d->SetAutosize(true);
  EXPECT_EQ(d->Width(), texte + 20);
  EXPECT_EQ(d->Left() + d->Width(), 275);
  // A caption exactly 100 pixels wide makes a button 120 wide.
  std::wstring cent;
  for (int m = 0; m < 20 && cent.empty(); ++m) {
    for (int i = 0; i < 40 && cent.empty(); ++i) {
      const std::wstring essai = std::wstring(m, L'm') + std::wstring(i, L'i');
      if (b->Canvas()->TextWidth(essai) == 100) cent = essai;
    }
  }
  ASSERT_FALSE(cent.empty());
  b->SetCaption(cent);
  EXPECT_EQ(b->Width(), 120);
}

// The window's shape is the ellipse of its bounds, and follows a resize.
TEST_F(Boutons, TheRoundButtonIsCutToAnEllipse) {
  auto* b = place(new SRoundButton(fiche_.get()), 20, 20, 61, 31);
  b->SetCaption(L"Go");
  montre();
  for (const TSize taille : {TSize{61, 31}, TSize{80, 40}}) {
    b->SetBounds(20, 20, taille.cx, taille.cy);
    const QImage image = test::Capture(b);
    zylwin::HRGN ellipse = zylwin::CreateEllipticRgn(0, 0, taille.cx, taille.cy);
    int differences = 0;
    for (int y = 0; y < taille.cy; ++y) {
      for (int x = 0; x < taille.cx; ++x) {
        const bool dedans = zylwin::PtInRegion(ellipse, x, y) != 0;
        if (dedans != (test::Pixel(image, x, y) != -1)) ++differences;
      }
    }
    zylwin::DeleteObject(ellipse);
    EXPECT_EQ(differences, 0) << taille.cx;
    EXPECT_EQ(test::Pixel(image, 0, 0), -1);
    EXPECT_NE(test::Pixel(image, taille.cx / 2, taille.cy / 2), -1);
  }
}

// A left press shows the pressed ring without taking the focus; the
// release takes it.
TEST_F(Boutons, TheRoundButtonTakesTheFocusOnRelease) {
  auto* b = place(new SRoundButton(fiche_.get()), 20, 20, 80, 40);
  auto* autre = place(new SButton(fiche_.get()), 200, 20, 75, 21);
  montre();
  autre->SetFocus();
  test::Enfonce(b, 40, 20);
  EXPECT_TRUE(b->Clicked());
  EXPECT_FALSE(b->Focused());
  EXPECT_EQ(test::Pixel(test::Capture(b), 40, 2), b->ClickColor());
  test::Relache(b, 40, 20);
  EXPECT_TRUE(b->Focused());
}

TEST_F(Boutons, APictureButtonLeavesItsKeyColourOut) {
  auto* b = new SButtonGlyph(fiche_.get());
  b->SetParent(fiche_.get());
  b->SetLeft(30);
  b->SetTop(30);
  EXPECT_EQ(b->Width(), 20);
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas()->Brush()->SetColor(16711935);
  image.Canvas()->FillRect({0, 0, 16, 16});
  image.Canvas()->Brush()->SetColor(clNavy);
  image.Canvas()->FillRect({6, 6, 10, 10});
  b->SetAutoSize(true);
  b->SetGlyph(&image);
  EXPECT_EQ(b->Width(), 20);
  EXPECT_EQ(b->Height(), 20);
  image.SetSize(24, 16);
  b->SetGlyph(&image);
  EXPECT_EQ(b->Width(), 28);
  montre();
  const QImage capture = test::Capture(fiche_.get());
  // At ((28 - 24) / 2, (20 - 16) / 2) = (2, 2): the navy square at 8..11.
  EXPECT_EQ(test::Motif(capture, {30 + 6, 30 + 6, 30 + 14, 30 + 14}, clNavy),
            "........\n........\n..####..\n..####..\n..####..\n..####..\n........\n........");
  EXPECT_FALSE(contient(capture, {30, 30, 58, 50}, 16711935));
  // Hovered: a silver border and a pale fade behind the picture.
  test::Deplace(b, 3, 3);
  const QImage survol = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(survol, 31, 30), 12632256);
  EXPECT_EQ(test::Pixel(survol, 31, 31), 12632256);
  EXPECT_EQ(test::Pixel(survol, 33, 31), 15658734);
}

// The click comes on the press, from any button; only the left one gives
// the pressed look and the left-button events.
TEST_F(Boutons, TheArrowButtonClicksOnPressAndARightClickLooksUnpressed) {
  auto* b = place(new SArrowSpeedButton(fiche_.get()), 30, 30, 17, 17);
  std::string journal;
  b->OnClick = TNotifyEvent::Of([&](TObject*) { journal += "clic,"; });
  b->OnLeftButtonDown = TNotifyEvent::Of([&](TObject*) { journal += "bas,"; });
  b->OnLeftButtonUp = TNotifyEvent::Of([&](TObject*) { journal += "haut,"; });
  montre();
  test::Enfonce(b, 8, 8, Qt::RightButton);
  EXPECT_EQ(journal, "clic,");
  EXPECT_FALSE(b->Clicked());
  QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 31, 30), b->SurvolColor());
  test::Relache(b, 8, 8, Qt::RightButton);
  EXPECT_EQ(journal, "clic,");
  test::Enfonce(b, 8, 8);
  EXPECT_EQ(journal, "clic,bas,clic,");
  EXPECT_TRUE(b->Clicked());
  image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 31, 30), b->ClickColor());
  test::Relache(b, 8, 8);
  EXPECT_EQ(journal, "clic,bas,clic,haut,");
}

// Held with Speed > 0 the click repeats, with the timer as sender, until a
// button is released; the arrow is the table's shaft and triangle.
TEST_F(Boutons, TheArrowButtonRepeatsWhileHeld) {
  auto* b = place(new SArrowSpeedButton(fiche_.get()), 30, 30, 17, 17);
  b->SetWay(wBottom);
  b->SetSpeed(30);
  int clics = 0;
  TObject* expediteur = nullptr;
  b->OnClick = TNotifyEvent::Of([&](TObject* s) {
    ++clics;
    expediteur = s;
  });
  montre();
  // wBottom, cx = cy = 4: shaft (7, 5)-(10, 10), triangle (4, 9) (12, 9) (8, 13).
  EXPECT_EQ(test::Motif(test::Capture(fiche_.get()), {30 + 4, 30 + 4, 30 + 13, 30 + 14}, 0),
            ".........\n"
            "...###...\n"
            "...###...\n"
            "...###...\n"
            "...###...\n"
            "#########\n"
            ".#######.\n"
            "..#####..\n"
            "...###...\n"
            "....#....");
  test::Enfonce(b, 8, 8, Qt::RightButton);
  EXPECT_EQ(clics, 1);
  EXPECT_EQ(expediteur, b);
  ASSERT_TRUE(test::Attends([&] { return clics >= 3; }));
  EXPECT_NE(expediteur, b);
  test::Relache(b, 8, 8, Qt::RightButton);
  const int apres = clics;
  EXPECT_FALSE(test::Attends([&] { return clics > apres; }, 150));
}

// The pace changed while a button is held: the spin button's new interval
// reaches the running timer; an arrow button given Speed 0 stops repeating
// at once.
TEST_F(Boutons, APaceChangedWhileHeldTakesEffect) {
  auto* s = place(new SSpinButton(fiche_.get()), 30, 30, 21, 21);
  s->SetTimerInterval(60000);
  int haut = 0;
  s->OnUpClick = TNotifyEvent::Of([&](TObject*) { ++haut; });
  auto* f = place(new SArrowSpeedButton(fiche_.get()), 80, 30, 17, 17);
  f->SetSpeed(20);
  int clics = 0;
  f->OnClick = TNotifyEvent::Of([&](TObject*) { ++clics; });
  montre();
  test::Deplace(s, 10, 4);
  test::Enfonce(s, 10, 4);
  EXPECT_EQ(haut, 1);
  s->SetTimerInterval(20);
  EXPECT_TRUE(test::Attends([&] { return haut >= 3; }));
  test::Relache(s, 10, 4);
  test::Enfonce(f, 8, 8);
  ASSERT_TRUE(test::Attends([&] { return clics >= 2; }));
  f->SetSpeed(0);
  const int apres = clics;
  EXPECT_FALSE(test::Attends([&] { return clics > apres; }, 150));
  test::Relache(f, 8, 8);
}

TEST_F(Boutons, TheSpinButtonDrawsTwoMirroredTriangles) {
  auto* b = new SSpinButton(fiche_.get());
  b->SetParent(fiche_.get());
  b->SetLeft(30);
  b->SetTop(30);
  montre();
  const QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Motif(image, {30 + 5, 30 + 2, 30 + 16, 30 + 19}, 0),
            "...........\n"  // y = 2
            ".....#.....\n"  // apex (10, 3)
            "....###....\n"
            "...#####...\n"
            "..#######..\n"
            ".#########.\n"  // base y = 7, x 6-14
            "...........\n"
            "...........\n"
            "...........\n"
            "...........\n"
            "...........\n"
            ".#########.\n"  // base y = 13
            "..#######..\n"
            "...#####...\n"
            "....###....\n"
            ".....#.....\n"  // apex (10, 17)
            "...........");
  EXPECT_EQ(test::Pixel(image, 31, 30), 12164479);
  EXPECT_EQ(test::Pixel(image, 30, 30), clWhite);
}

// Held on its upper half, the spin button calls OnUpClick at once (no
// sender) and then every TimerInterval with the timer; moving to the lower
// half meanwhile changes nothing; the release stops it.
TEST_F(Boutons, AHeldSpinHalfRepeats) {
  auto* b = new SSpinButton(fiche_.get());
  b->SetParent(fiche_.get());
  b->SetLeft(30);
  b->SetTop(30);
  std::vector<TObject*> haut;
  int bas = 0;
  b->OnUpClick = TNotifyEvent::Of([&](TObject* s) { haut.push_back(s); });
  b->OnDownClick = TNotifyEvent::Of([&](TObject*) { ++bas; });
  montre();
  test::Deplace(b, 10, 4);
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 30 + 10, 30 + 5), 33023);
  test::Enfonce(b, 10, 4);
  ASSERT_EQ(haut.size(), 1u);
  EXPECT_EQ(haut[0], nullptr);
  test::Deplace(b, 10, 15);
  const QImage image = test::Capture(fiche_.get());
  EXPECT_EQ(test::Pixel(image, 30 + 10, 30 + 5), 33023);
  EXPECT_EQ(test::Pixel(image, 30 + 10, 30 + 15), 0);
  ASSERT_TRUE(test::Attends([&] { return haut.size() >= 3; }));
  EXPECT_NE(haut[1], nullptr);
  EXPECT_EQ(bas, 0);
  test::Relache(b, 10, 15);
  const std::size_t apres = haut.size();
  EXPECT_FALSE(test::Attends([&] { return haut.size() > apres; }, 300));
  // Free again, the pointer over the lower half lights its arrow.
  test::Deplace(b, 10, 16);
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 30 + 10, 30 + 15), 33023);
  test::Clic(b, 10, 16);
  EXPECT_EQ(bas, 1);
}

}  // namespace
