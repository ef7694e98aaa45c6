/*
 * Draws a text label that can show a check box before its caption, toggles that mark on click, and
 * acts as one of a group of selected labels that share a parent. Each setter stores its value and
 * repaints only when the value changes, and Paint reads the fields fresh each time. AdjustSize and
 * Paint both push the control's font onto the canvas first, so measuring and drawing use the same
 * metrics. Click toggles the mark, then selects the label, which clears selection on its sibling
 * labels, and only then runs the inherited click handler.
 */
#include "hurnet/customcheckablelabel.h"

#include "hurnet/utils.h"
#include "vcl/controls/WinControl.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/user.h"

using namespace vcl;

namespace {

constexpr TColor kGrisClair = 15658734;  // RGB 238,238,238

// True only for a non-null component in the designer. Paint passes both the label and its possibly
// null parent, so the hover frame is never drawn at design time.
bool enConception(const TComponent* c) { return c != nullptr && c->ComponentState().Contains(csDesigning); }

}  // namespace

SCustomCheckableLabel::SCustomCheckableLabel(TComponent* owner) : SSmartLightControl(owner) {
  SetCursor(crHandPoint);
  TControlStyle style = ControlStyle();
  // With csDoubleClicks removed from the style, a quick second click arrives as another click, so
  // each click toggles the mark.
  style >> csDoubleClicks;
  SetControlStyle(style);
}

SCustomCheckableLabel::~SCustomCheckableLabel() = default;

namespace {

// Used by the colour and size setters. It assigns and repaints only when the value differs, so
// setting the same value again causes no redraw.
template <class T>
void change(SCustomCheckableLabel* l, T& champ, T valeur) {
  if (champ == valeur) return;
  champ = valeur;
  l->Invalidate();
}

}  // namespace

void SCustomCheckableLabel::SetSelTopColor(TColor color) { change(this, selTopColor_, color); }
void SCustomCheckableLabel::SetSelBottomColor(TColor color) { change(this, selBottomColor_, color); }
void SCustomCheckableLabel::SetSelBorderColor(TColor color) { change(this, selBorderColor_, color); }
void SCustomCheckableLabel::SetSurvolColor(TColor color) { change(this, survolColor_, color); }
void SCustomCheckableLabel::SetCrossColor(TColor color) { change(this, crossColor_, color); }
void SCustomCheckableLabel::SetCrossSize(int size) { change(this, crossSize_, size); }

void SCustomCheckableLabel::SetChecked(bool value) {
  // A label that is not checkable can never become checked, and such a call is silently ignored.
  if (!checkable_ || value == checked_) return;
  checked_ = value;
  Invalidate();
}

void SCustomCheckableLabel::SetCheckable(bool value) {
  if (value == checkable_) return;
  // Turning checking off clears the mark first, so a later SetCheckable(true) starts unchecked.
  if (!value && checked_) {
    checked_ = false;
    Invalidate();
  }
  checkable_ = value;
  // AdjustSize adds 19 pixels when checkable and 3 otherwise, so an auto-sized label is resized
  // here.
  if (TControl::AutoSize()) AdjustSize();
  Invalidate();
}

void SCustomCheckableLabel::SetSelected(bool value) {
  if (value == selected_) return;
  selected_ = value;
  // Only selecting touches the siblings. Every other checkable label under the same parent has its
  // flag cleared directly rather than through SetSelected, so no nested walk over the parent runs.
  if (value && Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* autre = dynamic_cast<SCustomCheckableLabel*>(Parent()->Controls(i));
      if (autre == nullptr || autre == this || !autre->selected_) continue;
      autre->selected_ = false;
      autre->Invalidate();
    }
  }
  Invalidate();
}

void SCustomCheckableLabel::Click() {
  if (Parent() != nullptr) zylwin::SetFocus(Parent()->Handle());
  if (checkable_) {
    checked_ = !checked_;
    Invalidate();
  }
  // The mark is toggled before selecting, so a click on an already selected label only toggles the
  // mark. The inherited Click runs last, so it sees the new checked_ and selected_ values.
  SetSelected(true);
  SSmartLightControl::Click();
}

void SCustomCheckableLabel::appliquePolice() {
  TFont* f = Canvas()->Font();
  f->SetSize(GetFontSize());
  f->SetName(FontName());
  f->SetStyle(FontStyles());
  // A disabled label draws its text in gray whatever FontColor is.
  f->SetColor(Enabled() ? FontColor() : clGray);
}

void SCustomCheckableLabel::AdjustSize() {
  if (ComponentState().Contains(csLoading)) return;
  appliquePolice();
  const std::wstring texte = Caption();
  // A caption 40 pixels wide gives a width of 59 when checkable, which leaves room for the box,
  // and 43 otherwise. The height is the text height plus 3.
  const int largeur = Canvas()->TextWidth(texte) + (checkable_ ? 19 : 3);
  SetBounds(Left(), Top(), largeur, Canvas()->TextHeight(texte) + 3);
}

void SCustomCheckableLabel::Paint() {
  const bool actif = Enabled();
  // When the label is disabled, every colour, including both gradient ends, is swapped for a fixed
  // gray.
  const TColor haut = actif ? selTopColor_ : kGrisClair;
  const TColor bas = actif ? selBottomColor_ : kGrisClair;
  const TColor bord = actif ? selBorderColor_ : clGray;
  const TColor croix = actif ? crossColor_ : clGray;
  TCanvas* c = Canvas();
  appliquePolice();
  // Right and bottom are the last pixel column and row drawn, hence the minus one.
  const TRect r(0, 0, Width() - 1, Height() - 1);
  const auto cadre = [c](int l, int t, int rr, int b, TColor couleur) {
    sctrl::SRoundBorder bordure;
    bordure.Left = l;
    bordure.Top = t;
    bordure.Right = rr;
    bordure.Bottom = b;
    bordure.Color = couleur;
    bordure.Draw(c);
  };
  if (selected_) {
    sctrl::SVertGradient(r, haut, bas).Draw(c);
    cadre(r.Left, r.Top, r.Right, r.Bottom, bord);
  }
  int x = 2;
  if (checkable_) {
    // The box is centred vertically: with Height 20 and crossSize_ 12, y0 is 4 and the box spans
    // rows 4 to 16.
    const int y0 = (Height() - crossSize_) / 2;
    cadre(2, y0, crossSize_ + 2, y0 + crossSize_, bord);
    if (checked_) {
      // The mark is an inner frame inset by 2 pixels, plus a filled rectangle one pixel further
      // in.
      cadre(4, y0 + 2, crossSize_, y0 + crossSize_ - 2, croix);
      c->Brush()->SetColor(croix);
      c->Brush()->SetStyle(bsSolid);
      c->FillRect({5, y0 + 3, crossSize_, y0 + crossSize_ - 2});
    }
    // When checkable, the text starts 8 pixels past the box size; otherwise it starts at x 2.
    x = crossSize_ + 8;
  }
  // bsClear keeps the selection gradient visible behind the text.
  c->Brush()->SetStyle(bsClear);
  const std::wstring texte = Caption();
  c->TextOut(x, (Height() - c->TextHeight(texte)) / 2, texte);
  // The hover frame is drawn last, over the gradient and the text.
  if (Survoled() && !enConception(this) && !enConception(Parent())) cadre(r.Left, r.Top, r.Right, r.Bottom, survolColor_);
}
