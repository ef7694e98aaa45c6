// The painters every control draws with: exact pixel coverage of the
// rounded border and of the two fades, the colours of each row, and the
// length of a month.
#include <gtest/gtest.h>

#include <string>

#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"

namespace {

using namespace vcl;

constexpr TColor kFondBitmap = clWhite;
constexpr TColor kBleu = RGB(127, 157, 185);

// The colour of step k of n between two colours, as the fades define it:
// each component a - k x (a - b) / n, truncated.
TColor etape(TColor a, TColor b, int k, int n) {
  const auto c = [&](int x, int y) { return static_cast<int>(x - static_cast<double>(k) * (x - y) / n); };
  return RGB(c(GetRValue(a), GetRValue(b)), c(GetGValue(a), GetGValue(b)), c(GetBValue(a), GetBValue(b)));
}

class Peintres : public test::TestVcl {
 protected:
  void SetUp() override {
    bitmap_.SetSize(14, 14);
    bitmap_.Canvas()->Brush()->SetColor(kFondBitmap);
    bitmap_.Canvas()->FillRect({0, 0, 14, 14});
  }
  std::string motif(const TRect& zone, TColor couleur) { return test::Motif(bitmap_.Image(), zone, couleur); }
  TColor pixel(int x, int y) { return bitmap_.Canvas()->Pixels(x, y); }
  TBitmap bitmap_;
};

// The corners of every control's border stay unpainted; a fault in the
// line rule (end point painted) or in the four inner pixels shows here.
TEST_F(Peintres, TheRoundBorderLeavesItsFourCornersOut) {
  sctrl::SRoundBorder b;
  b.Left = 0;
  b.Top = 0;
  b.Right = 9;
  b.Bottom = 9;
  b.Color = kBleu;
  b.Draw(bitmap_.Canvas());
  EXPECT_EQ(motif({0, 0, 10, 10}, kBleu),
            ".########.\n"
            "##......##\n"
            "#........#\n"
            "#........#\n"
            "#........#\n"
            "#........#\n"
            "#........#\n"
            "#........#\n"
            "##......##\n"
            ".########.");
  EXPECT_EQ(bitmap_.Canvas()->Brush()->Style(), bsClear);
  // Nothing outside the rectangle.
  EXPECT_EQ(motif({10, 0, 14, 10}, kFondBitmap).find('.'), std::string::npos);
  EXPECT_EQ(motif({0, 10, 14, 14}, kFondBitmap).find('.'), std::string::npos);
}

// Rows Top..Bottom inclusive, each Left..Right inclusive, from the top
// colour exactly to the bottom colour exactly; equal colours fill the same
// square with the brush.
TEST_F(Peintres, TheVerticalFadeCoversItsRectangleRowByRow) {
  const TColor haut = RGB(234, 244, 255);
  const TColor bas = RGB(170, 213, 255);
  sctrl::SVertGradient(TRect(0, 0, 9, 9), haut, bas).Draw(bitmap_.Canvas());
  for (int y = 0; y <= 9; ++y) {
    const TColor attendu = etape(haut, bas, y, 9);
    for (int x = 0; x <= 9; ++x) ASSERT_EQ(pixel(x, y), attendu) << x << "," << y;
    EXPECT_EQ(pixel(10, y), kFondBitmap);
  }
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(pixel(x, 10), kFondBitmap);
  EXPECT_EQ(pixel(0, 0), haut);
  EXPECT_EQ(pixel(0, 9), bas);

  SetUp();
  sctrl::SVertGradient(TRect(0, 0, 9, 9), kBleu, kBleu).Draw(bitmap_.Canvas());
  std::string plein;
  for (int y = 0; y < 11; ++y) plein += std::string(y ? "\n" : "") + (y < 10 ? "##########." : "...........");
  EXPECT_EQ(motif({0, 0, 11, 11}, kBleu), plein);

  // An inverted rectangle draws nothing; a single row takes the top colour.
  SetUp();
  sctrl::SVertGradient(TRect(0, 5, 9, 4), haut, bas).Draw(bitmap_.Canvas());
  EXPECT_EQ(motif({0, 0, 14, 14}, kFondBitmap).find('.'), std::string::npos);
  sctrl::SVertGradient(TRect(2, 3, 6, 3), haut, bas).Draw(bitmap_.Canvas());
  EXPECT_EQ(motif({0, 2, 9, 5}, haut), ".........\n..#####..\n.........");
}

// Columns Left to one beyond Right, rows Top to Bottom - 1, stepping by
// (left - right) / (Right + 2 - Left).
TEST_F(Peintres, TheHorizontalFadeGoesByColumns) {
  const TColor gauche = clWhite;
  const TColor droite = RGB(166, 202, 240);
  sctrl::SHoriGradient(TRect(0, 0, 10, 5), gauche, droite).Draw(bitmap_.Canvas());
  for (int x = 0; x <= 11; ++x) {
    const TColor attendu = etape(gauche, droite, x, 12);
    for (int y = 0; y < 5; ++y) ASSERT_EQ(pixel(x, y), attendu) << x << "," << y;
    EXPECT_EQ(pixel(x, 5), kFondBitmap);
  }
  EXPECT_EQ(pixel(12, 0), kFondBitmap);
}

TEST(Mois, LengthOfMonthCountsLeapYears) {
  struct Cas {
    int mois, annee, jours;
  };
  const Cas cas[] = {{2, 2024, 29}, {2, 2023, 28}, {4, 2023, 30}, {13, 2023, 28}, {0, 2023, 28},
                     {1, 2023, 31}, {12, 2023, 31}, {2, 2000, 29}, {2, 1900, 28}, {9, 2024, 30}};
  for (const Cas& c : cas) EXPECT_EQ(sctrl::LengthOfMonth(c.mois, c.annee), c.jours) << c.mois << "/" << c.annee;
}

// Exact arithmetic: the last step gives the end colour itself, where
// repeated floating-point subtraction can fall one short.
TEST(Fondus, FadeReachesItsEndColourExactly) {
  for (int pas = 1; pas < 300; ++pas) {
    ASSERT_EQ(sctrl::Fade(RGB(234, 244, 255), RGB(170, 213, 0), pas, pas), RGB(170, 213, 0)) << pas;
    ASSERT_EQ(sctrl::Fade(RGB(234, 244, 255), RGB(170, 213, 0), 0, pas), RGB(234, 244, 255)) << pas;
  }
  EXPECT_EQ(sctrl::Fade(RGB(0, 100, 255), RGB(255, 0, 0), 1, 3), RGB(85, 66, 170));
  EXPECT_EQ(sctrl::ScaleFontSize(8, 96), 8);
  EXPECT_EQ(sctrl::ScaleFontSize(8, 144), 12);
  EXPECT_EQ(sctrl::ScaleFontSize(9, 120), 11);
}

}  // namespace
