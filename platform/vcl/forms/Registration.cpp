/*
 * Keeps one process-wide palette of named component classes. RegisterComponents adds class names
 * to a page, creating the page on first use. It adds each class to the lookup list only if no
 * class of that name, compared without case, is known yet. RegisteredComponents and
 * FindComponentClass read that same palette.
 */
#include "vcl/forms/Registration.h"

#include <algorithm>
#include <map>

#include "vcl/system/SysUtils.h"

namespace vcl {

namespace {

// Pages keep their first-registration order. The classes vector holds the first class registered
// under each name.
struct Palette {
  std::vector<std::pair<std::wstring, std::vector<std::wstring>>> pages;
  std::vector<TComponentClass> classes;
};

Palette& palette() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* p = new Palette();
  return *p;
}

}  // namespace

void RegisterComponents(const std::wstring& page, const std::vector<TComponentClass>& classes) {
  Palette& p = palette();
  auto it = std::find_if(p.pages.begin(), p.pages.end(), [&page](const auto& e) { return e.first == page; });
  if (it == p.pages.end()) {
    p.pages.emplace_back(page, std::vector<std::wstring>{});
    // The last element is the page just added. The loop below only touches that page's own vector,
    // so the iterator stays valid.
    it = p.pages.end() - 1;
  }
  for (const TComponentClass& c : classes) {
    if (std::find_if(it->second.begin(), it->second.end(), [&c](const std::wstring& n) { return SameText(n, c.Name); }) ==
        it->second.end()) {
      it->second.push_back(c.Name);
    }
    if (FindComponentClass(c.Name) == nullptr) p.classes.push_back(c);
  }
}

std::vector<std::wstring> RegisteredComponents(const std::wstring& page) {
  for (const auto& e : palette().pages) {
    // Page names are compared exactly, with case, unlike class names.
    if (e.first == page) return e.second;
  }
  return {};
}

const TComponentClass* FindComponentClass(const std::wstring& name) {
  for (const TComponentClass& c : palette().classes) {
    if (SameText(c.Name, name)) return &c;
  }
  return nullptr;
}

}  // namespace vcl
