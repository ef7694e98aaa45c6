/*
 * Paints a control split into an upper and a lower half, each a vertical gradient with a small
 * triangle arrow, inside a rounded border. SetBounds computes both half rectangles, and painting
 * relies on them. Mouse movement records which half is under the pointer and redraws the arrows in
 * survolColor_. A left press calls OnUpClick or OnDownClick at once and starts a timer that
 * repeats the same handler until the button is released. In design mode no mouse handling runs.
 */
#include "hurnet/customspinbutton.h"

#include <algorithm>

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Timer.h"

using namespace vcl;

namespace {


}  // namespace

SCustomSpinButton::SCustomSpinButton(TComponent* owner) : SSmartLightControl(owner) { SetCursor(crHandPoint); }

SCustomSpinButton::~SCustomSpinButton() = default;

bool SCustomSpinButton::designe() const { return ComponentState().Contains(csDesigning); }

void SCustomSpinButton::SetTimerInterval(int milliseconds) {
  if (milliseconds == timerInterval_) return;
  timerInterval_ = milliseconds;
  // The timer exists only between press and release, so otherwise only the field changes;
  // MouseDown applies it to the next timer it starts. A negative value is clamped to 0.
  if (repetition_) repetition_->SetInterval(static_cast<unsigned>(std::max(milliseconds, 0)));
}

void SCustomSpinButton::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  // Redraws only the border directly instead of invalidating the whole control.
  DrawBorder();
}

void SCustomSpinButton::SetTopColor(TColor color) {
  if (color == topColor_) return;
  topColor_ = color;
  Invalidate();
}

void SCustomSpinButton::SetBottomColor(TColor color) {
  if (color == bottomColor_) return;
  bottomColor_ = color;
  Invalidate();
}

void SCustomSpinButton::SetSurvolColor(TColor color) {
  if (color == survolColor_) return;
  survolColor_ = color;
  Invalidate();
}

void SCustomSpinButton::SetBounds(int left, int top, int width, int height) {
  SSmartLightControl::SetBounds(left, top, width, height);
  // With a height of 21, haut_ is rows 0 to 9 and bas_ is rows 10 to 20.
  haut_ = TRect(0, 0, width - 1, height / 2 - 1);
  bas_ = TRect(0, height / 2, width - 1, height - 1);
}

// ----------------------------------------------------------------- painting

void SCustomSpinButton::Paint() {
  DrawTopButton();
  DrawBottomButton();
  DrawBorder();
}

void SCustomSpinButton::DrawTopButton() {
  TRect r = haut_;
  // Starts one row lower so the gradient leaves the border's top row alone.
  ++r.Top;
  const bool actif = Enabled();
  // The two colors are swapped relative to the lower half, so the halves mirror each other. When
  // disabled, both halves are plain clSilver.
  sctrl::SVertGradient(r, actif ? bottomColor_ : clSilver, actif ? topColor_ : clSilver).Draw(Canvas());
  DrawTopArrow();
}

void SCustomSpinButton::DrawBottomButton() {
  TRect r = bas_;
  --r.Bottom;
  const bool actif = Enabled();
  sctrl::SVertGradient(r, actif ? topColor_ : clSilver, actif ? bottomColor_ : clSilver).Draw(Canvas());
  DrawBottomArrow();
}

void SCustomSpinButton::DrawBorder() {
  // Without a parent there is nothing to draw on.
  if (Parent() == nullptr) return;
  sctrl::SRoundBorder b;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = Enabled() ? borderColor_ : clGray;
  b.Draw(Canvas());
}

void SCustomSpinButton::DrawTopArrow() {
  // The arrow is 8 wide and centred in the upper half. For width 16 and height 21: x = 4 and y =
  // (10 - 4) / 2 = 3. It is drawn in color 0 unless hovered.
  DrawArrow(wTop, (Width() - 8) / 2, ((Height() - 1) / 2 - 4) / 2, survolHaut_ ? survolColor_ : 0);
}

void SCustomSpinButton::DrawBottomArrow() {
  // Mirrors the top arrow's spacing. For height 21: y = 21 - 3 - 10 = 8, so the triangle spans
  // rows 13 to 17.
  DrawArrow(wBottom, (Width() - 8) / 2, Height() - ((Height() - 1) / 2 - 4) / 2 - 10, survolBas_ ? survolColor_ : 0);
}

void SCustomSpinButton::DrawArrow(SWay way, int x, int y, TColor color) {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(color);
  c->Brush()->SetColor(color);
  c->Brush()->SetStyle(bsSolid);
  if (way == wTop) {
    // Base at y + 4 and apex at y, so the triangle points up.
    c->Polygon({{x, y + 4}, {x + 8, y + 4}, {x + 4, y}});
  } else if (way == wBottom) {
    // Base at y + 5 and apex at y + 9, so the triangle points down.
    c->Polygon({{x, y + 5}, {x + 8, y + 5}, {x + 4, y + 9}});
  }
}

// -------------------------------------------------------------------- mouse

void SCustomSpinButton::MouseMove(TShiftState, int, int y) {
  // While the timer exists (the button is held), hover state is frozen, so the highlighted arrow
  // stays on the half that was pressed.
  if (designe() || repetition_) return;
  // Rows above Height() / 2 count as the upper half. At height 21, y from 0 to 9 is the upper
  // half.
  survolHaut_ = y < Height() / 2;
  survolBas_ = !survolHaut_;
  if (Parent() == nullptr) return;
  DrawTopArrow();
  DrawBottomArrow();
}

void SCustomSpinButton::MouseLeave(TMessage&) {
  if (designe()) return;
  survolHaut_ = false;
  survolBas_ = false;
  if (Parent() == nullptr) return;
  DrawTopArrow();
  DrawBottomArrow();
}

void SCustomSpinButton::MouseDown(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft || designe()) return;
  // The half is chosen from the hover flag set by the last MouseMove, not from the press
  // coordinates.
  const TNotifyEvent gestionnaire = survolHaut_ ? OnUpClick : OnDownClick;
  // With no handler for that half, no timer is started.
  if (!gestionnaire) return;
  if (!repetition_) repetition_ = std::make_unique<TTimer>(nullptr);
  repetition_->SetEnabled(true);
  repetition_->SetInterval(static_cast<unsigned>(std::max(timerInterval_, 0)));
  repetition_->SetOnTimer(gestionnaire);
  // Fires once immediately, so even a quick click counts one step. Later calls come from the timer
  // after each interval.
  gestionnaire(nullptr);
}

void SCustomSpinButton::MouseUp(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft || designe()) return;
  // Destroying the timer stops the repeating and lets MouseMove track hover again.
  repetition_.reset();
}
