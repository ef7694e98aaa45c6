// The pixel rules of the canvas on bitmaps: line ends, rectangle coverage,
// the painted controls' borders, gradients and arrows, copies and blends,
// clipping, every drawing call at the ends of int and wholly beyond them,
// pens and fonts at the ends of int.
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "AppliTest.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Metafile.h"
#include "vcl/graphics/Raster.h"

using namespace vcl;
using vcl::test::motif;

namespace {

// A white bitmap of the given size.
std::unique_ptr<TBitmap> blanc(int w, int h) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(clWhite);
  b->Canvas()->FillRect(TRect(0, 0, w, h));
  return b;
}

std::string lignes(std::initializer_list<const char*> rangees) {
  std::string t;
  for (const char* r : rangees) {
    if (!t.empty()) t += '\n';
    t += r;
  }
  return t;
}

// ------------------------------------------------------------------ lines

TEST(Canvas, LineToLeavesOutItsEndPoint) {
  const struct {
    TPoint de, a;
    std::string attendu;
  } cas[] = {
      {{0, 0}, {4, 0}, lignes({"####....", "........", "........", "........"})},
      {{4, 1}, {0, 1}, lignes({"........", ".####...", "........", "........"})},
      {{1, 0}, {1, 3}, lignes({".#......", ".#......", ".#......", "........"})},
      {{0, 0}, {3, 3}, lignes({"#.......", ".#......", "..#.....", "........"})},
      {{3, 3}, {0, 0}, lignes({"........", ".#......", "..#.....", "...#...."})},
      {{0, 0}, {1, 3}, lignes({"#.......", "#.......", ".#......", "........"})},
      {{0, 0}, {6, 2}, lignes({"##......", "..###...", ".....#..", "........"})},
      {{2, 2}, {2, 2}, lignes({"........", "........", "........", "........"})},
  };
  for (const auto& c : cas) {
    auto b = blanc(8, 4);
    TCanvas* canvas = b->Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->MoveTo(c.de.X, c.de.Y);
    canvas->LineTo(c.a.X, c.a.Y);
    EXPECT_EQ(motif(canvas, 0, 0, 8, 4, clRed), c.attendu)
        << "(" << c.de.X << "," << c.de.Y << ") -> (" << c.a.X << "," << c.a.Y << ")";
    EXPECT_EQ(canvas->PenPos(), c.a);
  }
}

// The pixels a line paints in a clip, as (x, y) sorted.
std::vector<std::pair<int, int>> pixelsDeLigne(TRect clip, TPoint a, TPoint b, const raster::Motif& m = {}) {
  struct Releve : raster::Puits {
    std::vector<std::pair<int, int>> pixels;
    void run(int y, int x0, int x1) override {
      for (int x = x0; x < x1; ++x) pixels.emplace_back(x, y);
    }
  } releve;
  raster::Rasteriseur(clip, releve).ligne(a, b, m);
  std::sort(releve.pixels.begin(), releve.pixels.end());
  return releve.pixels;
}

std::vector<std::pair<int, int>> dans(std::vector<std::pair<int, int>> pixels, TRect clip) {
  std::erase_if(pixels, [&](auto const& p) {
    return p.first < clip.Left || p.first >= clip.Right || p.second < clip.Top || p.second >= clip.Bottom;
  });
  return pixels;
}

// A line is clipped before it is walked: far ends cost nothing and near
// ±2^31 nothing overflows; inside the clip it paints exactly the pixels of
// the whole walk, dashes included.
TEST(Raster, LignesCoupeesAvantDEtreParcourues) {
  constexpr int kMin = std::numeric_limits<int>::min();
  constexpr int kMax = std::numeric_limits<int>::max();
  const TRect clip(0, 0, 100, 80);
  struct Cas {
    const char* nom;
    TPoint a, b;
    std::size_t pixels;
  } const cas[] = {
      {"horizontale d'un bout à l'autre", {kMin, 5}, {kMax, 5}, 100},
      {"verticale d'un bout à l'autre", {7, kMax}, {7, kMin}, 80},
      {"diagonale lointaine", {-1000000000, -1000000000}, {1000000000, 1000000000}, 80},
      {"des coins extrêmes", {kMin, kMin}, {kMax, kMax}, 80},
      {"hors du cadre", {kMin, -5}, {kMax, -5}, 0},
  };
  for (const Cas& c : cas) EXPECT_EQ(pixelsDeLigne(clip, c.a, c.b).size(), c.pixels) << c.nom;

  // Against the same lines walked whole through a clip that holds them.
  const TRect grand(-3000, -3000, 3000, 3000);
  const raster::Motif tirets = {3, 2, 1, 2};
  for (auto [a, b] : std::vector<std::pair<TPoint, TPoint>>{{{-2500, 3}, {2400, 61}},
                                                             {{2400, 70}, {-2500, 1}},
                                                             {{13, -2900}, {40, 2900}},
                                                             {{90, 2900}, {1, -2900}},
                                                             {{-700, -650}, {650, 700}}}) {
    for (const raster::Motif& m : {raster::Motif{}, tirets}) {
      EXPECT_EQ(pixelsDeLigne(clip, a, b, m), dans(pixelsDeLigne(grand, a, b, m), clip))
          << a.X << "," << a.Y << " -> " << b.X << "," << b.Y << " motif " << m.size();
    }
  }
}

TEST(Canvas, DottedPenAlternatesPixels) {
  auto b = blanc(8, 1);
  TCanvas* c = b->Canvas();
  c->Pen()->SetStyle(psDot);
  c->MoveTo(0, 0);
  c->LineTo(8, 0);
  EXPECT_EQ(motif(c, 0, 0, 8, 1, clBlack), "#.#.#.#.");
}

TEST(Canvas, PolylineLeavesOutItsLastPointAndPolygonPaintsEveryVertex) {
  auto b = blanc(6, 5);
  TCanvas* c = b->Canvas();
  c->Pen()->SetColor(clBlue);
  c->Polyline({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(motif(c, 0, 0, 6, 5, clBlue),
            lignes({"#####.", "....#.", "....#.", "....#.", "......"}));

  auto p = blanc(6, 5);
  TCanvas* d = p->Canvas();
  d->Pen()->SetColor(clBlue);
  d->Brush()->SetStyle(bsClear);
  d->Polygon({{0, 0}, {4, 0}, {4, 4}});
  EXPECT_EQ(motif(d, 0, 0, 6, 5, clBlue),
            lignes({"#####.", ".#..#.", "..#.#.", "...##.", "....#."}));
}

// -------------------------------------------------------------- rectangles

TEST(Canvas, FillRectAndRectangleCoverLeftToRightMinusOne) {
  const struct {
    const char* quoi;
    std::function<void(TCanvas*)> dessin;
    TRect couverture;  // pixels in red, right and bottom excluded
  } cas[] = {
      {"FillRect", [](TCanvas* c) { c->FillRect(TRect(1, 1, 4, 3)); }, {1, 1, 4, 3}},
      {"FillRect inverted", [](TCanvas* c) { c->FillRect(TRect(4, 3, 1, 1)); }, {1, 1, 4, 3}},
      {"check box mark", [](TCanvas* c) { c->FillRect(TRect(6, 8, 12, 14)); }, {6, 8, 12, 14}},
      {"Rectangle pen = brush", [](TCanvas* c) { c->Rectangle(2, 1, 5, 6); }, {2, 1, 5, 6}},
      {"one-pixel bar", [](TCanvas* c) { c->Rectangle(3, 0, 4, 10); }, {3, 0, 4, 10}},
      {"Rectangle without pen",
       [](TCanvas* c) {
         c->Pen()->SetStyle(psClear);
         c->Rectangle(2, 2, 6, 6);
       },
       {2, 2, 5, 5}},
  };
  for (const auto& k : cas) {
    auto b = blanc(16, 16);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clRed);
    c->Brush()->SetColor(clRed);
    k.dessin(c);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(c->Pixels(x, y) == clRed, k.couverture.Contains({x, y}))
            << k.quoi << " at (" << x << "," << y << ")";
      }
    }
  }
}

TEST(Canvas, RectangleRingWithPenInsideWithBrush) {
  auto b = blanc(6, 5);
  TCanvas* c = b->Canvas();
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clLime);
  c->Rectangle(0, 0, 5, 4);
  EXPECT_EQ(motif(c, 0, 0, 6, 5, clBlack), lignes({"#####.", "#...#.", "#...#.", "#####.", "......"}));
  EXPECT_EQ(motif(c, 0, 0, 6, 5, clLime), lignes({"......", ".###..", ".###..", "......", "......"}));

  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(clRed);
  c->Rectangle(1, 1, 4, 4);
  EXPECT_EQ(motif(c, 0, 0, 6, 5, clLime), lignes({"......", "......", "..#...", "......", "......"}));
}

TEST(Canvas, OutlineToTheFullSizeShowsOnlyTopAndLeftEdges) {
  // An outline drawn around (0, 0)-(W, H): its right and bottom sides fall
  // off the surface and are dropped silently.
  auto b = blanc(5, 4);
  TCanvas* c = b->Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(0, 0, 6, 5);
  EXPECT_EQ(motif(c, 0, 0, 5, 4, clBlack), lignes({"#####", "#....", "#....", "#...."}));
  c->MoveTo(0, 0);
  c->LineTo(5, 0);
  c->LineTo(5, 4);
  c->LineTo(0, 4);
  c->LineTo(0, 0);
  EXPECT_EQ(motif(c, 0, 0, 5, 4, clBlack), lignes({"#####", "#....", "#....", "#...."}));
}

// ------------------------------------- painters of the custom controls
// The control package draws its borders, gradients and arrows as below;
// their exact coverage is part of every control's look.

void roundBorder(TCanvas* c, int l, int t, int r, int b, TColor couleur) {
  c->Pen()->SetColor(couleur);
  c->Brush()->SetStyle(bsClear);
  c->MoveTo(l + 1, t);
  c->LineTo(r, t);
  c->MoveTo(r, t + 1);
  c->LineTo(r, b);
  c->MoveTo(r - 1, b);
  c->LineTo(l, b);
  c->MoveTo(l, b - 1);
  c->LineTo(l, t);
  c->SetPixels(l + 1, t + 1, couleur);
  c->SetPixels(r - 1, t + 1, couleur);
  c->SetPixels(r - 1, b - 1, couleur);
  c->SetPixels(l + 1, b - 1, couleur);
}

void vertGradient(TCanvas* c, TRect r, TColor haut, TColor bas) {
  r.Right += 1;
  if (haut == bas) {
    c->Brush()->SetColor(haut);
    r.Bottom += 1;
    c->FillRect(r);
    return;
  }
  haut = ColorToRGB(haut);
  bas = ColorToRGB(bas);
  if (r.Bottom < r.Top) return;
  double rv = GetRValue(haut), gv = GetGValue(haut), bv = GetBValue(haut);
  const double n = r.Bottom - r.Top;
  const double pr = n == 0 ? 0 : (GetRValue(haut) - GetRValue(bas)) / n;
  const double pg = n == 0 ? 0 : (GetGValue(haut) - GetGValue(bas)) / n;
  const double pb = n == 0 ? 0 : (GetBValue(haut) - GetBValue(bas)) / n;
  for (int y = r.Top; y <= r.Bottom; ++y) {
    c->Pen()->SetColor(static_cast<int>(bv) * 65536 + static_cast<int>(gv) * 256 + static_cast<int>(rv));
    c->MoveTo(r.Left, y);
    c->LineTo(r.Right, y);
    rv -= pr;
    gv -= pg;
    bv -= pb;
  }
}

void horiGradient(TCanvas* c, TRect r, TColor gauche, TColor droite) {
  r.Right += 1;
  if (gauche == droite) {
    c->Brush()->SetColor(gauche);
    r.Bottom += 1;
    c->FillRect(r);
    return;
  }
  if (r.Right < r.Left) return;
  double rv = GetRValue(gauche), gv = GetGValue(gauche), bv = GetBValue(gauche);
  const double n = r.Right + 1 - r.Left;
  const double pr = (GetRValue(gauche) - GetRValue(droite)) / n;
  const double pg = (GetGValue(gauche) - GetGValue(droite)) / n;
  const double pb = (GetBValue(gauche) - GetBValue(droite)) / n;
  for (int x = r.Left; x <= r.Right; ++x) {
    c->Pen()->SetColor(static_cast<int>(bv) * 65536 + static_cast<int>(gv) * 256 + static_cast<int>(rv));
    c->MoveTo(x, r.Top);
    c->LineTo(x, r.Bottom);
    rv -= pr;
    gv -= pg;
    bv -= pb;
  }
}

TEST(ControlPainters, RoundBorderLeavesItsFourCornersUnpainted) {
  auto b = blanc(8, 6);
  TCanvas* c = b->Canvas();
  roundBorder(c, 0, 0, 6, 4, clRed);
  EXPECT_EQ(motif(c, 0, 0, 8, 6, clRed),
            lignes({".#####..", "##...##.", "#.....#.", "##...##.", ".#####..", "........"}));
}

TEST(ControlPainters, VerticalGradientPaintsItsRectangleInclusive) {
  auto b = blanc(12, 8);
  TCanvas* c = b->Canvas();
  vertGradient(c, TRect(1, 1, 9, 5), RGB(0, 0, 0), RGB(200, 100, 40));
  // Rows 1..5 and columns 1..9 inclusive: the first row has exactly the top
  // colour, the last exactly the bottom colour.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 12; ++x) {
      const bool dedans = x >= 1 && x <= 9 && y >= 1 && y <= 5;
      EXPECT_EQ(c->Pixels(x, y) != clWhite, dedans) << x << "," << y;
    }
  }
  EXPECT_EQ(c->Pixels(5, 1), RGB(0, 0, 0));
  EXPECT_EQ(c->Pixels(5, 3), RGB(100, 50, 20));
  EXPECT_EQ(c->Pixels(9, 5), RGB(200, 100, 40));

  // Equal colours: one FillRect over the inclusive rectangle, 10 x 10 for
  // (0, 0, 9, 9).
  auto e = blanc(12, 12);
  vertGradient(e->Canvas(), TRect(0, 0, 9, 9), clBtnFace, clBtnFace);
  EXPECT_EQ(test::boiteEncre(e->Canvas(), clWhite).right, 10);
  EXPECT_EQ(test::boiteEncre(e->Canvas(), clWhite).bottom, 10);
  EXPECT_EQ(e->Canvas()->Pixels(9, 9), 0xF0F0F0);
}

TEST(ControlPainters, HorizontalGradientGoesOneColumnBeyondAndStopsAboveBottom) {
  auto b = blanc(10, 6);
  TCanvas* c = b->Canvas();
  horiGradient(c, TRect(1, 1, 5, 4), RGB(255, 0, 0), RGB(0, 0, 255));
  const auto boite = test::boiteEncre(c, clWhite);
  EXPECT_EQ(boite.left, 1);
  EXPECT_EQ(boite.right, 7);  // columns 1..6: Right + 1 inclusive
  EXPECT_EQ(boite.top, 1);
  EXPECT_EQ(boite.bottom, 4);  // rows 1..3
  EXPECT_EQ(c->Pixels(1, 2), RGB(255, 0, 0));
}

TEST(ControlPainters, EdgingFadesColumnByColumnAndNeverReachesTheEndColour) {
  const int largeur = 8, hauteur = 3;
  auto b = blanc(largeur, hauteur);
  TCanvas* c = b->Canvas();
  const TColor debut = ColorToRGB(clHighlight), fin = ColorToRGB(clBtnFace);
  auto composante = [&](int d, int f, int x) { return static_cast<int>(d - x * static_cast<double>(d - f) / largeur); };
  for (int x = 0; x < largeur; ++x) {
    c->Pen()->SetColor(RGB(composante(GetRValue(debut), GetRValue(fin), x),
                           composante(GetGValue(debut), GetGValue(fin), x),
                           composante(GetBValue(debut), GetBValue(fin), x)));
    c->MoveTo(x, 0);
    c->LineTo(x, hauteur);
  }
  for (int x = 0; x < largeur; ++x) {
    for (int y = 0; y < hauteur; ++y) EXPECT_NE(c->Pixels(x, y), clWhite) << x << "," << y;
  }
  EXPECT_EQ(c->Pixels(0, 0), 0xD77800);
  EXPECT_NE(c->Pixels(largeur - 1, 0), 0xF0F0F0);
}

TEST(ControlPainters, SpinButtonTrianglesOf21x21) {
  auto b = blanc(21, 21);
  TCanvas* c = b->Canvas();
  auto fleche = [&](bool haut, int x, int y) {
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clBlack);
    c->Brush()->SetStyle(bsSolid);
    if (haut) {
      c->Polygon({{x, y + 4}, {x + 8, y + 4}, {x + 4, y}});
    } else {
      c->Polygon({{x, y + 5}, {x + 8, y + 5}, {x + 4, y + 9}});
    }
  };
  const int w = 21, h = 21;
  fleche(true, (w - 8) / 2, ((h - 1) / 2 - 4) / 2);
  fleche(false, (w - 8) / 2, h - ((h - 1) / 2 - 4) / 2 - 10);
  EXPECT_EQ(motif(c, 5, 2, 16, 9, clBlack), lignes({"...........",
                                                   ".....#.....",
                                                   "....###....",
                                                   "...#####...",
                                                   "..#######..",
                                                   ".#########.",
                                                   "..........."}));
  EXPECT_EQ(motif(c, 5, 12, 16, 19, clBlack), lignes({"...........",
                                                    ".#########.",
                                                    "..#######..",
                                                    "...#####...",
                                                    "....###....",
                                                    ".....#.....",
                                                    "..........."}));
}

TEST(ControlPainters, ArrowShaftIsAFillRectWithoutRightAndBottom) {
  auto b = blanc(9, 9);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clNavy);
  c->FillRect(TRect(3, 4, 6, 9));  // wTop shaft at cx = cy = 0
  EXPECT_EQ(test::boiteEncre(c, clWhite).left, 3);
  EXPECT_EQ(test::boiteEncre(c, clWhite).right, 6);
  EXPECT_EQ(test::boiteEncre(c, clWhite).top, 4);
  EXPECT_EQ(test::boiteEncre(c, clWhite).bottom, 9);
}

// ------------------------------------------------------------------ pixels

TEST(Canvas, PixelsOutsideTheCanvasReadMinusOneAndWritesAreDropped) {
  auto b = blanc(4, 3);
  TCanvas* c = b->Canvas();
  for (TPoint p : {TPoint{-1, 0}, TPoint{4, 0}, TPoint{0, 3}, TPoint{0, -1}}) {
    EXPECT_EQ(c->Pixels(p.X, p.Y), -1) << p.X << "," << p.Y;
    c->SetPixels(p.X, p.Y, clRed);
  }
  EXPECT_TRUE(test::boiteEncre(c, clWhite).vide());
  c->SetPixels(3, 2, clRed);
  EXPECT_EQ(c->Pixels(3, 2), clRed);
}

TEST(Canvas, SystemColoursDrawTheirFixedValues) {
  auto b = blanc(2, 1);
  b->Canvas()->SetPixels(0, 0, clBtnFace);
  b->Canvas()->SetPixels(1, 0, clHighlight);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), 0xF0F0F0);
  EXPECT_EQ(b->Canvas()->Pixels(1, 0), 0xD77800);
  EXPECT_EQ(ColorToRGB(clGrayText), 0x6D6D6D);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}

// ------------------------------------------------------------ copies

TEST(Canvas, SrcAndBlendKeepsTheBackgroundUnderWhiteAndDarkPartsOverIt) {
  // A list row drawn on white is laid over the row the control painted.
  auto ligne = blanc(4, 1);
  ligne->Canvas()->SetPixels(1, 0, clBlack);
  ligne->Canvas()->SetPixels(2, 0, RGB(0x80, 0xFF, 0x0F));
  ligne->Canvas()->SetPixels(3, 0, clRed);
  auto fond = blanc(4, 1);
  fond->Canvas()->Brush()->SetColor(clHighlight);
  fond->Canvas()->FillRect(TRect(0, 0, 4, 1));
  fond->Canvas()->SetCopyMode(cmSrcAnd);
  fond->Canvas()->CopyRect(TRect(0, 0, 4, 1), ligne->Canvas(), TRect(0, 0, 4, 1));
  const struct {
    int x;
    TColor attendu;
  } cas[] = {{0, 0xD77800}, {1, clBlack}, {2, RGB(0x80 & 0x00, 0xFF & 0x78, 0x0F & 0xD7)}, {3, 0}};
  for (const auto& k : cas) EXPECT_EQ(fond->Canvas()->Pixels(k.x, 0), k.attendu) << "x = " << k.x;
}

TEST(Canvas, CopyRectWithASourceRowBeyondTheBitmapLeavesTheDestinationAlone) {
  auto source = blanc(3, 2);
  source->Canvas()->Brush()->SetColor(clRed);
  source->Canvas()->FillRect(TRect(0, 0, 3, 2));
  auto dest = blanc(3, 4);
  dest->Canvas()->Brush()->SetColor(clLime);
  dest->Canvas()->FillRect(TRect(0, 0, 3, 4));
  dest->Canvas()->CopyRect(TRect(0, 1, 3, 4), source->Canvas(), TRect(0, 0, 3, 3));
  EXPECT_EQ(motif(dest->Canvas(), 0, 0, 3, 4, clRed), lignes({"...", "###", "###", "..."}));
  EXPECT_EQ(dest->Canvas()->Pixels(0, 3), clLime);
}

TEST(Canvas, UnequalSizesStretchByNearestNeighbour) {
  auto source = blanc(2, 2);
  source->Canvas()->SetPixels(0, 0, clBlack);
  source->Canvas()->SetPixels(1, 1, clBlack);
  auto dest = blanc(4, 4);
  dest->Canvas()->CopyRect(TRect(0, 0, 4, 4), source->Canvas(), TRect(0, 0, 2, 2));
  EXPECT_EQ(motif(dest->Canvas(), 0, 0, 4, 4, clBlack), lignes({"##..", "##..", "..##", "..##"}));

  auto petit = blanc(2, 2);
  petit->Canvas()->StretchDraw(TRect(0, 0, 1, 1), dest.get());
  EXPECT_EQ(petit->Canvas()->Pixels(0, 0), clBlack);
  EXPECT_EQ(petit->Canvas()->Pixels(1, 0), clWhite);
}

TEST(Canvas, TransparentBitmapLeavesItsKeyColourOut) {
  auto glyphe = blanc(3, 1);
  glyphe->Canvas()->Brush()->SetColor(clFuchsia);
  glyphe->Canvas()->FillRect(TRect(0, 0, 3, 1));
  glyphe->Canvas()->SetPixels(1, 0, clBlue);
  glyphe->SetTransparent(true);
  EXPECT_EQ(glyphe->TransparentColor(), clFuchsia);  // bottom-left pixel
  glyphe->SetTransparentColor(16711935);
  auto dest = blanc(5, 1);
  dest->Canvas()->Draw(1, 0, glyphe.get());
  EXPECT_EQ(motif(dest->Canvas(), 0, 0, 5, 1, clWhite), "##.##");
  EXPECT_EQ(dest->Canvas()->Pixels(2, 0), clBlue);
  // Stretched drawing is never transparent.
  dest->Canvas()->StretchDraw(TRect(0, 0, 3, 1), glyphe.get());
  EXPECT_EQ(dest->Canvas()->Pixels(0, 0), clFuchsia);
}

// ----------------------------------------------------------------- clipping

TEST(Canvas, ClipRectIsTheBitmapAndIntersectRestricts) {
  auto b = blanc(6, 4);
  TCanvas* c = b->Canvas();
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 6, 4));
  c->SaveDC();
  c->IntersectClipRect(TRect(2, 1, 4, 3));
  c->Brush()->SetColor(clBlack);
  c->FillRect(TRect(0, 0, 6, 4));
  EXPECT_EQ(motif(c, 0, 0, 6, 4, clBlack), lignes({"......", "..##..", "..##..", "......"}));
  EXPECT_EQ(c->Pixels(0, 0), -1);  // outside the clip
  c->RestoreDC();
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 6, 4));
  // An origin moves drawing and the clip with it.
  c->SetOrigin({3, 2});
  EXPECT_EQ(c->ClipRect(), TRect(-3, -2, 3, 2));
  c->SetPixels(0, 0, clRed);
  c->SetOrigin({0, 0});
  EXPECT_EQ(c->Pixels(3, 2), clRed);
}

TEST(Canvas, PenModesCombineWithWhatIsThere) {
  auto b = blanc(4, 1);
  TCanvas* c = b->Canvas();
  c->Pen()->SetColor(RGB(0xFF, 0, 0));
  c->Pen()->SetMode(pmXor);
  c->MoveTo(0, 0);
  c->LineTo(2, 0);
  EXPECT_EQ(c->Pixels(0, 0), RGB(0, 0xFF, 0xFF));
  c->MoveTo(0, 0);
  c->LineTo(1, 0);
  EXPECT_EQ(c->Pixels(0, 0), clWhite);
  c->Pen()->SetMode(pmNot);
  c->MoveTo(3, 0);
  c->LineTo(4, 0);
  EXPECT_EQ(c->Pixels(3, 0), clBlack);
}

TEST(Canvas, EllipseStaysInItsBoxAndWidePenStays) {
  auto b = blanc(20, 12);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clYellow);
  c->Ellipse(2, 1, 18, 11);
  const auto boite = test::boiteEncre(c, clWhite);
  EXPECT_EQ(boite.left, 2);
  EXPECT_EQ(boite.top, 1);
  EXPECT_EQ(boite.right, 18);
  EXPECT_EQ(boite.bottom, 11);
  EXPECT_EQ(c->Pixels(10, 6), clYellow);
  c->Pen()->SetWidth(5);
  c->Ellipse(1, 1, 19, 11);
  EXPECT_EQ(c->Pen()->Width(), 5);
}

// Coordinates near the ends of int (a damaged report definition reaches
// them once its sizes saturate): widths and heights are worked out in 64
// bits, the origin added without overflow, and what shows is what the same
// shape with ends just past the bitmap shows.
TEST(Canvas, RectanglesNearTheEndsOfIntDrawWhatShows) {
  constexpr int min = std::numeric_limits<int>::min();
  constexpr int max = std::numeric_limits<int>::max();
  const struct {
    const char* quoi;
    std::function<void(TCanvas*, int bas, int haut)> dessin;
  } cas[] = {
      {"the whole range", [](TCanvas* c, int bas, int haut) { c->Rectangle(bas, bas, haut, haut); }},
      {"inverted", [](TCanvas* c, int bas, int haut) { c->Rectangle(haut, haut, bas, bas); }},
      {"left and top inside", [](TCanvas* c, int, int haut) { c->Rectangle(3, 1, haut, haut); }},
      {"right and bottom inside", [](TCanvas* c, int bas, int) { c->Rectangle(bas, bas, 9, 4); }},
      {"beyond the bitmap", [](TCanvas* c, int, int haut) { c->Rectangle(haut - 5, 0, haut, 5); }},
      {"moved by an origin",
       [](TCanvas* c, int bas, int haut) {
         c->SetOrigin({3, 0});
         c->Rectangle(haut - 2, 0, haut, 5);
         c->Rectangle(bas, bas, -1, haut);
       }},
      {"wide pen",
       [](TCanvas* c, int bas, int haut) {
         c->Pen()->SetWidth(3);
         c->Rectangle(bas, 1, haut, 4);
       }},
      {"wide pen inside the frame",
       [](TCanvas* c, int bas, int haut) {
         c->Pen()->SetWidth(2);
         c->Pen()->SetStyle(psInsideFrame);
         c->Rectangle(2, bas, haut, 4);
       }},
      {"no pen",
       [](TCanvas* c, int bas, int haut) {
         c->Pen()->SetStyle(psClear);
         c->Rectangle(bas, 1, 6, haut);
       }},
      {"filled and framed",
       [](TCanvas* c, int bas, int haut) {
         c->FillRect(TRect(bas, 2, haut, 3));
         c->Brush()->SetColor(clBlack);
         c->FrameRect(TRect(bas, bas, 5, haut));
       }},
  };
  const auto dessine = [](auto const& dessin, int bas, int haut) {
    auto b = blanc(12, 5);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clLime);
    dessin(c, bas, haut);
    c->SetOrigin({0, 0});
    return motif(c, 0, 0, 12, 5, clBlack) + "\n\n" + motif(c, 0, 0, 12, 5, clLime);
  };
  for (const auto& k : cas) EXPECT_EQ(dessine(k.dessin, min, max), dessine(k.dessin, -20, 40)) << k.quoi;
  EXPECT_EQ(dessine(cas[2].dessin, min, max),
            lignes({"............", "...#########", "...#........", "...#........", "...#........", "",
                    "............", "............", "....########", "....########", "....########"}));
}

// Ellipses of such boxes: only what reaches the bitmap is drawn.
TEST(Canvas, EllipsesNearTheEndsOfIntDrawWhatShows) {
  constexpr int min = std::numeric_limits<int>::min();
  constexpr int max = std::numeric_limits<int>::max();
  const struct {
    const char* quoi;
    TRect boite;
    std::string noir, vert;
  } cas[] = {
      {"around the bitmap", {min, min, max, max},
       lignes({"............", "............", "............", "............", "............"}),
       lignes({"############", "############", "############", "############", "############"})},
      {"whose corner only comes near", {0, 0, max, max},
       lignes({"............", "............", "............", "............", "............"}),
       lignes({"............", "............", "............", "............", "............"})},
      // Its outline runs along the middle row up to its tip.
      {"very flat, its tip inside", {min, 0, 9, 5},
       lignes({"............", "............", "#########...", "............", "............"}),
       lignes({"............", "............", "............", "............", "............"})},
  };
  for (const auto& k : cas) {
    auto b = blanc(12, 5);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clLime);
    c->Ellipse(k.boite);
    EXPECT_EQ(motif(c, 0, 0, 12, 5, clBlack), k.noir) << k.quoi;
    EXPECT_EQ(motif(c, 0, 0, 12, 5, clLime), k.vert) << k.quoi;
  }
}

// ------------------------------------------ coordinates at the ends of int
// A damaged report definition sends coordinates at the ends of int, and an
// origin may be moved next to them: every drawing call works out its
// coordinates in 64 bits and clips them. Nothing overflows (the sanitizers
// stop the program), nothing is drawn outside the clip rectangle, something
// is drawn inside, and a drawing of straight edges shows what the same
// drawing shows with its far ends just past the bitmap.

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
// An origin 2^31 - 10 away brings INT_MAX (or INT_MIN) ten pixels from
// the bitmap.
constexpr int kLoin = kIntMax - 9;

// The device clip of the table's drawings, inside a 14 x 12 bitmap.
constexpr TRect kClipAuxBouts(1, 1, 12, 10);

// Where a drawing puts its points: far ends on each axis, and near points
// 0 to 9 counted from `zero`, in the canvas's coordinates. Across the clip,
// the far ends are INT_MIN and INT_MAX (in the reference drawing, the
// device pixels they stand for, held just past the bitmap) and near point
// d is device pixel d (an origin of 2^31 - 10 leaves no more room in an
// int); in a band beyond the range of int, every one of them lies there.
struct Reperes {
  TPoint zero;
  int gauche, droite, haut, bas;
  int x(int d) const { return zero.X + d; }
  int y(int d) const { return zero.Y + d; }
};

Reperes reperes(TPoint origine, bool reference) {
  if (!reference) return {{-origine.X, -origine.Y}, kIntMin, kIntMax, kIntMin, kIntMax};
  const auto pres = [](long long v) { return static_cast<int>(std::clamp(v, -20LL, 40LL)); };
  return {{0, 0},
          pres(1LL * kIntMin + origine.X),
          pres(1LL * kIntMax + origine.X),
          pres(1LL * kIntMin + origine.Y),
          pres(1LL * kIntMax + origine.Y)};
}

// A small picture, one character a pixel: r red, b blue, w white.
std::unique_ptr<TBitmap> image(std::initializer_list<const char*> rangees) {
  const int h = static_cast<int>(rangees.size());
  const int w = static_cast<int>(std::string(*rangees.begin()).size());
  auto b = blanc(w, h);
  int y = 0;
  for (const char* r : rangees) {
    for (int x = 0; x < w; ++x) b->Canvas()->SetPixels(x, y, r[x] == 'r' ? clRed : r[x] == 'b' ? clBlue : clWhite);
    ++y;
  }
  return b;
}

// A bitmap's pixels, and as text: '.' white, '#' black, 'v' lime, 'r' red,
// 'b' blue, '?' any other colour (smoothed text).
std::vector<TColor> pixels(TBitmap& b) {
  std::vector<TColor> v;
  for (int y = 0; y < b.Height(); ++y) {
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.Canvas()->Pixels(x, y));
  }
  return v;
}

std::string carte(TBitmap& b) {
  std::string t;
  for (int y = 0; y < b.Height(); ++y) {
    if (y > 0) t += '\n';
    for (int x = 0; x < b.Width(); ++x) {
      switch (b.Canvas()->Pixels(x, y)) {
        case clWhite: t += '.'; break;
        case clBlack: t += '#'; break;
        case clLime: t += 'v'; break;
        case clRed: t += 'r'; break;
        case clBlue: t += 'b'; break;
        default: t += '?'; break;
      }
    }
  }
  return t;
}

struct AppelAuxBouts {
  const char* nom;
  // Straight edges only: the same pixels as the reference drawing.
  bool commeLaReference;
  std::function<void(TCanvas*, const Reperes&)> dessin;
};

void PrintTo(const AppelAuxBouts& appel, std::ostream* os) { *os << appel.nom; }

const AppelAuxBouts kAppelsAuxBouts[] = {
    {"Draw", true,
     [](TCanvas* c, const Reperes& r) {
       auto g = image({"rrb", "brr"});
       c->Draw(r.x(2), r.y(3), g.get());
       c->Draw(r.droite, r.bas, g.get());
       c->Draw(r.gauche, r.haut, g.get());
     }},
    {"StretchDraw", true,
     [](TCanvas* c, const Reperes& r) {
       // One column stretched along x, one row along y: every pixel of the
       // far axis shows the same source pixel, whatever the length.
       auto colonne = image({"r", "b", "r"});
       c->StretchDraw(TRect(r.gauche, r.y(2), r.droite, r.y(8)), colonne.get());
       auto ligne = image({"bwr"});
       c->StretchDraw(TRect(r.x(3), r.haut, r.x(6), r.bas), ligne.get());
     }},
    {"TextOut", true,
     [](TCanvas* c, const Reperes& r) {
       c->TextOut(r.x(1), r.y(1), L"Ab");
       c->TextOut(r.droite, r.bas, L"Ab");
       c->TextOut(r.gauche, r.y(5), L"Ab");
     }},
    {"TextRect", true,
     [](TCanvas* c, const Reperes& r) {
       c->TextRect(TRect(r.gauche, r.y(6), r.droite, r.bas), r.x(2), r.y(6), L"Ab");
       c->Brush()->SetStyle(bsClear);
       c->TextRect(TRect(r.x(1), r.haut, r.x(5), r.y(5)), r.x(1), r.y(1), L"Ab");
     }},
    {"DrawText", true,
     [](TCanvas* c, const Reperes& r) {
       TRect coin(r.gauche, r.haut, r.x(9), r.y(9));
       c->DrawText(L"Ab", coin, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
       TRect lignes(r.x(1), r.y(1), r.droite, r.bas);
       c->DrawText(L"Ab\ncd", lignes, DT_LEFT);
     }},
    {"RoundRect", false,
     [](TCanvas* c, const Reperes& r) {
       c->RoundRect(r.gauche, r.y(2), r.droite, r.y(7), kIntMin, kIntMax);
       c->RoundRect(r.gauche, r.haut, r.droite, r.bas, kIntMax, kIntMin);
     }},
    {"Ellipse", false,
     [](TCanvas* c, const Reperes& r) {
       c->Ellipse(r.gauche, r.y(2), r.droite, r.y(7));
       c->Ellipse(r.gauche, r.haut, r.droite, r.bas);
     }},
    {"Polyline", true, [](TCanvas* c, const Reperes& r) {
       c->Polyline({{r.gauche, r.y(3)}, {r.x(5), r.y(3)}, {r.x(5), r.bas}});
     }},
    {"Polygon", true,
     [](TCanvas* c, const Reperes& r) {
       c->Polygon({{r.gauche, r.y(2)}, {r.x(6), r.y(2)}, {r.x(6), r.bas}, {r.gauche, r.bas}});
     }},
    {"LineTo", true,
     [](TCanvas* c, const Reperes& r) {
       c->MoveTo(r.gauche, r.y(4));
       c->LineTo(r.droite, r.y(4));
       c->MoveTo(r.x(8), r.haut);
       c->LineTo(r.x(8), r.bas);
       // Dots start on the line's first pixel: an even distance away.
       c->Pen()->SetStyle(psDot);
       c->MoveTo(r.gauche, r.y(6));
       c->LineTo(r.x(7), r.y(6));
     }},
    {"WidePens", true,
     [](TCanvas* c, const Reperes& r) {
       c->Pen()->SetWidth(3);
       c->MoveTo(r.gauche, r.y(3));
       c->LineTo(r.x(6), r.y(3));
       c->Polyline({{r.x(9), r.haut}, {r.x(9), r.y(7)}});
     }},
    {"CopyRect", true,
     [](TCanvas* c, const Reperes& r) {
       auto source = image({"rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb", "rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb",
                            "rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb", "rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb",
                            "rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb", "rbrbrbrbrbrbrb", "bbrrbbrrbbrrbb"});
       source->Canvas()->SetOrigin(c->Origin());
       // Pixel for pixel, and one column stretched along x.
       const TRect boite(r.gauche, r.y(2), r.x(6), r.bas);
       c->CopyRect(boite, source->Canvas(), boite);
       c->CopyRect(TRect(r.x(7), r.y(2), r.droite, r.y(5)), source->Canvas(), TRect(r.x(0), r.y(0), r.x(1), r.y(3)));
     }},
    {"FillRect", true,
     [](TCanvas* c, const Reperes& r) {
       c->FillRect(TRect(r.gauche, r.y(2), r.x(5), r.bas));
       c->FillRect(TRect(r.droite, r.haut, r.x(7), r.y(4)));
     }},
    {"FrameRect", true,
     [](TCanvas* c, const Reperes& r) {
       c->Brush()->SetColor(clBlack);
       c->FrameRect(TRect(r.x(2), r.y(2), r.droite, r.bas));
     }},
    {"IntersectClipRect", true,
     [](TCanvas* c, const Reperes& r) {
       c->IntersectClipRect(TRect(r.x(3), r.haut, r.droite, r.y(7)));
       c->Brush()->SetColor(clRed);
       c->FillRect(TRect(r.gauche, r.haut, r.droite, r.bas));
     }},
    {"Rectangle", true,
     [](TCanvas* c, const Reperes& r) {
       c->Rectangle(r.gauche, r.y(2), r.x(6), r.bas);
       c->Rectangle(r.x(7), r.haut, r.droite, r.y(8));
     }},
    {"Pixels", true,
     [](TCanvas* c, const Reperes& r) {
       c->SetPixels(r.x(4), r.y(4), clRed);
       c->SetPixels(r.droite, r.bas, clRed);
       c->SetPixels(r.gauche, r.haut, clRed);
     }},
};

class CanvasAtTheEndsOfInt : public ::testing::TestWithParam<AppelAuxBouts> {};

TEST_P(CanvasAtTheEndsOfInt, DrawsInsideTheClipOnlyWhatShows) {
  const AppelAuxBouts& appel = GetParam();
  const auto dessine = [&](TPoint origine, bool reference) {
    auto b = blanc(14, 12);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clLime);
    c->SaveDC();
    c->IntersectClipRect(kClipAuxBouts);
    c->SetOrigin(reference ? TPoint() : origine);
    appel.dessin(c, reperes(origine, reference));
    c->RestoreDC();
    return b;
  };
  for (const TPoint origine : {TPoint(0, 0), TPoint(-kLoin, -kLoin), TPoint(kLoin, kLoin), TPoint(kLoin, -kLoin)}) {
    SCOPED_TRACE(::testing::Message() << "origin (" << origine.X << ", " << origine.Y << ")");
    auto b = dessine(origine, false);
    int dehors = 0, dedans = 0;
    for (int y = 0; y < b->Height(); ++y) {
      for (int x = 0; x < b->Width(); ++x) {
        const bool encre = b->Canvas()->Pixels(x, y) != clWhite;
        (kClipAuxBouts.Contains({x, y}) ? dedans : dehors) += encre;
      }
    }
    EXPECT_EQ(dehors, 0) << carte(*b);
    EXPECT_GT(dedans, 0) << carte(*b);
    if (appel.commeLaReference) {
      auto reference = dessine(origine, true);
      EXPECT_EQ(pixels(*b), pixels(*reference)) << carte(*b) << "\n\nreference:\n" << carte(*reference);
    }
  }
}

// A band wholly beyond the range of int once the origin applies, on one
// side of the device: just past ±2^31, where a coordinate narrowed to int
// wraps to the other end of int (a scan from there to the clip walks 2^31
// rows or columns), or near ±2^32, where the origin is INT_MIN or INT_MAX.
// The other axis spans the whole of int across the clip, so that only the
// band's axis keeps the drawing out.
struct Bande {
  std::string nom;
  TPoint origine;
  Reperes reperes;
};

std::vector<Bande> bandesHorsDeInt() {
  struct Cote {
    const char* nom;
    bool horizontal;
    bool avant;  // before -2^31
  };
  std::vector<Bande> bandes;
  for (const Cote cote : {Cote{"left", true, true}, Cote{"right", true, false}, Cote{"above", false, true},
                          Cote{"below", false, false}}) {
    for (const bool juste : {true, false}) {
      for (const int autre : {-kLoin, 0, kLoin}) {
        // The band's first canvas coordinate; its points run 20 pixels on.
        int origine = 0, debut = 0;
        if (juste) {
          origine = cote.avant ? -kLoin : kLoin;
          debut = cote.avant ? -40 : 11;  // device -2^31 - 30 or 2^31 + 1
        } else {
          origine = cote.avant ? kIntMin : kIntMax;
          debut = cote.avant ? kIntMin : kIntMax - 20;  // device -2^32 or 2^32 - 21
        }
        Bande b;
        b.nom = std::string(cote.nom) + (juste ? " just past 2^31" : " near 2^32") + ", other origin " +
                std::to_string(autre);
        b.origine = cote.horizontal ? TPoint(origine, autre) : TPoint(autre, origine);
        b.reperes = {{-autre, -autre}, kIntMin, kIntMax, kIntMin, kIntMax};
        if (cote.horizontal) {
          b.reperes.zero.X = debut;
          b.reperes.gauche = debut;
          b.reperes.droite = debut + 20;
        } else {
          b.reperes.zero.Y = debut;
          b.reperes.haut = debut;
          b.reperes.bas = debut + 20;
        }
        bandes.push_back(b);
      }
    }
  }
  return bandes;
}

// A shape wholly beyond the range of int once a band's origin applies is
// scan-converted nowhere: every row and column bound is clipped in 64 bits
// before it is narrowed, so nothing is drawn and the call ends at once (a
// bound wrapped to int made the polygon scan walk 2^31 rows; the test's
// time limit stops such a run). On a bitmap, and on a metafile (a vector
// device, as the printer's page) played back on one.
TEST_P(CanvasAtTheEndsOfInt, DrawsNothingOfAShapeWhollyBeyondInt) {
  const AppelAuxBouts& appel = GetParam();
  const auto dessine = [&](TCanvas* c, const Bande& bande) {
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clLime);
    c->SaveDC();
    c->IntersectClipRect(kClipAuxBouts);
    c->SetOrigin(bande.origine);
    appel.dessin(c, bande.reperes);
    c->RestoreDC();
  };
  const std::vector<TColor> rien = pixels(*blanc(14, 12));
  for (const Bande& bande : bandesHorsDeInt()) {
    SCOPED_TRACE(bande.nom);
    auto b = blanc(14, 12);
    dessine(b->Canvas(), bande);
    EXPECT_EQ(pixels(*b), rien) << carte(*b);

    TMetafile metafile;
    metafile.SetSize(14, 12);
    {
      TMetafileCanvas vecteurs(&metafile, nullptr);
      dessine(&vecteurs, bande);
    }
    auto relu = blanc(14, 12);
    relu->Canvas()->Draw(0, 0, &metafile);
    EXPECT_EQ(pixels(*relu), rien) << "metafile\n" << carte(*relu);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, CanvasAtTheEndsOfInt, ::testing::ValuesIn(kAppelsAuxBouts),
                         [](const ::testing::TestParamInfo<AppelAuxBouts>& info) {
                           return std::string(info.param.nom);
                         });

// Sizes and positions the canvas gives back saturate instead of wrapping.
TEST(Canvas, OriginPenAndClipSaturateAtTheEndsOfInt) {
  auto b = blanc(14, 12);
  TCanvas* c = b->Canvas();
  c->SetOrigin({-kLoin, -kLoin});
  EXPECT_EQ(c->ClipRect(), TRect(kLoin, kLoin, kIntMax, kIntMax));
  c->SetPixels(kIntMax, kIntMax, clRed);
  EXPECT_EQ(c->Pixels(kIntMax, kIntMax), clRed);
  EXPECT_EQ(c->Pixels(kIntMin, kIntMin), -1);
  c->MoveOrigin(kIntMin, -10);
  EXPECT_EQ(c->Origin(), TPoint(kIntMin, kIntMin));
  c->SetOrigin({kLoin, 0});
  c->MoveOrigin(kIntMax, 0);
  EXPECT_EQ(c->Origin(), TPoint(kIntMax, 0));

  c->SetOrigin({0, 0});
  c->TextOut(kIntMax - 1, 3, L"Ab");
  EXPECT_EQ(c->PenPos(), TPoint(kIntMax, 3));

  TRect mesure(kIntMax - 1, kIntMax - 1, kIntMax, kIntMax);
  c->DrawText(L"Ab", mesure, DT_CALCRECT);
  EXPECT_EQ(mesure, TRect(kIntMax - 1, kIntMax - 1, kIntMax, kIntMax));
}

// The warnings Qt gives while it lives (a pen or a font size Qt refuses is
// reported so, and drawn otherwise than asked).
class AvertissementsQt {
 public:
  AvertissementsQt() : precedent_(qInstallMessageHandler(&AvertissementsQt::recoit)) { courant() = this; }
  ~AvertissementsQt() {
    courant() = nullptr;
    qInstallMessageHandler(precedent_);
  }
  AvertissementsQt(const AvertissementsQt&) = delete;
  AvertissementsQt& operator=(const AvertissementsQt&) = delete;
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static AvertissementsQt*& courant() {
    static AvertissementsQt* a = nullptr;
    return a;
  }
  static void recoit(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg && courant() != nullptr)
      courant()->messages_.push_back(message.toStdString());
  }
  QtMessageHandler precedent_;
  std::vector<std::string> messages_;
};

// Pens wider than Qt draws (32767 pixels; it refuses more with a warning
// and draws one pixel wide) draw at the widest it draws: every shape that
// strokes with Qt covers the clip, and only the clip.
TEST(Canvas, PensWiderThanQtDrawsDrawAtItsWidest) {
  const struct {
    const char* nom;
    std::function<void(TCanvas*)> dessin;
  } cas[] = {
      {"LineTo",
       [](TCanvas* c) {
         c->MoveTo(3, 3);
         c->LineTo(6, 6);
       }},
      {"Polyline", [](TCanvas* c) { c->Polyline({{3, 3}, {6, 6}, {9, 3}}); }},
      {"Polygon", [](TCanvas* c) { c->Polygon({{3, 3}, {6, 6}, {9, 3}}); }},
      {"Rectangle", [](TCanvas* c) { c->Rectangle(3, 3, 8, 8); }},
      {"Rectangle inside the frame",
       [](TCanvas* c) {
         c->Pen()->SetStyle(psInsideFrame);
         c->Rectangle(-20000, -20000, 20000, 20000);
       }},
      // Larger than the pen (Qt strokes nothing of a curve much narrower
      // than its pen), their left edge through the clip.
      {"Ellipse", [](TCanvas* c) { c->Ellipse(0, -30000, 60000, 30000); }},
      {"RoundRect", [](TCanvas* c) { c->RoundRect(0, -30000, 60000, 30000, 100, 100); }},
  };
  const auto dessine = [](const std::function<void(TCanvas*)>& dessin, int largeur) {
    auto b = blanc(14, 12);
    TCanvas* c = b->Canvas();
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetWidth(largeur);
    c->SaveDC();
    c->IntersectClipRect(kClipAuxBouts);
    dessin(c);
    c->RestoreDC();
    return b;
  };
  for (const auto& k : cas) {
    AvertissementsQt avertissements;
    auto b = dessine(k.dessin, kIntMax);
    for (int y = 0; y < b->Height(); ++y) {
      for (int x = 0; x < b->Width(); ++x) {
        EXPECT_EQ(b->Canvas()->Pixels(x, y), kClipAuxBouts.Contains({x, y}) ? clBlack : clWhite)
            << k.nom << " at (" << x << ", " << y << ")\n" << carte(*b);
      }
    }
    EXPECT_EQ(pixels(*b), pixels(*dessine(k.dessin, 0x8000))) << k.nom;
    EXPECT_EQ(avertissements.messages(), std::vector<std::string>()) << k.nom;
  }
}

// Font heights and sizes at the ends of int, as a damaged report definition
// gives them: INT_MIN pixels has no opposite int, Qt draws no face beyond
// 65535 pixels (only empty boxes) and its metrics of a face wrap before
// that (a cell of -2496 pixels). Each draws and measures as the largest
// height Qt draws right, larger than a smaller one, and only inside the
// clip.
TEST(Canvas, FontHeightsAtTheEndsOfIntDrawAndMeasure) {
  struct Cas {
    const char* nom;
    std::function<void(TFont&)> regle;
    int commeHauteur;  // the height that draws and measures the same
    int orientation = 0;
  };
  const Cas cas[] = {
      {"Height INT_MIN", [](TFont& f) { f.SetHeight(kIntMin); }, -0xFFFF},
      {"Height INT_MIN + 1", [](TFont& f) { f.SetHeight(kIntMin + 1); }, -0xFFFF},
      {"Height past Qt's largest size", [](TFont& f) { f.SetHeight(-0x10000); }, -0xFFFF},
      {"Height INT_MAX (the cell)", [](TFont& f) { f.SetHeight(kIntMax); }, 0xFFFF},
      {"Height 0, the default", [](TFont& f) { f.SetHeight(0); }, -11},
      {"Height 0 at INT_MAX pixels per inch",
       [](TFont& f) {
         f.SetPixelsPerInch(kIntMax);
         f.SetHeight(0);
       },
       -0xFFFF},
      {"Height 0 at INT_MIN pixels per inch",
       [](TFont& f) {
         f.SetPixelsPerInch(kIntMin);
         f.SetHeight(0);
       },
       -1},
      {"Size INT_MIN at 72 pixels per inch",
       [](TFont& f) {
         f.SetPixelsPerInch(72);
         f.SetSize(kIntMin);
       },
       0xFFFF},
      {"Size INT_MAX at 72 pixels per inch",
       [](TFont& f) {
         f.SetPixelsPerInch(72);
         f.SetSize(kIntMax);
       },
       -0xFFFF},
      {"Height INT_MIN turned by INT_MIN tenths", [](TFont& f) { f.SetHeight(kIntMin); }, -0xFFFF, kIntMin},
  };
  // Everything the canvas does with its font, on a bitmap clipped as the
  // table above.
  const auto dessine = [](const std::function<void(TFont&)>& regle, int orientation) {
    auto b = blanc(14, 12);
    TCanvas* c = b->Canvas();
    regle(*c->Font());
    c->Font()->SetOrientation(orientation);
    c->Brush()->SetColor(clLime);
    std::vector<int> mesures = {c->TextWidth(L"Ab"), c->TextHeight(L"Ab"), c->TextExtent(L"Ab").cx,
                                c->TextExtent(L"Ab").cy};
    TRect calcul(0, 0, 0, 0);
    mesures.push_back(c->DrawText(L"Ab", calcul, DT_CALCRECT | DT_SINGLELINE));
    mesures.insert(mesures.end(), {calcul.Right, calcul.Bottom});
    c->SaveDC();
    c->IntersectClipRect(kClipAuxBouts);
    c->TextOut(1, 1, L"Ab");
    c->TextRect(TRect(6, 3, 12, 10), 6, 3, L"Ab");
    TRect boite(2, 5, 12, 10);
    mesures.push_back(c->DrawText(L"&Ab", boite, DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    c->RestoreDC();
    return std::pair(mesures, std::move(b));
  };
  const std::vector<int> mesuresDeMille = dessine([](TFont& f) { f.SetHeight(-1000); }, 0).first;
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.nom);
    AvertissementsQt avertissements;
    const auto [mesures, b] = dessine(k.regle, k.orientation);
    EXPECT_EQ(avertissements.messages(), std::vector<std::string>());
    const auto [mesuresAttendues, attendu] = dessine([&](TFont& f) { f.SetHeight(k.commeHauteur); }, k.orientation);
    EXPECT_EQ(mesures, mesuresAttendues);
    EXPECT_GT(mesures[0], 0);
    EXPECT_GT(mesures[1], 0);
    if (std::abs(k.commeHauteur) > 1000) {
      EXPECT_GT(mesures[0], mesuresDeMille[0]);
      EXPECT_GT(mesures[1], mesuresDeMille[1]);
    }
    EXPECT_EQ(pixels(*b), pixels(*attendu)) << carte(*b) << "\n\nexpected:\n" << carte(*attendu);
    int dehors = 0, dedans = 0;
    for (int y = 0; y < b->Height(); ++y) {
      for (int x = 0; x < b->Width(); ++x) {
        (kClipAuxBouts.Contains({x, y}) ? dedans : dehors) += b->Canvas()->Pixels(x, y) != clWhite;
      }
    }
    EXPECT_EQ(dehors, 0) << carte(*b);
    EXPECT_GT(dedans, 0) << carte(*b);
  }
}

// Sizes in points read and carried across resolutions at the ends of int:
// the opposite of INT_MIN is held at INT_MAX.
TEST(Canvas, FontSizesAtTheEndsOfIntSaturate) {
  struct Cas {
    int ppi, hauteur, taille;
  } const cas[] = {
      {72, kIntMin, kIntMax},
      {96, kIntMin, 1610612736},
      {72, kIntMax, -kIntMax},
  };
  for (const Cas& k : cas) {
    TFont f;
    f.SetPixelsPerInch(k.ppi);
    f.SetHeight(k.hauteur);
    EXPECT_EQ(f.Size(), k.taille) << k.ppi << " ppi, height " << k.hauteur;
    // Assign counts in points across resolutions.
    auto b = blanc(4, 4);
    b->Canvas()->Font()->Assign(&f);
    EXPECT_GT(b->Canvas()->TextWidth(L"Ab"), 0) << k.ppi << " ppi, height " << k.hauteur;
  }
}

// Radii at the ends of int are as large as the box allows: the corners
// make an ellipse, never square ones.
TEST(Canvas, RoundRectRadiiAtTheEndsOfIntRoundTheWholeBox) {
  const auto dessine = [](int cx, int cy) {
    auto b = blanc(12, 10);
    b->Canvas()->RoundRect(1, 1, 11, 9, cx, cy);
    return motif(b->Canvas(), 0, 0, 12, 10, clBlack);
  };
  const std::string rond = dessine(10, 8);
  EXPECT_NE(rond, dessine(0, 0));
  for (auto [cx, cy] : {std::pair{kIntMin, kIntMin}, {kIntMax, kIntMin}, {kIntMin, kIntMax}, {kIntMax, kIntMax}})
    EXPECT_EQ(dessine(cx, cy), rond) << cx << ", " << cy;
}

TEST(Bitmap, ResizeKeepsTheTopLeftPixelsAndAddsWhite) {
  auto b = blanc(2, 2);
  b->Canvas()->SetPixels(1, 1, clRed);
  int changements = 0;
  b->OnChange = TNotifyEvent::Of([&](TObject*) { ++changements; });
  b->SetSize(3, 3);
  EXPECT_EQ(b->Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(b->Canvas()->Pixels(2, 2), clWhite);
  b->Canvas()->SetPixels(0, 0, clBlack);
  EXPECT_EQ(changements, 2);
  b->SetSize(0, 5);
  EXPECT_TRUE(b->Empty());
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), -1);
}

}  // namespace
