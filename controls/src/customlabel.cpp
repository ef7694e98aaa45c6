/*
 * Text label that paints its caption with DrawText, can size itself to fit that text, and can
 * stick to a buddy control. getFormat turns the single-line, word-break and alignment settings
 * into DrawText flags, and both Paint and AutoBounder use it, so measuring and drawing agree.
 * SetBuddy registers the label with the buddy through addBuddy and removeBuddy. AutoPos places the
 * label beside, above or below the buddy's bounds, and BuddyMoved and followBuddy re-run it.
 * leaveBuddy lets the buddy drop the link from its side.
 */
#include "hurnet/customlabel.h"

#include "hurnet/smartcontrol.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"

using namespace vcl;

SCustomLabel::SCustomLabel(TComponent* owner) : SSmartLightControl(owner) {}

SCustomLabel::~SCustomLabel() {
  // Unregistering keeps the buddy from holding a pointer to the destroyed label.
  if (buddy_ != nullptr) buddy_->removeBuddy(this);
}

void SCustomLabel::SetBgColor(TColor color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  Invalidate();
}

void SCustomLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void SCustomLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  // Only turning auto-size on resizes the label; turning it off keeps the current size.
  if (value) AutoBounder();
}

void SCustomLabel::SetAlignment(SAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Invalidate();
}

void SCustomLabel::SetMonoLigne(bool value) {
  if (value == monoLigne_) return;
  monoLigne_ = value;
  if (autoSize_) AutoBounder();
  Invalidate();
}

void SCustomLabel::SetCoupeMots(bool value) {
  if (value == coupeMots_) return;
  coupeMots_ = value;
  if (autoSize_) AutoBounder();
  Invalidate();
}

unsigned SCustomLabel::getFormat() const {
  // Single-line text is never wrapped; otherwise words wrap, and DT_EDITCONTROL is added only when
  // wrapping and word cutting are both on.
  unsigned format = monoLigne_ ? DT_SINGLELINE : DT_WORDBREAK;
  if (!monoLigne_ && coupeMots_) format |= DT_EDITCONTROL;
  if (alignment_ == aCenter) format |= DT_CENTER;
  if (alignment_ == aRight) format |= DT_RIGHT;
  return format;
}

std::wstring SCustomLabel::GetChaine() const { return Caption(); }

void SCustomLabel::SetChaine(const std::wstring& text) { SetCaption(text); }

void SCustomLabel::Clear() { SetCaption(L""); }

// ----------------------------------------------------------------- painting

void SCustomLabel::Paint() {
  TCanvas* c = Canvas();
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  if (transparent_) {
    c->Brush()->SetStyle(bsClear);
  } else {
    c->Brush()->SetColor(bgColor_);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect({0, 0, Width(), Height()});
  }
  // A disabled label uses a fixed grey instead of its font colour.
  c->Font()->SetColor(Enabled() ? FontColor() : 12632256);
  TRect zone = c->ClipRect();
  c->DrawText(Caption(), zone, getFormat());
}

void SCustomLabel::FontChanged() {
  TFont* f = Canvas()->Font();
  f->SetName(FontName());
  f->SetSize(GetFontSize());
  f->SetColor(FontColor());
  f->SetStyle(FontStyles());
  if (autoSize_) AutoBounder();
  OnChange(this);
  Invalidate();
}

void SCustomLabel::TextChanged(TMessage&) {
  if (autoSize_) AutoBounder();
  if (buddy_ != nullptr) AutoPos();
  Invalidate();
  OnChange(this);
}

void SCustomLabel::AutoBounder() {
  TRect r = ClientRect();
  // DT_CALCRECT makes DrawText measure only: r comes back sized to the text, starting from the
  // client width so wrapping matches painting.
  Canvas()->DrawText(Caption(), r, getFormat() | DT_CALCRECT);
  SetBounds(Left(), Top(), r.Width(), r.Height());
  // A new size changes where the label must sit next to its buddy, so it is placed again.
  if (buddy_ != nullptr) AutoPos();
}

// ------------------------------------------------------------------ buddies

void SCustomLabel::SetBuddy(SSmartControl* buddy) {
  if (buddy == buddy_) return;
  // The old buddy is released before the new one is stored, so no control keeps the label twice.
  if (buddy_ != nullptr) buddy_->removeBuddy(this);
  buddy_ = buddy;
  if (buddy == nullptr) return;
  buddy->addBuddy(this);
  AutoPos();
}

void SCustomLabel::leaveBuddy(SSmartControl* buddy) {
  // A notice from a control that is no longer the buddy is ignored.
  if (buddy == buddy_) buddy_ = nullptr;
}

void SCustomLabel::SetBuddySpacing(int spacing) {
  if (spacing == buddySpacing_) return;
  buddySpacing_ = spacing;
  AutoPos();
}

void SCustomLabel::SetBuddyPos(SBuddyPos pos) {
  if (pos == buddyPos_) return;
  buddyPos_ = pos;
  AutoPos();
}

void SCustomLabel::BuddyMoved(TObject*) { AutoPos(); }

void SCustomLabel::followBuddy() { AutoPos(); }

void SCustomLabel::AutoPos() {
  if (buddy_ == nullptr) return;
  const TRect b = buddy_->BoundsRect();
  const int s = buddySpacing_;
  int gauche = Left();
  int haut = Top();
  // Any position not matched below leaves Left and Top as they are.
  switch (buddyPos_) {
    case bpLeft:
      gauche = b.Left - Width() - s;
      // Example: buddy top 10, buddy height 21, label height 13 gives top 10 + 8/2 = 14, centring
      // the label on the buddy.
      haut = b.Top + (b.Height() - Height()) / 2;
      break;
    case bpRight:
      gauche = b.Left + b.Width() + s;
      haut = b.Top + (b.Height() - Height()) / 2;
      break;
    case bpAbove:
      gauche = b.Left;
      haut = b.Top - Height() - s;
      break;
    case bpBelow:
      gauche = b.Left;
      haut = b.Top + b.Height() + s;
      break;
  }
  SetLeft(gauche);
  SetTop(haut);
}
