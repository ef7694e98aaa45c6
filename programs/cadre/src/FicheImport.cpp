#include "zyl/cadre/FicheImport.h"

#include <exception>
#include <utility>

#include "vcl/controls/Messages.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Icon.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Timer.h"
#include "vcl/wingui/user.h"
#include "zyl/except.h"
#include "zyl/ihm/raii_trayicon.h"
#include "zyl/log.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"
#include "zylwin/messages.h"

namespace zyl::cadre {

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
}

FicheImport::~FicheImport() = default;

void FicheImport::montreIcone() { icone_->Affiche(Handle(), Icon()->Handle(), message_, infobulle_.c_str()); }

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
  // A tick already due would otherwise start one more pass before the loop
  // returns: the loop handles the events of its round before it looks at
  // the request to end.
  Timer1->SetEnabled(false);
  Close();
}

void FicheImport::LancerClick(vcl::TObject*) {
  Timer1->SetEnabled(false);
  try {
    Passe();
  } catch (except::ZYLException const&) {
    // Logged when it was built.
  } catch (std::exception const& e) {
    log::error(L"Erreur lors de l'import automatique : " + toUtf16(e.what()));
  } catch (...) {
    log::error(L"Une erreur inconnue s'est produite");
  }
  Timer1->SetEnabled(true);
}

}  // namespace zyl::cadre
