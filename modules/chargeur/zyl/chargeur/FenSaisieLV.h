// TFSaisieLV: the entry of one consignment note by the logged-in sender:
// the sending address and the flow, the consignee and its delivery
// address, the parcel groups, the references, the delivery options and
// amounts. Valider checks the entry, stores the note with its parcels in
// one transaction, prints their labels, remembers the goods, operator and
// instructions texts, offers to keep a newly typed address and empties the
// form for the next note, which stays open.
//
// Built with no owner and shown with Show(): not modal, several may be open
// at once; Annuler or the close glyph closes it and it frees itself. The
// constructor reads the sender, its lists and the settings of
// "chargeur.xml"; it throws what they throw, and then no form exists.
//
// Handlers of the framework's family of errors show them over the form;
// the parcel addition raises its refusals to its caller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "vcl/controls/Control.h"
#include "zyl/bavrin/lv.h"
#include "zyl/ihm/FZYLDialog.h"
#include "zyl/metier/Objet.h"

class SButton;
class SCheckBox;
class SComboBox;
class SDatePicker;
class SEdit;
class SHBox;
class SLabel;
class SLightClickableLabel;
class SListBox;
class SListView;
class SPanel;
class SRadioButton;
class SSpinEdit;

namespace zyl::chargeur {
class ModeleEtiquettes;
class SaisieAdresse;
}

class TFSaisieLV : public TFZYLDialog {
 public:
  TFSaisieLV();
  ~TFSaisieLV() override;

  // --- Opening -----------------------------------------------------------
  // Chooses the flow by time of day: among the flows whose label starts
  // with a time ("08h30 Matin", "12H00"), the first in label order that is
  // later than now; else the first flow of the list.
  void selectionneFluxHoraire();

  // --- Consignee ---------------------------------------------------------
  void DestinataireChange(vcl::TObject* sender);
  // Leaving the field loads the addresses of the consignee it holds, when
  // they are not those loaded already: a consignee passed through keeps
  // the address chosen and the lines typed.
  void DestinataireExit(vcl::TObject* sender);
  // Enter on a text that selects no consignee chooses the first consignee
  // whose reference it is (blanks around it aside; its letter case first,
  // then any), with its addresses, as the completion would have done had
  // the text not been reached with Backspace; on a text that is no
  // reference, it opens the consignee form with that text as reference.
  void DestinataireKeyPress(vcl::TObject* sender, wchar_t& key);
  void NouveauDestinataireClick(vcl::TObject* sender);
  // Lists the chosen consignee's addresses in Adresse and puts the first
  // into the address fields, without proposals. The address rows stand
  // from the opening: nothing moves when they are filled. With no
  // consignee chosen, or one without address, they are emptied (the
  // country stays), again without proposals.
  void chargeAdresses();
  // After the consignee form saved: the address book again, by name, the
  // saved consignee chosen by the key its insertion gave (its reference
  // and name may be another's too) and its addresses loaded, whatever
  // autocompletionDestinataire says (the field may never be left again).
  void rechargeDestinataires(vcl::TObject* sender);

  // --- Delivery address ----------------------------------------------------
  // A recorded address chosen in Adresse is copied into the fields (its
  // country first, which empties the city); with the address service, a
  // stored line 4 shows in brackets behind line 1.
  void AdresseChange(vcl::TObject* sender);
  // The country's city list (its name in lower case) is loaded, line 4
  // shown only without the address service, the city field emptied.
  void AdressePaysChange(vcl::TObject* sender);
  // The city field proposes "postcode CITY" from the country's city list
  // or, with the address service, from its search of municipalities; its
  // keys are filtered; leaving it puts the first proposal in.
  void AdresseVilleChange(vcl::TObject* sender);
  void AdresseVilleKeyPress(vcl::TObject* sender, wchar_t& touche);
  void AdresseVilleExit(vcl::TObject* sender);
  // With the address service, line 1 proposes streets within the city
  // chosen; a chosen street fills line 1 and the city.
  void AdresseLigne1OnChange(vcl::TObject* sender);
  void AdresseLigne1KeyPress(vcl::TObject* sender, wchar_t& touche);

  // --- Parcels and references ------------------------------------------------
  void NbColisChange(vcl::TObject* sender);
  // Adds the entry as a group of parcels; refuses a missing operator (when
  // required), missing goods, a weight of 0 or a group too heavy, with
  // except::ZYLException ("Erreur", ...), adding nothing.
  void AjouterClick(vcl::TObject* sender);
  // Enter in the parcel entry or list adds a group (its refusal shown over
  // the form); the count takes digits only, the weight (as the amounts)
  // digits and a decimal separator.
  void ColisKeyPress(vcl::TObject* sender, wchar_t& key);
  void AjouterAutresColisClick(vcl::TObject* sender);
  void ColisKeyUp(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
  void ReferenceChange(vcl::TObject* sender);
  // Enter adds the reference, an empty one aside; a blank, of any kind, is
  // dropped and a dash is the hyphen, typed or pasted (ReferenceColle), so
  // that a pasted reference reads as typed.
  void ReferenceKeyPress(vcl::TObject* sender, wchar_t& key);
  void ReferenceColle(vcl::TObject* sender, std::wstring& texte);
  void PlusClick(vcl::TObject* sender);
  void ReferencesKeyUp(vcl::TObject* sender, vcl::WORD& key, vcl::TShiftState shift);
  void ReferencesItemsChanged(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);
  void FormResize(vcl::TObject* sender);
  // The summary line of each group in Colis.
  void afficheColis();
  // Between the parcel entry and the list of groups.
  void basculeColis();
  // Whether the reference may be added: always, unless the references are
  // checked against the chosen consignee's code, which it must contain.
  bool referenceValide(std::wstring const& reference) const;
  // Empties the form for the next note.
  void reinitialise();

  // --- Saving --------------------------------------------------------------
  void ValiderClick(vcl::TObject* sender);
  // The checks of the entry, in order; the first that fails throws
  // except::ZYLException ("Erreur", its message).
  void verifie();
  // Stores the note and its parcels in one transaction, stamped when the
  // label report was found first, prints their labels, remembers the list
  // values and offers to keep the address.
  void enregistre(vcl::TObject* sender);
  // Builds the note from the form and inserts it; the id of the note that
  // received the parcels.
  int creeLv();
  // The option codes of the delivery boxes checked.
  std::set<std::wstring> options() const;
  // Prints the labels of the parcels with the label report looked up
  // before they were stamped (not found: its error); any failure empties
  // the form, then passes on.
  void imprimeEtiquettes(zyl::chargeur::ModeleEtiquettes const& etiquettes,
                         std::vector<boost::shared_ptr<zyl::metier::Objet>> const& conteneurs);
  // Adds the goods, operator and instructions texts to the sender's lists.
  void memoriseValeurs();

  // --- Keeping the typed address ---------------------------------------------
  // Once the note is stored, every outcome of this step empties the form
  // for the next note: the address recorded, nothing to record, "non" or
  // the question closed, the label prompt cancelled, a recording that
  // failed (then told in the suite's words, never the server's text).
  void proposeEnregistrementAdresse();
  // The label prompt, at most the label column's width.
  void demandeLibelleAdresse(vcl::TObject* sender);
  void refuseEnregistrementAdresse(vcl::TObject* sender);
  void enregistreNouvelleAdresse(std::wstring const& libelle);
  void enregistreModificationAdresse(vcl::TObject* sender);

  // --- Controls, top to bottom ------------------------------------------------
  SPanel* pnlExpedition = nullptr;
  SPanel* pnlAdresseExpedition = nullptr;
  SComboBox* AdresseExpedition = nullptr;
  SPanel* pnlFlux = nullptr;
  SComboBox* Flux = nullptr;

  SPanel* pnlDestination = nullptr;
  SLightClickableLabel* NouveauDestinataire = nullptr;
  SPanel* pnlDestinataire = nullptr;
  SComboBox* Destinataire = nullptr;
  SPanel* pnlChoixAdresse = nullptr;
  SComboBox* Adresse = nullptr;
  SComboBox* AdresseLigne1 = nullptr;
  SEdit* AdresseLigne2 = nullptr;
  SEdit* AdresseLigne3 = nullptr;
  SPanel* pnlLigne4 = nullptr;
  SEdit* AdresseLigne4 = nullptr;
  SComboBox* AdresseVille = nullptr;
  SComboBox* AdressePays = nullptr;
  SPanel* pnlTag = nullptr;
  SEdit* AdresseTag = nullptr;

  SPanel* pnlConteneurs = nullptr;
  SPanel* pnlAjoutColis = nullptr;
  SSpinEdit* NbColis = nullptr;
  SSpinEdit* Poids = nullptr;
  SPanel* pnlMarchandise = nullptr;
  SComboBox* Marchandise = nullptr;
  SPanel* pnlOperateur = nullptr;
  SComboBox* Operateur = nullptr;
  SHBox* SHBox4 = nullptr;
  SPanel* pnlTagConteneur = nullptr;
  SEdit* TagConteneur = nullptr;
  SRadioButton* Total = nullptr;
  SRadioButton* Unitaire = nullptr;
  SPanel* pnlBoutonsColis = nullptr;
  SButton* Ajouter = nullptr;
  SButton* AjouterAutresColis = nullptr;
  SListBox* Colis = nullptr;

  SPanel* pnlReference = nullptr;
  SEdit* Reference = nullptr;
  SButton* Plus = nullptr;
  SPanel* pnlReferences = nullptr;
  SListView* References = nullptr;

  SPanel* pnlDivers = nullptr;
  SComboBox* Instructions = nullptr;
  SCheckBox* LivHayon = nullptr;
  SCheckBox* LivSamedi = nullptr;
  SCheckBox* LivSurChantier = nullptr;
  SSpinEdit* CR = nullptr;
  SSpinEdit* VD = nullptr;
  SCheckBox* PortDu = nullptr;
  SEdit* Message = nullptr;
  SPanel* pnlLvPlanifiable = nullptr;
  SDatePicker* DateCloturePrevue = nullptr;

  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

  // --- Member data ------------------------------------------------------------
  // Most parcels one note may take for this sender; 0: no limit.
  int limiteColis = 99;
  // The groups added so far.
  std::vector<zyl::bavrin::lv::ligneColis> lignesColis;
  // Settings taken once at opening.
  bool referenceUnique = false;
  bool referenceControle = false;
  bool utiliseBAN = false;
  bool autocompletionDestinataire = true;

 private:
  // The opening steps, in order.
  void ouvre();
  void construit();
  // The sender's goods, instructions and operators, into their combos.
  void chargeListesExpediteur();
  // Frees the objects the combos' items carry.
  void videListes();
  // Empties the address choice, the address rows and the tag, asking for
  // no proposal.
  void videAdresse();
  // The consignee chosen, in the field, by the program: its addresses
  // loaded.
  void choisitDestinataire(int index);
  // Runs a recording of the address book after the note was stored, then
  // empties the form whatever came of it; a failure is then shown as
  // `echec`, " : " and its reason (a database error's in the suite's
  // words, its server text in the log only).
  void gardeAdresse(std::wstring const& echec, std::function<void()> const& enregistrement);
  // Each auto-sized panel, then the form, takes the height of what it shows.
  void ajusteHauteur();
  // AjouterClick from the button or Enter: a refusal is shown over the form.
  void ajouteColis();

  // The delivery address's proposals, behind the handlers above.
  std::unique_ptr<zyl::chargeur::SaisieAdresse> saisie_;
  // The key of the consignee whose addresses chargeAdresses last loaded;
  // none after it found no consignee chosen.
  std::optional<long long> adressesDe_;
};
