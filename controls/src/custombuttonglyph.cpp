/*
 * Shows a bitmap centred in a windowless button. The button gets a light fade and border while
 * hovered, and can fit its size to the bitmap. The control owns the bitmap and listens to its
 * OnChange, so any edit to the bitmap refits the control (when autosize is on) and repaints it.
 */
#include "hurnet/custombuttonglyph.h"

#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/wingui/gdi.h"

using namespace vcl;

SCustomButtonGlyph::SCustomButtonGlyph(TComponent* owner)
    : SSmartLightControl(owner), glyph_(std::make_unique<TBitmap>()) {
  SetCursor(crHandPoint);
  // From here on, every change to the bitmap reaches GlyphChanged.
  glyph_->OnChange = TNotifyEvent(this, &SCustomButtonGlyph::GlyphChanged);
}

// The handler is cleared here, before the bitmap member is destroyed, so the bitmap no longer
// calls back into the control.
SCustomButtonGlyph::~SCustomButtonGlyph() { glyph_->OnChange = nullptr; }

void SCustomButtonGlyph::SetGlyph(TBitmap* glyph) {
  // Assign copies the given bitmap into the owned one; the control keeps its own bitmap.
  glyph_->Assign(glyph);
  // The change handler is set again after Assign.
  glyph_->OnChange = TNotifyEvent(this, &SCustomButtonGlyph::GlyphChanged);
  if (autoSize_) AutoBounds();
}

void SCustomButtonGlyph::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  if (value) AutoBounds();
}

void SCustomButtonGlyph::SetTransparentColor(TColor color) {
  if (color == transparentColor_) return;
  transparentColor_ = color;
  Invalidate();
}

// The glyph plus two pixels on every side: a 16 x 16 glyph gives 20 x 20.
void SCustomButtonGlyph::AutoBounds() { SetBounds(Left(), Top(), glyph_->Width() + 4, glyph_->Height() + 4); }

void SCustomButtonGlyph::GlyphChanged(TObject*) {
  if (autoSize_) AutoBounds();
  Invalidate();
}

void SCustomButtonGlyph::Paint() {
  TCanvas* c = Canvas();
  // The fade and the border appear only while hovered and enabled. Otherwise only the glyph is
  // drawn, over whatever lies beneath.
  if (Survoled() && Enabled()) {
    // The fade reaches Width - 1 inclusive; the border drawn next covers that outer ring.
    sctrl::SVertGradient(TRect(1, 1, Width() - 1, Height() - 1), 15658734, 14540253).Draw(c);
    sctrl::SRoundBorder b;
    b.Right = Width() - 1;
    b.Bottom = Height() - 1;
    b.Color = Clicked() ? 65535 : 12632256;
    b.Draw(c);
  }
  const int l = glyph_->Width();
  const int h = glyph_->Height();
  // An empty bitmap draws nothing more.
  if (l <= 0 || h <= 0) return;
  // ColorToRGB turns a system colour constant into the plain RGB value that TransparentBlt
  // compares pixels against.
  zylwin::TransparentBlt(c->Handle(), (Width() - l) / 2, (Height() - h) / 2, l, h, glyph_->Canvas()->Handle(), 0, 0,
                         l, h, static_cast<zylwin::UINT>(ColorToRGB(transparentColor_)));
}
