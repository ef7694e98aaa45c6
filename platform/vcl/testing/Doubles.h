// Doubles of the choosers and of the notification area, and the chooser's
// own dialog driven offscreen.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vcl/wingui/FileDialog.h"
#include "vcl/wingui/shellapi.h"
#include "vcl/wingui/user.h"

class QObject;
class QWidget;

namespace vcl::test {

// Answers the file and folder choosers with scripted paths (nothing for a
// cancelled chooser) and keeps the requests; restores the previous
// chooser when it ends.
class ChoixScriptes {
 public:
  ChoixScriptes();
  ~ChoixScriptes();
  ChoixScriptes(const ChoixScriptes&) = delete;
  ChoixScriptes& operator=(const ChoixScriptes&) = delete;

  ChoixScriptes& Puis(std::optional<std::wstring> reponse);
  const std::vector<zylwin::FileDialog::Request>& Demandes() const { return demandes_; }

 private:
  std::deque<std::optional<std::wstring>> reponses_;
  std::vector<zylwin::FileDialog::Request> demandes_;
  zylwin::FileDialog::Runner precedent_;
};

// The dialog the layer shows on a desktop, shown offscreen as well and
// driven by the test as a user would, where ChoixScriptes answers in its
// place. Each gesture is given, in order, the chooser's modal window on
// top once no gesture still works on it: the chooser, then the question it
// asks over it, then the chooser again.
// A window of the chooser shown with no gesture left, or waiting 20
// seconds for one, makes the test fail and is closed, so that a test never
// hangs. Keeps the requests; restores the previous chooser when it ends.
class SelecteurPilote {
 public:
  using Geste = std::function<void(QWidget* fenetre)>;

  SelecteurPilote();
  ~SelecteurPilote();
  SelecteurPilote(const SelecteurPilote&) = delete;
  SelecteurPilote& operator=(const SelecteurPilote&) = delete;

  SelecteurPilote& Puis(Geste geste);
  const std::vector<zylwin::FileDialog::Request>& Demandes() const { return demandes_; }
  bool Epuise() const { return gestes_.empty(); }

 private:
  void arme();
  void essaie();

  std::deque<Geste> gestes_;
  std::vector<zylwin::FileDialog::Request> demandes_;
  // The windows whose gestures still run, the innermost last.
  std::vector<QWidget*> enCours_;
  int ouverts_ = 0;
  std::chrono::steady_clock::time_point attenteDepuis_;
  std::unique_ptr<QObject> contexte_;
  zylwin::FileDialog::Runner precedent_;
};

// A click, through the window, on the visible button of the window that
// shows that text (an accelerator's '&' left out); the test fails when
// there is none.
void CliqueSurBouton(QWidget* fenetre, const std::wstring& texte);

// Gestures of a user in the chooser: Enter (the proposed or typed name),
// Escape, a name typed; and the answer, by its button, to the question the
// chooser asks (the test fails when the window is no question), its text
// noted in `textes` when given.
SelecteurPilote::Geste Valide();
SelecteurPilote::Geste Echappe();
// The text typed key by key into the chooser's file name field (a name of
// its folder, or a path), then Enter.
SelecteurPilote::Geste TapeNom(const std::wstring& texte);
SelecteurPilote::Geste Repond(const std::wstring& bouton, std::vector<std::wstring>* textes = nullptr);

// What the dialog the layer shows for a request (when a display is there)
// reads: its title, its labels and its buttons as shown (an accelerator's
// '&' left out), and the folder it opens in.
struct VueSelecteur {
  std::wstring titre;
  std::wstring voirDans;
  std::wstring nomDeFichier;
  std::wstring typeDeFichier;
  std::vector<std::wstring> boutons;
  std::wstring dossier;
};
VueSelecteur VueDuSelecteur(const zylwin::FileDialog::Request& demande);

// Counts the refusal beeps (MessageBeep) in place of the desktop's bell;
// the bell comes back when it ends.
class BipsEntendus {
 public:
  BipsEntendus();
  ~BipsEntendus();
  BipsEntendus(const BipsEntendus&) = delete;
  BipsEntendus& operator=(const BipsEntendus&) = delete;

  int Nombre() const { return nombre_; }

 private:
  int nombre_ = 0;
  zylwin::BeepHook precedent_;
};

// A notification area that keeps its icons; the desktop's comes back when
// it ends.
class ZoneFactice {
 public:
  explicit ZoneFactice(bool disponible = true);
  ~ZoneFactice();
  ZoneFactice(const ZoneFactice&) = delete;
  ZoneFactice& operator=(const ZoneFactice&) = delete;

  // The icons shown now.
  const std::vector<zylwin::NotificationArea::Icon>& Icones() const;
  int Suppressions() const;
  // A click on an icon, as the desktop reports it (WM_RBUTTONDOWN...).
  void Clic(zylwin::HWND fenetre, zylwin::UINT id, zylwin::UINT messageSouris);

 private:
  struct Zone;
  Zone* zone_;
};

}  // namespace vcl::test
