// TFSaisieEnlevement: a pickup request. The user chooses, from the sender's
// address book, the client whose place the goods are collected at and one
// of its addresses, the sender's own address they go to (when the sender
// has several), the number of parcels and their weight, the goods, the
// operator, instructions, a message and, for a sender allowed to plan whose
// pickups are not closed at once, a planned closing date.
//
// Valider checks the entry and stores the request as a note of the flow
// "Enlèvement" the other way round from a consignment note: the pickup
// place sends, the sender's address receives. The request is then
// remembered in the sender's lists, closed at once for a sender whose
// pickups close automatically, printed when the settings ask for it, and
// the user is asked whether to print its labels; the form then empties
// itself for the next request and stays open until closed.
//
// The form opens no transaction: once inserted, the request stays stored
// whatever fails next. A framework error is shown with its title and
// message, any other as "Une erreur inconnue est survenue.".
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
  // Builds the request from the entry and inserts it; returns the note that
  // received its parcels. A destination without an address object throws
  // std::logic_error before anything is stored.
  int creeDemande();
  // Adds the goods, operator and instructions typed to the sender's lists.
  void memoriseValeurs();
  // Closes the note at once for a sender whose pickups close automatically.
  void clotureAuto(int const& id);
  // Prints the request's note with etats/demandeEnlevement when
  // etats/impressionDemandeEnlevement asks for it.
  void imprimeDemande();
  // "oui" to the label question: the label report is looked up, then the
  // note's parcels not yet printed are stamped and labelled, then the form
  // is emptied. A report that cannot be found stamps nothing and shows its
  // error.
  void imprimeEtiquettes(vcl::TObject* sender);
  // Empties the entry for the next request and reloads the sender's lists;
  // the message, the planned date and the destination stay.
  void reinitialise(vcl::TObject* sender);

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
