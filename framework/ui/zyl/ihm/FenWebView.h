// The web-page window: the address is handed to the user's browser (the
// desktop's opener, http and https only); the window shows the address and
// logs the loading and its outcome.
#pragma once

#include <cstdint>
#include <string>

#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TCustomEdgeBrowser;
class TEdgeBrowser;
class TWinControl;
}  // namespace vcl

class TFWebView : public TFicheZYL {
 public:
  explicit TFWebView(std::wstring const& url);
  ~TFWebView() override;

  void WebContentLoading(vcl::TCustomEdgeBrowser* sender, bool erreurPage, std::uint64_t navigation);
  void WebNavigationCompleted(vcl::TCustomEdgeBrowser* sender, bool reussie, int statut);

  vcl::TEdgeBrowser* WebView = nullptr;
};

namespace zyl::ihm {

// Shows the page over the parent (may be null), which stays disabled until
// the window closes; returns at once.
void AfficheVueWeb(vcl::TWinControl* parent, std::wstring const& url, std::wstring const& titre);

}  // namespace zyl::ihm
