/*
 * Drawing and date helpers for the controls: a colour fade between two RGB colours, a one-pixel
 * border with cut corners, and vertical and horizontal gradients drawn one line per row or per
 * column. ScaleFontSize scales a size by the pixel density against 96, and LengthOfMonth finds a
 * month's day count by trying dates.
 */
#include "hurnet/utils.h"

#include "vcl/graphics/Canvas.h"
#include "vcl/system/DateTime.h"

namespace sctrl {

using vcl::TCanvas;
using vcl::TColor;

SPainter::~SPainter() = default;

// Moves each component from `from` at step 0 to `to` when step equals steps, which must not be
// zero. Example: red from 0 to 200 over 4 steps, at step 1, gives (0 * 4 - 1 * (0 - 200)) / 4 =
// 50.
TColor Fade(TColor from, TColor to, int step, int steps) {
  // Whole numbers throughout: the component lies between the two ends, so
  // its numerator is never negative and the division truncates as asked,
  // and the last step gives exactly the end colour.
  const auto composante = [&](int a, int b) {
    return static_cast<int>((static_cast<long long>(a) * steps - static_cast<long long>(step) * (a - b)) / steps);
  };
  const int r = composante(vcl::GetRValue(from), vcl::GetRValue(to));
  const int g = composante(vcl::GetGValue(from), vcl::GetGValue(to));
  const int b = composante(vcl::GetBValue(from), vcl::GetBValue(to));
  // Packs blue into the high byte and red into the low one, the layout GetRValue, GetGValue and
  // GetBValue read.
  return b * 65536 + g * 256 + r;
}

// Draws the outline with Right and Bottom as the last pixels, leaving out each corner pixel, then
// sets one pixel diagonally inside each corner to round it.
void SRoundBorder::Draw(TCanvas* canvas) {
  canvas->Pen()->SetColor(Color);
  canvas->Brush()->SetStyle(vcl::bsClear);
  canvas->MoveTo(Left + 1, Top);
  canvas->LineTo(Right, Top);
  canvas->MoveTo(Right, Top + 1);
  canvas->LineTo(Right, Bottom);
  canvas->MoveTo(Right - 1, Bottom);
  canvas->LineTo(Left, Bottom);
  canvas->MoveTo(Left, Bottom - 1);
  canvas->LineTo(Left, Top);
  canvas->SetPixels(Left + 1, Top + 1, Color);
  canvas->SetPixels(Right - 1, Top + 1, Color);
  canvas->SetPixels(Right - 1, Bottom - 1, Color);
  canvas->SetPixels(Left + 1, Bottom - 1, Color);
}

SVertGradient::SVertGradient(const vcl::TRect& rect, TColor top, TColor bottom)
    : Left(rect.Left), Top(rect.Top), Right(rect.Right), Bottom(rect.Bottom), TopColor(top), BottomColor(bottom) {}

void SVertGradient::Draw(TCanvas* canvas) {
  // The line below stops one pixel short: widen by one so that the last
  // column is painted.
  ++Right;
  if (TopColor == BottomColor) {
    canvas->Brush()->SetColor(TopColor);
    // The fill leaves out its right and bottom edges, so Bottom is widened too, to paint the
    // Bottom row.
    ++Bottom;
    canvas->FillRect({Left, Top, Right, Bottom});
    return;
  }
  const TColor haut = vcl::ColorToRGB(TopColor);
  const TColor bas = vcl::ColorToRGB(BottomColor);
  // An inverted rectangle draws nothing; with zero height a single row in the top colour is drawn.
  if (Bottom < Top) return;
  const int pas = Bottom - Top;
  for (int y = Top; y <= Bottom; ++y) {
    // Row y takes step y - Top of pas, so the top row is exactly the top colour and the bottom row
    // exactly the bottom one; from Top 0 to Bottom 4, row 2 is halfway.
    canvas->Pen()->SetColor(pas == 0 ? haut : Fade(haut, bas, y - Top, pas));
    canvas->MoveTo(Left, y);
    canvas->LineTo(Right, y);
  }
}

SHoriGradient::SHoriGradient(const vcl::TRect& rect, TColor left, TColor right)
    : Left(rect.Left), Top(rect.Top), Right(rect.Right), Bottom(rect.Bottom), LeftColor(left), RightColor(right) {}

void SHoriGradient::Draw(TCanvas* canvas) {
  ++Right;
  if (LeftColor == RightColor) {
    canvas->Brush()->SetColor(LeftColor);
    ++Bottom;
    canvas->FillRect({Left, Top, Right, Bottom});
    return;
  }
  const TColor gauche = vcl::ColorToRGB(LeftColor);
  const TColor droite = vcl::ColorToRGB(RightColor);
  if (Right < Left) return;
  // After the widening, pas is one more than the last step, so the last column stops one step
  // short of the right colour: Left 0 and Right 10 give x from 0 to 10 over 11 steps. pas is at
  // least 1 here.
  const int pas = Right + 1 - Left;
  for (int x = Left; x <= Right; ++x) {
    canvas->Pen()->SetColor(Fade(gauche, droite, x - Left, pas));
    canvas->MoveTo(x, Top);
    canvas->LineTo(x, Bottom);
  }
}

// Pixels per inch over 96, times size, truncated: 9 at 120 PPI gives 11.25, so 11.
int ScaleFontSize(int size, int ppi) { return static_cast<int>(ppi / 96.0 * size); }

// Tries 31, 30 and 29 as the day, longest first, and returns the first that makes a valid date; if
// none does, 28 is returned.
int LengthOfMonth(int month, int year) {
  for (int jour : {31, 30, 29}) {
    if (vcl::IsValidDate(year, month, jour)) return jour;
  }
  return 28;
}

}  // namespace sctrl
