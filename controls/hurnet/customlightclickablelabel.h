// SCustomLightClickableLabel: a windowless link-like label with an optional
// three-state picture, underlined while the pointer is over it (the forms'
// action links, the roll-up link of the group box). A click is the layer's:
// OnClick on a left release over the label.
//
// Glyph: a strip of three equal frames side by side: normal, disabled,
// hovered; the frame shown is one third of the strip, drawn at
// (Margin, Margin) without its TransparentColor pixels, the caption
// following it, single line, vertically centred; grey when disabled.
// With AutoSize (the label's own) the label is
// Margin [+ frame width + Margin] [+ text width + Margin] wide and
// 2 x Margin + the larger of the glyph and text heights high, from each
// change of text or of AutoSize.
#pragma once

#include <memory>

#include "hurnet/smartlightcontrol.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

class SCustomLightClickableLabel : public SSmartLightControl {
 public:
  explicit SCustomLightClickableLabel(vcl::TComponent* owner);
  ~SCustomLightClickableLabel() override;

  vcl::TBitmap* Glyph() const { return glyph_.get(); }
  // Copies the picture, repaints.
  void SetGlyph(vcl::TBitmap* glyph);
  int Margin() const { return margin_; }
  // When the value differs: store, repaint.
  void SetMargin(int margin);
  vcl::TColor TransparentColor() const { return transparentColor_; }
  // Store, repaint.
  void SetTransparentColor(vcl::TColor color);
  bool AutoSize() const { return autoSize_; }
  // When the value differs: store; when true, AutoBounder().
  void SetAutoSize(bool value) override;
  void AutoBounder();

 protected:
  void Paint() override;
  void TextChanged(vcl::TMessage& message) override;
  void BitmapChanged(vcl::TObject* sender);

 private:
  std::unique_ptr<vcl::TBitmap> glyph_;
  int margin_ = 2;
  vcl::TColor transparentColor_ = 16711935;
  bool autoSize_ = false;
};
