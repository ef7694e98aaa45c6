// SCustomRadioGroup: a group box holding one radio button per line of its
// Items, laid out in Columns columns, and keeping the chosen line in
// ItemIndex (-1: none).
//
// Any change of Items destroys the buttons (ItemIndex goes back to -1) and
// creates them again, one SRadioButton per line, named after nothing,
// captioned with the line, its Tag the line's index, stored as the line's
// object; the first one takes the Tab stop. The buttons are laid out
// column by column inside the frame, again when Columns or the box's
// height change. Choosing a button with the mouse or the keyboard sets
// ItemIndex and raises OnSelChange; SetItemIndex checks the line's button
// and raises nothing. Out-of-range indexes are ignored.
//
// The buttons belong to the box alone: copying another list into Items
// never frees the objects that list carries.
#pragma once

#include <memory>
#include <vector>

#include "hurnet/customgroupbox.h"

namespace vcl {
class TStrings;
class TStringList;
}  // namespace vcl

class SRadioButton;

class SCustomRadioGroup : public SCustomGroupBox {
 public:
  explicit SCustomRadioGroup(vcl::TComponent* owner);
  ~SCustomRadioGroup() override;

  virtual vcl::TStrings* GetItems();
  // Copies the lines, then ContentChanged.
  virtual void SetItems(vcl::TStrings* items);
  int ItemIndex() const { return itemIndex_; }
  // Ignored below -1, beyond the last line or when unchanged; otherwise
  // stores it and checks the line's button (-1 unchecks nothing).
  virtual void SetItemIndex(int index);
  int Columns() const { return columns_; }
  // When positive and different: store, lay the buttons out again.
  virtual void SetColumns(int columns);

  void SetBounds(int left, int top, int width, int height) override;

  // The button of a line, or null.
  SRadioButton* Bouton(int index) const;

  vcl::TNotifyEvent OnSelChange;

 protected:
  virtual void ContentChanging(vcl::TObject* sender);
  virtual void ContentChanged(vcl::TObject* sender);
  virtual void ChangeItemIndex(vcl::TObject* sender);
  virtual void HideRadioButtons();
  virtual void ShowRadioButtons();
  virtual void ReplaceRadioButtons();
  virtual void CreateRadioButtons();
  virtual void DestroyRadioButtons();

 private:
  void detache();
  void rattache();

  std::unique_ptr<vcl::TStringList> items_;
  int itemIndex_ = -1;
  int columns_ = 1;
  std::vector<SRadioButton*> boutons_;
};
