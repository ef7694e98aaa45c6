// TPanneau: the panel a user-interface module hands to the host, and the
// module contract.
//
// A module is a shared object without "lib" prefix in the host's modules
// folder exporting `TPanneau* Cree()` (symbol "_Z4Creev"): it returns a new
// panel of its own TPanneau subclass, created without owner; it may throw.
// The host subscribes one observer to the panel, asks `ordre` once and
// `visibleParDefaut` when placing it, and hands its message panel to
// `afficheMessages`; it never frees a panel.
//
// The panel starts rolled up to its title strip; a click on the title rolls
// it down (sending Avancement(1) to its observers, so the host can roll the
// others up) or up again (sending nothing). Its top corners are rounded by
// the window region, remade after every resize. Panels are not counted
// among framework forms.
#pragma once

#include <string>

#include "vcl/forms/Form.h"
#include "zyl/observateur.h"

class SPanel;

class TPanneau : public vcl::TForm {
 public:
  // `hauteurDeroulee` is the subclass's own layout height, the panel's
  // height once rolled down (324, the base layout's, by default).
  TPanneau(vcl::TComponent* owner, std::wstring const& nomModule, int hauteurDeroulee = 324);
  ~TPanneau() override;

  virtual void afficheMessages(vcl::TWinControl* messages) {}
  virtual int ordre() = 0;
  virtual bool visibleParDefaut() { return true; }
  virtual int hauteurDeroulee() { return hauteurDeroulee_; }

  void Deroule();
  void FaitEnrouler();
  void TitreMouseUp(vcl::TObject* sender, vcl::TMouseButton bouton, vcl::TShiftState etat, int x, int y);
  void FormPaint(vcl::TObject* sender);

  std::wstring const& NomModule() const { return nomModule_; }
  void abonne(zyl::observateur* obs) { sujet_.abonne(obs); }
  void resilie(zyl::observateur* obs) { sujet_.resilie(obs); }
  zyl::sujet* getPtrSujet() { return &sujet_; }

  SPanel* Contenu = nullptr;
  SPanel* Titre = nullptr;

 protected:
  void CreateWnd() override;
  void Resize() override;

 private:
  // Rounds the top corners; zyl::except::ErreurWindows when refused.
  void regionne();

  std::wstring nomModule_;
  zyl::sujet sujet_;
  int hauteurDeroulee_ = 0;
  int hauteurEnroulee_ = 0;
};

// What every module exports.
TPanneau* Cree();
