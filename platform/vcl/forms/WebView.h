// TEdgeBrowser: the web view of the web-page form. Pages open in the
// user's browser instead of an embedded engine: Navigate hands an http or
// https address to the desktop's opener (ZYL_OPENER, else xdg-open), then,
// from the event loop, raises OnContentLoading and OnNavigationCompleted,
// whose success means that the opener started. Other addresses open
// nothing and complete without success. The control shows the address.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/controls/CustomControl.h"

namespace vcl {

class TCustomEdgeBrowser;
using TContentLoadingEvent = Event<TCustomEdgeBrowser*, bool, std::uint64_t>;
using TNavigationCompletedEvent = Event<TCustomEdgeBrowser*, bool, int>;

class TCustomEdgeBrowser : public TCustomControl {
 public:
  explicit TCustomEdgeBrowser(TComponent* owner);
  ~TCustomEdgeBrowser() override;

  // Returns whether the address was handed to the opener.
  bool Navigate(const std::wstring& url);
  const std::wstring& LocationURL() const { return url_; }
  // Kept for the suite's code (the browser keeps its own profile).
  const std::wstring& UserDataFolder() const { return userDataFolder_; }
  void SetUserDataFolder(const std::wstring& folder) { userDataFolder_ = folder; }

  TContentLoadingEvent OnContentLoading;
  TNavigationCompletedEvent OnNavigationCompleted;

 protected:
  void Paint() override;

 private:
  std::wstring url_;
  std::wstring userDataFolder_;
  std::uint64_t navigation_ = 0;
};

class TEdgeBrowser : public TCustomEdgeBrowser {
 public:
  using TCustomEdgeBrowser::TCustomEdgeBrowser;
  ~TEdgeBrowser() override;
};

}  // namespace vcl

namespace Vcl {
namespace Edge {
using TEdgeBrowser = vcl::TEdgeBrowser;
using TCustomEdgeBrowser = vcl::TCustomEdgeBrowser;
}  // namespace Edge
}  // namespace Vcl
