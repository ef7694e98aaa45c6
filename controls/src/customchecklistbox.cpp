/*
 * Shows a scrollable list of strings through a pool of checkable labels, one per visible row. The
 * pool's captions are rewritten as the view scrolls instead of being recreated. Each label's Tag
 * is its row in the view, so its item index is Tag plus firstRow_. Checked items are a set of item
 * indices and the current item is itemIndex_, and MAJCaptionLabels copies both onto the labels.
 * The height is snapped to whole rows, which fixes visibleRows_. MAJLabels rebuilds the pool when
 * rows or items change, and the scroll bar shows only when items outnumber rows.
 */
#include "hurnet/customchecklistbox.h"

#include <algorithm>

#include "hurnet/checkablelabel.h"
#include "hurnet/scrollbar.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

namespace {

constexpr TColor kGrisCoches = 8421504;

}  // namespace

SCustomCheckListBox::SCustomCheckListBox(TComponent* owner)
    : SSmartControl(owner), items_(std::make_unique<TStringList>()) {
  // Any change to the strings clears the checked set and rebuilds the labels through ItemsChanged.
  items_->OnChange = TNotifyEvent(this, &SCustomCheckListBox::ItemsChanged);
  // Owned by the list, freed by it before the layer frees its children.
  scrollBar_ = new SScrollBar(nullptr);
  scrollBar_->SetAlign(alRight);
  scrollBar_->SetVisible(false);
  scrollBar_->SetTopColor(selTopColor_);
  scrollBar_->SetBottomColor(selBottomColor_);
  scrollBar_->SetBorderColor(selBorderColor_);
  scrollBar_->SetPathColor(sbPathColor_);
  // Parented to the list, so the bar is laid out inside it along the right edge.
  scrollBar_->SetParent(this);
  scrollBar_->OnChange = TNotifyEvent(this, &SCustomCheckListBox::ScrollBarChanged);
  SetSurvolColor(9094655);
}

SCustomCheckListBox::~SCustomCheckListBox() {
  // Detached first, so that changes to the strings while the object is torn down no longer reach
  // ItemsChanged.
  items_->OnChange = nullptr;
  DestroyLabels();
  delete scrollBar_;
  scrollBar_ = nullptr;
}

void SCustomCheckListBox::CreateParams(TCreateParams& params) {
  SSmartControl::CreateParams(params);
  // Child windows are excluded from the list's own painting, so Paint's background fill does not
  // cover the labels and the bar.
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

bool SCustomCheckListBox::enChargement() const { return ComponentState().Contains(csLoading); }

void SCustomCheckListBox::Loaded() {
  SSmartControl::Loaded();
  // The row height may have been read after the bounds.
  recalculeLignes();
  MAJLabels();
}

// ------------------------------------------------------------------ items

void SCustomCheckListBox::SetItems(TStrings* strings) {
  items_->Assign(strings);
  // Installed again after Assign, so later edits of the strings still reach ItemsChanged.
  items_->OnChange = TNotifyEvent(this, &SCustomCheckListBox::ItemsChanged);
}

void SCustomCheckListBox::ItemsChanged(TObject*) {
  // busy_ keeps a nested change notification from re-entering while the labels are rebuilt.
  if (busy_) return;
  busy_ = true;
  // Checked entries are positions, so any change to the strings drops them all.
  selection_.clear();
  // The current item stays on an item when the list gets shorter.
  const int n = items_->Count();
  // With 5 items and itemIndex_ 7, the index becomes 4. An emptied list leaves it at 0.
  if (itemIndex_ >= n) itemIndex_ = n > 0 ? n - 1 : 0;
  // While loading, the labels wait for Loaded.
  if (!enChargement()) MAJLabels();
  busy_ = false;
}

// -------------------------------------------------------------- selection

bool SCustomCheckListBox::GetChecked(int index) const {
  // Out-of-range indices always read as unchecked.
  return index >= 0 && index < items_->Count() && selection_.count(index) != 0;
}

void SCustomCheckListBox::SetChecked(int index, bool value) {
  // Out-of-range indices are ignored. Each call refreshes every visible label, so SelectAll and
  // UnSelectAll refresh once per item.
  if (index < 0 || index >= items_->Count()) return;
  if (value) {
    selection_.insert(index);
  } else {
    selection_.erase(index);
  }
  MAJCaptionLabels();
}

void SCustomCheckListBox::SelectAll() {
  for (int i = 0; i < items_->Count(); ++i) SetChecked(i, true);
}

void SCustomCheckListBox::UnSelectAll() {
  for (int i = 0; i < items_->Count(); ++i) SetChecked(i, false);
}

void SCustomCheckListBox::SetMultiSelect(bool value) {
  if (value == multiSelect_) return;
  multiSelect_ = value;
  // Labels show boxes only in multi-select mode, and leaving that mode drops every mark.
  SetLabelsCheckable(value);
  if (!value) selection_.clear();
  MAJCaptionLabels();
}

void SCustomCheckListBox::SetItemIndex(int index) {
  if (index == -1) {
    // Label finds no label for rows outside the pool, so clearing the current item only touches a
    // label that is in view.
    if (SCheckableLabel* l = Label(itemIndex_ - firstRow_); l != nullptr) l->SetSelected(false);
    itemIndex_ = -1;
    return;
  }
  if (index < -1 || index == itemIndex_ || index >= items_->Count()) return;
  if (visibleRows_ > 0) {
    // Scrolls just enough to show the item. With 5 visible rows, index 12 below the view makes
    // firstRow_ 8, which puts it on the last row. An index above the view becomes the first row.
    if (index > lastRow_) {
      MoveView(index - visibleRows_ + 1);
    } else if (index < firstRow_) {
      MoveView(index);
    }
  }
  itemIndex_ = index;
  // Making an item current also adds it to the checked set, and nothing here removes earlier ones.
  selection_.insert(index);
  MAJCaptionLabels();
}

// ------------------------------------------------------------------ view

void SCustomCheckListBox::borneVue() {
  // Keeps firstRow_ between 0 and the last start that still fills the view. With 20 items and 5
  // rows that range is 0 to 15, and with fewer items than rows it is 0.
  const int premierMax = std::max(0, items_->Count() - visibleRows_);
  firstRow_ = std::clamp(firstRow_, 0, premierMax);
  lastRow_ = firstRow_ + visibleRows_ - 1;
}

void SCustomCheckListBox::placeBarre(int position) {
  // reglageBarre_ tells ScrollBarChanged that the move came from the list itself, so the move does
  // not feed back into firstRow_.
  reglageBarre_ = true;
  scrollBar_->SetPosition(position);
  reglageBarre_ = false;
}

void SCustomCheckListBox::ScrollBarChanged(TObject*) {
  if (reglageBarre_) return;
  // A move made on the bar sets the view directly. The bar's range of 0 to items minus rows keeps
  // the view within the items.
  firstRow_ = scrollBar_->Position();
  lastRow_ = firstRow_ + visibleRows_ - 1;
  MAJCaptionLabels();
}

void SCustomCheckListBox::MoveView(int first) {
  firstRow_ = first;
  // The first row is clamped, then mirrored on the bar, and only then are the captions refreshed.
  borneVue();
  placeBarre(firstRow_);
  MAJCaptionLabels();
}

void SCustomCheckListBox::MouseWheel(TMessage& message) {
  const int delta = zylwin::GET_WHEEL_DELTA_WPARAM(message.WParam);
  // A positive delta calls MouseWheelDown, which moves the view one row toward the first item. A
  // negative delta moves it one row toward the end.
  if (delta > 0) {
    MouseWheelDown();
  } else if (delta < 0) {
    MouseWheelUp();
  }
}

void SCustomCheckListBox::MouseWheelDown() {
  if (firstRow_ > 0) MoveView(firstRow_ - 1);
}

void SCustomCheckListBox::MouseWheelUp() {
  // Stops once the last item is on the last row.
  if (lastRow_ < items_->Count() - 1) MoveView(firstRow_ + 1);
}

void SCustomCheckListBox::AdjustScrollBar() {
  const int n = items_->Count();
  // The bar's range of 0 to n - visibleRows_ matches the bounds borneVue applies to firstRow_.
  const bool utile = n > visibleRows_;
  reglageBarre_ = true;
  if (utile) {
    scrollBar_->SetMin(0);
    scrollBar_->SetMax(n - visibleRows_);
    scrollBar_->SetPageSize(visibleRows_);
    scrollBar_->SetSmallChange(1);
    scrollBar_->SetLargeChange(visibleRows_);
  }
  // The position is set even when the bar stays hidden, still under the guard, so ScrollBarChanged
  // ignores it.
  scrollBar_->SetPosition(firstRow_);
  reglageBarre_ = false;
  scrollBar_->SetVisible(utile);
  // Labels fill the inner width, minus the bar's width and 3 pixels when the bar shows.
  const int largeur = Width() - Margins()->Left() - Margins()->Right() - (utile ? scrollBar_->Width() + 3 : 0);
  SetLabelsWidth(largeur);
  Invalidate();
}

// ----------------------------------------------------------------- labels

SCheckableLabel* SCustomCheckListBox::Label(int row) const {
  // Linear search by Tag. It returns null for any row without a label, including negative rows.
  for (SCheckableLabel* l : labels_) {
    if (l->Tag() == row) return l;
  }
  return nullptr;
}

void SCustomCheckListBox::DestroyLabels() {
  std::vector<SCheckableLabel*> labels;
  // labels_ is emptied before any label is deleted, so nothing that runs during the deletions
  // finds those labels in it.
  labels.swap(labels_);
  for (SCheckableLabel* l : labels) {
    l->SetParent(nullptr);
    delete l;
  }
}

void SCustomCheckListBox::MAJLabels() {
  DestroyLabels();
  borneVue();
  // One label per visible row, or fewer for a short list. borneVue runs first, so firstRow_ + r is
  // always a valid item.
  const int n = std::min(visibleRows_, items_->Count());
  for (int r = 0; r < n; ++r) {
    auto* l = new SCheckableLabel(nullptr);
    // Row r sits at the top margin plus r times the row height. Its width is set afterwards by
    // AdjustScrollBar.
    l->SetBounds(Margins()->Left(), Margins()->Top() + r * itemHeight_, l->Width(), itemHeight_);
    l->SetCaption(items_->Strings(firstRow_ + r));
    l->SetCheckable(multiSelect_);
    // The Tag holds the row in the view, not the item index.
    l->SetTag(r);
    l->OnClick = TNotifyEvent(this, &SCustomCheckListBox::LabelClicked);
    l->SetSelTopColor(selTopColor_);
    l->SetSelBottomColor(selBottomColor_);
    l->SetSelBorderColor(selBorderColor_);
    l->SetSurvolColor(SurvolColor());
    l->SetCrossColor(crossColor_);
    l->SetCrossSize(crossSize_);
    l->SetFontName(FontName());
    l->SetFontSize(GetFontSize());
    l->SetFontStyles(FontStyles());
    l->SetFontColor(FontColor());
    l->SetEnabled(Enabled());
    // Parented only after every property is set.
    l->SetParent(this);
    labels_.push_back(l);
  }
  // The marks and the selected look are the items' own: a rebuild while
  // the view is scrolled shows them where the items are.
  MAJCaptionLabels();
  // Runs after the pool is built, so the new labels get the final width.
  AdjustScrollBar();
}

void SCustomCheckListBox::MAJCaptionLabels() {
  const int n = items_->Count();
  for (SCheckableLabel* l : labels_) {
    // Rows past the end of the items are skipped and keep their old caption.
    const int i = static_cast<int>(l->Tag()) + firstRow_;
    if (i >= n) continue;
    l->SetCaption(items_->Strings(i));
    l->SetChecked(GetChecked(i));
    l->SetSelected(i == itemIndex_);
  }
}

void SCustomCheckListBox::LabelClicked(TObject* sender) {
  auto* l = dynamic_cast<SCheckableLabel*>(sender);
  if (l == nullptr) return;
  // The clicked row becomes an item index, which is made current and has its mark toggled.
  const int i = static_cast<int>(l->Tag()) + firstRow_;
  if (i < 0 || i >= items_->Count()) return;
  itemIndex_ = i;
  SetChecked(i, !GetChecked(i));
  // The click reached a label, so the list raises its own mouse events with the left button and
  // zero coordinates. Focus and repaint happen only when an OnMouseDown handler exists.
  if (OnMouseDown) {
    if (CanFocus()) SetFocus();
    Invalidate();
    OnMouseDown(this, mbLeft, TShiftState(), 0, 0);
  }
  if (OnMouseUp) OnMouseUp(this, mbLeft, TShiftState(), 0, 0);
}

void SCustomCheckListBox::SetLabelsWidth(int width) {
  // Negative widths are clamped to zero.
  for (SCheckableLabel* l : labels_) l->SetBounds(l->Left(), l->Top(), std::max(0, width), l->Height());
}

void SCustomCheckListBox::SetLabelsHeight(int height) {
  for (SCheckableLabel* l : labels_) {
    // Each label is moved to its row's new top as well as given the new height.
    l->SetBounds(l->Left(), Margins()->Top() + static_cast<int>(l->Tag()) * height, l->Width(), height);
  }
}

void SCustomCheckListBox::SetLabelsCheckable(bool value) {
  for (SCheckableLabel* l : labels_) l->SetCheckable(value);
}

// --------------------------------------------------------------- geometry

bool SCustomCheckListBox::recalculeLignes() {
  // m is the inner height available for rows.
  int m = Height() - Margins()->Top() - Margins()->Bottom();
  bool recale = false;
  // When the inner height is not a multiple of the row height, the control is shrunk by the
  // remainder. An inner height of 100 with rows of 18 loses 10 pixels, leaving 90 and 5 rows.
  if (itemHeight_ > 0 && m > 0 && m % itemHeight_ != 0) {
    // The base sizing: this class's SetBounds would come back here.
    SSmartControl::SetBounds(Left(), Top(), Width(), Height() - m % itemHeight_);
    m -= m % itemHeight_;
    recale = true;
  }
  const int lignes = itemHeight_ > 0 ? std::max(0, m / itemHeight_) : 0;
  recale = recale || lignes != visibleRows_;
  visibleRows_ = lignes;
  // Any resnap or change of row count sends the view back to the top. The return value tells
  // AdjustHeight that the labels must be rebuilt.
  if (recale) firstRow_ = 0;
  lastRow_ = firstRow_ + visibleRows_ - 1;
  return recale;
}

void SCustomCheckListBox::AdjustHeight() {
  const bool recale = recalculeLignes();
  if (enChargement()) return;
  // The pool is rebuilt when the rows were reset or its size no longer equals min(rows, items).
  // Otherwise only the widths and the bar are refreshed.
  if (recale || static_cast<int>(labels_.size()) != std::min(visibleRows_, items_->Count())) {
    MAJLabels();
  } else {
    // A new width, or a move.
    AdjustScrollBar();
  }
}

void SCustomCheckListBox::SetBounds(int left, int top, int width, int height) {
  // While loading, only the labels' widths follow. AdjustHeight then stops after recomputing the
  // rows, and Loaded rebuilds later.
  if (enChargement() && width != Width()) SetLabelsWidth(width);
  SSmartControl::SetBounds(left, top, width, height);
  AdjustHeight();
}

void SCustomCheckListBox::SetItemHeight(int value) {
  // Zero and negative heights are ignored.
  if (value <= 0 || value == itemHeight_) return;
  itemHeight_ = value;
  if (enChargement()) return;
  AdjustHeight();
  // Runs after AdjustHeight, which may already have rebuilt the labels at the new height.
  SetLabelsHeight(value);
}

// ---------------------------------------------------------------- colours

void SCustomCheckListBox::SetBorderColor(TColor color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  // The scroll bar border follows both this colour and the selection border colour, whichever was
  // set last.
  scrollBar_->SetBorderColor(color);
  Invalidate();
}

void SCustomCheckListBox::SetSelTopColor(TColor color) {
  if (color == selTopColor_) return;
  selTopColor_ = color;
  scrollBar_->SetTopColor(color);
  // Each selection colour is forwarded to the bar and to every existing label. MAJLabels copies
  // the same fields into new labels.
  for (SCheckableLabel* l : labels_) l->SetSelTopColor(color);
}

void SCustomCheckListBox::SetSelBottomColor(TColor color) {
  if (color == selBottomColor_) return;
  selBottomColor_ = color;
  scrollBar_->SetBottomColor(color);
  for (SCheckableLabel* l : labels_) l->SetSelBottomColor(color);
}

void SCustomCheckListBox::SetSelBorderColor(TColor color) {
  if (color == selBorderColor_) return;
  selBorderColor_ = color;
  scrollBar_->SetBorderColor(color);
  for (SCheckableLabel* l : labels_) l->SetSelBorderColor(color);
}

void SCustomCheckListBox::SetSurvolColor(TColor color) {
  if (color == SurvolColor()) return;
  SSmartControl::SetSurvolColor(color);
  scrollBar_->SetSurvolColor(color);
  for (SCheckableLabel* l : labels_) l->SetSurvolColor(color);
}

void SCustomCheckListBox::SetCrossColor(TColor color) {
  if (color == crossColor_) return;
  crossColor_ = color;
  for (SCheckableLabel* l : labels_) l->SetCrossColor(color);
}

void SCustomCheckListBox::SetCrossSize(int size) {
  if (size == crossSize_) return;
  crossSize_ = size;
  for (SCheckableLabel* l : labels_) l->SetCrossSize(size);
}

void SCustomCheckListBox::SetSBPathColor(TColor color) {
  if (color == sbPathColor_) return;
  sbPathColor_ = color;
  scrollBar_->SetPathColor(color);
}

void SCustomCheckListBox::SetBgColor(TColor color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  Invalidate();
}

void SCustomCheckListBox::SetFontColor(TColor color) {
  SSmartControl::SetFontColor(color);
  // The bar's arrows follow the font colour.
  if (scrollBar_->GetArrowColor() != color) scrollBar_->SetArrowColor(color);
}

void SCustomCheckListBox::FontChanged() {
  // The labels take the list's font before the base class reacts to the change.
  for (SCheckableLabel* l : labels_) {
    l->SetFontColor(FontColor());
    l->SetFontName(FontName());
    l->SetFontSize(GetFontSize());
    l->SetFontStyles(FontStyles());
  }
  SSmartControl::FontChanged();
}

void SCustomCheckListBox::SetEnabled(bool value) {
  SSmartControl::SetEnabled(value);
  for (SCheckableLabel* l : labels_) l->SetEnabled(value);
  scrollBar_->SetEnabled(value);
  Invalidate();
}

// -------------------------------------------------------------- painting

void SCustomCheckListBox::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  // When focused, the focus colour replaces the background entirely.
  c->Brush()->SetColor(Focused() ? FocusColor() : bgColor_);
  c->FillRect(TRect(0, 0, Width(), Height()));
  sctrl::SRoundBorder b;
  // With the bar shown, the border stops 3 pixels short of it, the same gap AdjustScrollBar leaves
  // for the labels.
  b.Right = scrollBar_->Visible() ? Width() - scrollBar_->Width() - 3 : Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = Enabled() ? borderColor_ : kGrisCoches;
  b.Draw(c);
}

// ---------------------------------------------------------- mouse and keys

void SCustomCheckListBox::MouseLeave(TMessage&) {}
void SCustomCheckListBox::MouseEnter(TMessage&) {}

void SCustomCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  // Handlers run before focus is taken.
  if (CanFocus()) SetFocus();
}

void SCustomCheckListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void SCustomCheckListBox::WndProc(TMessage& message) {
  if (message.Msg == zylwin::WM_GETDLGCODE) {
    // Asking for the arrow keys keeps the dialog from using them to move focus, so KeyDown
    // receives them.
    message.Result = zylwin::DLGC_WANTARROWS;
    return;
  }
  if (message.Msg == zylwin::WM_MOUSEWHEEL) {
    // Wheel messages are handled here and are not passed to the base class.
    MouseWheel(message);
    return;
  }
  SSmartControl::WndProc(message);
}

void SCustomCheckListBox::KeyDown(WORD& key, TShiftState) {
  // The layer's key-down processing is not run: no OnKeyDown.
  const int n = items_->Count();
  const int v = visibleRows_;
  const int i = itemIndex_;
  switch (key) {
    case zylwin::VK_SPACE:
      // Space toggles the current item only in multi-select mode and only while it is in view.
      if (multiSelect_ && i >= firstRow_ && i <= lastRow_ && i < n) SetChecked(i, !GetChecked(i));
      return;
    case zylwin::VK_PRIOR:
      if (i < 1) return;
      // Page Up moves one view back. From 12 with 5 rows it goes to 7, and from 5 or less it goes
      // to 0.
      SetItemIndex(v < i ? i - v : 0);
      return;
    case zylwin::VK_NEXT:
      if (i >= n - 1) return;
      // Page Down moves one view forward and stops on the last item.
      SetItemIndex(i + v < n - 1 ? i + v : n - 1);
      return;
    case zylwin::VK_END:
      if (i >= n - 1) return;
      SetItemIndex(n - 1);
      return;
    case zylwin::VK_HOME:
      if (i < 1) return;
      SetItemIndex(0);
      return;
    case zylwin::VK_UP:
      if (i < 1) return;
      SetItemIndex(i - 1);
      return;
    case zylwin::VK_DOWN:
      // From no current item (-1), Down goes to the first item, while Up and Home do nothing.
      if (i < n - 1) SetItemIndex(i + 1);
      return;
    default: return;
  }
}
