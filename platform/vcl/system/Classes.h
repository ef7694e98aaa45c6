// The object roots of the layer: TObject, TPersistent and TComponent with
// its ownership tree, and the guard through which the event loop calls the
// suite's handlers.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "vcl/system/Event.h"
#include "vcl/system/System.h"

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  // The class name of the object's dynamic type, without namespaces
  // ("TBitmap").
  std::wstring ClassName() const;
};

class TPersistent : public TObject {
 public:
  ~TPersistent() override;

  // Copies the state of another object. The base asks the source to copy
  // itself (AssignTo); when neither side knows the other's class it throws
  // EConvertError ("Impossible d'affecter un X à un Y").
  virtual void Assign(TPersistent* source);

 protected:
  virtual void AssignTo(TPersistent* dest);
};

enum TComponentStateFlag { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = Set<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

// A named object in an ownership tree. An owner frees the components it
// owns, the last created first; a component that is freed first leaves its
// owner's list. Names are unique among the components of one owner, compared
// ignoring case.
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }

  const std::wstring& Name() const { return name_; }
  // Throws EComponentError for a name that is not an identifier (letters,
  // digits and '_', not starting with a digit) or already used by another
  // component of the same owner. The empty name is always allowed.
  virtual void SetName(const std::wstring& name);

  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Throws EStringListError for a bad index.
  TComponent* Components(int index) const;
  // This component's index in its owner's list (-1 without owner).
  int ComponentIndex() const;
  // The owned component of that name (case ignored), or null.
  TComponent* FindComponent(const std::wstring& name) const;

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);

  TComponentState ComponentState() const { return state_; }

  // Building a layout: BeginLoading sets csLoading on this component and on
  // every component it owns or comes to own until EndLoading, which clears
  // the flag and calls Loaded() on this component and then on the owned
  // ones, in creation order.
  void BeginLoading();
  void EndLoading();

  // Asks to be told (Notification with opRemove) when `component` is freed,
  // and the other way round.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

 protected:
  virtual void Loaded();
  // Called on the owner when a component is inserted into or removed from
  // its list, and on the registered components when one of them is freed.
  virtual void Notification(TComponent* component, TOperation operation);
  // Marks the component as being destroyed (csDestroying); called first by
  // the destructor, and by derived destructors that need the flag earlier.
  void Destroying();

 private:
  void retireDesNotifies(TComponent* component);

  TComponent* owner_ = nullptr;
  std::wstring name_;
  std::intptr_t tag_ = 0;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> notifies_;
  TComponentState state_;
};

// The guard around every call from the event loop into the suite's code
// (timers now, painting and input later): an exception never crosses the
// loop's frames, it goes to the installed handler. Without a handler the
// exception's message is written on the standard error.
void RunGuarded(const std::function<void()>& code);
// Installs the handler (an empty function restores the default).
void SetGuardHandler(std::function<void(std::exception_ptr)> handler);

}  // namespace vcl

namespace System {
namespace Classes {
using TComponent = vcl::TComponent;
using TPersistent = vcl::TPersistent;
using TNotifyEvent = vcl::TNotifyEvent;
}  // namespace Classes
using TObject = vcl::TObject;
}  // namespace System
