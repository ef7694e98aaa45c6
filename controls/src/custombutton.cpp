/*
 * Paints a push button. A vertical fade sits behind a rounded border, with a caption centred over
 * it. A double inner ring shows the pressed, hovered or focused state. Paint draws these layers in
 * that order. The space-bar hooks from SButtonControl redraw just the rings right away, without a
 * full repaint. AutoBound widens the button to fit its caption.
 */
#include "hurnet/custombutton.h"

#include <algorithm>

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

constexpr TColor kGrisInactif = 14540253;  // RGB 221,221,221

}  // namespace

SCustomButton::SCustomButton(TComponent* owner) : SButtonControl(owner) {
  TControlStyle style = ControlStyle();
  // csOpaque is removed because SRoundBorder leaves the four corner pixels unpainted, so the
  // parent must show through there.
  style >> csOpaque;
  SetControlStyle(style);
}

SCustomButton::~SCustomButton() = default;

void SCustomButton::SetTopColor(TColor color) {
  // Unlike the colour setters elsewhere, these always repaint, even when the value is the same.
  topColor_ = color;
  Invalidate();
}

void SCustomButton::SetBottomColor(TColor color) {
  bottomColor_ = color;
  Invalidate();
}

void SCustomButton::SetBorderColor(TColor color) {
  borderColor_ = color;
  Invalidate();
}

void SCustomButton::Paint() {
  PaintBackground();
  PaintBorder();
  PaintCenterCaption();
  // The inner ring is drawn last, over the caption area's edges, and only when the button is
  // pressed, hovered or focused.
  if (Clicked() || Survoled() || Focused()) PaintInnerBorder();
}

void SCustomButton::PaintBackground() {
  TColor haut = topColor_;
  TColor bas = bottomColor_;
  // Here the pressed state wins over the disabled one: the swapped fade is shown even when the
  // button is disabled.
  if (Clicked()) {
    std::swap(haut, bas);
  } else if (!Enabled()) {
    haut = bas = kGrisInactif;
  }
  sctrl::SVertGradient(TRect(1, 1, Width() - 2, Height() - 2), haut, bas).Draw(Canvas());
}

void SCustomButton::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Left = 0;
  b.Top = 0;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = Enabled() ? borderColor_ : clGray;
  b.Draw(Canvas());
}

void SCustomButton::PaintCenterCaption() {
  TCanvas* c = Canvas();
  // A clear brush keeps TextOut from painting a box over the fade.
  c->Brush()->SetStyle(bsClear);
  TFont* f = c->Font();
  f->SetColor(Enabled() ? FontColor() : clGray);
  // GetFontSize gives the size scaled to the control's density, not the stored one.
  f->SetSize(GetFontSize());
  f->SetName(FontName());
  f->SetStyle(FontStyles());
  const std::wstring texte = Caption();
  // Centred by its measured extent: on a 75 x 21 button, a caption 35 wide and 13 high starts at
  // (20, 4).
  c->TextOut((Width() - c->TextWidth(texte)) / 2, (Height() - c->TextHeight(texte)) / 2, texte);
}

void SCustomButton::PaintInnerBorder() {
  // The colour is chosen in order of precedence: pressed, then hovered, then the focus colour.
  TColor couleur = FocusColor();
  if (Clicked()) {
    couleur = ClickColor();
  } else if (Survoled()) {
    couleur = SurvolColor();
  }
  // Margins 0 and 1 give a ring two pixels thick, made of the outer outline plus the ring just
  // inside it.
  for (int marge : {0, 1}) {
    sctrl::SRoundBorder b;
    b.Left = marge;
    b.Top = marge;
    b.Right = Width() - 1 - marge;
    b.Bottom = Height() - 1 - marge;
    b.Color = couleur;
    b.Draw(Canvas());
  }
}

// KeyDown has already set the pressed state, so PaintInnerBorder picks the click colour. The
// outline is drawn first in the border colour.
void SCustomButton::VK_SPACE_Down() {
  sctrl::SRoundBorder b;
  b.Left = 0;
  b.Top = 0;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = borderColor_;
  b.Draw(Canvas());
  PaintInnerBorder();
}

// The pressed state has already been cleared, so the ring goes back to the hover or focus colour.
void SCustomButton::VK_SPACE_Up() { PaintInnerBorder(); }

void SCustomButton::AutoBound() {
  // Without a parent the canvas cannot measure text.
  if (Parent() == nullptr) return;
  // The width is the caption width plus 20, but never less than 75. A caption 80 wide gives 100.
  const int largeur = std::max(Canvas()->TextWidth(Caption()) + 20, 75);
  // With a right anchor, Left moves by the old width minus the new one, so the right edge stays
  // put.
  if (Anchors().Contains(akRight)) SetLeft(Left() + Width() - largeur);
  SetWidth(largeur);
}
