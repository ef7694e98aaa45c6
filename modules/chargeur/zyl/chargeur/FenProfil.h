// TFProfil: the logged-in sender's own account: its name and contact
// numbers and the address-tag switch, written by Valider; its addresses
// (added and changed through TFAdresse, deleted after a question, one made
// the default) and its lists of proposed goods, operators and delivery
// instructions, each written at once. Annuler undoes only the first kind.
//
// The constructor throws what reading the sender throws (a login that
// names no sender included); the handlers show framework errors over the
// form.
#pragma once

#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SCheckBox;
class SEdit;
class SLightClickableLabel;
class SListBox;
class SPanel;

namespace zyl::bavrin {
class expediteur;
}

class TFProfil : public TFZYLDialog {
 public:
  TFProfil();
  ~TFProfil() override;

  void AjouterClick(vcl::TObject* sender);
  void ModifierClick(vcl::TObject* sender);
  void SupprimerClick(vcl::TObject* sender);
  void DefautClick(vcl::TObject* sender);
  void AdressesSelChange(vcl::TObject* sender);
  void gestionMarchandisesClick(vcl::TObject* sender);
  void gestionOperateursClick(vcl::TObject* sender);
  void gestionInstructionsClick(vcl::TObject* sender);
  void ValiderClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);
  // Refills the address list from the database.
  void majAdresses(vcl::TObject* sender = nullptr);

  boost::shared_ptr<zyl::bavrin::expediteur> const& Expediteur() const { return expediteur_; }

  SEdit* NomComplet = nullptr;
  SEdit* TelFixe = nullptr;
  SEdit* Fax = nullptr;
  SEdit* TelPort = nullptr;
  SEdit* Mail = nullptr;
  SListBox* Adresses = nullptr;
  SButton* Ajouter = nullptr;
  SButton* Modifier = nullptr;
  SButton* Supprimer = nullptr;
  SButton* Defaut = nullptr;
  SCheckBox* TagAdresse = nullptr;
  SLightClickableLabel* gestionMarchandises = nullptr;
  SLightClickableLabel* gestionOperateurs = nullptr;
  SLightClickableLabel* gestionInstructions = nullptr;
  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  void supprimerConfirme(vcl::TObject* sender);
  void enregistreLibelles(std::wstring const& table, std::set<std::wstring> const& libelles);
  void enregistreMarchandises(std::set<std::wstring> const& libelles);
  void enregistreOperateurs(std::set<std::wstring> const& libelles);
  void enregistreInstructions(std::set<std::wstring> const& libelles);
  void propositions(std::wstring const& table, std::wstring const& titre, std::wstring const& nomExport,
                    void (TFProfil::*enregistre)(std::set<std::wstring> const&));
  int idExpediteur() const;

  boost::shared_ptr<zyl::bavrin::expediteur> expediteur_;
};
