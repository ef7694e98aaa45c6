/*
 * Navigate records the address and gives it a new navigation number. Only for http or https
 * addresses does it hand the address to zylwin::OuvreDocument. It then queues a call on the Qt
 * event loop that raises OnContentLoading and OnNavigationCompleted with that number and the
 * opener's result. Paint shows the recorded address centred in the client area.
 */
#include "vcl/forms/WebView.h"

#include <QCoreApplication>

#include "vcl/controls/QtBridge.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/system/SysUtils.h"
#include "zylwin/shell.h"

namespace vcl {

namespace {

bool estWeb(const std::wstring& url) {
  auto commence = [&url](const wchar_t* prefixe) {
    const std::wstring p(prefixe);
    return url.size() > p.size() && SameText(url.substr(0, p.size()), p);
  };
  return commence(L"http://") || commence(L"https://");
}

}  // namespace

TCustomEdgeBrowser::TCustomEdgeBrowser(TComponent* owner) : TCustomControl(owner) {
  SetColor(clWindow);
  SetBounds(Left(), Top(), 100, 100);
}

TCustomEdgeBrowser::~TCustomEdgeBrowser() = default;

bool TCustomEdgeBrowser::Navigate(const std::wstring& url) {
  url_ = url;
  // The counter is passed as the third argument of OnContentLoading.
  const std::uint64_t id = ++navigation_;
  const bool ouvert = estWeb(url) && zylwin::OuvreDocument(url);
  Invalidate();
  QMetaObject::invokeMethod(
      qApp,
      [jeton = detail::ControleInterne::jeton(this), id, ouvert] {
        // The control is reached through the token rather than this, and the token is read again
        // after OnContentLoading before OnNavigationCompleted is raised. The last argument is 0
        // when the opener started, 1 otherwise.
        auto* b = static_cast<TCustomEdgeBrowser*>(*jeton);
        if (b == nullptr) return;
        detail::Garde([&] { b->OnContentLoading(b, false, id); });
        b = static_cast<TCustomEdgeBrowser*>(*jeton);
        if (b == nullptr) return;
        detail::Garde([&] { b->OnNavigationCompleted(b, ouvert, ouvert ? 0 : 1); });
      },
      Qt::QueuedConnection);
  return ouvert;
}

void TCustomEdgeBrowser::Paint() {
  if (url_.empty()) return;
  TCanvas* c = Canvas();
  c->SetFont(Font());
  c->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  c->DrawText(L"Page ouverte dans le navigateur :\n" + url_, r, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}

TEdgeBrowser::~TEdgeBrowser() = default;

}  // namespace vcl
