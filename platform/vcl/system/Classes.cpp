/*
 * Implements the object roots: class names read at run time, assignment that fails unless a
 * subclass takes it over, and the component tree with names unique per owner. It also covers
 * two-way free notifications, the loading flag, and the guard that keeps exceptions inside
 * event-loop callbacks. Owner and owned point at each other (owner_ and components_), as do
 * partners through notifies_, and every mutator updates both sides.
 */
#include "vcl/system/Classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "vcl/system/SysUtils.h"
#include "zylwin/text.h"

namespace vcl {

TObject::~TObject() = default;

// Demangles the dynamic type's name and falls back to the raw name if that fails. It then keeps
// what follows the last "::", so "vcl::TBitmap" gives "TBitmap".
std::wstring TObject::ClassName() const {
  const char* brut = typeid(*this).name();
  int statut = 0;
  // The demangler allocates with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> nom(abi::__cxa_demangle(brut, nullptr, nullptr, &statut), std::free);
  std::string texte = statut == 0 && nom ? nom.get() : brut;
  const auto pos = texte.rfind("::");
  if (pos != std::string::npos) texte.erase(0, pos + 2);
  return zylwin::utf8VersWide(texte);
}

TPersistent::~TPersistent() = default;

// The base AssignTo always throws, so a class accepts assignment only by overriding Assign or
// AssignTo.
void TPersistent::Assign(TPersistent* source) {
  if (source == nullptr) throw EConvertError(L"Impossible d'affecter un nil à un " + ClassName());
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) {
  throw EConvertError(L"Impossible d'affecter un " + ClassName() + L" à un " + dest->ClassName());
}

namespace {

// Only ASCII letters, digits and '_' are accepted; any other letter fails.
bool estIdentifiant(const std::wstring& nom) {
  if (nom.empty()) return false;
  auto lettre = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
  if (!lettre(nom[0])) return false;
  return std::all_of(nom.begin(), nom.end(), [&](wchar_t c) { return lettre(c) || (c >= L'0' && c <= L'9'); });
}

}  // namespace

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  // Leave the owner first, so that nothing frees this component twice.
  if (owner_ != nullptr) owner_->RemoveComponent(this);
  // Iterates over a copy because Notification handlers may change notifies_. Removing this from
  // the partner's list first keeps the partner from notifying a freed object later.
  for (TComponent* c : std::vector<TComponent*>(notifies_)) {
    c->retireDesNotifies(this);
    c->Notification(this, opRemove);
  }
  notifies_.clear();
  while (!components_.empty()) {
    TComponent* dernier = components_.back();
    components_.pop_back();
    // Clearing owner_ before delete keeps the child's destructor from calling RemoveComponent on
    // this list while it is being emptied.
    dernier->owner_ = nullptr;
    delete dernier;
  }
}

void TComponent::Destroying() { state_ << csDestroying; }

// Renaming "Btn" to "BTN" passes: the names differ exactly, and FindComponent returns this
// component itself, which the check allows.
void TComponent::SetName(const std::wstring& name) {
  if (name == name_) return;
  if (!name.empty()) {
    if (!estIdentifiant(name)) {
      throw EComponentError(L"« " + name + L" » n'est pas un nom de composant correct");
    }
    if (owner_ != nullptr) {
      TComponent* autre = owner_->FindComponent(name);
      if (autre != nullptr && autre != this) {
        throw EComponentError(L"Un composant nommé " + name + L" existe déjà");
      }
    }
  }
  name_ = name;
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EStringListError(L"Index de liste hors limites (" + std::to_wstring(index) + L")");
  }
  return components_[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  const auto& liste = owner_->components_;
  const auto it = std::find(liste.begin(), liste.end(), this);
  return it == liste.end() ? -1 : static_cast<int>(it - liste.begin());
}

TComponent* TComponent::FindComponent(const std::wstring& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_) {
    if (SameText(c->name_, name)) return c;
  }
  return nullptr;
}

// The name clash is checked before leaving the old owner, so a throw leaves the component where it
// was. It inherits csLoading when inserted during loading.
void TComponent::InsertComponent(TComponent* component) {
  if (component == nullptr || component->owner_ == this) return;
  if (!component->name_.empty()) {
    TComponent* autre = FindComponent(component->name_);
    if (autre != nullptr) throw EComponentError(L"Un composant nommé " + component->name_ + L" existe déjà");
  }
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  components_.push_back(component);
  component->owner_ = this;
  if (state_.Contains(csLoading)) component->state_ << csLoading;
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  const auto it = std::find(components_.begin(), components_.end(), component);
  if (it == components_.end()) return;
  // The owner is notified while the component is still in its list.
  Notification(component, opRemove);
  components_.erase(it);
  component->owner_ = nullptr;
}

void TComponent::BeginLoading() {
  state_ << csLoading;
  for (TComponent* c : components_) c->state_ << csLoading;
}

// Works on a snapshot because Loaded may add or remove components. It clears every flag before any
// Loaded runs, so no callee still sees a sibling loading. Only directly owned components take
// part.
void TComponent::EndLoading() {
  std::vector<TComponent*> charges{this};
  charges.insert(charges.end(), components_.begin(), components_.end());
  for (TComponent* c : charges) c->state_ >> csLoading;
  for (TComponent* c : charges) c->Loaded();
}

void TComponent::Loaded() {}

void TComponent::Notification(TComponent*, TOperation) {}

// Both lists get the entry together, so checking one side is enough to avoid duplicates.
void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  if (std::find(notifies_.begin(), notifies_.end(), component) == notifies_.end()) {
    notifies_.push_back(component);
    component->notifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  retireDesNotifies(component);
  if (component != nullptr) component->retireDesNotifies(this);
}

void TComponent::retireDesNotifies(TComponent* component) {
  notifies_.erase(std::remove(notifies_.begin(), notifies_.end(), component), notifies_.end());
}

namespace {

std::function<void(std::exception_ptr)>& gestionnaireGarde() {
  static std::function<void(std::exception_ptr)> gestionnaire;
  return gestionnaire;
}

void gestionParDefaut(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    std::cerr << "Exception non traitée : " << ex.what() << '\n';
  } catch (...) {
    std::cerr << "Exception non traitée d'un type inconnu\n";
  }
}

}  // namespace

// Any exception from the handler is passed to the default reporter. The caller resumes either way.
void RunGuarded(const std::function<void()>& code) {
  try {
    code();
  } catch (...) {
    const std::exception_ptr e = std::current_exception();
    try {
      if (gestionnaireGarde()) {
        gestionnaireGarde()(e);
      } else {
        gestionParDefaut(e);
      }
    } catch (...) {
      // The handler itself failed: the loop must go on regardless.
      gestionParDefaut(std::current_exception());
    }
  }
}

// An empty function tests false, so RunGuarded uses the default again.
void SetGuardHandler(std::function<void(std::exception_ptr)> handler) { gestionnaireGarde() = std::move(handler); }

}  // namespace vcl
