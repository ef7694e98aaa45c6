// SCustomCheckListBox: a list of rows shown by checkable labels, one per
// visible row, stacked inside the control's Margins, with a scroll bar on
// the right while the items outnumber the rows. Scrolling changes which
// items the labels show: the label of row r (its Tag) shows item r + the
// first row.
//
// The control's height snaps to whole rows of ItemHeight inside the
// margins (150 with margins of 3 and rows of 21 becomes 132: six rows).
//
// With MultiSelect the labels show check marks and the checked items are
// the Selection. The current item (ItemIndex, the first one at the start)
// shows the selected look, and moving it also checks the item it reaches.
// A click on a row makes it current and inverts its mark; Space inverts
// the current item's mark. Checks belong to the items: rebuilding the
// labels or scrolling keeps them, new Items clear them.
//
// The forms learn of changes through OnMouseDown and OnMouseUp, which a
// click on a row raises (left button, no shift, point 0,0) as a click
// elsewhere on the list does with its own arguments. OnSelChange is only
// published, never raised. Out-of-range indices are ignored.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "hurnet/smartcontrol.h"

namespace vcl {
class TStringList;
class TStrings;
}  // namespace vcl

class SCheckableLabel;
class SScrollBar;

class SCustomCheckListBox : public SSmartControl {
 public:
  explicit SCustomCheckListBox(vcl::TComponent* owner);
  ~SCustomCheckListBox() override;

  bool MultiSelect() const { return multiSelect_; }
  int ItemIndex() const { return itemIndex_; }
  const std::set<int>& Selection() const { return selection_; }
  int ItemHeight() const { return itemHeight_; }
  int FirstRow() const { return firstRow_; }
  int LastRow() const { return lastRow_; }
  int VisibleRows() const { return visibleRows_; }
  int LabelCount() const { return static_cast<int>(labels_.size()); }
  SScrollBar* ScrollBar() const { return scrollBar_; }
  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor SelTopColor() const { return selTopColor_; }
  vcl::TColor SelBottomColor() const { return selBottomColor_; }
  vcl::TColor SelBorderColor() const { return selBorderColor_; }
  vcl::TColor CrossColor() const { return crossColor_; }
  vcl::TColor SBPathColor() const { return sbPathColor_; }
  vcl::TColor BgColor() const { return bgColor_; }
  int CrossSize() const { return crossSize_; }

  // Copies the strings into Items (which clears the checks).
  virtual void SetItems(vcl::TStrings* strings);
  virtual vcl::TStringList* GetItems() const { return items_.get(); }
  // When changed: the labels follow; turning it off clears the checks.
  virtual void SetMultiSelect(bool value);
  // -1 only takes the selected look away. Otherwise the view scrolls to
  // show the item, which becomes current and is checked.
  virtual void SetItemIndex(int index);
  virtual bool GetChecked(int index) const;
  virtual void SetChecked(int index, bool value);
  // Ignored when <= 0 or unchanged; outside loading the height snaps
  // again and the labels are rebuilt.
  virtual void SetItemHeight(int value);
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetSelTopColor(vcl::TColor color);
  virtual void SetSelBottomColor(vcl::TColor color);
  virtual void SetSelBorderColor(vcl::TColor color);
  virtual void SetCrossColor(vcl::TColor color);
  virtual void SetSBPathColor(vcl::TColor color);
  virtual void SetCrossSize(int size);
  virtual void SetBgColor(vcl::TColor color);
  virtual int GetSelectedCount() const { return static_cast<int>(selection_.size()); }

  void ItemsChanged(vcl::TObject* sender);
  void ScrollBarChanged(vcl::TObject* sender);
  void DestroyLabels();
  void MouseWheel(vcl::TMessage& message);
  // The view one row up (first row > 0) / one row down (items below).
  void MouseWheelDown();
  void MouseWheelUp();
  // The view from item `first` on.
  void MoveView(int first);
  // Rebuilds the labels for the rows that fit, keeping the view.
  void MAJLabels();
  void AdjustScrollBar();
  void LabelClicked(vcl::TObject* sender);
  // The labels' texts, marks and selected look from the items.
  void MAJCaptionLabels();
  // The label of that row, or null.
  SCheckableLabel* Label(int row) const;
  void SetLabelsWidth(int width);
  void AdjustHeight();
  void SetLabelsCheckable(bool value);
  void SetLabelsHeight(int height);
  void SelectAll();
  void UnSelectAll();

  void SetEnabled(bool value) override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(vcl::TMessage& message) override;
  void SetSurvolColor(vcl::TColor color) override;
  void SetFontColor(vcl::TColor color) override;

  vcl::TNotifyEvent OnSelChange;

 protected:
  void Loaded() override;
  void CreateParams(vcl::TCreateParams& params) override;
  void Paint() override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseEnter(vcl::TMessage& message) override;
  void FontChanged() override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

 private:
  bool enChargement() const;
  // Snaps the height to whole rows and counts them; true when the rows
  // changed, the view then back at the top.
  bool recalculeLignes();
  // The first row kept within 0..count - visible rows, the last row after
  // it.
  void borneVue();
  // The scroll bar's position set without the view following it.
  void placeBarre(int position);


  std::unique_ptr<vcl::TStringList> items_;
  int firstRow_ = 0;
  int lastRow_ = 0;
  int visibleRows_ = 0;
  bool multiSelect_ = false;
  int itemIndex_ = 0;
  bool busy_ = false;
  bool reglageBarre_ = false;
  std::set<int> selection_;
  std::vector<SCheckableLabel*> labels_;
  int itemHeight_ = 21;
  vcl::TColor borderColor_ = 0;
  SScrollBar* scrollBar_ = nullptr;
  vcl::TColor selTopColor_ = 16773862;
  vcl::TColor selBottomColor_ = 16768959;
  vcl::TColor selBorderColor_ = 12164479;
  vcl::TColor crossColor_ = 32768;
  vcl::TColor sbPathColor_ = 16314865;
  vcl::TColor bgColor_ = 16777215;
  int crossSize_ = 11;
};
