// The GDI stand-ins under their Windows names: DrawTextW on RECT,
// TransparentBlt with the fuchsia key of the glyph buttons, BitBlt's
// operations and far edges, GetDeviceCaps, the background mode and regions.
#include <gtest/gtest.h>

#include <QRegion>

#include <limits>

#include "AppliTest.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/wingui/gdi.h"

using namespace vcl;
using namespace zylwin;

namespace {

std::unique_ptr<TBitmap> uni(int w, int h, TColor couleur) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(couleur);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  return b;
}

TEST(Gdi, DrawTextWMeasuresIntoARect) {
  auto b = uni(100, 40, clWhite);
  HDC dc = b->Canvas()->Handle();
  b->Canvas()->Font()->SetName(L"tahoma");
  b->Canvas()->Font()->SetSize(8);
  RECT r{5, 5, 5, 5};
  const int h = DrawTextW(dc, L"Quai 2 et plus", 6, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(r.right - r.left, b->Canvas()->TextWidth(L"Quai 2"));
  EXPECT_EQ(r.bottom, 17);
  EXPECT_EQ(DrawTextW(nullptr, L"x", -1, &r, 0), 0);
}

TEST(Gdi, TransparentBltSkipsExactlyTheKeyColour) {
  // A 16 x 16 glyph on fuchsia (16711935), centred on a 20 x 20 button.
  auto glyphe = uni(4, 2, static_cast<TColor>(16711935));
  glyphe->Canvas()->SetPixels(1, 0, clBlack);
  glyphe->Canvas()->SetPixels(2, 1, RGB(255, 0, 254));  // close to the key, not it
  auto bouton = uni(6, 4, clBtnFace);
  ASSERT_TRUE(TransparentBlt(bouton->Canvas()->Handle(), 1, 1, 4, 2, glyphe->Canvas()->Handle(), 0, 0, 4, 2,
                             16711935));
  EXPECT_EQ(test::motif(bouton->Canvas(), 0, 0, 6, 4, 0xF0F0F0), "######\n##.###\n###.##\n######");
  EXPECT_EQ(bouton->Canvas()->Pixels(3, 2), RGB(255, 0, 254));
  // Stretched: each source pixel covers 2 x 2.
  auto grand = uni(8, 4, clWhite);
  TransparentBlt(grand->Canvas()->Handle(), 0, 0, 8, 4, glyphe->Canvas()->Handle(), 0, 0, 4, 2, 16711935);
  EXPECT_EQ(test::motif(grand->Canvas(), 0, 0, 8, 4, clBlack), "..##....\n..##....\n........\n........");
}

TEST(Gdi, BitBltOperations) {
  const struct {
    DWORD rop;
    TColor source, dest, attendu;
  } cas[] = {
      {SRCCOPY, RGB(1, 2, 3), clWhite, RGB(1, 2, 3)},
      {SRCAND, RGB(0xF0, 0x0F, 0xFF), RGB(0x3C, 0xFF, 0x00), RGB(0x30, 0x0F, 0x00)},
      {SRCPAINT, RGB(0xF0, 0, 0), RGB(0x0F, 0, 1), RGB(0xFF, 0, 1)},
      {SRCINVERT, clWhite, RGB(0x0F, 0xF0, 0), RGB(0xF0, 0x0F, 0xFF)},
      {NOTSRCCOPY, RGB(0, 0xFF, 0x0F), clBlack, RGB(0xFF, 0, 0xF0)},
      {DSTINVERT, clBlack, RGB(0, 0xFF, 0), RGB(0xFF, 0, 0xFF)},
      {BLACKNESS, clWhite, clWhite, clBlack},
      {WHITENESS, clBlack, clBlack, clWhite},
  };
  for (const auto& k : cas) {
    auto s = uni(1, 1, k.source);
    auto d = uni(1, 1, k.dest);
    BitBlt(d->Canvas()->Handle(), 0, 0, 1, 1, s->Canvas()->Handle(), 0, 0, k.rop);
    EXPECT_EQ(d->Canvas()->Pixels(0, 0), k.attendu) << std::hex << k.rop;
  }
}

// Blits whose far edge lies beyond int (x + width) copy what reaches the
// bitmap, an origin included.
TEST(Gdi, BlitsEndingBeyondIntCopyWhatShows) {
  constexpr int max = std::numeric_limits<int>::max();
  auto source = uni(5, 1, clBlack);
  source->Canvas()->SetPixels(0, 0, clRed);
  auto d = uni(12, 1, clWhite);
  d->Canvas()->SetOrigin({-(max - 9), 0});
  EXPECT_TRUE(BitBlt(d->Canvas()->Handle(), max - 3, 0, 5, 1, source->Canvas()->Handle(), 0, 0, SRCCOPY));
  d->Canvas()->SetOrigin({0, 0});
  EXPECT_EQ(test::motif(d->Canvas(), 0, 0, 12, 1, clWhite), "######.....#");
  EXPECT_EQ(d->Canvas()->Pixels(6, 0), clRed);
  // Stretched from column 10 to beyond int: the first source pixel covers
  // what shows.
  EXPECT_TRUE(StretchBlt(d->Canvas()->Handle(), 10, 0, max, 1, source->Canvas()->Handle(), 0, 0, 5, 1, SRCCOPY));
  EXPECT_EQ(test::motif(d->Canvas(), 0, 0, 12, 1, clRed), "......#...##");
}

TEST(Gdi, DeviceCapsAndBackgroundMode) {
  auto b = uni(30, 20, clWhite);
  HDC dc = b->Canvas()->Handle();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 30);
  EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS), 10889);
  EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetTextColor(dc, 0x0000FF), static_cast<COLORREF>(clBlack));
  EXPECT_EQ(b->Canvas()->Font()->Color(), clRed);
}

TEST(Gdi, RegionsExcludeRightAndBottomAndCombine) {
  HRGN rect = CreateRectRgn(0, 0, 10, 5);
  EXPECT_TRUE(PtInRegion(rect, 9, 4));
  EXPECT_FALSE(PtInRegion(rect, 10, 4));
  EXPECT_FALSE(PtInRegion(rect, 9, 5));

  // A panel with its two top corners rounded: a 12 x 12 round rectangle
  // joined with the rectangle below its corners.
  HRGN rond = CreateRoundRectRgn(0, 0, 41, 30, 12, 12);
  HRGN bas = CreateRectRgn(0, 13, 40, 30);
  EXPECT_EQ(CombineRgn(rond, rond, bas, RGN_OR), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(rond, 0, 0));   // cut top-left corner
  EXPECT_TRUE(PtInRegion(rond, 20, 0));
  EXPECT_TRUE(PtInRegion(rond, 0, 29));   // square bottom corner
  EXPECT_TRUE(PtInRegion(rond, 39, 29));

  HRGN ellipse = CreateEllipticRgn(0, 0, 20, 20);
  EXPECT_TRUE(PtInRegion(ellipse, 10, 10));
  EXPECT_FALSE(PtInRegion(ellipse, 0, 0));
  EXPECT_FALSE(RegionPixels(ellipse).boundingRect().contains(QPoint(20, 10)));

  EXPECT_EQ(CombineRgn(rect, nullptr, bas, RGN_OR), ERROR);
  for (HRGN r : {rect, rond, bas, ellipse}) EXPECT_TRUE(DeleteObject(r));
}

}  // namespace
