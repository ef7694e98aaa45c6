// SCustomComboBox: the edit with a drop-down list. An arrow button docked
// on the right opens a popup list (SPopupListBox) under the field, or
// above it when the screen has no room below; the items live in that list.
// The list never takes the activation nor the focus, so the keyboard stays
// in the field while it is open.
//
// Completion: after each edit of the text (not after Backspace or Delete)
// the text is completed from the first item that starts with it, matched
// case-sensitively first and then ignoring case; the completed tail is
// selected so that the next character replaces it. A text that matches no
// item stays as typed, with no current item.
//
// The list opens only when it holds items: asked to open while empty, or
// emptied while open (its proposals being replaced), it stays closed until
// items come, and then opens if the field still has the keyboard.
//
// Keys: Up and Down open a closed list, walk an open one (copying the item
// into the field with ChangeTextWithArrowKeys); Enter closes it (and,
// without ChangeTextWithArrowKeys, copies the current item); Escape closes
// it and undoes the walk: the current item, the text, caret and selection
// from before the first arrow come back, without completion. Typing, Enter,
// a click, new items or leaving the field end the walk. Escape also drops
// a completion whose tail is still selected (one given back by the walk's
// undoing included): the tail goes, no item is current, and the text is
// what was typed. A click in the
// field, leaving the field, the arrow button, a click on an item or a click
// outside the list close it.
//
// The list's colours and the scroll-bar settings are the popup's (LB...
// and SB...); BorderColor, BgColor and the selection colours of the combo
// box are its LB... values. The SB colours also go to the arrow button.
//
// OnSelChange: until a handler is set with SetOnSelChange, the popup's
// selection changes reach SelChanged, which copies the item and raises
// OnSelChange with the combo box as Sender. Once a handler is set, the
// popup calls it directly, with the popup as Sender.
#pragma once

#include <optional>
#include <string>

#include "hurnet/customedit.h"

namespace vcl {
class TStringList;
class TStrings;
}  // namespace vcl

class SArrowSpeedButton;
class SPopupListBox;

class SCustomComboBox : public SCustomEdit {
 public:
  explicit SCustomComboBox(vcl::TComponent* owner);
  ~SCustomComboBox() override;

  SArrowSpeedButton* Button() const { return bouton_; }
  SPopupListBox* Popup() const { return popup_; }
  bool AutoComplete() const { return autoComplete_; }
  void SetAutoComplete(bool value) { autoComplete_ = value; }
  bool ChangeTextWithArrowKeys() const { return changeTextWithArrowKeys_; }
  void SetChangeTextWithArrowKeys(bool value) { changeTextWithArrowKeys_ = value; }
  int MinPopupWidth() const { return minPopupWidth_; }
  // Whether the list is open.
  bool DroppedDown() const;
  const vcl::TNotifyEvent& OnSelChange() const { return onSelChange_; }

  // Opens the list under the field (above it without room below); a list
  // without items stays closed.
  virtual void DropDown();
  virtual void CloseUp();
  virtual void Complete();
  virtual vcl::TStringList* GetItems() const;
  virtual void SetItems(vcl::TStrings* strings);
  virtual int GetItemIndex() const;
  virtual void SetItemIndex(int index);
  virtual vcl::TColor GetSBSurvolColor() const;
  virtual vcl::TColor GetSBTopColor() const;
  virtual vcl::TColor GetSBBottomColor() const;
  virtual vcl::TColor GetSBClickColor() const;
  virtual vcl::TColor GetSBArrowColor() const;
  virtual vcl::TColor GetSBBorderColor() const;
  virtual vcl::TColor GetSBPathColor() const;
  virtual int GetSBSpeed() const;
  virtual vcl::TColor GetLBBorderColor() const;
  virtual vcl::TColor GetLBTopSelColor() const;
  virtual vcl::TColor GetLBBottomSelColor() const;
  virtual vcl::TColor GetLBBorderSelColor() const;
  virtual vcl::TColor GetLBFontSelColor() const;
  virtual vcl::TColor GetLBBgColor() const;
  virtual void SetSBSurvolColor(vcl::TColor color);
  virtual void SetSBTopColor(vcl::TColor color);
  virtual void SetSBBottomColor(vcl::TColor color);
  virtual void SetSBClickColor(vcl::TColor color);
  virtual void SetSBArrowColor(vcl::TColor color);
  virtual void SetSBBorderColor(vcl::TColor color);
  virtual void SetSBPathColor(vcl::TColor color);
  virtual void SetSBSpeed(int speed);
  virtual void SetLBBorderColor(vcl::TColor color);
  virtual void SetLBTopSelColor(vcl::TColor color);
  virtual void SetLBBottomSelColor(vcl::TColor color);
  virtual void SetLBBorderSelColor(vcl::TColor color);
  virtual void SetLBFontSelColor(vcl::TColor color);
  virtual void SetLBBgColor(vcl::TColor color);
  virtual void SetOnSelChange(const vcl::TNotifyEvent& handler);
  // When it changes: stored; outside the designer the list takes that
  // width and is closed.
  virtual void SetMinPopupWidth(int width);

  // The combo box's names for the list's colours.
  vcl::TColor TopSelColor() const { return GetLBTopSelColor(); }
  vcl::TColor BottomSelColor() const { return GetLBBottomSelColor(); }
  vcl::TColor BorderSelColor() const { return GetLBBorderSelColor(); }
  vcl::TColor FontSelColor() const { return GetLBFontSelColor(); }
  void SetTopSelColor(vcl::TColor color) { SetLBTopSelColor(color); }
  void SetBottomSelColor(vcl::TColor color) { SetLBBottomSelColor(color); }
  void SetBorderSelColor(vcl::TColor color) { SetLBBorderSelColor(color); }
  void SetFontSelColor(vcl::TColor color) { SetLBFontSelColor(color); }
  void SetBorderColor(vcl::TColor color) override { SetLBBorderColor(color); }
  void SetBgColor(vcl::TColor color) override { SetLBBgColor(color); }

  // No current item.
  void Reset();
  // The arrow button was pressed: the focus, then the list opens or
  // closes.
  void LeftButtonDown(vcl::TObject* sender);
  // The list's current item changed.
  void SelChanged(vcl::TObject* sender);
  // The list's items changed: an emptied list closes, a list awaited
  // opens.
  void ItemsChanged(vcl::TObject* sender);
  // The first item that starts with `text` (case-sensitive), else the
  // first that does ignoring case, else -1.
  int Cherche(const std::wstring& text) const;
  void Sort();
  void Unique();

  void Changed() override;
  void SetEnabled(bool value) override;
  void SetBounds(int left, int top, int width, int height) override;

  vcl::TNotifyEvent OnComplete;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void PaintBorder() override;
  void PaintBackground() override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void DoExit() override;

 private:
  // The width the arrow button takes from the field.
  int largeurBouton() const;
  // One step of the arrow keys to that item; the first keeps what stood
  // before it.
  void parcourt(int index);
  // Escape: what stood before the walk comes back.
  void annuleParcours();
  // Escape: the completion's tail, still selected, goes.
  void retireCompletion();

  SArrowSpeedButton* bouton_ = nullptr;
  SPopupListBox* popup_ = nullptr;
  bool autoComplete_ = false;
  bool deleting_ = false;
  // Asked to open while it had no items.
  bool ouvertureAttendue_ = false;
  bool changeTextWithArrowKeys_ = false;
  // The field before the arrow keys walked the list, while they walk it.
  struct AvantParcours {
    std::wstring texte;
    int index, caret, selStart, selCount;
  };
  std::optional<AvantParcours> avantParcours_;
  // The field as the last completion left it, until the text changes
  // otherwise.
  struct Completion {
    std::wstring texte;
    int index, selStart, selCount;
  };
  std::optional<Completion> completion_;
  // The walk, or its undoing, is changing the text.
  bool parcours_ = false;
  vcl::TNotifyEvent onSelChange_;
  int minPopupWidth_ = 0;
};
