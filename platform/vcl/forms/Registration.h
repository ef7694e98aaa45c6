// Component classes known by name: the palette pages of a control package
// (RegisterComponents) and the creation of a component from its class
// name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/system/Classes.h"

namespace vcl {

struct TComponentClass {
  std::wstring Name;  // "SButton"
  std::function<TComponent*(TComponent* owner)> Create;
};

// The class of T (named after T's class name).
template <class T>
TComponentClass ComponentClass(const std::wstring& name) {
  return {name, [](TComponent* owner) -> TComponent* { return new T(owner); }};
}

// Registers classes on a palette page; registering a class twice on the
// same page keeps one entry.
void RegisterComponents(const std::wstring& page, const std::vector<TComponentClass>& classes);
// The class names registered on a page, in registration order.
std::vector<std::wstring> RegisteredComponents(const std::wstring& page);
// The registered class of that name (case ignored), or null.
const TComponentClass* FindComponentClass(const std::wstring& name);

}  // namespace vcl
