// TFAdresse: creates or changes one postal address of the shipper side (a
// zyl::bavrin::adresse), the sender's own from the profile or a
// consignee's from the consignee form, with help for the city and the
// first line: the country's city file, or, when "utiliseBAN" is on and the
// country is "fr", the address web service (municipalities for the city,
// streets for line 1, line 4 then holding the former municipality shown in
// brackets after line 1).
//
// The form edits a copy of the address: Valider writes the edits into the
// copy, has it check itself, inserts (a new address) or updates it, and
// only then writes the edited fields into the given object and closes as
// validated. A refused check or a refused write is shown over the form,
// which stays open; the given object is then left as it was.
//
// Shown with ShowLocalModal over its opener, it frees itself when closed.
// The constructor throws what reading the sender or the column widths
// throws; the handlers show framework errors over the form.
#pragma once

#include <memory>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SComboBox;
class SEdit;
class SPanel;

namespace zyl::bavrin {
class adresse;
}
namespace zyl::chargeur {
class SaisieAdresse;
}

class TFAdresse : public TFZYLDialog {
 public:
  explicit TFAdresse(boost::shared_ptr<zyl::bavrin::adresse> const& adresse);
  ~TFAdresse() override;

  void ValiderClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);
  void PaysChange(vcl::TObject* sender);
  void VilleKeyPress(vcl::TObject* sender, wchar_t& touche);
  void VilleChange(vcl::TObject* sender);
  void VilleExit(vcl::TObject* sender);
  void Ligne1KeyPress(vcl::TObject* sender, wchar_t& touche);
  void Ligne1OnChange(vcl::TObject* sender);

  // The address shown (the opener's object).
  boost::shared_ptr<zyl::bavrin::adresse> const& Adresse() const { return adresse_; }

  SEdit* Libelle = nullptr;
  SEdit* Nom = nullptr;
  SComboBox* Pays = nullptr;
  SComboBox* Ligne1 = nullptr;
  SEdit* Ligne2 = nullptr;
  SEdit* Ligne3 = nullptr;
  SEdit* Ligne4 = nullptr;
  SComboBox* Ville = nullptr;
  SEdit* Tag = nullptr;
  SPanel* pnlBoutons = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  void ajusteHauteur();
  void enregistre();

  boost::shared_ptr<zyl::bavrin::adresse> adresse_;
  bool utiliseBAN_ = false;
  int largeurLigne1_ = 0;
  int largeurLigne4_ = 0;
  std::unique_ptr<zyl::chargeur::SaisieAdresse> saisie_;
};
