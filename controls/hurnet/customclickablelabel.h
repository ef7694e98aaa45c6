// SCustomClickableLabel: the windowed, focusable variant of the link label
// (see SCustomLightClickableLabel for the glyph strip). A left press takes
// the focus, OnClick comes on the left release or on the space bar's; the
// focused label shows a border in FocusColor; the caption is underlined
// while the pointer is over it, even when disabled.
//
// Once the label has a parent, each change of text measures the caption
// with the canvas's current font; with AutoSize (the label's own) the label
// is then Margin [+ Margin + frame width] [+ text width + Margin] wide and
// 2 x Margin + the larger of the glyph height and the measured text height
// high. Transparent is kept for the forms that set it; the painting does
// not use it.
//
// Abstract: the leaf SClickableLabel gives AutoBound, as doing nothing.
#pragma once

#include <memory>

#include "hurnet/buttoncontrol.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

class SCustomClickableLabel : public SButtonControl {
 public:
  explicit SCustomClickableLabel(vcl::TComponent* owner);
  ~SCustomClickableLabel() override;

  bool AutoSize() const { return autoSize_; }
  // Store; when true, AutoBounder().
  void SetAutoSize(bool value) override;
  bool Transparent() const { return transparent_; }
  // Store, repaint.
  void SetTransparent(bool value);
  int Margin() const { return margin_; }
  // When the value differs: store; with AutoSize, AutoBounder().
  void SetMargin(int margin);
  vcl::TBitmap* Glyph() const { return glyph_.get(); }
  // Copies the picture; AutoBounder() with AutoSize, else repaint.
  void SetGlyph(vcl::TBitmap* glyph);
  vcl::TColor TransparentColor() const { return transparentColor_; }
  // When the value differs: store, repaint.
  void SetTransparentColor(vcl::TColor color);
  // Only once placed in a parent.
  void AutoBounder();

 protected:
  void Paint() override;
  void TextChanged(vcl::TMessage& message) override;
  void VK_SPACE_Up() override;
  void VK_SPACE_Down() override;
  void BitmapChanged(vcl::TObject* sender);

  // Set by the leaf, which keeps it out of the setter.
  int margin_ = 0;

 private:
  bool autoSize_ = false;
  bool transparent_ = false;
  int largeurTexte_ = 0;
  int hauteurTexte_ = 0;
  std::unique_ptr<vcl::TBitmap> glyph_;
  vcl::TColor transparentColor_ = 16711935;
};
