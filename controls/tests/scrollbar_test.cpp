// The scroll bar: the thumb's size and travel, the setters that refuse
// empty ranges, the page repeat while the path is held (waited for, never
// timed) and dragging within the path.
#include <gtest/gtest.h>

#include "Banc.h"
#include "hurnet/scrollbar.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Barres : public AvecFiche {
 protected:
  SScrollBar* barre() {
    auto* b = place(new SScrollBar(fiche_.get()), 20, 20, 17, 100);
    b->OnChange = TNotifyEvent::Of([this](TObject*) { ++changes_; });
    return b;
  }
  int changes_ = 0;
};

TEST_F(Barres, AFixedThumbIsSquareAndTravelsTheRestOfThePath) {
  auto* b = barre();
  EXPECT_EQ(b->CursorSize(), 17);
  EXPECT_EQ(b->PathLength(), 65);
  EXPECT_EQ(b->CursorTop(), 17);
  b->SetPosition(100);
  EXPECT_EQ(b->CursorTop(), 17 + 48);
  b->SetPosition(50);
  EXPECT_EQ(b->CursorTop(), 17 + 24);
}

TEST_F(Barres, ThePageSizesTheThumbNeverBelowHalfTheWidth) {
  auto* b = barre();
  b->SetPageSize(100);  // half of Max + PageSize
  EXPECT_EQ(b->CursorSize(), 32);
  b->SetMax(1000000);
  b->SetPageSize(10);
  EXPECT_EQ(b->CursorSize(), 8);
}

TEST_F(Barres, SetPositionClampsAndRaisesOnChangeOnce) {
  auto* b = barre();
  b->SetPosition(150);
  EXPECT_EQ(b->Position(), 100);
  EXPECT_EQ(changes_, 1);
  b->SetPosition(100);
  EXPECT_EQ(changes_, 1);
  b->SetMax(0);  // empty range: refused
  EXPECT_EQ(b->Max(), 100);
  b->SetMin(100);
  EXPECT_EQ(b->Min(), 0);
  b->SetMax(40);  // the position follows first
  EXPECT_EQ(b->Position(), 40);
  EXPECT_EQ(changes_, 2);
  b->SetPageSize(-1);
  EXPECT_EQ(b->PageSize(), 0);
}

TEST_F(Barres, HoldingThePathRepeatsByLargeChangeUntilReleased) {
  auto* b = barre();
  b->SetSpeed(5);
  montre();
  test::Enfonce(b, 8, 75);  // below the thumb
  EXPECT_EQ(b->Position(), 10);
  // The thumb passes the pointer, the steps go on up to Max.
  EXPECT_TRUE(test::Attends([&] { return b->Position() == 100; }));
  test::Relache(b, 8, 75);
  b->SetPosition(30);
  test::Traite();
  EXPECT_EQ(b->Position(), 30);
  // Above the thumb it goes up.
  test::Enfonce(b, 8, 20);
  EXPECT_EQ(b->Position(), 20);
  EXPECT_TRUE(test::Attends([&] { return b->Position() == 0; }));
  test::Relache(b, 8, 20);
  EXPECT_FALSE(b->Focused());
}

TEST_F(Barres, TheArrowsStepBySmallChange) {
  auto* b = barre();
  montre();
  test::Clic(b, 8, 95);
  EXPECT_EQ(b->Position(), 1);
  test::Clic(b, 8, 5);
  EXPECT_EQ(b->Position(), 0);
}

TEST_F(Barres, ADraggedThumbStaysInThePathWithItsFadeReversed) {
  auto* b = barre();
  montre();
  test::Enfonce(b, 8, 20);  // on the thumb (17..34)
  test::Deplace(b, 8, 40);
  EXPECT_TRUE(b->CursorClicked());
  // Dragged to 37, then snapped to the position it gives (41).
  EXPECT_EQ(b->Position(), 41);
  EXPECT_EQ(b->CursorTop(), 36);
  const QImage image = test::Capture(b);
  EXPECT_EQ(test::Pixel(image, 5, b->CursorTop() + 1), 16766378);  // bottom colour on top
  EXPECT_EQ(test::Pixel(image, 1, b->CursorTop()), 65535);          // click colour border
  test::Deplace(b, 8, 250);
  EXPECT_EQ(b->CursorBottom(), b->PathBottom());
  EXPECT_EQ(b->Position(), 100);
  test::Relache(b, 8, 250);
  EXPECT_FALSE(b->CursorClicked());
  EXPECT_EQ(b->Position(), 100);
  test::EnregistrePng(b, ::testing::TempDir() + "/scrollbar.png");
}

}  // namespace
