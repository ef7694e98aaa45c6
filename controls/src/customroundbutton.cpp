/*
 * Gives a button an elliptical window shape, which is rebuilt after every resize or move. It
 * paints a vertical gradient and a centred caption, then a thick elliptical border whose colour
 * shows the button's state. Hover and press changes repaint only that border.
 */
#include "hurnet/customroundbutton.h"

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/SysUtils.h"
#include "vcl/wingui/user.h"

using namespace vcl;

namespace {


}  // namespace

SCustomRoundButton::SCustomRoundButton(TComponent* owner) : SCustomButton(owner) {}

SCustomRoundButton::~SCustomRoundButton() = default;

void SCustomRoundButton::WndProc(TMessage& message) {
  SCustomButton::WndProc(message);
  // The base handler runs first, so Width and Height already hold the new size.
  if (message.Msg == zylwin::WM_SIZE || message.Msg == zylwin::WM_MOVE) MakeRegion();
}

void SCustomRoundButton::MakeRegion() {
  // The ellipse fills the control's bounds. On success the window takes the region; on failure the
  // region is freed and the exception names the button.
  zylwin::HRGN region = zylwin::CreateEllipticRgn(0, 0, Width(), Height());
  HandleNeeded();
  if (zylwin::SetWindowRgn(Handle(), region, zylwin::TRUE) == 0) {
    zylwin::DeleteObject(region);
    throw EInvalidOperation(L"Impossible de donner sa forme ronde au bouton « " + Name() + L" »");
  }
}

void SCustomRoundButton::Paint() {
  TCanvas* c = Canvas();
  if (Enabled()) {
    sctrl::SVertGradient(TRect(0, 0, Width(), Height()), TopColor(), BottomColor()).Draw(c);
    c->Font()->SetColor(FontColor());
  } else {
    c->Brush()->SetColor(clSilver);
    c->FillRect({0, 0, Width(), Height()});
    c->Font()->SetColor(clGray);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
  c->Font()->SetName(FontName());
  const std::wstring texte = Caption();
  c->TextOut((Width() - c->TextWidth(texte)) / 2, (Height() - c->TextHeight(texte)) / 2, texte);
  PaintBorder();
}

void SCustomRoundButton::PaintBorder() {
  TColor couleur = BorderColor();
  // The first matching state wins: disabled, pressed, hovered, focused, and otherwise the plain
  // border colour.
  if (!Enabled()) {
    couleur = clGray;
  } else if (Clicked()) {
    couleur = ClickColor();
  } else if (Survoled()) {
    couleur = SurvolColor();
  } else if (Focused()) {
    couleur = FocusColor();
  }
  TCanvas* c = Canvas();
  c->Pen()->SetColor(couleur);
  c->Pen()->SetWidth(5);
  c->Ellipse(1, 1, Width() - 2, Height() - 2);
}

void SCustomRoundButton::MouseEnter(TMessage&) {
  survole_ = true;
  PaintBorder();
}

void SCustomRoundButton::MouseLeave(TMessage&) {
  survole_ = false;
  PaintBorder();
}

void SCustomRoundButton::MouseDown(TMouseButton button, TShiftState, int, int) {
  // Only the left button presses or releases the button. Releasing it also takes the focus when
  // the button can take it.
  if (button != mbLeft) return;
  enfonce_ = true;
  PaintBorder();
}

void SCustomRoundButton::MouseUp(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  enfonce_ = false;
  if (CanFocus()) SetFocus();
  PaintBorder();
}
