// The drawing utilities every painted control of the package uses: the
// painters of borders and colour fades, and the length of a month.
//
// Painters are short-lived values built on the stack inside a paint
// routine, drawn once and dropped. Their rectangles are inclusive
// (Right and Bottom are painted) and Draw may change them. They draw with
// the canvas's pen and brush, which keep the colours and styles Draw gave
// them.
//
// Pixel coverage, with the canvas's rules (a line never paints its end):
//  - SRoundBorder: the one-pixel outline of the rectangle without its four
//    corner pixels, each corner showing a one-pixel diagonal step inwards;
//    the brush is left clear.
//  - SVertGradient: every pixel of the rectangle; row Top in the top colour,
//    row Bottom in the bottom one, the rows between linearly in between
//    (each component truncated toward zero). Equal colours fill the
//    rectangle with the brush. An inverted rectangle draws nothing.
//  - SHoriGradient: the same by columns, from Left to one column beyond
//    Right, over rows Top to Bottom - 1 (callers pass a client rectangle,
//    Right = Width and Bottom = Height, so what falls outside is dropped).
//    The fade steps by (left - right) / (Right + 2 - Left), so the last
//    visible column comes close to the right colour without reaching it.
#pragma once

#include "vcl/graphics/Color.h"
#include "vcl/system/System.h"

namespace vcl {
class TCanvas;
}  // namespace vcl

namespace sctrl {

class SPainter {
 public:
  SPainter() = default;
  SPainter(const SPainter&) = default;
  SPainter& operator=(const SPainter&) = default;
  virtual ~SPainter();

  virtual void Draw(vcl::TCanvas* canvas) = 0;
};

// Filled field by field.
class SRoundBorder : public SPainter {
 public:
  void Draw(vcl::TCanvas* canvas) override;

  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  vcl::TColor Color = 0;
};

class SVertGradient : public SPainter {
 public:
  SVertGradient(const vcl::TRect& rect, vcl::TColor top, vcl::TColor bottom);
  void Draw(vcl::TCanvas* canvas) override;

  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  vcl::TColor TopColor = 0;
  vcl::TColor BottomColor = 0;
};

class SHoriGradient : public SPainter {
 public:
  SHoriGradient(const vcl::TRect& rect, vcl::TColor left, vcl::TColor right);
  void Draw(vcl::TCanvas* canvas) override;

  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  vcl::TColor LeftColor = 0;
  vcl::TColor RightColor = 0;
};

// The number of days of the month (1..12) of that year: 31, 30, 29 or 28;
// 28 for a month outside 1..12.
int LengthOfMonth(int month, int year);

// The years the calendars offer, those of the year selector: the day grid
// and the date picker refuse a date outside them.
inline constexpr int kPremiereAnnee = 1901;
inline constexpr int kDerniereAnnee = 2099;
inline constexpr bool AnneeDuCalendrier(int year) { return year >= kPremiereAnnee && year <= kDerniereAnnee; }

// The light grey ground of a control that is disabled or read-only.
inline constexpr vcl::TColor clFondInactif = 15658734;

// A colour between `from` (step 0) and `to` (step `steps`): each component
// is from - step x (from - to) / steps, truncated toward zero, computed
// exactly (0 <= step, 0 < steps). Both colours are taken as RGB values.
vcl::TColor Fade(vcl::TColor from, vcl::TColor to, int step, int steps);

// A font size designed at 96 pixels per inch, at that density:
// trunc(ppi / 96 x size).
int ScaleFontSize(int size, int ppi);

}  // namespace sctrl
