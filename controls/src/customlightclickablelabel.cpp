/*
 * Clickable label that can show an icon, taken from a strip of three frames, in front of its text.
 * Each frame is a third of the bitmap's width: frame 0 is shown normally, frame 1 when disabled
 * and frame 2 when hovered. A change to the glyph bitmap calls BitmapChanged, which repaints. With
 * auto-size, AutoBounder sets the size to margins around one icon frame and the text.
 */
#include "hurnet/customlightclickablelabel.h"

#include <algorithm>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/wingui/gdi.h"

using namespace vcl;

SCustomLightClickableLabel::SCustomLightClickableLabel(TComponent* owner)
    : SSmartLightControl(owner), glyph_(std::make_unique<TBitmap>()) {
  glyph_->OnChange = TNotifyEvent(this, &SCustomLightClickableLabel::BitmapChanged);
}

// The glyph's change handler is cleared so the bitmap cannot call back into the label after its
// destructor starts.
SCustomLightClickableLabel::~SCustomLightClickableLabel() { glyph_->OnChange = nullptr; }

void SCustomLightClickableLabel::SetGlyph(TBitmap* glyph) {
  glyph_->Assign(glyph);
  Invalidate();
}

void SCustomLightClickableLabel::SetMargin(int margin) {
  if (margin == margin_) return;
  margin_ = margin;
  Invalidate();
}

void SCustomLightClickableLabel::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  Invalidate();
}

void SCustomLightClickableLabel::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  if (value) AutoBounder();
}

void SCustomLightClickableLabel::BitmapChanged(TObject*) { Invalidate(); }

void SCustomLightClickableLabel::TextChanged(TMessage& message) {
  SSmartLightControl::TextChanged(message);
  if (autoSize_) AutoBounder();
}

void SCustomLightClickableLabel::AutoBounder() {
  TCanvas* c = Canvas();
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetName(FontName());
  c->Font()->SetStyle(FontStyles());
  const std::wstring texte = Caption();
  int largeur = margin_;
  // Example: glyph 48 by 16, margin 2, text 40 wide gives width 2 + 16 + 2 + 40 + 2 = 62; each
  // part adds its own margin.
  if (glyph_->Height() != 0) largeur += glyph_->Width() / 3 + margin_;
  if (!texte.empty()) largeur += c->TextWidth(texte) + margin_;
  // Height is the taller of icon and text, plus a margin above and below.
  const int hauteur = 2 * margin_ + std::max(glyph_->Height(), c->TextHeight(texte));
  SetBounds(Left(), Top(), largeur, hauteur);
}

void SCustomLightClickableLabel::Paint() {
  TCanvas* c = Canvas();
  int x = margin_;
  // Frame choice: disabled wins over hover.
  const int image = !Enabled() ? 1 : (Survoled() ? 2 : 0);
  if (glyph_->Height() != 0) {
    const int cadre = glyph_->Width() / 3;
    // TransparentBlt copies the chosen third of the strip, leaving out pixels of the transparent
    // colour.
    zylwin::TransparentBlt(c->Handle(), margin_, margin_, cadre, glyph_->Height(), glyph_->Canvas()->Handle(),
                           image * cadre, 0, cadre, glyph_->Height(),
                           static_cast<zylwin::UINT>(ColorToRGB(transparentColor_)));
    x += margin_ + cadre;
  }
  TFont* f = c->Font();
  f->SetColor(Enabled() ? FontColor() : 8421504);
  f->SetName(FontName());
  f->SetSize(GetFontSize());
  TFontStyles styles = FontStyles();
  // Hovering underlines the text, but only while the label is enabled.
  if (Survoled() && Enabled()) styles << fsUnderline;
  f->SetStyle(styles);
  c->Brush()->SetStyle(bsClear);
  // The text starts after the icon frame and its margin, and is centred vertically in the label.
  TRect zone(x, 0, Width() - 1, Height() - 1);
  c->DrawText(Caption(), zone, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}
