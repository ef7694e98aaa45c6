/*
 * Shows the strings of an owned TStringList in contentRect_, which is inset inside borderRect_. A
 * vertical scroll bar is created when the list is taller than the content area and destroyed when
 * it fits. Selection is kept as itemIndex_, the current item, plus the set selection_; in
 * single-select mode selection_ holds only the current item. Any change to the items reruns the
 * scroll bar layout and clears the selection. Mouse clicks, the wheel and keys all act through
 * SetItemIndex, SetChecked and the bar's position. The bar's colors and speed are stored in fields
 * and reapplied whenever it is updated, because it can be recreated.
 */
#include "hurnet/listctrl.h"

#include <algorithm>

#include "hurnet/scrollbar.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

SListControl::SListControl(TComponent* owner) : SSmartControl(owner), items_(std::make_unique<TStringList>()) {
  // Every change to the strings routes to ItemsChanged.
  items_->OnChange = TNotifyEvent(this, &SListControl::ItemsChanged);
}

SListControl::~SListControl() {
  // Detaches the handler so that later changes to the list, while the control is being torn down,
  // no longer call back into it.
  items_->OnChange = nullptr;
  // The scroll bar is created without an owner, so the list frees it here.
  delete scrollBar_;
  scrollBar_ = nullptr;
}

void SListControl::CreateParams(TCreateParams& params) {
  SSmartControl::CreateParams(params);
  // Clips the child scroll bar out of the list's own painting.
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

void SListControl::appliquePolice(TCanvas* c) {
  c->Font()->SetColor(FontColor());
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
  c->Font()->SetName(FontName());
}

// Returns 0 without a bar, so row offsets still work when everything fits.
int SListControl::ScrollPosition() const { return scrollBar_ != nullptr ? scrollBar_->Position() : 0; }

// ------------------------------------------------------------- selection

bool SListControl::GetChecked(int index) const {
  if (index < 0 || index >= items_->Count()) return false;
  // In single-select mode, only the current item counts as checked.
  if (!multiSelect_) return index == itemIndex_;
  return selection_.count(index) != 0;
}

void SListControl::SetChecked(int index, bool value) {
  if (index < 0 || index >= items_->Count()) return;
  if (value) {
    selection_.insert(index);
    // Checking also makes the item current. In single-select mode, SetItemIndex then clears the
    // other entries, unless the item was already current.
    SetItemIndex(index);
  } else {
    // Unchecking leaves itemIndex_ as it is, even when the unchecked item is the current one.
    selection_.erase(index);
  }
  Invalidate();
  // When SetItemIndex changed the current item, SelChanged has already fired once, so it fires
  // twice in that case.
  SelChanged();
}

void SListControl::SetItemIndex(int index) {
  // -1 is accepted and means no current item. It leaves selection_ untouched.
  if (index < -1 || index >= items_->Count() || index == itemIndex_) return;
  itemIndex_ = index;
  if (index != -1) {
    if (!multiSelect_) selection_.clear();
    selection_.insert(index);
  }
  Invalidate();
  SelChanged();
}

void SListControl::SelChanged() { OnSelChange(this); }

void SListControl::SelectNone() {
  // With an empty selection_ nothing happens, and itemIndex_ keeps its value too.
  if (selection_.empty()) return;
  selection_.clear();
  itemIndex_ = -1;
  Invalidate();
  SelChanged();
}

void SListControl::SelectAll() {
  if (!multiSelect_) return;
  for (int i = 0; i < items_->Count(); ++i) selection_.insert(i);
  // The last item becomes current.
  if (items_->Count() > 0) itemIndex_ = items_->Count() - 1;
  Invalidate();
  SelChanged();
}

void SListControl::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  multiSelect_ = value;
  // Leaving multi-select mode empties selection_ without repainting or notifying, and keeps
  // itemIndex_.
  if (!value) selection_.clear();
}

// ------------------------------------------------------------------ items

void SListControl::SetItems(TStrings* strings) {
  items_->Assign(strings);
  Invalidate();
}

void SListControl::ItemsChanged(TObject*) {
  // The bar is updated first, for the new list height. The selection is then cleared, because old
  // indices may no longer point to the same strings.
  UpdateScrollBar();
  SelectNone();
  Invalidate();
  OnItemsChanged(this);
}

void SListControl::Sort() { items_->Sort(); }

void SListControl::Unique() {
  if (items_->Count() < 2) return;
  // Sorting makes duplicates adjacent. For example, b, a, b becomes a, b, b, and the loop then
  // removes index 2.
  items_->Sort();
  const TNotifyEvent notification = items_->OnChange;
  // No ItemsChanged runs for the deletions themselves, so the scroll bar and the selection are not
  // refreshed by them.
  items_->OnChange = nullptr;
  // Walks backward so each deletion shifts only items that were already checked.
  for (int i = items_->Count() - 1; i >= 1; --i) {
    if (items_->Strings(i) == items_->Strings(i - 1)) items_->Delete(i);
  }
  items_->OnChange = notification;
}

// --------------------------------------------------------------- geometry

void SListControl::SetBounds(int left, int top, int width, int height) {
  SSmartControl::SetBounds(left, top, width, height);
  UpdateBorderRect();
  UpdateScrollBar();
}

void SListControl::UpdateBorderRect() {
  // With a bar, the border stops 3 pixels left of it. For width 150 and a 16-pixel bar, droite is
  // 131; without a bar it is 149.
  const int droite = scrollBar_ != nullptr ? Width() - scrollBar_->Width() - 3 : Width() - 1;
  borderRect_ = TRect(0, 0, droite, Height() - 1);
  UpdateContentRect();
}

void SListControl::UpdateContentRect() {
  // For border right 131 and bottom 99, the content area is (4, 4, 128, 96).
  contentRect_ = TRect(4, 4, borderRect_.Right - 3, borderRect_.Bottom - 3);
  CalcListHeight();
}

void SListControl::regleBarre() {
  SScrollBar* b = scrollBar_;
  b->SetArrowColor(sbArrowColor_);
  b->SetTopColor(sbTopColor_);
  b->SetBottomColor(sbBottomColor_);
  b->SetClickColor(sbClickColor_);
  b->SetSurvolColor(sbSurvolColor_);
  b->SetBorderColor(sbBorderColor_);
  b->SetPathColor(sbPathColor_);
  b->SetSpeed(sbSpeed_);
}

void SListControl::UpdateScrollBar() {
  CalcListHeight();
  const int h = contentRect_.Bottom - contentRect_.Top;
  // The bar is needed only when the rows are taller than the content area.
  if (h >= listHeight_) {
    if (scrollBar_ != nullptr) {
      SScrollBar* b = scrollBar_;
      // The pointer is cleared before deletion, so UpdateBorderRect widens the border to the full
      // width.
      scrollBar_ = nullptr;
      delete b;
      UpdateBorderRect();
    }
    return;
  }
  if (scrollBar_ == nullptr) {
    // Owned by the list, freed by it before the layer frees its children.
    scrollBar_ = new SScrollBar(nullptr);
    scrollBar_->SetAlignWithMargins(true);
    scrollBar_->Margins()->SetBounds(0, ScrollBarTop(), 0, 0);
    scrollBar_->SetAlign(alRight);
    scrollBar_->SetPosition(0);
    // Runs once scrollBar_ is set, so the border shrinks to make room for the new bar.
    UpdateBorderRect();
    scrollBar_->SetParent(this);
    scrollBar_->OnChange = TNotifyEvent(this, &SListControl::ScrollBarChanged);
    scrollBar_->SetEnabled(Enabled());
  }
  // The range covers only the hidden part. For h = 92 and listHeight_ = 200, Max is 108 and the
  // page is 92.
  scrollBar_->SetMax(listHeight_ - h);
  scrollBar_->SetPageSize(h);
  scrollBar_->SetMin(0);
  scrollBar_->SetSmallChange(textLineHeight_);
  // A large change moves one page minus one line, so one line stays visible.
  scrollBar_->SetLargeChange(h - textLineHeight_);
  // Reapplies the stored colors and speed, which a freshly created bar would lack.
  regleBarre();
}

void SListControl::ScrollTo(int index) {
  if (scrollBar_ == nullptr) return;
  TRect r;
  RectIndex(index, r);
  const int h = contentRect_.Bottom - contentRect_.Top;
  const int p = scrollBar_->Position();
  // Scrolls as little as possible. For h = 92 and position 0, an item spanning 100 to 115 sets the
  // position to 23; an item above the window aligns its top instead.
  if (r.Bottom > p + h) {
    scrollBar_->SetPosition(r.Bottom - h);
  } else if (r.Top < p) {
    scrollBar_->SetPosition(r.Top);
  }
}

void SListControl::ScrollBarChanged(TObject*) { Invalidate(); }

void SListControl::FontChanged() {
  if (Parent() != nullptr) {
    appliquePolice(Canvas());
    // The text "pP" has both tall and descending letters, so its height is used as the row step.
    // It is measured only once a parent gives a canvas.
    textLineHeight_ = Canvas()->TextHeight(L"pP");
    UpdateScrollBar();
  }
  SSmartControl::FontChanged();
}

// ---------------------------------------------------------------- setters

#define HURNET_SB_SETTER(Nom, champ, appel)      \
  void SListControl::Nom(TColor valeur) {        \
    champ = valeur;                              \
    if (scrollBar_ != nullptr) scrollBar_->appel(valeur); \
    Invalidate();                                \
  }
// Each setter stores the value for regleBarre and forwards it to any existing bar. Unlike the
// other setters, these have no equality check.
HURNET_SB_SETTER(SetSBArrowColor, sbArrowColor_, SetArrowColor)
HURNET_SB_SETTER(SetSBPathColor, sbPathColor_, SetPathColor)
HURNET_SB_SETTER(SetSBTopColor, sbTopColor_, SetTopColor)
HURNET_SB_SETTER(SetSBBottomColor, sbBottomColor_, SetBottomColor)
HURNET_SB_SETTER(SetSBClickColor, sbClickColor_, SetClickColor)
HURNET_SB_SETTER(SetSBSurvolColor, sbSurvolColor_, SetSurvolColor)
HURNET_SB_SETTER(SetSBBorderColor, sbBorderColor_, SetBorderColor)
#undef HURNET_SB_SETTER

void SListControl::SetSBSpeed(int speed) {
  sbSpeed_ = speed;
  if (scrollBar_ != nullptr) scrollBar_->SetSpeed(speed);
  Invalidate();
}

void SListControl::SetBorderColor(TColor color) {
  borderColor_ = color;
  Invalidate();
}
void SListControl::SetBorderSelColor(TColor color) {
  borderSelColor_ = color;
  Invalidate();
}
void SListControl::SetFontSelColor(TColor color) {
  fontSelColor_ = color;
  Invalidate();
}
void SListControl::SetTopSelColor(TColor color) {
  topSelColor_ = color;
  Invalidate();
}
void SListControl::SetBottomSelColor(TColor color) {
  bottomSelColor_ = color;
  Invalidate();
}
void SListControl::SetBgColor(TColor color) {
  bgColor_ = color;
  Invalidate();
}

void SListControl::SetEnabled(bool value) {
  SSmartControl::SetEnabled(value);
  // A bar created later takes its enabled state from the list when it is made.
  if (scrollBar_ != nullptr) scrollBar_->SetEnabled(value);
}

// ------------------------------------------------------------------ mouse

void SListControl::MouseLeave(TMessage&) {}
void SListControl::MouseEnter(TMessage&) {}
void SListControl::MouseUp(TMouseButton, TShiftState, int, int) {}

void SListControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  SSmartControl::MouseDown(button, shift, x, y);
  // Clears the pressed flag the base MouseDown may have set.
  enfonce_ = false;  // no pressed look
  // Clicks above or below the content area are ignored. y is made relative to the content area for
  // IndexAt.
  if (button != mbLeft || y < contentRect_.Top || y > contentRect_.Bottom) return;
  const int i = IndexAt(x, y - contentRect_.Top);
  if (!multiSelect_) {
    SetItemIndex(i);
  } else if (shift.Contains(ssCtrl)) {
    SetChecked(i, !GetChecked(i));
  } else if (shift.Contains(ssShift)) {
    const int n = items_->Count();
    // The range is clamped to valid items. With itemIndex_ = -1 and i = 3, items 0 to 3 are added;
    // itemIndex_ itself does not change.
    const int de = std::max(0, std::min(itemIndex_, i));
    const int a = std::min(n - 1, std::max(itemIndex_, i));
    for (int k = de; k <= a; ++k) selection_.insert(k);
    Invalidate();
    SelChanged();
  } else {
    // A plain click in multi-select mode replaces the whole selection with the clicked item.
    SelectNone();
    SetChecked(i, true);
  }
}

void SListControl::WndProc(TMessage& message) {
  if (message.Msg == zylwin::WM_GETDLGCODE) {
    // Asks the dialog manager to pass arrow keys on, so KeyDown receives them instead of focus
    // moving away.
    message.Result = zylwin::DLGC_WANTARROWS;
    return;
  }
  if (message.Msg == zylwin::WM_MOUSEWHEEL) {
    // The wheel is handled here alone; the base WndProc never sees it.
    MouseWheel(message);
    return;
  }
  SSmartControl::WndProc(message);
}

void SListControl::MouseWheel(TMessage& message) {
  const int delta = zylwin::GET_WHEEL_DELTA_WPARAM(message.WParam);
  if (delta < 0) {
    MouseWheelDown();
  } else if (delta > 0) {
    MouseWheelUp();
  }
}

void SListControl::MouseWheelDown() {
  if (scrollBar_ == nullptr || scrollBar_->Position() >= scrollBar_->Max()) return;
  // Each wheel notch scrolls one small change, which is one text line.
  scrollBar_->SetPosition(scrollBar_->Position() + scrollBar_->SmallChange());
}

void SListControl::MouseWheelUp() {
  if (scrollBar_ == nullptr || scrollBar_->Position() <= scrollBar_->Min()) return;
  scrollBar_->SetPosition(scrollBar_->Position() - scrollBar_->SmallChange());
}

// ------------------------------------------------------------------- keys

void SListControl::KeyDown(WORD& key, TShiftState shift) {
  // The layer's key-down processing is not run: no OnKeyDown.
  const int n = items_->Count();
  const int h = contentRect_.Bottom - contentRect_.Top;
  // Lines per page: h = 92 with a 15-pixel line gives 6. If no line height has been measured,
  // paging moves by 1.
  const int p = textLineHeight_ > 0 ? h / textLineHeight_ : 1;
  auto vide = [&] {
    // In multi-select mode, keyboard navigation narrows the selection to the target item.
    if (multiSelect_) selection_.clear();
  };
  auto va = [&](int i) {
    vide();
    // Emptied, the selection must take the item again even when it stays
    // current.
    if (i == itemIndex_ && i >= 0) {
      // Re-adds the current item directly, because SetItemIndex returns early when the index is
      // unchanged.
      selection_.insert(i);
      Invalidate();
      SelChanged();
    } else {
      SetItemIndex(i);
    }
    ScrollTo(itemIndex_);
  };
  switch (key) {
    case zylwin::VK_ESCAPE: SelectNone(); return;
    // Page Up from item 3 with p = 6 lands on 0.
    case zylwin::VK_PRIOR: va(itemIndex_ - p <= 0 ? 0 : itemIndex_ - p); return;
    case zylwin::VK_NEXT: va(itemIndex_ + p < n ? itemIndex_ + p : n - 1); return;
    case zylwin::VK_END:
      // Does nothing when already at or past the last item.
      if (itemIndex_ + 1 >= n) return;
      va(n - 1);
      return;
    case zylwin::VK_HOME:
      if (itemIndex_ <= 0) return;
      va(0);
      return;
    case zylwin::VK_UP:
      if (itemIndex_ <= 0) return;
      va(itemIndex_ - 1);
      return;
    case zylwin::VK_DOWN:
      if (itemIndex_ >= n - 1) return;
      va(itemIndex_ + 1);
      return;
    // Any A key-down selects all, with or without Ctrl. SelectAll itself does nothing outside
    // multi-select mode.
    case 'A': SelectAll(); return;
    case 'C':
      if (!shift.Contains(ssCtrl)) return;
      // A set OnCopy replaces the default, which copies only the current item's text.
      if (OnCopy) {
        OnCopy(this);
      } else if (itemIndex_ >= 0 && itemIndex_ < n) {
        Clipboard()->SetAsText(items_->Strings(itemIndex_));
      }
      return;
    default: return;
  }
}
