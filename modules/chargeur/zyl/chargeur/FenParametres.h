// TFParametres: the module's settings ("chargeur.xml") and the printer of
// each report template (kept in the template file itself, section
// "Parametres", key "Imprimante").
//
// Each template name is found as the documents find it
// (zyl::chemins::etatExistant: exact name, then lower case, a folder or a
// link to nothing counting as missing; nothing for a name that would leave
// the reports folder), and its printer is read from, and written into, that
// file. The template lists offer the regular files of the reports folder
// (links to one included), nothing else. At the opening each template
// setting shows the file the lookup finds, under the file's own name, or,
// when it names no file, the setting as written: never another template
// the combo would complete it to.
//
// Valider first checks the typed login and password against the database,
// then that each of the five templates names a readable, well-formed file
// that way (a file that is there but cannot be read is called so, with the
// system's reason, not missing); only then does it write what the clerk
// changed since the dialog opened, and close: each setting whose control
// no longer holds what it showed then (the names as the combos hold them),
// and each printer that differs from the one shown for its template when
// the template was chosen or the dialog opened. A setting or printer left
// as shown is not written, so that what another window or program stored
// meanwhile stays. A refusal is shown over the dialog, which stays open
// with what was typed and has written nothing. Annuler writes nothing. The
// password shows masked.
//
// Choosing a template shows the printer its file names (none when no file
// is found, or when the file is not well-formed: that is logged once as an
// error). The template is read as the report engine reads it, never made
// the program's open parameter file, so a template only looked at is never
// written.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SCheckBox;
class SComboBox;
class SEdit;
class SPanel;
class SRadioButton;
class SSpinEdit;

class TFParametres : public TFZYLDialog {
 public:
  TFParametres();
  ~TFParametres() override;

  void ValiderClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);
  void etatEtiquetteChange(vcl::TObject* sender);
  void etatLVChange(vcl::TObject* sender);
  void etatJournalChange(vcl::TObject* sender);
  void etatControleRamasseChange(vcl::TObject* sender);
  void etatDemandeEnlevementChange(vcl::TObject* sender);
  void OperateurPresentClick(vcl::TObject* sender);
  void OperateurAutoCompleteClick(vcl::TObject* sender);
  void OperateurObligatoireClick(vcl::TObject* sender);
  void ReferencePresentClick(vcl::TObject* sender);
  void ReferenceObligatoireClick(vcl::TObject* sender);
  void GenerationDisporClick(vcl::TObject* sender);
  void ParcourirDossierDisporClick(vcl::TObject* sender);
  void ParcourirScriptDisporClick(vcl::TObject* sender);

  SEdit* login = nullptr;
  SEdit* password = nullptr;
  SEdit* MarchandiseDefaut = nullptr;
  SCheckBox* MarchandiseAutoComplete = nullptr;
  SCheckBox* ReferencePresent = nullptr;
  SCheckBox* ReferenceObligatoire = nullptr;
  SRadioButton* Unitaire = nullptr;
  SRadioButton* Total = nullptr;
  SRadioButton* ChoixSaisiePoidsOui = nullptr;
  SRadioButton* ChoixSaisiePoidsNon = nullptr;
  SSpinEdit* PoidsDefaut = nullptr;
  SCheckBox* OperateurPresent = nullptr;
  SCheckBox* OperateurAutoComplete = nullptr;
  SCheckBox* OperateurObligatoire = nullptr;
  SComboBox* etatEtiquette = nullptr;
  SComboBox* imprimanteEtiquette = nullptr;
  SComboBox* etatLV = nullptr;
  SComboBox* imprimanteLV = nullptr;
  SCheckBox* impressionJournalEnPlus = nullptr;
  SComboBox* etatJournal = nullptr;
  SComboBox* imprimanteJournal = nullptr;
  SComboBox* etatControleRamasse = nullptr;
  SComboBox* imprimanteControleRamasse = nullptr;
  SCheckBox* ImpressionDemandeEnlevement = nullptr;
  SComboBox* etatDemandeEnlevement = nullptr;
  SComboBox* imprimanteDemandeEnlevement = nullptr;
  SCheckBox* GenerationDispor = nullptr;
  SPanel* pnlDossierDispor = nullptr;
  SEdit* DossierDispor = nullptr;
  SButton* ParcourirDossierDispor = nullptr;
  SPanel* pnlScriptDispor = nullptr;
  SEdit* ScriptDispor = nullptr;
  SButton* ParcourirScriptDispor = nullptr;
  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  void DossierDisporChoisi(std::wstring const& chemin);
  void ScriptDisporChoisi(std::wstring const& chemin);
  void chercheImprimante(SComboBox* etat, SComboBox* imprimante);
  void enregistre();

  // The settings as the controls hold them, in the form they are written.
  struct Saisie;
  Saisie saisie() const;

  // The templates already logged as not well-formed.
  std::set<std::wstring> modelesIllisibles_;
  // The settings as the dialog showed them when it opened.
  std::unique_ptr<Saisie const> ouverture_;
  // The printer each printer combo was last given by its template's
  // lookup: the printer shown for the template it stands beside.
  std::map<SComboBox const*, std::wstring> imprimantesMontrees_;
};
