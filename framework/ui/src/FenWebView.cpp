/*
 * Shows a web page in an embedded Edge browser inside a framework form, logging the URL and
 * whether navigation succeeded.
 */
#include "zyl/ihm/FenWebView.h"

#include "hurnet/panel.h"
#include "vcl/forms/WebView.h"
#include "zyl/chemins.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/log.h"

TFWebView::TFWebView(std::wstring const& url) : TFicheZYL(nullptr, L"FWebView") {
  SetClientWidth(1126);
  SetClientHeight(747);
  SetCaption(L"Web");
  PiedDeFiche->SetHeight(0);
  WebView = new vcl::TEdgeBrowser(this);
  WebView->SetName(L"WebView");
  WebView->SetAlign(vcl::alClient);
  WebView->SetParent(CorpsDeFiche);
  WebView->OnContentLoading = vcl::TContentLoadingEvent(this, &TFWebView::WebContentLoading);
  WebView->OnNavigationCompleted = vcl::TNavigationCompletedEvent(this, &TFWebView::WebNavigationCompleted);

  zyl::log::info(L"Chargement de l'url " + url);
  // The browser's user data goes under the application's root path.
  WebView->SetUserDataFolder(zyl::chemins::get(L"root"));
  WebView->Navigate(url);
}

TFWebView::~TFWebView() = default;

void TFWebView::WebContentLoading(vcl::TCustomEdgeBrowser*, bool, std::uint64_t) {
  // The Attendre lives only for this handler: on return, its destructor deletes the wait form and
  // restores the default cursor.
  zyl::ihm::Attendre attente(this, 0, 100);
  attente.Montre();
}

void TFWebView::WebNavigationCompleted(vcl::TCustomEdgeBrowser*, bool reussie, int) {
  zyl::log::info(std::wstring(L"Chargement de la page ") + (reussie ? L"réussie" : L"échouée"));
}

namespace zyl::ihm {

void AfficheVueWeb(vcl::TWinControl* parent, std::wstring const& url, std::wstring const& titre) {
  auto* fiche = new TFWebView(url);
  fiche->Titre->SetCaption(titre);
  // The form is shown with ShowLocalModal over parent, with an empty notify event.
  fiche->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm
