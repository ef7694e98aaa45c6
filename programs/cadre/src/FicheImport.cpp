#include "zyl/cadre/FicheImport.h"

#include <unistd.h>

#include <exception>
#include <string>
#include <utility>

#include "vcl/controls/Messages.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Icon.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Timer.h"
#include "vcl/wingui/user.h"
#include "zyl/cadre/Arret.h"
#include "zyl/except.h"
#include "zyl/ihm/raii_trayicon.h"
#include "zyl/importcsv.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"
#include "zylwin/messages.h"

namespace zyl::cadre {

namespace {

// How often the message loop looks at a stop asked by a signal.
constexpr unsigned PeriodeArretMs = 200;

// How often a pass lets the window's events through.
constexpr std::chrono::milliseconds PeriodeEvenements(100);

}  // namespace

FicheImport::FicheImport(vcl::TComponent* owner, ConstantesFicheImport constantes)
    : vcl::TForm(owner), icone_(std::make_unique<raii_trayicon>()) {
  SetName(constantes.nom);
  SetCaption(constantes.nom);
  SetClientWidth(constantes.largeur);
  SetClientHeight(constantes.hauteur);

  Lancer = new vcl::TButton(this);
  Lancer->SetName(L"Lancer");
  Lancer->SetCaption(L"Lancer");
  Lancer->SetAlign(vcl::alClient);
  Lancer->SetParent(this);
  Lancer->OnClick = vcl::TNotifyEvent(this, &FicheImport::LancerClick);

  PopupMenu1 = new vcl::TPopupMenu(this);
  miQuitter = new vcl::TMenuItem(PopupMenu1);
  miQuitter->SetCaption(constantes.quitter);
  miQuitter->OnClick = vcl::TNotifyEvent(this, &FicheImport::miQuitterClick);
  PopupMenu1->Items()->Add(miQuitter);

  Timer1 = new vcl::TTimer(this);
  Timer1->SetOnTimer(vcl::TNotifyEvent(this, &FicheImport::Timer1Timer));

  message_ = zylwin::RegisterWindowMessageW(constantes.messageIcone);
  infobulle_ = constantes.infobulle;
  // A negative period is no period.
  int const periode =
      from_wstring<int>(params::Parametres::get(constantes.fichierParametres)->ReadValue(L"periode"));
  Timer1->SetInterval(periode > 0 ? static_cast<unsigned>(periode) : 0U);

  installeArret();
  arret_ = new vcl::TTimer(this);
  arret_->SetInterval(PeriodeArretMs);
  arret_->SetOnTimer(vcl::TNotifyEvent(this, &FicheImport::arretDemande));
}

FicheImport::~FicheImport() {
  // Once the form is gone nobody answers the request: a signal ends the
  // process again as it would without the form.
  retireArret();
}

void FicheImport::montreIcone() {
  if (icone_->Affiche(Handle(), Icon()->Handle(), message_, infobulle_.c_str()) != 0) return;
  // Without the icon there is no menu, so no "Quitter": whoever started the
  // program learns how to end it.
  log::warning(L"Aucune zone de notification sur ce bureau : " + infobulle_ +
               L" tourne sans icône ni menu « Quitter » ; pour l'arrêter : kill -TERM " +
               std::to_wstring(::getpid()));
}

void FicheImport::WndProc(vcl::TMessage& message) {
  vcl::TForm::WndProc(message);
  if (message_ != 0 && message.Msg == message_ && message.LParam == zylwin::WM_RBUTTONDOWN) {
    zylwin::POINT p{};
    zylwin::GetCursorPos(&p);
    PopupMenu1->Popup(p.x, p.y);
  }
}

void FicheImport::Timer1Timer(vcl::TObject* sender) { LancerClick(sender); }

void FicheImport::miQuitterClick(vcl::TObject*) {
  // Chosen during a pass (whose rows let the events through): the pass
  // stops first, then the program.
  if (enPasse_) {
    quitterDemande_ = true;
    return;
  }
  quitte();
}

void FicheImport::quitte() {
  // A tick already due would otherwise start one more pass before the loop
  // returns: the loop handles the events of its round before it looks at
  // the request to end.
  Timer1->SetEnabled(false);
  Close();
}

void FicheImport::arretDemande(vcl::TObject*) {
  // During a pass, the pass looks at it between two rows.
  if (!cadre::arretDemande() || enPasse_) return;
  arret_->SetEnabled(false);
  log::info(L"Arrêt demandé par le système.");
  quitte();
}

bool FicheImport::arretPendantPasse() {
  auto const maintenant = std::chrono::steady_clock::now();
  if (maintenant - derniersEvenements_ >= PeriodeEvenements) {
    derniersEvenements_ = maintenant;
    vcl::Application->ProcessMessages();
  }
  return quitterDemande_ || cadre::arretDemande();
}

void FicheImport::LancerClick(vcl::TObject*) {
  Timer1->SetEnabled(false);
  enPasse_ = true;
  try {
    Passe();
  } catch (importcsv::ArretDemande const&) {
    // The pass rolled its file back and said so.
  } catch (except::ZYLException const&) {
    // Logged when it was built.
  } catch (std::exception const& e) {
    log::error(L"Erreur lors de l'import automatique : " + toUtf16(e.what()));
  } catch (...) {
    log::error(L"Une erreur inconnue s'est produite");
  }
  enPasse_ = false;
  if (cadre::arretDemande()) {
    arret_->SetEnabled(false);
    log::info(L"Arrêt demandé par le système.");
    quitte();
  } else if (quitterDemande_) {
    quitte();
  } else {
    Timer1->SetEnabled(true);
  }
}

}  // namespace zyl::cadre
