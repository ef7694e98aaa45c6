/*
 * Implements a vertical scroll bar with an arrow button at each end and a painted thumb on the
 * track between them. The position is kept between min_ and max_. SetBounds and UpdateCursorSize
 * work out the track and thumb lengths, and UpdateCursorPos places the thumb from the position. A
 * click on the track steps by largeChange_ and starts a timer that repeats the step every speed_
 * milliseconds, until the button is released or the capture is lost. Dragging the thumb moves it
 * in pixels and converts its top back into a position. Colours and the enabled state are passed on
 * to both arrow buttons.
 */
#include "hurnet/customscrollbar.h"

#include <algorithm>

#include "hurnet/arrowspeedbutton.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Timer.h"

using namespace vcl;

namespace {

// Track and thumb colours used while the bar is disabled.
constexpr TColor kFondInactif = 15658734;
constexpr TColor kCurseurInactif = 14540253;

}  // namespace

SCustomScrollBar::SCustomScrollBar(TComponent* owner) : SSmartControl(owner) {
  SetControlStyle(ControlStyle() << csAcceptsControls);
  // Default size is 17 × 100, and the thumb starts as long as the bar is wide.
  SetBounds(Left(), Top(), 17, 100);
  SetCursor(crHandPoint);
  thumbLength_ = Width();
  // The buttons have no owner: the scroll bar frees them itself.
  up_ = new SArrowSpeedButton(nullptr);
  // One arrow button is docked at each end; their clicks step the position through Up and Down.
  up_->SetAlign(alTop);
  up_->SetWay(wTop);
  up_->OnClick = TNotifyEvent(this, &SCustomScrollBar::Up);
  up_->SetParent(this);
  up_->SetSpeed(speed_);
  down_ = new SArrowSpeedButton(nullptr);
  down_->SetAlign(alBottom);
  down_->SetWay(wBottom);
  down_->OnClick = TNotifyEvent(this, &SCustomScrollBar::Down);
  down_->SetParent(this);
  down_->SetSpeed(speed_);
  SetTabStop(false);
}

SCustomScrollBar::~SCustomScrollBar() {
  // The repeat timer is stopped before the arrow buttons are freed.
  pageTimer_.reset();
  delete up_;
  delete down_;
}

void SCustomScrollBar::CreateParams(TCreateParams& params) {
  SSmartControl::CreateParams(params);
  // Children are clipped out of the painted area, so painting the track does not draw over the
  // arrow buttons.
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

// ----------------------------------------------------------------- setters

void SCustomScrollBar::SetPosition(int p) {
  if (p == position_) return;
  // The value is clamped to the range. OnChange fires whenever the requested value differed from
  // the old position, even when clamping leaves the position unchanged.
  position_ = std::min(std::max(p, min_), max_);
  UpdateCursorPos();
  OnChange(this);
}

void SCustomScrollBar::SetMin(int m) {
  // Refused unless below max_. The position is pulled up before min_ changes, and the thumb is
  // then resized.
  if (m >= max_) return;
  if (position_ < m) SetPosition(m);
  min_ = m;
  UpdateCursorSize();
}

void SCustomScrollBar::SetMax(int m) {
  if (m <= min_) return;
  if (position_ > m) SetPosition(m);
  max_ = m;
  UpdateCursorSize();
}

void SCustomScrollBar::SetPageSize(int n) {
  // Negative sizes are refused; a page size of 0 gives a thumb as long as the bar is wide.
  if (n < 0 || n == pageSize_) return;
  pageSize_ = n;
  UpdateCursorSize();
}

void SCustomScrollBar::SetSpeed(int n) {
  // Speeds of 0 or less are refused; both arrow buttons are kept at the same speed.
  if (n <= 0 || n == speed_) return;
  speed_ = n;
  if (up_ != nullptr) up_->SetSpeed(n);
  if (down_ != nullptr) down_->SetSpeed(n);
}

void SCustomScrollBar::SetBorderColor(TColor color) {
  borderColor_ = color;
  up_->SetBorderColor(color);
  down_->SetBorderColor(color);
  Invalidate();
}

void SCustomScrollBar::SetTopColor(TColor color) {
  topColor_ = color;
  up_->SetTopColor(color);
  down_->SetTopColor(color);
  Invalidate();
}

void SCustomScrollBar::SetBottomColor(TColor color) {
  bottomColor_ = color;
  up_->SetBottomColor(color);
  down_->SetBottomColor(color);
  Invalidate();
}

void SCustomScrollBar::SetSurvolColor(TColor color) {
  SSmartControl::SetSurvolColor(color);
  up_->SetSurvolColor(color);
  down_->SetSurvolColor(color);
  Invalidate();
}

void SCustomScrollBar::SetClickColor(TColor color) {
  SSmartControl::SetClickColor(color);
  up_->SetClickColor(color);
  down_->SetClickColor(color);
  Invalidate();
}

void SCustomScrollBar::SetPathColor(TColor color) {
  pathColor_ = color;
  Invalidate();
}

// The arrow colour is read from the top button; the setter keeps both buttons the same.
TColor SCustomScrollBar::GetArrowColor() const { return up_->ArrowColor(); }

void SCustomScrollBar::SetArrowColor(TColor color) {
  up_->SetArrowColor(color);
  down_->SetArrowColor(color);
}

void SCustomScrollBar::SetEnabled(bool value) {
  up_->SetEnabled(value);
  down_->SetEnabled(value);
  SSmartControl::SetEnabled(value);
}

// ------------------------------------------------------------------- steps

void SCustomScrollBar::UpInc(TObject*, int n) {
  // Steps back by n and stops at min_. The comparison avoids computing a value below min_.
  // Example: min 0, position 3, n 10 gives 0.
  SetPosition(position_ < n + min_ ? min_ : position_ - n);
  UpdateCursorSize();
}

void SCustomScrollBar::DownInc(TObject*, int n) {
  // Steps forward by n and stops at max_. Example: max 100, position 95, n 10: 90 < 95, so the
  // result is 100.
  SetPosition(max_ - n < position_ ? max_ : position_ + n);
  UpdateCursorPos();
}

void SCustomScrollBar::Up(TObject* sender) {
  UpInc(sender, smallChange_);
  UpdateCursorPos();
}

void SCustomScrollBar::Down(TObject* sender) {
  DownInc(sender, smallChange_);
  UpdateCursorPos();
}

void SCustomScrollBar::BigUp(TObject* sender) {
  UpInc(sender, largeChange_);
  UpdateCursorPos();
}

void SCustomScrollBar::BigDown(TObject* sender) {
  DownInc(sender, largeChange_);
  UpdateCursorPos();
}

void SCustomScrollBar::PositionChanged() { OnChange(this); }

// ---------------------------------------------------------------- geometry

void SCustomScrollBar::SetBounds(int left, int top, int width, int height) {
  SSmartControl::SetBounds(left, top, width, height);
  // The track lies between two end zones, each Width() pixels long. Example: width 17, height 100
  // give a track from 17 to 82 that is 65 pixels long.
  pathLength_ = height - 2 * width - 1;
  pathTop_ = width;
  pathBottom_ = height - width - 1;
  UpdateCursorSize();
}

void SCustomScrollBar::UpdateCursorSize() {
  // The thumb takes the page's share of range plus page, and is at least half the bar width.
  // Example: min 0, max 90, page 10, track 65: 65 × 10 / 100 = 6, raised to 8 for a width of 17.
  // Nothing changes when the total is zero.
  const double range = static_cast<double>(max_) + pageSize_ - min_;
  if (range == 0) return;
  if (pageSize_ != 0) {
    thumbLength_ = std::max(static_cast<int>(pathLength_ * (pageSize_ / range)), Width() / 2);
  } else {
    thumbLength_ = Width();
  }
  UpdateCursorPos();
}

void SCustomScrollBar::UpdateCursorPos() {
  if (min_ == max_) return;
  // The thumb top moves linearly from Width() at min_ to Width() + track - thumb at max_. Example:
  // track 65, thumb 8, width 17, position 45 in 0 to 90: 17 + 57 × 0.5 = 45.5, truncated to 45.
  thumbTop_ = static_cast<int>(Width() + static_cast<double>(pathLength_ - thumbLength_) * (position_ - min_) /
                                              (static_cast<double>(max_) - min_));
  thumbBottom_ = thumbTop_ + thumbLength_;
  Invalidate();
}

// Maps a thumb top back to a position, the inverse of UpdateCursorPos. Returns min_ when the thumb
// fills the whole track.
double SCustomScrollBar::PixelToPosition(int y) const {
  const int course = pathLength_ - thumbLength_;
  if (course == 0) return min_;
  return min_ + (static_cast<double>(max_) - min_) * (y - Width()) / course;
}

double SCustomScrollBar::PositionToPixel(int p) const {
  // Returns 0 on an empty range; otherwise scales the position by track length over range.
  if (max_ == min_) return 0;
  return static_cast<double>(pathLength_) * p / (static_cast<double>(max_) - min_);
}

// ------------------------------------------------------------------- mouse

void SCustomScrollBar::repete(void (SCustomScrollBar::*pas)(TObject*)) {
  // Each call replaces any earlier timer. The step method given in pas fires every speed_
  // milliseconds until the timer is reset.
  pageTimer_ = std::make_unique<TTimer>(nullptr);
  pageTimer_->SetInterval(static_cast<unsigned>(speed_));
  pageTimer_->SetOnTimer(TNotifyEvent(this, pas));
}

void SCustomScrollBar::MouseDown(TMouseButton, TShiftState, int, int y) {
  // No inherited behaviour: the scroll bar never takes the focus.
  if (y >= pathTop_ && y < thumbTop_) {
    // A click above the thumb pages up, a click on the thumb starts a drag, and a click below it
    // pages down. The first page step happens at once, and the timer repeats it.
    UpInc(this, largeChange_);
    UpdateCursorPos();
    repete(&SCustomScrollBar::BigUp);
  } else if (y >= thumbTop_ && y <= thumbBottom_) {
    dragging_ = true;
    // The drag origin keeps the pointer's y and the thumb top at press time, so the thumb keeps
    // its offset under the pointer.
    dragStartY_ = y;
    dragStartTop_ = thumbTop_;
    Invalidate();
  } else if (y > thumbBottom_ && y <= pathBottom_) {
    DownInc(this, largeChange_);
    UpdateCursorPos();
    repete(&SCustomScrollBar::BigDown);
  }
}

void SCustomScrollBar::MouseMove(TShiftState shift, int x, int y) {
  if (dragging_) {
    // The thumb top follows the pointer's movement, clamped between the track top and the lowest
    // top that keeps the thumb inside the track.
    thumbTop_ = std::max(pathTop_, std::min(y + dragStartTop_ - dragStartY_, pathBottom_ - thumbLength_));
    thumbBottom_ = thumbTop_ + thumbLength_;
    Invalidate();
    SetPosition(static_cast<int>(PixelToPosition(thumbTop_)));
    return;
  }
  SSmartControl::MouseMove(shift, x, y);
  // The bar repaints only when the pointer enters or leaves the thumb; the outermost pixel columns
  // don't count.
  const bool survol = x > 0 && x < Width() - 1 && y >= thumbTop_ && y <= thumbBottom_;
  if (survol == thumbHovered_) return;
  thumbHovered_ = survol;
  Invalidate();
}

void SCustomScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Releasing the button stops any page repeat.
  pageTimer_.reset();
  if (dragging_) {
    dragging_ = false;
    // Where the thumb stands, not where a later SetPosition would put it.
    const int haut = thumbTop_;
    SetPosition(static_cast<int>(PixelToPosition(haut)));
    Invalidate();
  }
  // Calls TCustomControl directly, bypassing SSmartControl's handler.
  TCustomControl::MouseUp(button, shift, x, y);
}

void SCustomScrollBar::MouseLeave(TMessage& message) {
  SSmartControl::MouseLeave(message);
  thumbHovered_ = false;
  Invalidate();
}

void SCustomScrollBar::WndProc(TMessage& message) {
  // Losing the capture also stops the page repeat, since no MouseUp may follow.
  if (message.Msg == zylwin::WM_CAPTURECHANGED) pageTimer_.reset();
  SSmartControl::WndProc(message);
}

// ---------------------------------------------------------------- painting

void SCustomScrollBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Enabled() ? pathColor_ : kFondInactif);
  c->FillRect(TRect(0, 0, Width(), Height()));
  // The thumb body sits one pixel inside its border at the top and bottom.
  const TRect corps(0, thumbTop_ + 1, Width() - 1, thumbBottom_ - 1);
  if (!Enabled()) {
    sctrl::SVertGradient(corps, kCurseurInactif, kCurseurInactif).Draw(c);
  } else if (dragging_) {
    // The gradient is reversed while the thumb is being dragged.
    sctrl::SVertGradient(corps, bottomColor_, topColor_).Draw(c);
  } else {
    sctrl::SVertGradient(corps, topColor_, bottomColor_).Draw(c);
  }
  sctrl::SRoundBorder b;
  b.Left = 0;
  b.Top = thumbTop_;
  b.Right = Width() - 1;
  b.Bottom = thumbBottom_;
  // Border colour priority: disabled, then dragging, then hovered, and otherwise the normal border
  // colour.
  b.Color = !Enabled() ? clGray : dragging_ ? ClickColor() : thumbHovered_ ? SurvolColor() : borderColor_;
  b.Draw(c);
}
