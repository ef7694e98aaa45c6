// Test support of the report devices: where ink lies on a bitmap, and the
// exception a call throws, as "title | message".
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/except.h"

namespace zyl::test {

// The bounding box (right and bottom excluded) of the pixels that are not
// `fond`; all zero when there is none.
struct Encre {
  int gauche = 0, haut = 0, droite = 0, bas = 0;
  bool vide() const { return droite <= gauche || bas <= haut; }
  bool operator==(Encre const&) const = default;
};

inline Encre encre(vcl::TBitmap& b, vcl::TColor fond = vcl::clWhite, int x0 = 0, int y0 = 0, int x1 = -1,
                   int y1 = -1) {
  if (x1 < 0) x1 = b.Width();
  if (y1 < 0) y1 = b.Height();
  Encre e{x1, y1, x0, y0};
  bool une = false;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (b.Canvas()->Pixels(x, y) == fond) continue;
      une = true;
      e.gauche = std::min(e.gauche, x);
      e.haut = std::min(e.haut, y);
      e.droite = std::max(e.droite, x + 1);
      e.bas = std::max(e.bas, y + 1);
    }
  }
  return une ? e : Encre{};
}

inline std::wstring erreur(std::function<void()> const& f) {
  try {
    f();
  } catch (except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" | " + e.getMessage();
  }
  return L"(rien)";
}

}  // namespace zyl::test
