/*
 * Draws the host's pictures into new bitmaps at run time and hands each one to the caller through
 * a unique_ptr. melange blends two colours channel by channel to make the vertical sky gradient of
 * the product picture. camion draws a lorry scaled to any box and is shared by the product and
 * program pictures. glyphe paints one 28-pixel button symbol in white on the fuchsia background.
 */
#include "Images.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Color.h"
#include "vcl/graphics/Fonts.h"

namespace pintral::images {

namespace {

constexpr vcl::TColor kFuchsia = 0xFF00FF;
constexpr vcl::TColor kBleuNuit = 0x5A2A0A;
constexpr vcl::TColor kBleuCiel = 0xF0CAA6;
constexpr vcl::TColor kOrange = 0x0080FF;

// Blends a toward b at step i of n, each of the three low bytes on its own: channel values 10 and
// 166 at i = 50, n = 100 give 10 + 156 * 50 / 100 = 88. A zero or negative n counts as 1, so
// nothing divides by zero, and any bits above the third byte are dropped.
vcl::TColor melange(vcl::TColor a, vcl::TColor b, int i, int n) {
  auto canal = [&](int decalage) {
    const int ca = static_cast<int>((a >> decalage) & 0xFF);
    const int cb = static_cast<int>((b >> decalage) & 0xFF);
    return static_cast<vcl::TColor>(ca + (cb - ca) * i / (n > 0 ? n : 1)) << decalage;
  };
  return canal(0) | canal(8) | canal(16);
}

// A lorry seen from the side, in the box (x, y, w, h).
void camion(vcl::TCanvas* c, int x, int y, int w, int h, vcl::TColor couleur) {
  c->Pen()->SetColor(couleur);
  c->Brush()->SetColor(couleur);
  // Every part scales from the box: for w = 100 and h = 50 the body is 62 by 36, the cab starts 3
  // pixels after it, and the wheels have radius 8 with their bottoms on the box's lower edge.
  const int caisse = w * 62 / 100;
  c->Rectangle(x, y, x + caisse, y + h * 72 / 100);
  c->Polygon({{x + caisse + w / 30, y + h * 28 / 100}, {x + w * 88 / 100, y + h * 28 / 100},
              {x + w - 1, y + h * 50 / 100}, {x + w - 1, y + h * 72 / 100}, {x + caisse + w / 30, y + h * 72 / 100}});
  const int r = h * 16 / 100;
  for (int cx : {x + w * 18 / 100, x + w * 45 / 100, x + w * 82 / 100}) {
    c->Ellipse(cx - r, y + h - 2 * r, cx + r, y + h);
  }
}

}  // namespace

// Paints one row at a time, giving row ligne the blend at step ligne of hauteur, so the top row is
// exactly kBleuNuit and the last row only approaches kBleuCiel. The road, lane marks, lorry and
// the two captions then go at fixed fractions of the size.
std::unique_ptr<vcl::TBitmap> produit(int largeur, int hauteur) {
  auto image = std::make_unique<vcl::TBitmap>();
  image->SetSize(largeur, hauteur);
  vcl::TCanvas* c = image->Canvas();
  for (int ligne = 0; ligne < hauteur; ++ligne) {
    c->Brush()->SetColor(melange(kBleuNuit, kBleuCiel, ligne, hauteur));
    c->FillRect(vcl::TRect(0, ligne, largeur, ligne + 1));
  }
  // The road and the lorry on it.
  c->Brush()->SetColor(0x404040);
  c->FillRect(vcl::TRect(0, hauteur * 80 / 100, largeur, hauteur));
  c->Brush()->SetColor(vcl::clWhite);
  // Each lane mark is a sixteenth of the width long and 3 pixels high, at 89% of the height; one
  // starts every eighth of the width, from a fortieth in.
  for (int x = largeur / 40; x < largeur; x += largeur / 8) {
    c->FillRect(vcl::TRect(x, hauteur * 89 / 100, x + largeur / 16, hauteur * 89 / 100 + 3));
  }
  camion(c, largeur * 55 / 100, hauteur * 50 / 100, largeur * 38 / 100, hauteur * 32 / 100, kOrange);

  // With a clear brush, TextOut leaves the picture behind the letters unpainted.
  c->Brush()->SetStyle(vcl::bsClear);
  c->Font()->SetName(L"Tahoma");
  c->Font()->SetStyle({vcl::fsBold, vcl::fsItalic});
  c->Font()->SetColor(vcl::clWhite);
  // A negative height asks for the character height in pixels, here 22% of the picture's height.
  c->Font()->SetHeight(-(hauteur * 22 / 100));
  c->TextOut(largeur * 6 / 100, hauteur * 10 / 100, L"ZYL Suite");
  c->Font()->SetStyle({});
  c->Font()->SetHeight(-(hauteur * 6 / 100));
  c->TextOut(largeur * 6 / 100, hauteur * 38 / 100, L"Transport et messagerie");
  return image;
}

std::unique_ptr<vcl::TBitmap> programme(int cote) {
  auto image = std::make_unique<vcl::TBitmap>();
  image->SetSize(cote, cote);
  vcl::TCanvas* c = image->Canvas();
  c->Brush()->SetColor(kBleuCiel);
  c->FillRect(vcl::TRect(0, 0, cote, cote));
  // One pixel of margin on each side and a half-height box starting a quarter of the way down
  // centre the lorry in the square.
  camion(c, 1, cote / 4, cote - 2, cote / 2, kBleuNuit);
  return image;
}

std::unique_ptr<vcl::TBitmap> glyphe(Glyphe quoi) {
  constexpr int cote = 28;
  auto image = std::make_unique<vcl::TBitmap>();
  image->SetSize(cote, cote);
  vcl::TCanvas* c = image->Canvas();
  // The fuchsia fill is the colour the buttons treat as transparent; with the clear brush set
  // below, Rectangle draws only the white 3-pixel outline.
  c->Brush()->SetColor(kFuchsia);
  c->FillRect(vcl::TRect(0, 0, cote, cote));
  c->Pen()->SetColor(vcl::clWhite);
  c->Pen()->SetWidth(3);
  c->Brush()->SetStyle(vcl::bsClear);
  switch (quoi) {
    case Glyphe::Fermer:
      c->MoveTo(8, 8);
      c->LineTo(20, 20);
      c->MoveTo(20, 8);
      c->LineTo(8, 20);
      break;
    case Glyphe::Maximiser:
      c->Rectangle(7, 8, 21, 20);
      break;
    case Glyphe::Reduire:
      c->MoveTo(8, 19);
      c->LineTo(20, 19);
      break;
    case Glyphe::APropos:
      // An "i", drawn square so that no blended pixel shows the fuchsia.
      c->Brush()->SetStyle(vcl::bsSolid);
      c->Brush()->SetColor(vcl::clWhite);
      c->FillRect(vcl::TRect(12, 6, 16, 10));
      c->FillRect(vcl::TRect(12, 12, 16, 22));
      c->FillRect(vcl::TRect(10, 12, 16, 14));
      c->FillRect(vcl::TRect(10, 20, 18, 22));
      break;
    case Glyphe::Journal:
      c->Pen()->SetWidth(2);
      c->Rectangle(8, 6, 20, 22);
      for (int y : {10, 14, 18}) {
        c->MoveTo(10, y);
        c->LineTo(18, y);
      }
      break;
  }
  return image;
}

}  // namespace pintral::images
