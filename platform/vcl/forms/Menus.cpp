/*
 * Builds menus as a tree of TMenuItem: each item keeps its children in items_ and a back pointer
 * in parent_. Destroying an item deletes its children and detaches it from its parent. Its shared
 * token is cleared at that point, so Qt actions that still hold the token skip it. TPopupMenu
 * builds a new QMenu from the tree at each Popup.
 */
#include "vcl/forms/Menus.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <algorithm>

#include "vcl/controls/QtBridge.h"
#include "vcl/graphics/Gui.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

// A single & is dropped and && becomes one &. Example: "&Save && Exit" gives "Save & Exit", and a
// trailing lone & disappears.
std::wstring StripHotkey(const std::wstring& caption) {
  std::wstring r;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&') {
      if (i + 1 < caption.size() && caption[i + 1] == L'&') {
        r += L'&';
        ++i;
      }
      continue;
    }
    r += caption[i];
  }
  return r;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), jeton_(std::make_shared<TMenuItem*>(this)) {}

TMenuItem::~TMenuItem() {
  Destroying();
  *jeton_ = nullptr;
  while (!items_.empty()) {
    TMenuItem* dernier = items_.back();
    items_.pop_back();
    dernier->parent_ = nullptr;
    delete dernier;
  }
  if (parent_ != nullptr) parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError(L"Index d'élément de menu hors limites (" + std::to_wstring(index) + L")");
  }
  return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  // Null is ignored. An item with another parent is moved from it first. The index is clamped, so
  // -1 inserts first and any index past the end appends.
  if (item == nullptr) return;
  if (item->parent_ != nullptr) item->parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  const auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

// An out-of-range index throws. The item's destructor removes it from this list.
void TMenuItem::Delete(int index) { delete Items(index); }

// Terminates because each child's destructor removes it from items_.
void TMenuItem::Clear() {
  while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(const std::wstring& caption) const {
  for (TMenuItem* i : items_) {
    // Matching ignores hotkey markers and, through SameText, case.
    if (SameText(StripHotkey(i->caption_), StripHotkey(caption))) return i;
  }
  return nullptr;
}

void TMenuItem::Click() { OnClick(this); }

// The root item has no owner and lives exactly as long as the menu.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() = default;

struct TPopupMenu::Affichage {
  QPointer<QMenu> menu;
};

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), affichage_(std::make_unique<Affichage>()) {}

TPopupMenu::~TPopupMenu() {
  Destroying();
  if (affichage_->menu) affichage_->menu->deleteLater();
}

namespace {

// Hidden items are skipped, separator lines become Qt separators, and items with children become
// submenus filled recursively. A triggered action reaches Click through the item's token, so a
// freed item is not called.
void remplit(QMenu* menu, const TMenuItem* parent) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu->addSeparator();
      continue;
    }
    const QString texte = QString::fromStdWString(item->Caption());
    if (item->Count() > 0) {
      QMenu* sous = menu->addMenu(texte);
      sous->setEnabled(item->Enabled());
      remplit(sous, item);
      continue;
    }
    QAction* action = menu->addAction(texte);
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    QObject::connect(action, &QAction::triggered, [jeton = item->Jeton()] {
      detail::Garde([&jeton] {
        if (TMenuItem* i = *jeton) i->Click();
      });
    });
  }
}

}  // namespace

void TPopupMenu::Popup(int x, int y) {
  AssureGui();
  // OnPopup runs before the menu is built, so a handler can change the items shown.
  OnPopup(this);
  if (affichage_->menu) {
    affichage_->menu->close();
    affichage_->menu->deleteLater();
  }
  auto* menu = new QMenu;
  // A closed menu is not deleted automatically; its lifetime is managed only by the next Popup and
  // the destructor.
  menu->setAttribute(Qt::WA_DeleteOnClose, false);
  remplit(menu, Items());
  affichage_->menu = menu;
  menu->popup(QPoint(x, y));
}

void TPopupMenu::SetPopupComponent(TComponent* c) {
  if (c == popupComponent_) return;
  if (popupComponent_ != nullptr) popupComponent_->RemoveFreeNotification(this);
  popupComponent_ = c;
  // A free notification lets Notification clear the pointer when that component is freed.
  if (c != nullptr) c->FreeNotification(this);
}

QMenu* TPopupMenu::QtMenu() const {
  // Null unless the last popup is still on screen.
  return affichage_->menu && affichage_->menu->isVisible() ? affichage_->menu.data() : nullptr;
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == popupComponent_) popupComponent_ = nullptr;
}

}  // namespace vcl
