/*
 * Turns a check box into a radio button. Checking it unchecks every other radio button that shares
 * its parent and takes away their tab stop, so Tab reaches only the checked button of the group.
 * Its mark is a circle with a filled inner dot.
 */
#include "hurnet/customradiobutton.h"

#include "vcl/graphics/Canvas.h"

using namespace vcl;

SCustomRadioButton::SCustomRadioButton(TComponent* owner) : SCustomCheckBox(owner) {}

SCustomRadioButton::~SCustomRadioButton() = default;

void SCustomRadioButton::SetChecked(bool value) {
  // Unchecking affects only this button.
  if (!value) {
    SCustomCheckBox::SetChecked(false);
    return;
  }
  // Checking a button that is already checked does nothing.
  if (Checked()) return;
  SCustomCheckBox::SetChecked(true);
  SetTabStop(true);
  TWinControl* parent = Parent();
  if (parent == nullptr) return;
  // Siblings are found by type among the parent's direct children; other controls are skipped.
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* autre = dynamic_cast<SCustomRadioButton*>(parent->Controls(i));
    if (autre == nullptr || autre == this) continue;
    autre->SetChecked(false);
    autre->SetTabStop(false);
    autre->Invalidate();
  }
}

void SCustomRadioButton::Click() {
  SetChecked(true);
  SCustomCheckBox::Click();
}

void SCustomRadioButton::DoEnter() {
  // Only the button that holds the tab stop checks itself when it receives the focus.
  if (!TabStop()) return;
  SetChecked(true);
  SCustomCheckBox::DoEnter();
}

void SCustomRadioButton::PaintCross() {
  TCanvas* c = Canvas();
  const int y = y0();
  c->Pen()->SetColor(Enabled() ? CrossBorderColor() : 12632256);
  c->Brush()->SetStyle(bsClear);
  c->Ellipse(3, y, crossSize_ + 3, y + crossSize_);
  TColor interieur;
  // The dot uses CrossColor when checked and enabled, or while pressed. It takes one fixed colour
  // when unchecked and another when checked but disabled.
  if ((Checked() && Enabled()) || Clicked()) {
    interieur = CrossColor();
  } else if (!Checked()) {
    interieur = 16777215;
  } else {
    interieur = 8421504;
  }
  c->Pen()->SetColor(interieur);
  c->Brush()->SetColor(interieur);
  c->Brush()->SetStyle(bsSolid);
  c->Ellipse(5, y + 2, crossSize_ + 1, y + crossSize_ - 2);
}
