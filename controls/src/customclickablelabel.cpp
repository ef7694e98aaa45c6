/*
 * Draws a clickable label made of an optional image and a caption. While the mouse is over it, the
 * caption is underlined and another image frame is shown. The bitmap is a strip of three equal
 * frames: normal, disabled and hovered. Every change of image, margin or text either resizes the
 * control through AutoBounder when auto-sizing is on, or just repaints it.
 */
#include "hurnet/customclickablelabel.h"

#include <algorithm>

#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/wingui/gdi.h"

using namespace vcl;

SCustomClickableLabel::SCustomClickableLabel(TComponent* owner)
    : SButtonControl(owner), glyph_(std::make_unique<TBitmap>()) {
  // Edits made to the bitmap in place also reach BitmapChanged.
  glyph_->OnChange = TNotifyEvent(this, &SCustomClickableLabel::BitmapChanged);
}

// Detached so that the bitmap, destroyed after this body, no longer calls BitmapChanged.
SCustomClickableLabel::~SCustomClickableLabel() { glyph_->OnChange = nullptr; }

void SCustomClickableLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  if (value) AutoBounder();
}

void SCustomClickableLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void SCustomClickableLabel::SetMargin(int margin) {
  if (margin == margin_) return;
  margin_ = margin;
  if (autoSize_) AutoBounder();
}

void SCustomClickableLabel::SetGlyph(TBitmap* glyph) {
  glyph_->Assign(glyph);
  if (autoSize_) {
    AutoBounder();
  } else {
    Invalidate();
  }
}

void SCustomClickableLabel::SetTransparentColor(TColor color) {
  if (color == transparentColor_) return;
  transparentColor_ = color;
  Invalidate();
}

void SCustomClickableLabel::BitmapChanged(TObject*) {
  if (autoSize_) {
    AutoBounder();
  } else {
    Invalidate();
  }
}

void SCustomClickableLabel::VK_SPACE_Up() {}

void SCustomClickableLabel::VK_SPACE_Down() {}

void SCustomClickableLabel::TextChanged(TMessage&) {
  // Text metrics come from the canvas, so nothing happens without a parent. The measured sizes are
  // cached for AutoBounder.
  if (Parent() == nullptr) return;
  const std::wstring texte = Caption();
  hauteurTexte_ = Canvas()->TextHeight(texte);
  largeurTexte_ = Canvas()->TextWidth(texte);
  if (autoSize_) {
    AutoBounder();
  } else {
    Invalidate();
  }
}

void SCustomClickableLabel::AutoBounder() {
  if (Parent() == nullptr) return;
  int largeur = margin_;
  // With margin 4, a bitmap 48 wide and text 50 wide, the width is 4 + (4 + 16) + (50 + 4) = 78.
  // The height is twice the margin plus the taller of the image and the text.
  if (glyph_->Height() != 0) largeur += margin_ + glyph_->Width() / 3;
  if (!Caption().empty()) largeur += largeurTexte_ + margin_;
  SetBounds(Left(), Top(), largeur, 2 * margin_ + std::max(glyph_->Height(), hauteurTexte_));
}

void SCustomClickableLabel::Paint() {
  TCanvas* c = Canvas();
  int x = margin_;
  // Frame 0 is normal, 1 disabled and 2 hovered; the disabled frame wins over hover.
  const int image = !Enabled() ? 1 : (Survoled() ? 2 : 0);
  if (glyph_->Height() != 0) {
    const int cadre = glyph_->Width() / 3;
    // Copies one third of the strip, treating pixels of transparentColor_ as see-through.
    zylwin::TransparentBlt(c->Handle(), margin_, margin_, cadre, glyph_->Height(), glyph_->Canvas()->Handle(),
                           image * cadre, 0, cadre, glyph_->Height(),
                           static_cast<zylwin::UINT>(ColorToRGB(transparentColor_)));
    // The text starts after the image and a second margin.
    x = 2 * margin_ + cadre;
  }
  TFont* f = c->Font();
  f->SetColor(Enabled() ? FontColor() : 8421504);
  f->SetName(FontName());
  f->SetSize(GetFontSize());
  TFontStyles styles = FontStyles();
  if (Survoled()) styles << fsUnderline;
  f->SetStyle(styles);
  c->Brush()->SetStyle(bsClear);
  TRect zone(x, 0, Width() - 1, Height() - 1);
  // The caption is drawn on one line, centred vertically in the space left of the image's right
  // edge.
  c->DrawText(Caption(), zone, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (Focused()) {
    sctrl::SRoundBorder b;
    b.Right = Width() - 1;
    b.Bottom = Height() - 1;
    b.Color = FocusColor();
    b.Draw(c);
  }
}
