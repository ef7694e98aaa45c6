// SCustomButtonGlyph: a windowless picture button (the close and icon
// buttons of the forms' title bars, the host's tool buttons).
//
// The whole Glyph is drawn centred at its own size, leaving out the pixels
// of TransparentColor (fuchsia by default). While the pointer is over the
// enabled button a pale grey fade and a border (yellow while pressed,
// silver otherwise) show behind it. A click is the layer's: OnClick on a
// left release over the button. With AutoSize the button is the glyph's
// size + 4 each way, from every change of the glyph.
#pragma once

#include <memory>

#include "hurnet/smartlightcontrol.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

class SCustomButtonGlyph : public SSmartLightControl {
 public:
  explicit SCustomButtonGlyph(vcl::TComponent* owner);
  ~SCustomButtonGlyph() override;

  vcl::TBitmap* Glyph() const { return glyph_.get(); }
  // Copies the picture, then AutoBounds() with AutoSize.
  void SetGlyph(vcl::TBitmap* glyph);
  // The control's own automatic sizing (not the layer's).
  bool AutoSize() const { return autoSize_; }
  // When the value differs: store; when true, AutoBounds().
  void SetAutoSize(bool value) override;
  vcl::TColor TransparentColor() const { return transparentColor_; }
  // When the value differs: store, repaint.
  void SetTransparentColor(vcl::TColor color);
  // Width = glyph width + 4, Height = glyph height + 4.
  void AutoBounds();

 protected:
  void Paint() override;
  // The glyph changed: AutoBounds() with AutoSize, then repaint.
  void GlyphChanged(vcl::TObject* sender);

 private:
  std::unique_ptr<vcl::TBitmap> glyph_;
  bool autoSize_ = false;
  vcl::TColor transparentColor_ = 16711935;
};
