// SListControl: the base of the package's scrolling lists. It owns the
// items (texts with objects), the current item (ItemIndex, -1 for none),
// the set of selected items with optional multi-selection, the key and
// mouse rules of selection, the Ctrl+C copy and a vertical scroll bar that
// exists only while the content is taller than ContentRect. Scroll
// positions are pixels of content hidden above ContentRect.
//
// Subclasses give the geometry (CalcListHeight sets ListHeight; RectIndex
// and IndexAt in content coordinates) and paint the items.
//
// Any change of Items empties the selection and raises OnItemsChanged.
// Out-of-range indices are ignored. The wheel scrolls by SmallChange
// without moving the current item. Ctrl+C raises OnCopy when set, else
// copies the current item's text; without a current item it does nothing.
// List controls show no hover or pressed state.
#pragma once

#include <memory>
#include <set>

#include "hurnet/smartcontrol.h"

namespace vcl {
class TStringList;
class TStrings;
}  // namespace vcl

class SScrollBar;

class SListControl : public SSmartControl {
 public:
  explicit SListControl(vcl::TComponent* owner);
  ~SListControl() override;

  const std::set<int>& Selection() const { return selection_; }
  int ItemIndex() const { return itemIndex_; }
  int TextLineHeight() const { return textLineHeight_; }
  int ListHeight() const { return listHeight_; }
  bool MultiSelect() const { return multiSelect_; }
  const vcl::TRect& BorderRect() const { return borderRect_; }
  const vcl::TRect& ContentRect() const { return contentRect_; }
  // The scroll bar while it exists, else null.
  SScrollBar* ScrollBar() const { return scrollBar_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor TopSelColor() const { return topSelColor_; }
  vcl::TColor BottomSelColor() const { return bottomSelColor_; }
  vcl::TColor BorderSelColor() const { return borderSelColor_; }
  vcl::TColor BgColor() const { return bgColor_; }
  vcl::TColor FontSelColor() const { return fontSelColor_; }
  // The settings handed to the scroll bar.
  int SBSpeed() const { return sbSpeed_; }
  vcl::TColor SBTopColor() const { return sbTopColor_; }
  vcl::TColor SBBottomColor() const { return sbBottomColor_; }
  vcl::TColor SBArrowColor() const { return sbArrowColor_; }
  vcl::TColor SBBorderColor() const { return sbBorderColor_; }
  vcl::TColor SBSurvolColor() const { return sbSurvolColor_; }
  vcl::TColor SBClickColor() const { return sbClickColor_; }
  vcl::TColor SBPathColor() const { return sbPathColor_; }

  virtual bool GetChecked(int index) const;
  virtual void SetChecked(int index, bool value);
  virtual void MouseWheel(vcl::TMessage& message);
  virtual void MouseWheelDown();
  virtual void MouseWheelUp();
  virtual void SetItems(vcl::TStrings* strings);
  virtual vcl::TStringList* GetItems() const { return items_.get(); }
  virtual void SetItemIndex(int index);
  virtual void ItemsChanged(vcl::TObject* sender);
  virtual void CalcListHeight() = 0;
  virtual void ScrollTo(int index);
  virtual void UpdateScrollBar();
  virtual void UpdateBorderRect();
  virtual void UpdateContentRect();
  virtual void ScrollBarChanged(vcl::TObject* sender);
  virtual void RectIndex(int index, vcl::TRect& rect) const = 0;
  virtual int IndexAt(int x, int y) const = 0;
  virtual int ScrollBarTop() const { return 0; }
  virtual void SetSBArrowColor(vcl::TColor color);
  virtual void SetSBPathColor(vcl::TColor color);
  virtual void SetSBTopColor(vcl::TColor color);
  virtual void SetSBBottomColor(vcl::TColor color);
  virtual void SetSBClickColor(vcl::TColor color);
  virtual void SetSBSurvolColor(vcl::TColor color);
  virtual void SetSBBorderColor(vcl::TColor color);
  virtual void SetSBSpeed(int speed);
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetBorderSelColor(vcl::TColor color);
  virtual void SetFontSelColor(vcl::TColor color);
  virtual void SetTopSelColor(vcl::TColor color);
  virtual void SetBottomSelColor(vcl::TColor color);
  virtual void SetBgColor(vcl::TColor color);
  virtual void SetMultiSelect(bool value);

  void SelChanged();
  void SelectNone();
  // Multi-selection lists only: everything, the last item current.
  void SelectAll();
  void ScrollToItemIndex() { ScrollTo(itemIndex_); }
  int SelectedCount() const { return static_cast<int>(selection_.size()); }
  void Sort();
  // Sorted, then each item equal to the one before it removed.
  void Unique();
  // The scroll position, 0 without a scroll bar.
  int ScrollPosition() const;

  void SetEnabled(bool value) override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(vcl::TMessage& message) override;

  vcl::TNotifyEvent OnSelChange;
  vcl::TNotifyEvent OnItemsChanged;
  vcl::TNotifyEvent OnCopy;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseEnter(vcl::TMessage& message) override;
  void FontChanged() override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void appliquePolice(vcl::TCanvas* canvas);

  std::set<int> selection_;
  int itemIndex_ = -1;
  int textLineHeight_ = 0;
  int listHeight_ = 0;
  vcl::TRect borderRect_;
  vcl::TRect contentRect_;

 private:
  void regleBarre();

  int sbSpeed_ = 0;
  vcl::TColor sbTopColor_ = 0;
  vcl::TColor sbBottomColor_ = 0;
  vcl::TColor sbArrowColor_ = 0;
  vcl::TColor sbBorderColor_ = 0;
  vcl::TColor sbSurvolColor_ = 0;
  vcl::TColor sbClickColor_ = 0;
  vcl::TColor sbPathColor_ = 0;
  vcl::TColor borderColor_ = 0;
  vcl::TColor topSelColor_ = 0;
  vcl::TColor bottomSelColor_ = 0;
  vcl::TColor borderSelColor_ = 0;
  vcl::TColor bgColor_ = 0;
  vcl::TColor fontSelColor_ = 0;
  std::unique_ptr<vcl::TStringList> items_;
  SScrollBar* scrollBar_ = nullptr;
  bool multiSelect_ = false;
};
