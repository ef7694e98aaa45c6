// Text on bitmaps with the pinned faces: measuring, DrawText's flags and
// boxes, prefixes, rotation, and font sizes per device resolution.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include <cstring>
#include <functional>
#include <string>

#include "AppliTest.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Surface.h"

using namespace vcl;

namespace {

// Each call gives a fresh w×h page painted white, then sets the brush to bsClear so text drawn on
// it fills no background unless a test picks a brush colour again. Tahoma 8 pt black is the font
// the pinned metrics below assume. Two pages made this way start with identical pixels, which the
// pixel comparisons rely on.
std::unique_ptr<TBitmap> page(int w = 160, int h = 80) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect(0, 0, w, h));
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName(L"tahoma");
  c->Font()->SetSize(8);
  c->Font()->SetColor(clBlack);
  return b;
}

// Pages of different sizes differ at once. Otherwise the first width × 4 bytes of every scan line
// are compared, four bytes per pixel, and the first unequal row gives false.
bool memesPixels(TBitmap* a, TBitmap* b) {
  const QImage& ia = a->Image();
  const QImage& ib = b->Image();
  if (ia.size() != ib.size()) return false;
  for (int y = 0; y < ia.height(); ++y) {
    if (std::memcmp(ia.constScanLine(y), ib.constScanLine(y), static_cast<std::size_t>(ia.width()) * 4) != 0) {
      return false;
    }
  }
  return true;
}

TEST(Text, PinnedFaceMetrics) {
  auto b = page();
  TCanvas* c = b->Canvas();
  // 8 pt at the default resolution gives a height of -11, the negative of the pixel size.
  EXPECT_EQ(c->Font()->Height(), -11);
  EXPECT_EQ(QFontInfo(detail::qfont(*c->Font())).family(), QStringLiteral("Liberation Sans"));
  // Liberation Sans at 11 pixels: 10 above the base line, 2 below.
  EXPECT_EQ(c->TextHeight(L"pP"), 12);
  // An empty string still measures one line high but has no width.
  EXPECT_EQ(c->TextHeight(L""), 12);
  EXPECT_EQ(c->TextWidth(L"Bonjour"), 38);
  EXPECT_EQ(c->TextWidth(L""), 0);
  EXPECT_EQ(c->TextExtent(L"Bonjour"), TSize(38, 12));
}

// Each height is the negative of the pixel size, size × ppi / 72 rounded. For example 8 × 600 / 72
// = 66.67 gives -67, and 10 × 96 / 72 = 13.33 gives -13. Size() gives back the points unchanged,
// and the Qt font gets the same pixel size.
TEST(Text, SizeInPixelsFollowsTheDeviceResolution) {
  const struct {
    int ppi, size, hauteur;
  } cas[] = {{96, 8, -11}, {600, 8, -67}, {96, 10, -13}, {600, 10, -83}, {144, 8, -16}};
  for (const auto& k : cas) {
    TFont f;
    f.SetPixelsPerInch(k.ppi);
    f.SetSize(k.size);
    EXPECT_EQ(f.Height(), k.hauteur) << k.size << " pt at " << k.ppi;
    EXPECT_EQ(f.Size(), k.size);
    EXPECT_EQ(detail::qfont(f).pixelSize(), -k.hauteur);
  }
  // A font counted at another resolution is copied by its size in points.
  TFont ecran, imprimante;
  imprimante.SetPixelsPerInch(600);
  ecran.SetSize(8);
  // Assign carries the 8 points, not the -11 pixels, so the 600-ppi font comes out at -67.
  imprimante.Assign(&ecran);
  EXPECT_EQ(imprimante.Height(), -67);
  // A positive height is the cell, ascent + descent; whole pixel sizes
  // cannot give every cell (Liberation Sans goes 23, 25), so the nearest.
  auto b = page();
  for (int cellule : {12, 17, 23, 30}) {
    b->Canvas()->Font()->SetHeight(cellule);
    EXPECT_EQ(b->Canvas()->TextHeight(L"pP"), cellule);
  }
  // A cell of 24 falls between two whole pixel sizes, so one pixel either way is accepted.
  b->Canvas()->Font()->SetHeight(24);
  EXPECT_NEAR(b->Canvas()->TextHeight(L"pP"), 24, 1);
}

// The cell's top-left lands at (10, 20), so the base line is at 20 + 10 and the ink ends there.
// The pen moves right by the text's width and keeps its y.
TEST(Text, TextOutPutsTheCellTopLeftAtThePointAndMovesThePen) {
  auto b = page();
  TCanvas* c = b->Canvas();
  c->TextOut(10, 20, L"Hb");
  const auto encre = test::boiteEncre(c, clWhite);
  // H and b reach from the cap height down to the base line (20 + ascent).
  EXPECT_GE(encre.left, 10);
  EXPECT_LE(encre.left, 12);
  EXPECT_GE(encre.top, 20);
  EXPECT_LE(encre.top, 23);
  EXPECT_EQ(encre.bottom, 30);
  EXPECT_EQ(c->PenPos(), TPoint(10 + c->TextWidth(L"Hb"), 20));
}

TEST(Text, OpaqueBackgroundFillsTheCellUnlessBrushIsClearOrModeTransparent) {
  auto b = page();
  TCanvas* c = b->Canvas();
  // Choosing a colour makes the brush solid again after page()'s bsClear, so the whole cell, text
  // width × 12, is filled yellow. The pixels just right of it and just below it stay white.
  c->Brush()->SetColor(clYellow);
  c->TextOut(5, 5, L"Quai");
  EXPECT_EQ(test::motif(c, 4, 4, 5 + c->TextWidth(L"Quai") + 1, 5 + 12 + 1, clYellow).front(), '.');
  EXPECT_EQ(c->Pixels(5, 5), clYellow);
  EXPECT_EQ(c->Pixels(5 + c->TextWidth(L"Quai") - 1, 5 + 11), clYellow);
  EXPECT_EQ(c->Pixels(5 + c->TextWidth(L"Quai"), 5), clWhite);
  EXPECT_EQ(c->Pixels(5, 5 + 12), clWhite);

  // A transparent mode overrides the yellow brush, so no cell is filled.
  c->SetBkMode(TRANSPARENT);
  c->TextOut(5, 40, L"Quai");
  EXPECT_EQ(c->Pixels(5, 40), clWhite);
  // Choosing a brush again makes the background opaque, as the original.
  c->Brush()->SetColor(clAqua);
  c->TextOut(5, 60, L"Quai");
  EXPECT_EQ(c->Pixels(5, 60), clAqua);
}

TEST(Text, TextRectClipsToItsRectangle) {
  auto b = page();
  TCanvas* c = b->Canvas();
  // The string is far wider than the 20-pixel box, yet its ink stays inside it.
  c->TextRect(TRect(10, 10, 30, 30), 10, 10, L"Un texte bien trop long");
  const auto encre = test::boiteEncre(c, clWhite);
  EXPECT_GE(encre.left, 10);
  EXPECT_LE(encre.right, 30);
}

// ------------------------------------------------------------ DrawText

struct Mesure {
  // Each case has a label, an input box and flags. attendu builds the expected rectangle from the
  // canvas because widths come from the measured font. retour -1 means the return must equal the
  // resulting rectangle's height.
  const char* quoi;
  std::wstring texte;
  TRect boite;
  unsigned flags;
  // Expected rectangle, from the pinned metrics (line height 12).
  std::function<TRect(TCanvas*)> attendu;
  int retour;
};

// DrawText with DT_CALCRECT rewrites its rectangle, so each case starts from its own copy of
// boite. A few cases show the rule: "a\nbbbb\r\ncc" counts \n and \r\n alike as line ends, giving
// 3 lines = 36 high, as wide as "bbbb". Empty text without DT_SINGLELINE collapses the box to its
// top-left corner but still returns 12.
TEST(DrawText, CalcRectTable) {
  auto b = page();
  TCanvas* c = b->Canvas();
  const int h = c->TextHeight(L"pP");
  ASSERT_EQ(h, 12);
  const Mesure cas[] = {
      {"single line", L"Bonjour", {10, 10, 10, 10}, DT_CALCRECT | DT_SINGLELINE,
       [](TCanvas* k) { return TRect(10, 10, 10 + k->TextWidth(L"Bonjour"), 22); }, 12},
      {"single line ignores line ends", L"Bon\njour", {0, 0, 0, 0}, DT_CALCRECT | DT_SINGLELINE,
       [](TCanvas* k) { return TRect(0, 0, k->TextWidth(L"Bonjour"), 12); }, 12},
      {"alone: widest line", L"a\nbbbb\r\ncc", {5, 5, 6, 6}, DT_CALCRECT,
       [](TCanvas* k) { return TRect(5, 5, 5 + k->TextWidth(L"bbbb"), 5 + 36); }, 36},
      {"word break keeps the width", L"Un texte assez long pour trois lignes", {0, 0, 80, 0},
       DT_CALCRECT | DT_WORDBREAK, [](TCanvas*) { return TRect(0, 0, 80, 36); }, 36},
      {"word break grows for a long word", L"Anticonstitutionnellement dit", {0, 0, 30, 0},
       DT_CALCRECT | DT_WORDBREAK,
       [](TCanvas* k) { return TRect(0, 0, k->TextWidth(L"Anticonstitutionnellement"), 24); }, 24},
      // The message form's fault: a word wider than the box kept whole and
      // clipped, its end lost.
      {"edit control breaks a long word", L"Anticonstitutionnellement dit", {0, 0, 30, 0},
       DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL,
       [](TCanvas* k) {
         // As many lines as 30-pixel pieces of the word, "dit" joining the
         // last one when it fits.
         const std::wstring mot = L"Anticonstitutionnellement";
         // Each piece is grown one character at a time while the longer piece still fits in 30
         // pixels, and every piece takes at least one character. The loop counts the pieces and
         // keeps the last one.
         int lignes = 0;
         std::wstring dernier;
         for (std::size_t debut = 0; debut < mot.size(); ++lignes) {
           std::size_t n = 1;
           while (debut + n < mot.size() && k->TextWidth(mot.substr(debut, n + 1)) <= 30) ++n;
           dernier = mot.substr(debut, n);
           debut += n;
         }
         // " dit" needs one more line only when it does not fit after the word's last piece.
         if (k->TextWidth(dernier + L" dit") > 30) ++lignes;
         return TRect(0, 0, 30, 12 * lignes);
       },
       -1},
      {"&& is one &", L"A&&B", {0, 0, 0, 0}, DT_CALCRECT | DT_SINGLELINE,
       [](TCanvas* k) { return TRect(0, 0, k->TextWidth(L"A&B"), 12); }, 12},
      {"&x counts x only", L"&Quai", {0, 0, 0, 0}, DT_CALCRECT | DT_SINGLELINE,
       [](TCanvas* k) { return TRect(0, 0, k->TextWidth(L"Quai"), 12); }, 12},
      {"no prefix", L"A&&B", {0, 0, 0, 0}, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX,
       [](TCanvas* k) { return TRect(0, 0, k->TextWidth(L"A&&B"), 12); }, 12},
      {"empty text", L"", {3, 4, 50, 60}, DT_CALCRECT, [](TCanvas*) { return TRect(3, 4, 3, 4); }, 12},
      {"empty single line", L"", {3, 4, 50, 60}, DT_CALCRECT | DT_SINGLELINE,
       [](TCanvas*) { return TRect(3, 4, 3, 16); }, 12},
  };
  // attendu is called after DrawText, on the same canvas and font.
  for (const auto& k : cas) {
    TRect r = k.boite;
    const int retour = c->DrawText(k.texte, r, k.flags);
    EXPECT_EQ(r, k.attendu(c)) << k.quoi << ": got " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    EXPECT_EQ(retour, k.retour == -1 ? r.Height() : k.retour) << k.quoi;
  }
  // No case may leave ink, so DT_CALCRECT only measures.
  EXPECT_TRUE(test::boiteEncre(c, clWhite).vide()) << "DT_CALCRECT drew";
}

// DrawText must draw exactly what TextOut draws at the position the flags
// give.
TEST(DrawText, PlacementTable) {
  // In a box of 20..140 by 10..50, a 40-pixel-wide text centres at x = (160 - 40) / 2 = 60. The
  // return is the bottom of the drawn line minus the box top: vertically centred, (60 - 12) / 2 +
  // 12 - 10 = 26; at the bottom, 50 - 10 = 40. DT_VCENTER and DT_BOTTOM without DT_SINGLELINE fall
  // back to the top.
  const TRect boite(20, 10, 140, 50);
  const struct {
    const char* quoi;
    unsigned flags;
    std::function<TPoint(int w, int h)> position;
    int retour;
  } cas[] = {
      {"left top", DT_SINGLELINE, [&](int, int) { return TPoint(20, 10); }, 12},
      {"centre", DT_SINGLELINE | DT_CENTER, [&](int w, int) { return TPoint((20 + 140 - w) / 2, 10); }, 12},
      {"right", DT_SINGLELINE | DT_RIGHT, [&](int w, int) { return TPoint(140 - w, 10); }, 12},
      {"vertical centre", DT_SINGLELINE | DT_VCENTER, [&](int, int h) { return TPoint(20, (10 + 50 - h) / 2); },
       (10 + 50 - 12) / 2 + 12 - 10},
      {"bottom", DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, [&](int w, int h) { return TPoint(140 - w, 50 - h); }, 40},
      {"vcentre needs single line", DT_VCENTER, [&](int, int) { return TPoint(20, 10); }, 12},
      {"bottom needs single line", DT_BOTTOM | DT_CENTER, [&](int w, int) { return TPoint((20 + 140 - w) / 2, 10); },
       12},
  };
  // Every case draws the expected result with TextOut at the computed point on one fresh page and
  // DrawText on another, then compares every pixel.
  for (const auto& k : cas) {
    auto attendu = page();
    auto obtenu = page();
    const std::wstring texte = L"Quai 2";
    const int w = attendu->Canvas()->TextWidth(texte);
    const int h = attendu->Canvas()->TextHeight(texte);
    const TPoint p = k.position(w, h);
    attendu->Canvas()->TextOut(p.X, p.Y, texte);
    TRect r = boite;
    EXPECT_EQ(obtenu->Canvas()->DrawText(texte, r, k.flags), k.retour) << k.quoi;
    EXPECT_TRUE(memesPixels(attendu.get(), obtenu.get())) << k.quoi;
  }
}

TEST(DrawText, WrappedLinesStackByLineHeight) {
  auto attendu = page();
  auto obtenu = page();
  TRect r(4, 4, 70, 70);
  // The 66-pixel width breaks the first line after "texte", and \n forces "fin" onto its own line.
  obtenu->Canvas()->DrawText(L"Un texte assez long\nfin", r, DT_WORDBREAK | DT_CENTER);
  TCanvas* a = attendu->Canvas();
  int y = 4;
  // Each line is centred with (4 + 70 - width) / 2 and placed 12 pixels below the previous one,
  // starting at the box top.
  for (const wchar_t* ligne : {L"Un texte", L"assez long", L"fin"}) {
    a->TextOut((4 + 70 - a->TextWidth(ligne)) / 2, y, ligne);
    y += 12;
  }
  EXPECT_TRUE(memesPixels(attendu.get(), obtenu.get()));
}

// A broken word is drawn whole across its lines: nothing of it falls
// outside the box.
TEST(DrawText, EditControlDrawsABrokenWordInsideTheBox) {
  auto b = page();
  TRect r(10, 10, 60, 150);
  // 36 characters with no space cannot fit in 50 pixels, so they must be split.
  b->Canvas()->DrawText(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", r, DT_WORDBREAK | DT_EDITCONTROL);
  const auto encre = test::boiteEncre(b->Canvas(), clWhite);
  EXPECT_GE(encre.left, 10);
  EXPECT_LE(encre.right, 60);
  EXPECT_GT(encre.bottom, 10 + 2 * 12) << "several lines";
}

TEST(DrawText, PrefixUnderlinesOneCharacterAndDoubleAmpersandIsOne) {
  auto avec = page();
  auto sans = page();
  TRect r1(10, 10, 150, 40), r2(10, 10, 150, 40);
  // "&Quai && fin" shows as "Quai & fin" with Q underlined.
  avec->Canvas()->DrawText(L"&Quai && fin", r1, DT_SINGLELINE);
  sans->Canvas()->TextOut(10, 10, L"Quai & fin");
  // The same glyphs plus an underline below the Q only.
  const int wQ = sans->Canvas()->TextWidth(L"Q");
  int differences = 0;
  // Every differing pixel must lie under the Q: x from 10 up to 10 + width of Q, and y at or below
  // 10 + ascent 10.
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 160; ++x) {
      if (avec->Canvas()->Pixels(x, y) != sans->Canvas()->Pixels(x, y)) {
        ++differences;
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + wQ);
        EXPECT_GE(y, 10 + 10);  // at or below the base line
      }
    }
  }
  EXPECT_GT(differences, 0);
  auto brut = page();
  TRect r3(10, 10, 150, 40);
  // DT_NOPREFIX draws the ampersands literally, pixel for pixel as TextOut would.
  brut->Canvas()->DrawText(L"&Quai && fin", r3, DT_SINGLELINE | DT_NOPREFIX);
  auto reference = page();
  reference->Canvas()->TextOut(10, 10, L"&Quai && fin");
  EXPECT_TRUE(memesPixels(brut.get(), reference.get()));
}

TEST(DrawText, ClipsToTheBoxUnlessNoClip) {
  auto b = page();
  TRect r(10, 10, 30, 40);
  b->Canvas()->DrawText(L"Un texte bien trop long", r, DT_SINGLELINE);
  EXPECT_LE(test::boiteEncre(b->Canvas(), clWhite).right, 30);
  auto n = page();
  TRect r2(10, 10, 30, 40);
  n->Canvas()->DrawText(L"Un texte bien trop long", r2, DT_SINGLELINE | DT_NOCLIP);
  // Without clipping the same text runs well past the 30-pixel edge.
  EXPECT_GT(test::boiteEncre(n->Canvas(), clWhite).right, 60);
}

TEST(DrawText, RotatedBoxTurnsTheLineAboutItsTopLeftPoint) {
  // A caption at 90 degrees, vertically centred in its box, as a bar code's
  // side caption is drawn.
  auto b = page(80, 160);
  TCanvas* c = b->Canvas();
  // 900 here is the 90 degrees named above.
  c->Font()->SetOrientation(900);
  const std::wstring texte = L"Quai 2";
  const int w = c->TextWidth(texte), h = c->TextHeight(texte);
  TRect r(20, 20, 60, 140);
  c->DrawText(texte, r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
  // With h = 12, y0 = (160 - 12) / 2 = 74. This is the top of a vertically centred line before it
  // is turned.
  const int y0 = (20 + 140 - h) / 2;
  const auto encre = test::boiteEncre(c, clWhite);
  // Turned counter-clockwise about (20, y0): it reads upwards from y0, and
  // its cell spans x = 20 .. 20 + h.
  EXPECT_GE(encre.left, 20);
  EXPECT_LE(encre.right, 20 + h);
  EXPECT_LE(encre.bottom, y0 + 1);
  EXPECT_GE(encre.top, y0 - w - 1);
  // The ink must span nearly the full text width along y, proving the text really turned.
  EXPECT_GT(encre.bottom - encre.top, w - 4);

  auto reference = page(80, 160);
  reference->Canvas()->Font()->SetOrientation(900);
  // TextOut at the unturned placement point, with the same orientation, must give identical
  // pixels, so DrawText turns about that point.
  reference->Canvas()->TextOut(20, y0, texte);
  EXPECT_TRUE(memesPixels(b.get(), reference.get()));
}

}  // namespace
