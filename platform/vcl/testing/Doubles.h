// Doubles of the choosers and of the notification area.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "vcl/wingui/FileDialog.h"
#include "vcl/wingui/shellapi.h"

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
