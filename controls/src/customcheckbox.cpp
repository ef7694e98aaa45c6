/*
 * Paints a check box control in three layers: a frame for the current interaction state, the box
 * with its mark, and the caption. The checked state toggles on mouse press or on release of the
 * space key. Each toggle goes through SetChecked, which raises OnChange only when the value
 * actually changes.
 */
#include "hurnet/customcheckbox.h"

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

namespace {


// Shared helper, so the frame, the box and the mark are all drawn as the same kind of rounded
// rectangle.
void bordure(TCanvas* c, int l, int t, int r, int b, TColor couleur) {
  sctrl::SRoundBorder bord;
  bord.Left = l;
  bord.Top = t;
  bord.Right = r;
  bord.Bottom = b;
  bord.Color = couleur;
  bord.Draw(c);
}

}  // namespace

SCustomCheckBox::SCustomCheckBox(TComponent* owner) : SButtonControl(owner) {}

SCustomCheckBox::~SCustomCheckBox() = default;

void SCustomCheckBox::SetCrossSize(int size) {
  crossSize_ = size;
  Invalidate();
}

void SCustomCheckBox::SetCrossColor(TColor color) {
  crossColor_ = color;
  Invalidate();
}

void SCustomCheckBox::SetCrossBorderColor(TColor color) {
  crossBorderColor_ = color;
  Invalidate();
}

void SCustomCheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // Checking draws the mark straight onto the canvas. Unchecking needs a full repaint to erase it.
  if (value) {
    PaintCross();
  } else {
    Invalidate();
  }
  OnChange(this);
}

void SCustomCheckBox::Paint() {
  PaintBorder();
  PaintCross();
  PaintText();
}

void SCustomCheckBox::PaintBorder() {
  TColor couleur;
  // Click takes priority, then hover, then focus. With none of them, no frame is drawn.
  if (Clicked()) {
    couleur = ClickColor();
  } else if (Survoled()) {
    couleur = SurvolColor();
  } else if (Focused()) {
    couleur = FocusColor();
  } else {
    return;
  }
  bordure(Canvas(), 0, 0, Width() - 1, Height() - 1, couleur);
}

void SCustomCheckBox::PaintCross() {
  TCanvas* c = Canvas();
  const int y = y0();
  // The box is inset 3 pixels from the left and starts at y0. The mark is inset two pixels inside
  // it and filled one pixel further in.
  bordure(c, 3, y, crossSize_ + 3, y + crossSize_, Enabled() ? crossBorderColor_ : clGray);
  if (!checked_) return;
  // A disabled mark is drawn in silver, while a disabled box border is drawn in gray.
  const TColor marque = Enabled() ? crossColor_ : clSilver;
  bordure(c, 5, y + 2, crossSize_ + 1, y + crossSize_ - 2, marque);
  c->Brush()->SetColor(marque);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect({6, y + 3, crossSize_ + 1, y + crossSize_ - 2});
}

void SCustomCheckBox::PaintText() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  TFont* f = c->Font();
  f->SetColor(Enabled() ? FontColor() : clSilver);
  f->SetSize(GetFontSize());
  f->SetName(FontName());
  f->SetStyle(FontStyles());
  const std::wstring texte = Caption();
  // The caption starts 5 pixels after the box's right edge at crossSize_ + 3, centred vertically.
  c->TextOut(crossSize_ + 8, (Height() - c->TextHeight(texte)) / 2, texte);
}

void SCustomCheckBox::VK_SPACE_Up() { Invalidate(); }

void SCustomCheckBox::VK_SPACE_Down() { Invalidate(); }

void SCustomCheckBox::AutoBound() {
  if (Parent() == nullptr) return;
  // Does nothing without a parent. The width is the box size, the caption width and 13 pixels of
  // spacing.
  SetWidth(crossSize_ + Canvas()->TextWidth(Caption()) + 13);
}

void SCustomCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Toggles before the inherited handler runs, so whatever that handler fires sees the new state.
  SetChecked(!checked_);
  SButtonControl::MouseDown(button, shift, x, y);
}

void SCustomCheckBox::KeyUp(WORD& key, TShiftState shift) {
  // Space toggles on release only; VK_SPACE_Down and VK_SPACE_Up merely repaint.
  if (key == zylwin::VK_SPACE) SetChecked(!checked_);
  SButtonControl::KeyUp(key, shift);
}
