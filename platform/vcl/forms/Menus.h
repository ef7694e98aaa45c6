// Menus: TMenuItem trees and the popup menu shown at a screen point.
//
// '&' in a caption marks the accelerator ("&&" is a plain '&'). Popup does
// not block: it shows the menu and returns; a chosen item's OnClick runs
// later from the event loop, inside the guard. An item freed while its menu
// is open simply does nothing when chosen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/system/Classes.h"

class QMenu;

namespace vcl {

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption) { caption_ = caption; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool Checked() const { return checked_; }
  void SetChecked(bool v) { checked_ = v; }
  // "-" makes a separator.
  bool IsLine() const { return caption_ == L"-"; }

  // Sub-items, owned by this item.
  int Count() const { return static_cast<int>(items_.size()); }
  // Throws EStringListError for a bad index.
  TMenuItem* Items(int index) const;
  // Takes the item (it leaves its former parent item).
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out without freeing it.
  void Remove(TMenuItem* item);
  // Frees the sub-item.
  void Delete(int index);
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  // The sub-item of that caption (accelerator marks ignored), or null.
  TMenuItem* Find(const std::wstring& caption) const;

  // Raises OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

 private:
  std::wstring caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;

 public:
  // Layer internal: turns null when the item is freed.
  std::shared_ptr<TMenuItem*> Jeton() const { return jeton_; }

 private:
  std::shared_ptr<TMenuItem*> jeton_;
};

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  // The root item whose sub-items are the menu's entries.
  TMenuItem* Items() const { return items_.get(); }

 private:
  std::unique_ptr<TMenuItem> items_;
};

class TPopupMenu : public TMenu {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // Shows the menu with its top-left corner at the screen point and
  // returns at once (OnPopup first).
  virtual void Popup(int x, int y);
  // The control the menu was last opened for (set before a context popup).
  TComponent* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TComponent* c);

  TNotifyEvent OnPopup;

  // Layer internal: the Qt menu last shown (null when none is open).
  QMenu* QtMenu() const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  struct Affichage;
  std::unique_ptr<Affichage> affichage_;
  TComponent* popupComponent_ = nullptr;
};

// A caption without its accelerator marks ("&Quitter" gives "Quitter").
std::wstring StripHotkey(const std::wstring& caption);

}  // namespace vcl

namespace Vcl {
namespace Menus {
using TMenuItem = vcl::TMenuItem;
using TPopupMenu = vcl::TPopupMenu;
}  // namespace Menus
}  // namespace Vcl
