/*
 * Keeps one SRadioButton for each line of an owned string list and lays the buttons out in
 * columns_ columns inside the group box border. Any change to the list destroys and rebuilds all
 * buttons. Each button's Tag holds its line index, which ChangeItemIndex turns back into
 * itemIndex_ on a click. The list's change handlers are detached around every rebuild and
 * reattached afterwards, so writing button pointers into the list does not start another rebuild.
 */
#include "hurnet/customradiogroup.h"

#include <algorithm>

#include "hurnet/radiobutton.h"
#include "vcl/system/Strings.h"

using namespace vcl;

SCustomRadioGroup::SCustomRadioGroup(TComponent* owner)
    : SCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
  rattache();
  SetTabStop(false);
}

SCustomRadioGroup::~SCustomRadioGroup() {
  // The buttons are freed first; DestroyRadioButtons reattaches the list handlers, so they are
  // detached again last.
  DestroyRadioButtons();
  detache();
}

void SCustomRadioGroup::detache() {
  items_->OnChange = nullptr;
  items_->OnChanging = nullptr;
}

void SCustomRadioGroup::rattache() {
  items_->OnChange = TNotifyEvent(this, &SCustomRadioGroup::ContentChanged);
  items_->OnChanging = TNotifyEvent(this, &SCustomRadioGroup::ContentChanging);
}

TStrings* SCustomRadioGroup::GetItems() { return items_.get(); }

void SCustomRadioGroup::SetItems(TStrings* items) {
  // The rebuild also runs explicitly after the copy, so the buttons match the new lines.
  items_->Assign(items);
  ContentChanged(this);
}

SRadioButton* SCustomRadioGroup::Bouton(int index) const {
  // Returns null for any index outside the button list, including -1.
  if (index < 0 || index >= static_cast<int>(boutons_.size())) return nullptr;
  return boutons_[static_cast<std::size_t>(index)];
}

void SCustomRadioGroup::SetItemIndex(int index) {
  // -1 means no selection and checks no button. Other out-of-range values and the current value
  // are ignored.
  if (index < -1 || index >= items_->Count() || index == itemIndex_) return;
  itemIndex_ = index;
  if (SRadioButton* b = Bouton(index)) b->SetChecked(true);
}

void SCustomRadioGroup::SetColumns(int columns) {
  if (columns <= 0 || columns == columns_) return;
  columns_ = columns;
  ReplaceRadioButtons();
}

// The buttons are dropped before the list changes; ContentChanged builds new ones afterwards.
void SCustomRadioGroup::ContentChanging(TObject*) { DestroyRadioButtons(); }

void SCustomRadioGroup::ContentChanged(TObject*) {
  DestroyRadioButtons();
  CreateRadioButtons();
  ReplaceRadioButtons();
  ShowRadioButtons();
}

void SCustomRadioGroup::ChangeItemIndex(TObject* sender) {
  auto* bouton = dynamic_cast<SRadioButton*>(sender);
  // Only clicks on buttons that change the selection fire OnSelChange.
  if (bouton == nullptr || bouton->Tag() == itemIndex_) return;
  SetItemIndex(static_cast<int>(bouton->Tag()));
  OnSelChange(this);
}

void SCustomRadioGroup::HideRadioButtons() {
  for (SRadioButton* b : boutons_) b->Hide();
}

void SCustomRadioGroup::ShowRadioButtons() {
  for (SRadioButton* b : boutons_) b->Show();
}

void SCustomRadioGroup::CreateRadioButtons() {
  detache();
  for (int i = 0; i < items_->Count(); ++i) {
    // Buttons are created without an owner and parented to the group; boutons_ holds them until
    // DestroyRadioButtons deletes them.
    auto* b = new SRadioButton(nullptr);
    boutons_.push_back(b);
    b->SetCaption(items_->Strings(i));
    b->SetTag(i);
    // Each button stays hidden until ReplaceRadioButtons has placed it and shown the set.
    b->SetVisible(false);
    b->SetParent(this);
    b->OnClick = TNotifyEvent(this, &SCustomRadioGroup::ChangeItemIndex);
    // Only the first button starts as a tab stop.
    if (i == 0) b->SetTabStop(true);
    // Each line's object points to its button.
    items_->SetObjects(i, b);
  }
  rattache();
}

void SCustomRadioGroup::DestroyRadioButtons() {
  detache();
  // Only the buttons this box made: the lines may carry objects copied from
  // another list.
  const std::vector<SRadioButton*> boutons = std::move(boutons_);
  // boutons_ is cleared explicitly after the move, so it is empty before any button is deleted.
  boutons_.clear();
  for (SRadioButton* b : boutons) delete b;
  // The line objects are reset, so no line keeps a pointer to a deleted button.
  for (int i = 0; i < items_->Count(); ++i) items_->SetObjects(i, nullptr);
  SetItemIndex(-1);
  rattache();
}

void SCustomRadioGroup::ReplaceRadioButtons() {
  const int n = static_cast<int>(boutons_.size());
  if (n == 0) return;
  const int c = columns_;
  const TRect r = BorderRect();
  // Rows per column, rounded up. Example: 5 buttons in 2 columns give 3 rows.
  const int lignes = n / c + (n % c != 0 ? 1 : 0);
  // h is each row's height after 5 pixels per row are set aside; g is the even gap above, between
  // and below the rows; w is the column width after 5-pixel gaps. Example: a border 100 pixels
  // high with 3 rows gives h = 85 / 3 = 28 and g = 16 / 4 = 4.
  const int h = (r.Bottom - r.Top - 5 * lignes) / lignes;
  const int g = std::max((r.Bottom - r.Top - h * lignes) / (lignes + 1), 0);
  const int w = (r.Right - 5 * c - 5 - r.Left) / c;
  HideRadioButtons();
  int x = 5;
  int y = r.Top + g;
  int dansColonne = 0;
  for (SRadioButton* b : boutons_) {
    b->SetBounds(x, y, w, h);
    // Buttons fill a column from top to bottom; the next column then starts w + 5 pixels to the
    // right, back at the top.
    if (++dansColonne == lignes) {
      dansColonne = 0;
      x += w + 5;
      y = r.Top + g;
    } else {
      y += g + b->Height();
    }
  }
  ShowRadioButtons();
}

void SCustomRadioGroup::SetBounds(int left, int top, int width, int height) {
  const int avant = Height();
  SCustomGroupBox::SetBounds(left, top, width, height);
  // Only a height change relays out the buttons, and nothing is done while items_ is null.
  if (items_ && Height() != avant) ReplaceRadioButtons();
}
