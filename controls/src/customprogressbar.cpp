/*
 * Draws a bordered progress bar: a vertical gradient fills it from min_ up to position_, and
 * bgColor_ fills the rest. SetPosition paints only the strip that changed, straight away, instead
 * of invalidating the whole bar. PositionToPixel maps values to x coordinates inside the one-pixel
 * border. When the bar is disabled, the border, fill and background switch to fixed colours.
 */
#include "hurnet/customprogressbar.h"

#include <algorithm>

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

namespace {


}  // namespace

SCustomProgressBar::SCustomProgressBar(TComponent* owner) : SSmartLightControl(owner) {}

SCustomProgressBar::~SCustomProgressBar() = default;

void SCustomProgressBar::SetBorderColor(TColor color) {
  borderColor_ = color;
  Invalidate();
}

void SCustomProgressBar::SetTopColor(TColor color) {
  topColor_ = color;
  Invalidate();
}

void SCustomProgressBar::SetBottomColor(TColor color) {
  bottomColor_ = color;
  Invalidate();
}

void SCustomProgressBar::SetBgColor(TColor color) {
  bgColor_ = color;
  Invalidate();
}

void SCustomProgressBar::SetMin(int value) {
  if (value == min_) return;
  min_ = value;
  // The position is pulled up to the new minimum before the repaint.
  if (position_ < value) SetPosition(value);
  Invalidate();
}

void SCustomProgressBar::SetMax(int value) {
  if (value == max_) return;
  max_ = value;
  if (position_ > value) SetPosition(value);
  Invalidate();
}

void SCustomProgressBar::SetPosition(int value) {
  if (value == position_) return;
  // Not std::clamp: Min may have been set above Max.
  const int borne = std::min(std::max(value, min_), max_);
  // Drawn at once, on the parent's surface: nothing to draw on without one.
  if (Parent() != nullptr) {
    // Moving back erases the strip between the new and old positions; moving forward fills that
    // strip with the gradient.
    if (borne < position_) {
      DrawBackground(borne, position_);
    } else {
      DrawGradient(position_, borne);
    }
  }
  position_ = borne;
}

void SCustomProgressBar::Reset() { SetPosition(min_); }

int SCustomProgressBar::PositionToPixel(int position) const {
  // Returns 0 on an empty range, avoiding division by zero. Otherwise maps the value linearly onto
  // x 1 to Width() - 2. Example: min 0, max 100, width 203: 50 gives 0.5 × 200 + 1 = 101.
  if (max_ == min_) return 0;
  const double part = (static_cast<double>(position) - min_) / (static_cast<double>(max_) - min_);
  return static_cast<int>(part * (Width() - 3) + 1);
}

void SCustomProgressBar::Paint() {
  DrawBorder();
  DrawGradient(min_, position_);
  if (position_ != max_) DrawBackground(position_, max_);
}

void SCustomProgressBar::DrawBorder() {
  sctrl::SRoundBorder b;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = Enabled() ? borderColor_ : clGray;
  b.Draw(Canvas());
}

void SCustomProgressBar::DrawGradient(int from, int to) {
  if (max_ == min_) return;
  const int x1 = PositionToPixel(from);
  // The fill stops one pixel before the end position's pixel, and a strip of zero width is
  // skipped.
  const int x2 = PositionToPixel(to) - 1;
  if (x2 == x1) return;
  const bool actif = Enabled();
  sctrl::SVertGradient(TRect(x1, 1, x2, Height() - 2), actif ? topColor_ : clSilver, actif ? bottomColor_ : clSilver)
      .Draw(Canvas());
}

void SCustomProgressBar::DrawBackground(int from, int to) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Enabled() ? bgColor_ : clWhite);
  // Filled from one pixel right of the start position's pixel up to the end position's pixel,
  // inside the top and bottom border rows.
  c->FillRect({PositionToPixel(from) + 1, 1, PositionToPixel(to), Height() - 1});
}
