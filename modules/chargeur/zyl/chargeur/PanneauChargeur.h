// TPanneauChargeur: the shipper module's panel in the host's menu column,
// titled "Chargeur": the module's menu of eight entries, and the carrier's
// current messages to the logged-in sender in the host's message area,
// each one a block the user may hide (except those of "ZYL").
#pragma once

#include <vector>

#include "zyl/ihm/FenPanneau.h"

class SLightClickableLabel;
class SPanel;

class TPanneauChargeur : public TPanneau {
 public:
  TPanneauChargeur();
  ~TPanneauChargeur() override;

  // Adds one block per current message of the sender to `zone`, in the
  // library's order; with no message the zone is left as it was. A
  // picture that cannot be shown is logged and its message shown without
  // it. A database failure passes to the caller; the blocks already made
  // stay.
  void afficheMessages(vcl::TWinControl* zone) override;
  // The module's place in the host's menu: 10.
  int ordre() override;

  // "[Masquer]": ends the message in the database, then removes its block
  // (once the click has returned). A failure passes and the block stays.
  void masquerMessageClick(vcl::TObject* sender);

  // The menu's entries: each click opens a new form of its own, without
  // owner and modeless; the form frees itself when closed. A failure while
  // the form is built passes to the event loop's handling, and no form is
  // shown.
  void SaisieLVClick(vcl::TObject* sender);
  void DemandeEnlevementClick(vcl::TObject* sender);
  void LVEnCoursClick(vcl::TObject* sender);
  void CarnetAdresseClick(vcl::TObject* sender);
  void ReimpressionsClick(vcl::TObject* sender);
  void HistoriqueClick(vcl::TObject* sender);
  void ProfilClick(vcl::TObject* sender);
  void ParametresClick(vcl::TObject* sender);

  SLightClickableLabel* SaisieLV = nullptr;
  SLightClickableLabel* DemandeEnlevement = nullptr;
  SLightClickableLabel* LVEnCours = nullptr;
  SLightClickableLabel* CarnetAdresse = nullptr;
  SLightClickableLabel* Reimpressions = nullptr;
  SLightClickableLabel* Historique = nullptr;
  SLightClickableLabel* Profil = nullptr;
  SLightClickableLabel* Parametres = nullptr;

 protected:
  void WndProc(vcl::TMessage& message) override;
  void Notification(vcl::TComponent* composant, vcl::TOperation operation) override;

 private:
  // The blocks whose link was clicked, freed by a message posted to the
  // panel, after the click's handling.
  std::vector<SPanel*> aLiberer_;
};
