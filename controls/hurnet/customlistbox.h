// SCustomListBox: a list of rows of LineHeight pixels. Each visible row is
// drawn into one off-screen bitmap, reused from row to row and never
// cleared, by OnDrawItem when set or else by PaintItem (a blue fade and a
// border for the selected row, the text shifted right by the indent), and
// the bitmap's visible part is copied to the canvas.
#pragma once

#include <memory>

#include "hurnet/listctrl.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

struct SOwnerDrawState {
  bool Selected = false;
  bool Enabled = false;
};

using SOnDrawItem = vcl::Event<vcl::TObject*, vcl::TBitmap*, int, SOwnerDrawState&>;

class SCustomListBox : public SListControl {
 public:
  explicit SCustomListBox(vcl::TComponent* owner);
  ~SCustomListBox() override;

  int LineHeight() const { return lineHeight_; }
  int Indent() const { return indent_; }
  void SetIndent(int value) { indent_ = value; }
  virtual void SetLineHeight(int value);

  void CalcListHeight() override;
  void RectIndex(int index, vcl::TRect& rect) const override;
  int IndexAt(int x, int y) const override;

  SOnDrawItem OnDrawItem;

 protected:
  virtual void PaintBackground();
  virtual void PaintBorder();
  virtual void PaintItem(vcl::TBitmap* bitmap, int index, SOwnerDrawState& state);
  void Paint() override;
  void FontChanged() override;

 private:
  int lineHeight_ = 15;
  int indent_ = 0;
  std::unique_ptr<vcl::TBitmap> ligne_;
};
