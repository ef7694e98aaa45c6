// TFSaisieEnlevement: a pickup request. The user chooses, from the sender's
// address book, the client whose place the goods are collected at and one
// of its addresses, the sender's own address they go to (when the sender
// has several), the number of parcels and their weight, the goods, the
// operator, instructions, a message and, for a sender allowed to plan whose
// pickups are not closed at once, a planned closing date.
//
// Valider checks the entry: an operator when the settings require one, a
// client and one of its addresses; a refused check is shown over the form.
//
// Not modal: each opening creates one, several may be open. The
// constructor throws what reading the sender, its lists or the column
// widths throws; the form is then never shown.
#pragma once

#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SComboBox;
class SDatePicker;
class SEdit;
class SLabel;
class SPanel;
class SSpinEdit;

class TFSaisieEnlevement : public TFZYLDialog {
 public:
  explicit TFSaisieEnlevement(vcl::TComponent* owner = nullptr);
  ~TFSaisieEnlevement() override;

  // The chosen client's addresses, the first shown.
  void ClientChange(vcl::TObject* sender);
  // Shows the chosen pickup address.
  void AdresseEnlevementChange(vcl::TObject* sender);
  void ValiderClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);

  // The checks of the entry, in order; throws zyl::except::ZYLException
  // ("Erreur", the message of the first that fails).
  void verifie();

  // The note that received the last request stored here (0 before).
  int idDemande = 0;

  SPanel* pnlClient = nullptr;
  SComboBox* Client = nullptr;
  SPanel* pnlChoixAdresse = nullptr;
  SPanel* pnlAdresses = nullptr;
  SComboBox* AdresseEnlevement = nullptr;
  SLabel* ligne1 = nullptr;
  SLabel* ligne2 = nullptr;
  SLabel* ligne3 = nullptr;
  SLabel* ligne4 = nullptr;
  SLabel* ville = nullptr;
  SPanel* pnlDestination = nullptr;
  SComboBox* AdresseDestination = nullptr;
  SPanel* SHBox1 = nullptr;
  SSpinEdit* NbColis = nullptr;
  SSpinEdit* Poids = nullptr;
  SPanel* SHBox2 = nullptr;
  SComboBox* Marchandise = nullptr;
  SComboBox* Operateur = nullptr;
  SComboBox* Instructions = nullptr;
  SEdit* Message = nullptr;
  SPanel* pnlLvPlanifiable = nullptr;
  SDatePicker* DateCloturePrevue = nullptr;
  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  // Each auto-sized panel, then the form, takes the height it shows.
  void ajusteHauteur();
};
