// SCustomMagicList: a list of records drawn by the owner. A header band at
// the top (drawn through OnDrawHeader on the control's canvas), then rows
// of LineHeight pixels, of which one, the dropped-down row, can be opened
// to LineHeightDropDowned pixels to show more.
//
// For each visible row the control makes a fresh bitmap as wide as the
// content area (and as high as the row), pre-paints a selected row with a
// fixed pale-blue gradient and a grey frame, lets OnDrawItem draw into it
// and copies it to the screen. Without OnDrawItem only the background,
// the border and the header show.
//
// The dropped-down row is toggled by the E key and by a right click, which
// first makes the row under the pointer current (as a left click would),
// so that right-clicking another row moves the drop-down there. The
// dropped row does not follow the selection and survives a change of the
// items. Focus changes repaint nothing and raise no event.
#pragma once

#include "hurnet/listctrl.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

enum SMLIState { mlDropDowned, mlFocused, mlSelected, mlEnabled };
using SMLIOwnerDrawState = vcl::Set<SMLIState>;

using SMLOnDrawItem = vcl::Event<vcl::TObject*, vcl::TBitmap*, int, SMLIOwnerDrawState&>;
using SMLOnDrawHeader = vcl::Event<vcl::TObject*, vcl::TCanvas*>;

class SCustomMagicList : public SListControl {
 public:
  explicit SCustomMagicList(vcl::TComponent* owner);
  ~SCustomMagicList() override;

  int LineHeightDropDowned() const { return lineHeightDropDowned_; }
  int LineHeight() const { return lineHeight_; }
  int HeaderHeight() const { return headerHeight_; }
  bool Dropped() const { return dropped_; }
  // The dropped-down row, -1 when none.
  int DroppedRow() const { return droppedRow_; }

  virtual int FindFirstLine() const;
  virtual void SetLineHeightDropDowned(int value);
  virtual void SetLineHeight(int value);
  virtual void SetHeaderHeight(int value);

  // Toggles the drop-down of the current row, or moves it there.
  void ChangeDrop();

  void CalcListHeight() override;
  void RectIndex(int index, vcl::TRect& rect) const override;
  // y from the top of the content area.
  int IndexAt(int x, int y) const override;
  void UpdateBorderRect() override;
  void UpdateContentRect() override;
  int ScrollBarTop() const override { return headerHeight_; }
  void SetBgColor(vcl::TColor color) override;

  SMLOnDrawItem OnDrawItem;
  SMLOnDrawHeader OnDrawHeader;

 protected:
  virtual void PaintBorder();
  virtual void PaintHeader();
  virtual void PaintItems();
  virtual void PaintLine(int index);
  virtual void PaintLineToBmp(int index, vcl::TBitmap* bitmap);
  virtual void PaintLineToScreen(vcl::TBitmap* bitmap, const vcl::TRect& rect, bool selected);
  virtual void PaintSel(vcl::TBitmap* bitmap);
  void Paint() override;
  void FontChanged() override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  int lineHeightDropDowned_ = 40;
  int lineHeight_ = 20;
  bool dropped_ = false;
  int droppedRow_ = -1;
  int headerHeight_ = 0;
};
