/*
 * Paints a container control with a horizontal gradient from leftColor_ to rightColor_, an
 * optional centred caption and an optional square or rounded border. When topRoundCorner_ is set,
 * MakeRegion clips the window to a shape rounded only at the top, and SetBounds rebuilds that
 * shape on every resize. Child controls follow the panel's enabled state. Mouse moves reach
 * OnMouseMove only while a button is held down on the panel.
 */
#include "hurnet/custompanel.h"

#include <string>

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/SysUtils.h"
#include "vcl/wingui/user.h"
#include "zylwin/kernel.h"

using namespace vcl;

SCustomPanel::SCustomPanel(TComponent* owner) : SSmartControl(owner) {
  TControlStyle style = ControlStyle();
  // Lets other controls be placed on the panel as children.
  style << csAcceptsControls;
  SetControlStyle(style);
}

SCustomPanel::~SCustomPanel() = default;

namespace {

template <class T>
void change(SCustomPanel* p, T& champ, T valeur) {
  if (champ == valeur) return;
  champ = valeur;
  p->Invalidate();
}

}  // namespace

void SCustomPanel::SetBorderColor(TColor color) { change(this, borderColor_, color); }
void SCustomPanel::SetLeftColor(TColor color) { change(this, leftColor_, color); }
void SCustomPanel::SetRightColor(TColor color) { change(this, rightColor_, color); }
void SCustomPanel::SetRoundCorner(bool value) { change(this, roundCorner_, value); }
void SCustomPanel::SetBorder(bool value) { change(this, border_, value); }

void SCustomPanel::SetTopRoundCorner(bool value) {
  if (value == topRoundCorner_) return;
  topRoundCorner_ = value;
  // Only turning the option on rebuilds the shape; turning it off leaves the current window region
  // in place.
  if (value) MakeRegion();
  Invalidate();
}

void SCustomPanel::SetEnabled(bool value) {
  SSmartControl::SetEnabled(value);
  // Applies the same state to every direct child.
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(value);
}

void SCustomPanel::SetBounds(int left, int top, int width, int height) {
  SSmartControl::SetBounds(left, top, width, height);
  MakeRegion();
}

void SCustomPanel::MakeRegion() {
  if (!topRoundCorner_) return;
  // Joins a rectangle with 12-pixel rounded corners to a plain rectangle from y 13 downwards, so
  // only the top two corners stay rounded.
  zylwin::HRGN arrondi = zylwin::CreateRoundRectRgn(0, 0, Width() + 1, Height(), 12, 12);
  zylwin::HRGN bas = zylwin::CreateRectRgn(0, 13, Width(), Height());
  zylwin::CombineRgn(arrondi, arrondi, bas, zylwin::RGN_OR);
  // The lower region is freed right after the merge. The combined region goes to the window, which
  // takes it on success as SetWindowRgn does, and it is freed here only on failure.
  zylwin::DeleteObject(bas);
  // A window handle must exist before its region can be set.
  HandleNeeded();
  if (zylwin::SetWindowRgn(Handle(), arrondi, zylwin::TRUE) == 0) {
    const auto code = zylwin::GetLastError();
    zylwin::DeleteObject(arrondi);
    // The system error code becomes the exception text.
    throw EInvalidOperation(std::to_wstring(code));
  }
}

// ----------------------------------------------------------------- painting

void SCustomPanel::Paint() {
  PaintBackground();
  // The caption and border are drawn over the background, each only when there is a caption or the
  // border is switched on.
  if (!Caption().empty()) PaintCaption();
  if (border_) PaintBorder();
}

void SCustomPanel::PaintBackground() {
  sctrl::SHoriGradient(TRect(0, 0, Width(), Height()), leftColor_, rightColor_).Draw(Canvas());
}

void SCustomPanel::PaintCaption() {
  TCanvas* c = Canvas();
  TFont* f = c->Font();
  f->SetSize(GetFontSize());
  f->SetName(FontName());
  f->SetStyle(FontStyles());
  f->SetColor(FontColor());
  c->Brush()->SetStyle(bsClear);
  const std::wstring texte = Caption();
  // Centred using the text size measured with the font set just above.
  c->TextOut((Width() - c->TextWidth(texte)) / 2, (Height() - c->TextHeight(texte)) / 2, texte);
}

void SCustomPanel::PaintBorder() {
  TCanvas* c = Canvas();
  if (roundCorner_) {
    sctrl::SRoundBorder b;
    b.Right = Width() - 1;
    b.Bottom = Height() - 1;
    b.Color = borderColor_;
    b.Draw(c);
    return;
  }
  c->Pen()->SetColor(borderColor_);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(0, 0, Width(), Height());
}

// -------------------------------------------------------------------- mouse

void SCustomPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // sourisTenue_ marks a button held down between MouseDown and MouseUp.
  sourisTenue_ = true;
  OnMouseDown(this, button, shift, x, y);
}

void SCustomPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  sourisTenue_ = false;
  OnMouseUp(this, button, shift, x, y);
}

void SCustomPanel::MouseMove(TShiftState shift, int x, int y) {
  if (sourisTenue_) OnMouseMove(this, shift, x, y);
}

void SCustomPanel::MouseEnter(TMessage&) {}

void SCustomPanel::MouseLeave(TMessage&) {}
