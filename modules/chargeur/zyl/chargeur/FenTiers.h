// TFTiers: creates one consignee of the sender's address book (a
// zyl::bavrin::destinataire not yet stored: its first address is typed in
// the form) or changes a stored one (its addresses are then listed and
// each is added, changed or deleted at once, through TFAdresse and a
// question). The mode follows the consignee's "new" flag.
//
// Valider copies every field into the given consignee (the opener's own
// object, which its callback then reads), has it check itself, inserts or
// updates it and closes as validated. A refused check or write is shown
// over the form, which stays open with what was typed; the fields copied
// stay in the consignee. Annuler writes nothing.
//
// Shown with ShowLocalModal over its opener; it frees itself when closed.
// The constructor throws what reading the sender or the column widths
// throws.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SComboBox;
class SEdit;
class SLabel;
class SListBox;
class SPanel;
class SRadioGroup;

namespace zyl::bavrin {
class destinataire;
}
namespace zyl::chargeur {
class SaisieAdresse;
}

class TFTiers : public TFZYLDialog {
 public:
  TFTiers(boost::shared_ptr<zyl::bavrin::destinataire> const& destinataire, std::wstring const& referenceInitiale);
  ~TFTiers() override;

  void typeDestinataireSelChange(vcl::TObject* sender);
  void ValiderClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);
  void AjouterClick(vcl::TObject* sender);
  void ModifierClick(vcl::TObject* sender);
  void SupprimerClick(vcl::TObject* sender);
  void AdressesSelChange(vcl::TObject* sender);
  // The first address of a new consignee: city proposals from the city
  // list of the country or from the address service, street proposals
  // from the service. Its four lines stand from the opening (line 4 keeps
  // its row empty while the service hides it): nothing moves as they are
  // typed.
  void paysChange(vcl::TObject* sender);
  void villeChange(vcl::TObject* sender);
  void villeKeyPress(vcl::TObject* sender, wchar_t& touche);
  void villeExit(vcl::TObject* sender);
  void ligne1Change(vcl::TObject* sender);
  void ligne1KeyPress(vcl::TObject* sender, wchar_t& touche);
  // Refills the address list from the database.
  void chargeAdresses(vcl::TObject* sender = nullptr);

  // The consignee edited: the opener's object.
  boost::shared_ptr<zyl::bavrin::destinataire> destinataire;
  // The address web service was on when the form was built.
  bool utiliseBAN = false;

  SRadioGroup* typeDestinataire = nullptr;
  SPanel* pnlNom = nullptr;
  SPanel* pnlReference = nullptr;
  SEdit* reference = nullptr;
  SPanel* Particulier = nullptr;
  SComboBox* civilite = nullptr;
  SEdit* nom = nullptr;
  SEdit* prenom = nullptr;
  SPanel* Entreprise = nullptr;
  SComboBox* statut = nullptr;
  SEdit* siren = nullptr;
  SEdit* raisonsociale = nullptr;
  SPanel* pnlContact = nullptr;
  SEdit* telFixe = nullptr;
  SEdit* telPort = nullptr;
  SEdit* fax = nullptr;
  SEdit* email = nullptr;
  SPanel* pnlAdresse = nullptr;
  SEdit* libelle = nullptr;
  SComboBox* pays = nullptr;
  SComboBox* ligne1 = nullptr;
  SPanel* pnlLigne2 = nullptr;
  SEdit* ligne2 = nullptr;
  SPanel* pnlLigne3 = nullptr;
  SEdit* ligne3 = nullptr;
  SPanel* pnlLigne4 = nullptr;
  SEdit* ligne4 = nullptr;
  SComboBox* ville = nullptr;
  SPanel* pnlTag = nullptr;
  SEdit* tag = nullptr;
  SPanel* pnlAdresses = nullptr;
  SListBox* Adresses = nullptr;
  SButton* Ajouter = nullptr;
  SButton* Modifier = nullptr;
  SButton* Supprimer = nullptr;
  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  void supprimeAdresse(vcl::TObject* sender);
  void enregistre();
  // Shows the company or the person fields after the kind chosen.
  void montreType();
  // Each group panel, then the form, takes the height of what it shows.
  void ajusteHauteur();
  // Line 4 is hidden with the service, its row kept.
  void montreLigne4();

  std::unique_ptr<zyl::chargeur::SaisieAdresse> saisie_;
};
