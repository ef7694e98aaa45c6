/*
 * Draws a captioned rounded frame that hosts child controls and can carry a roll-up link that
 * hides and shows those children. UpdateBorderRect works out the frame rectangle from the
 * control's size, the caption's text height and the link's position. AdjustClientRect then keeps
 * aligned children inside that frame, and SetBounds, caption changes and font changes all rebuild
 * it. GereEnrouleur creates or destroys the link when the roll-up option changes. Clicking the
 * link toggles between Enroule and Deroule: each hides or shows every child except the link,
 * relabels the link and fires OnResize.
 */
#include "hurnet/customgroupbox.h"

#include <algorithm>

#include "hurnet/lightclickablelabel.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

// csAcceptsControls lets other controls be placed inside the box as its children.
SCustomGroupBox::SCustomGroupBox(TComponent* owner) : SSmartControl(owner) {
  TControlStyle style = ControlStyle();
  style << csAcceptsControls;
  SetControlStyle(style);
}

SCustomGroupBox::~SCustomGroupBox() {
  // The link is created with no owner in GereEnrouleur, so the box itself must free it.
  delete lien_;
  lien_ = nullptr;
}

void SCustomGroupBox::SetRound(int round) {
  round_ = round;
  Invalidate();
}

void SCustomGroupBox::SetBorderColor(TColor color) {
  borderColor_ = color;
  Invalidate();
}

void SCustomGroupBox::UpdateBorderRect() {
  // Right and bottom are one less than the size so the frame's last line stays inside the control.
  bordure_ = TRect(0, 0, Width() - 1, Height() - 1);
  const std::wstring texte = Caption();
  // Without a caption, or before the box has a parent, the frame starts at the very top.
  if (!texte.empty() && Parent() != nullptr) {
    TFont* f = Canvas()->Font();
    f->SetSize(GetFontSize());
    f->SetName(FontName());
    // Example: a caption 13 pixels high puts the frame's top at 16, leaving 3 pixels below the
    // text.
    bordure_.Top += Canvas()->TextHeight(texte) + 3;
  }
  // The roll-up link stands in the top right corner, above the frame: its
  // margins make it a pixel taller than the caption's band.
  if (lien_ != nullptr && lien_->Visible()) bordure_.Top = std::max(bordure_.Top, lien_->Top() + lien_->Height());
  // The aligned children lie inside the frame.
  Realign();
  Invalidate();
}

void SCustomGroupBox::AdjustClientRect(TRect& rect) {
  SSmartControl::AdjustClientRect(rect);
  // Children start one pixel inside the frame's left and top lines and never pass its right or
  // bottom edge.
  rect.Left = std::max(rect.Left, bordure_.Left + 1);
  rect.Top = std::max(rect.Top, bordure_.Top + 1);
  rect.Right = std::min(rect.Right, bordure_.Right);
  rect.Bottom = std::min(rect.Bottom, bordure_.Bottom);
  // A frame smaller than the base rectangle collapses the client area to an empty rectangle rather
  // than an inverted one.
  if (rect.Right < rect.Left) rect.Right = rect.Left;
  if (rect.Bottom < rect.Top) rect.Bottom = rect.Top;
}

void SCustomGroupBox::SetBounds(int left, int top, int width, int height) {
  SSmartControl::SetBounds(left, top, width, height);
  // The base call runs first so that Width and Height are already new when the frame and the link
  // position are worked out.
  UpdateBorderRect();
  MoveEnrouleur();
}

void SCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  const std::wstring texte = Caption();
  // The caption is drawn from x equal to the corner radius and from y 0, inside the band that
  // UpdateBorderRect reserved above the frame.
  if (!texte.empty()) c->TextOut(round_, 0, texte);
  c->Pen()->SetColor(borderColor_);
  c->Brush()->SetStyle(bsClear);
  c->RoundRect(bordure_.Left, bordure_.Top, bordure_.Right, bordure_.Bottom, round_, round_);
}

void SCustomGroupBox::MouseLeave(TMessage&) {}

void SCustomGroupBox::MouseEnter(TMessage&) {}

void SCustomGroupBox::TextChanged(TMessage&) { UpdateBorderRect(); }

void SCustomGroupBox::FontChanged() {
  SSmartControl::FontChanged();
  TFont* f = Canvas()->Font();
  f->SetColor(FontColor());
  f->SetName(FontName());
  f->SetStyle(FontStyles());
  f->SetSize(GetFontSize());
  UpdateBorderRect();
}

// ------------------------------------------------------------------ roll-up

void SCustomGroupBox::SetEnroulable(bool value) {
  // Repeating the same value does nothing, so no second link is created and no absent link is
  // deleted.
  if (value == enroulable_) return;
  enroulable_ = value;
  GereEnrouleur();
}

void SCustomGroupBox::GereEnrouleur() {
  if (enroulable_) {
    if (lien_ != nullptr) return;
    // No owner is given; the else branch and the destructor delete this link.
    lien_ = new SLightClickableLabel(nullptr);
    lien_->SetName(L"Enrouleur");
    lien_->SetCaption(L"Enrouler");
    lien_->SetParent(this);
    lien_->SetAutoSize(true);
    lien_->OnClick = TNotifyEvent(this, &SCustomGroupBox::ClicEnrouleur);
    // The link is placed before the frame is rebuilt, because UpdateBorderRect reads the link's
    // Top and Height.
    MoveEnrouleur();
    UpdateBorderRect();
  } else {
    delete lien_;
    lien_ = nullptr;
    // Without the link, the frame top falls back to the caption band alone.
    UpdateBorderRect();
  }
}

void SCustomGroupBox::MoveEnrouleur() {
  if (lien_ == nullptr) return;
  lien_->SetTop(0);
  lien_->SetLeft(Width() - lien_->Width() - 1);
}

void SCustomGroupBox::ClicEnrouleur(TObject*) {
  if (enroule_) {
    Deroule();
  } else {
    Enroule();
  }
}

void SCustomGroupBox::Enroule() {
  enroule_ = true;
  HideControls();
  if (lien_ != nullptr) lien_->SetCaption(L"Dérouler");
  MoveEnrouleur();
  // Only listeners are notified here; neither method changes the box's own size.
  OnResize(this);
}

void SCustomGroupBox::Deroule() {
  enroule_ = false;
  ShowControls();
  if (lien_ != nullptr) lien_->SetCaption(L"Enrouler");
  MoveEnrouleur();
  OnResize(this);
}

void SCustomGroupBox::HideControls() {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // The link is skipped so it stays visible and can be clicked to unroll.
    if (c != lien_) c->Hide();
  }
}

void SCustomGroupBox::ShowControls() {
  for (int i = ControlCount() - 1; i >= 0; --i) {
    TControl* c = Controls(i);
    if (c != lien_) c->Show();
  }
}
