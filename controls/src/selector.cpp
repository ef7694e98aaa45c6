/*
 * A base for controls that show one value between a left and a right arrow button. The constructor
 * creates both buttons, docks them to the sides and sends their clicks to Prev and Next, as the
 * Left and Right keys also do; both only raise OnChange. The border, fade, arrow, hover and click
 * colours are stored on the buttons, and the getters read them back from the left one. PaintValue
 * fills the client area with bgColor_, centres the given text and marks focus with dotted lines.
 */
#include "hurnet/selector.h"

#include "hurnet/arrowspeedbutton.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

constexpr TColor kRouge = 255;
// Passed to each arrow button's SetSpeed; the arrow-button tests show that a Speed above zero
// makes a held button click repeatedly.
constexpr int kRepetition = 500;

}  // namespace

SSelector::SSelector(TComponent* owner) : SSmartControl(owner) {
  SetBounds(Left(), Top(), 150, 19);
  // Both buttons are owned by this control and are also deleted in the destructor.
  precedent_ = new SArrowSpeedButton(this);
  precedent_->SetWay(wLeft);
  precedent_->SetAlign(alLeft);
  precedent_->SetSpeed(kRepetition);
  precedent_->OnClick = TNotifyEvent(this, &SSelector::Prev);
  precedent_->SetParent(this);
  suivant_ = new SArrowSpeedButton(this);
  suivant_->SetWay(wRight);
  suivant_->SetAlign(alRight);
  suivant_->SetSpeed(kRepetition);
  suivant_->OnClick = TNotifyEvent(this, &SSelector::Next);
  suivant_->SetParent(this);
}

SSelector::~SSelector() {
  delete suivant_;
  delete precedent_;
}

// Both only raise OnChange with this control as sender, so the handler is not told which direction
// was asked for.
void SSelector::Next(TObject*) { OnChange(this); }
void SSelector::Prev(TObject*) { OnChange(this); }

void SSelector::PrendFocus() {
  if (CanFocus()) SetFocus();
}

void SSelector::SetBorderColor(TColor color) {
  precedent_->SetBorderColor(color);
  suivant_->SetBorderColor(color);
}
void SSelector::SetTopColor(TColor color) {
  precedent_->SetTopColor(color);
  suivant_->SetTopColor(color);
}
void SSelector::SetBottomColor(TColor color) {
  precedent_->SetBottomColor(color);
  suivant_->SetBottomColor(color);
}
void SSelector::SetArrowColor(TColor color) {
  precedent_->SetArrowColor(color);
  suivant_->SetArrowColor(color);
}
// The hover and click colours are kept in the base as well as on both buttons; the other colours
// live only on the buttons.
void SSelector::SetSurvolColor(TColor color) {
  SSmartControl::SetSurvolColor(color);
  precedent_->SetSurvolColor(color);
  suivant_->SetSurvolColor(color);
}
void SSelector::SetClickColor(TColor color) {
  SSmartControl::SetClickColor(color);
  precedent_->SetClickColor(color);
  suivant_->SetClickColor(color);
}

// The background is the selector's own; it repaints only when the value actually differs.
void SSelector::SetBgColor(TColor color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  Invalidate();
}

// Each getter reads the left button; the setters above always give both buttons the same value.
TColor SSelector::GetBorderColor() const { return precedent_->BorderColor(); }
TColor SSelector::GetTopColor() const { return precedent_->TopColor(); }
TColor SSelector::GetBottomColor() const { return precedent_->BottomColor(); }
TColor SSelector::GetArrowColor() const { return precedent_->ArrowColor(); }
TColor SSelector::GetSurvolColor() const { return precedent_->SurvolColor(); }
TColor SSelector::GetClickColor() const { return precedent_->ClickColor(); }

// The base handles the message first; then WM_GETDLGCODE's answer is replaced with
// DLGC_WANTARROWS, so the arrow keys reach KeyDown instead of moving focus.
void SSelector::WndProc(TMessage& message) {
  SSmartControl::WndProc(message);
  if (message.Msg == zylwin::WM_GETDLGCODE) message.Result = zylwin::DLGC_WANTARROWS;
}

// Left goes to Prev and Right to Next; other keys are ignored and key is left unchanged.
void SSelector::KeyDown(WORD& key, TShiftState) {
  if (key == zylwin::VK_LEFT) {
    Prev(this);
  } else if (key == zylwin::VK_RIGHT) {
    Next(this);
  }
}

void SSelector::PaintValue(const std::wstring& text) {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(bgColor_);
  c->FillRect(ClientRect());
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
  c->Font()->SetColor(FontColor());
  // A clear brush keeps the text from painting its own background over the fill.
  c->Brush()->SetStyle(bsClear);
  // Centred: with Width 150 and a text 40 pixels wide, x = (150 - 40) / 2 = 55; the same is done
  // for the height.
  c->TextOut((Width() - c->TextWidth(text)) / 2, (Height() - c->TextHeight(text)) / 2, text);
  c->Pen()->SetStyle(psDot);
  // Dotted lines along the top and bottom edges, one pixel in from each end, are kRouge when
  // focused and silver otherwise; the pen is set back to solid afterwards.
  c->Pen()->SetColor(Focused() ? kRouge : clSilver);
  c->MoveTo(1, 0);
  c->LineTo(Width() - 2, 0);
  c->MoveTo(1, Height() - 1);
  c->LineTo(Width() - 2, Height() - 1);
  c->Pen()->SetStyle(psSolid);
}
