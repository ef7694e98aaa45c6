// An event handler slot: an object and one of its member functions (the
// closures of the original), or a free callable for tests and glue code.
//
// An empty event is never called. Two events compare equal when they bind
// the same member function of the same object, or when one is a copy of the
// other; so code can save a handler, clear it and put it back, and test
// whether a given handler is installed.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace vcl {

template <class... Args>
class Event {
 public:
  Event() = default;
  Event(std::nullptr_t) {}  // NOLINT: lets `OnClick = nullptr` clear a handler

  // Binds a member function of an object (const or not).
  template <class C, class Base>
  Event(C* objet, void (Base::*methode)(Args...)) : objet_(static_cast<Base*>(objet)) {
    static_assert(std::is_base_of_v<Base, C>, "the method must belong to the object's class");
    using Methode = void (Base::*)(Args...);
    static_assert(sizeof(Methode) <= sizeof(methode_), "member pointer too large");
    std::memcpy(methode_, &methode, sizeof(Methode));
    appel_ = [](void* o, const unsigned char* m, Args... args) {
      Methode pm;
      std::memcpy(&pm, m, sizeof(Methode));
      (static_cast<Base*>(o)->*pm)(std::forward<Args>(args)...);
    };
  }

  template <class C, class Base>
  Event(const C* objet, void (Base::*methode)(Args...) const)
      : objet_(const_cast<Base*>(static_cast<const Base*>(objet))) {
    static_assert(std::is_base_of_v<Base, C>, "the method must belong to the object's class");
    using Methode = void (Base::*)(Args...) const;
    static_assert(sizeof(Methode) <= sizeof(methode_), "member pointer too large");
    std::memcpy(methode_, &methode, sizeof(Methode));
    appel_ = [](void* o, const unsigned char* m, Args... args) {
      Methode pm;
      std::memcpy(&pm, m, sizeof(Methode));
      (static_cast<const Base*>(o)->*pm)(std::forward<Args>(args)...);
    };
  }

  // Wraps any callable; copies of the result compare equal to it, other
  // wrapped callables do not.
  template <class F>
  static Event Of(F&& f) {
    Event e;
    e.fonction_ = std::make_shared<std::function<void(Args...)>>(std::forward<F>(f));
    return e;
  }

  explicit operator bool() const { return appel_ != nullptr || fonction_ != nullptr; }

  // Calls the handler; does nothing when empty.
  void operator()(Args... args) const {
    if (appel_ != nullptr) {
      appel_(objet_, methode_, std::forward<Args>(args)...);
    } else if (fonction_) {
      // A handler may free the object that holds this event.
      const auto f = fonction_;
      (*f)(std::forward<Args>(args)...);
    }
  }

  // The bound object (null for an empty event or a wrapped callable).
  void* Object() const { return objet_; }

  void Reset() { *this = Event(); }

  friend bool operator==(const Event& a, const Event& b) {
    if (a.fonction_ || b.fonction_) return a.fonction_ == b.fonction_;
    return a.objet_ == b.objet_ && a.appel_ == b.appel_ &&
           (a.appel_ == nullptr || std::memcmp(a.methode_, b.methode_, sizeof a.methode_) == 0);
  }

 private:
  struct Inconnue;
  void* objet_ = nullptr;
  alignas(void*) unsigned char methode_[sizeof(void (Inconnue::*)())] = {};
  void (*appel_)(void*, const unsigned char*, Args...) = nullptr;
  std::shared_ptr<std::function<void(Args...)>> fonction_;
};

class TObject;
using TNotifyEvent = Event<TObject*>;

}  // namespace vcl
