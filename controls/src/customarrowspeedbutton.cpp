/*
 * Paints a small arrow button with a vertical fade and a rounded border, which raises OnClick when
 * pressed. The click repeats on a timer while the button is held. Paint draws the background, then
 * the border, then the arrow, and each part reads the pressed, hover and enabled state kept by
 * SSmartLightControl. MouseDown starts the repetition timer and MouseUp drops it. SetSpeed also
 * drops it when the repetition is turned off.
 */
#include "hurnet/customarrowspeedbutton.h"

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Timer.h"

using namespace vcl;

namespace {


}  // namespace

SCustomArrowSpeedButton::SCustomArrowSpeedButton(TComponent* owner) : SSmartLightControl(owner) {
  // 17 x 17 keeps the 9 x 9 arrow box centred: x = y = (17 - 9) / 2 = 4.
  SetBounds(Left(), Top(), 17, 17);
  SetCursor(crHandPoint);
}

SCustomArrowSpeedButton::~SCustomArrowSpeedButton() = default;

namespace {

template <class T>
void change(SCustomArrowSpeedButton* b, T& champ, T valeur) {
  if (champ == valeur) return;
  champ = valeur;
  b->Invalidate();
}

}  // namespace

void SCustomArrowSpeedButton::SetBorderColor(TColor color) { change(this, borderColor_, color); }
void SCustomArrowSpeedButton::SetTopColor(TColor color) { change(this, topColor_, color); }
void SCustomArrowSpeedButton::SetArrowColor(TColor color) { change(this, arrowColor_, color); }
void SCustomArrowSpeedButton::SetBottomColor(TColor color) { change(this, bottomColor_, color); }
void SCustomArrowSpeedButton::SetSurvolColor(TColor color) { change(this, survolColor_, color); }
void SCustomArrowSpeedButton::SetClickColor(TColor color) { change(this, clickColor_, color); }
void SCustomArrowSpeedButton::SetWay(SWay way) { change(this, way_, way); }

void SCustomArrowSpeedButton::SetSpeed(int speed) {
  // Negative speeds are ignored. A speed of 0 turns the repetition off and also stops a timer that
  // is already running.
  if (speed < 0 || speed == speed_) return;
  speed_ = speed;
  if (speed == 0) repetition_.reset();
}

void SCustomArrowSpeedButton::Paint() {
  PaintBackground();
  PaintBorder();
  PaintArrow();
}

void SCustomArrowSpeedButton::PaintBackground() {
  // The disabled state comes first and gives a flat fade. When pressed, the two colours swap, so
  // the fade runs the other way.
  TColor haut = topColor_;
  TColor bas = bottomColor_;
  if (!Enabled()) {
    haut = bas = clSilver;
  } else if (Clicked()) {
    haut = bottomColor_;
    bas = topColor_;
  }
  // The fade covers pixels 1 to Width - 2 inclusive, which leaves the outer one-pixel ring for
  // PaintBorder. At 17 wide, columns 1 to 15 are filled and the border sits on 0 and 16.
  sctrl::SVertGradient(TRect(1, 1, Width() - 2, Height() - 2), haut, bas).Draw(Canvas());
}

void SCustomArrowSpeedButton::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  // The border colour is chosen in order of precedence: disabled, then pressed, then hovered, then
  // normal.
  if (!Enabled()) {
    b.Color = clGray;
  } else if (Clicked()) {
    b.Color = clickColor_;
  } else if (Survoled()) {
    b.Color = survolColor_;
  } else {
    b.Color = borderColor_;
  }
  b.Draw(Canvas());
}

void SCustomArrowSpeedButton::PaintArrow() {
  TCanvas* c = Canvas();
  // A disabled arrow is painted in colour 0 instead of the arrow colour.
  const TColor couleur = Enabled() ? arrowColor_ : 0;
  c->Pen()->SetColor(couleur);
  c->Brush()->SetColor(couleur);
  // The arrow lives in a 9 x 9 box centred in the control. For wTop, a shaft three columns wide
  // (FillRect leaves out its right and bottom edges) runs from y + 4 down, under a triangle whose
  // tip is at y.
  const int x = (Width() - 9) / 2;
  const int y = (Height() - 9) / 2;
  switch (way_) {
    case wTop:
      c->FillRect({x + 3, y + 4, x + 6, y + 9});
      c->Polygon({{x, y + 4}, {x + 8, y + 4}, {x + 4, y}});
      break;
    case wBottom:
      c->FillRect({x + 3, y + 1, x + 6, y + 6});
      c->Polygon({{x, y + 5}, {x + 8, y + 5}, {x + 4, y + 9}});
      break;
    case wLeft:
      c->FillRect({x + 5, y + 3, x + 10, y + 6});
      c->Polygon({{x + 4, y}, {x + 4, y + 8}, {x, y + 4}});
      break;
    case wRight:
      c->FillRect({x, y + 3, x + 5, y + 6});
      c->Polygon({{x + 5, y}, {x + 5, y + 8}, {x + 9, y + 4}});
      break;
  }
}

void SCustomArrowSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The base call runs first, so the pressed state is set before any handler runs.
  SSmartLightControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) OnLeftButtonDown(this);
  // One click fires on the press itself, for any button. Without an OnClick handler there is
  // nothing to repeat, so no timer starts.
  if (!OnClick) return;
  OnClick(this);
  // OnClick is checked again because the handler just called may have cleared it.
  if (speed_ == 0 || !OnClick) return;
  // Replacing the pointer drops any earlier timer. The timer has no owner, so the unique_ptr alone
  // frees it.
  repetition_ = std::make_unique<TTimer>(nullptr);
  repetition_->SetInterval(static_cast<unsigned>(speed_));
  repetition_->SetOnTimer(OnClick);
  repetition_->SetEnabled(true);
}

void SCustomArrowSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  SSmartLightControl::MouseUp(button, shift, x, y);
  if (button == mbLeft) OnLeftButtonUp(this);
  // Any release stops the repetition, whichever button is let go.
  repetition_.reset();
}
