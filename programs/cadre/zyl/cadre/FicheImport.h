// The hidden main form of the automatic import programs (tarvik, solmek):
// an icon in the notification area whose right click opens a one-item menu
// to quit, and a timer that runs one import pass every "periode"
// milliseconds of the program's settings file (missing or 0: never).
//
// A pass runs with the timer disabled, so passes never overlap and the
// period counts from the end of the last one. Whatever a pass fails with
// is logged at ERREUR (a framework exception has logged itself when it was
// built); no box is shown and the timer is enabled again. "Quitter" stops
// the timer, so that no pass starts once it is chosen, and closes the form,
// which ends the message loop; the icon goes with the form.
//
// A stop asked by the system (SIGTERM, as a service manager or `kill`
// sends it, or SIGINT from a terminal) does what "Quitter" does: the
// program shuts down as usual and ends with 0 instead of dying in the
// middle of a file. During a pass the stop, and "Quitter", are looked at
// between two rows of a file (arretPendantPasse): the pass rolls the file
// back and ends, then the program shuts down.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "vcl/forms/Form.h"

class raii_trayicon;

namespace vcl {
class TButton;
class TMenuItem;
class TPopupMenu;
class TTimer;
}  // namespace vcl

namespace zyl::cadre {

struct ConstantesFicheImport {
  std::wstring nom;                // "FTarvik": the caption and the component name
  int largeur = 0;                 // client area, pixels
  int hauteur = 0;
  std::wstring messageIcone;       // "ZYL3TARVIKICONMESSAGE"
  std::wstring infobulle;          // "Tarvik"
  std::wstring quitter;            // the menu item's caption
  std::wstring fichierParametres;  // where "periode" is read
};

class FicheImport : public vcl::TForm {
 public:
  FicheImport(vcl::TComponent* owner, ConstantesFicheImport constantes);
  ~FicheImport() override;

  // The icon's right click (WM_RBUTTONDOWN in LParam of the registered
  // message) shows the menu at the cursor; every other icon event does
  // nothing.
  void WndProc(vcl::TMessage& message) override;

  vcl::TButton* Lancer = nullptr;
  vcl::TTimer* Timer1 = nullptr;
  vcl::TPopupMenu* PopupMenu1 = nullptr;
  vcl::TMenuItem* miQuitter = nullptr;

  void LancerClick(vcl::TObject* sender);
  void Timer1Timer(vcl::TObject* sender);
  void miQuitterClick(vcl::TObject* sender);

  // The number of the icon's registered message.
  unsigned int messageIcone() const { return message_; }

 protected:
  // Shows the icon. Called by the program's form at the end of its
  // constructor: the window made for the icon is known to other processes
  // under the class of the form as it is then. A desktop without a
  // notification area gets one ATTENTION line saying so and how to stop
  // the program (its signal and process id), as "Quitter" cannot be
  // reached there.
  void montreIcone();
  // The program's pass.
  virtual void Passe() = 0;
  // For the pass, between two rows: whether to stop. The window's events
  // ("Quitter" in the icon's menu) are handled here, at most every tenth of
  // a second.
  bool arretPendantPasse();

 private:
  // Looks at the stop asked by a signal from the message loop.
  void arretDemande(vcl::TObject* sender);
  // Ends the program's message loop.
  void quitte();

  std::unique_ptr<raii_trayicon> icone_;
  vcl::TTimer* arret_ = nullptr;
  unsigned int message_ = 0;
  std::wstring infobulle_;
  bool enPasse_ = false;
  bool quitterDemande_ = false;
  std::chrono::steady_clock::time_point derniersEvenements_;
};

}  // namespace zyl::cadre
