// The choice dialogs: one business object among the caller's, any subset of
// a set of texts, and the login of the suite's own users. All are dialogs
// with Valider and Annuler; Annuler and the close glyph never call back.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FZYLDialog.h"
#include "zyl/ihm/Listes.h"

class SButton;
class SCheckListBox;
class SComboBox;
class SEdit;
class SLabel;

namespace zyl::ihm {

using RappelObjet = vcl::Event<boost::shared_ptr<metier::Objet> const&>;
using RappelSelection = vcl::Event<std::set<std::wstring> const&, ObjetsMetier const&, std::wstring const&>;

}  // namespace zyl::ihm

// One object among a list, by its label. Validating while nothing is chosen
// keeps the form open.
class TFDlgObjetMetier : public TFZYLDialog {
 public:
  TFDlgObjetMetier(zyl::ObjetsMetier const& objets, zyl::ihm::RappelObjet rappel);
  ~TFDlgObjetMetier() override;
  void validate() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }

  SLabel* SLabel1 = nullptr;
  SComboBox* Liste = nullptr;
  SPanel* SPanel1 = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  zyl::ihm::RappelObjet rappel_;
};

// The texts to tick; validating hands back the ticked ones with the
// caller's objects and text, unchanged.
class TFSelChaines : public TFZYLDialog {
 public:
  TFSelChaines(std::set<std::wstring> const& tous, std::set<std::wstring> const& coches,
               zyl::ihm::RappelSelection rappel, zyl::ObjetsMetier const& objets, std::wstring const& texte);
  ~TFSelChaines() override;
  void validate() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }

  SCheckListBox* Champs = nullptr;
  SPanel* SPanel1 = nullptr;
  SButton* Annuler = nullptr;
  SButton* Valider = nullptr;

 private:
  zyl::ihm::RappelSelection rappel_;
  zyl::ObjetsMetier objets_;
  std::wstring texte_;
};

// A user name and a password, the password shown masked.
class TFIdentification : public TFZYLDialog {
 public:
  TFIdentification();
  ~TFIdentification() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }

  SLabel* SLabel1 = nullptr;
  SLabel* SLabel2 = nullptr;
  SEdit* login = nullptr;
  SEdit* motDePasse = nullptr;
  SPanel* SPanel1 = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;
};

namespace zyl::ihm::dialogues {

// Over `parent`, returning at once; without one, modal.
void choixObjetMetier(vcl::TWinControl* parent, ObjetsMetier const& objets, std::wstring const& titre,
                      std::wstring const& libelle, RappelObjet rappel);
void choixObjetMetier(ObjetsMetier const& objets, std::wstring const& titre, std::wstring const& libelle,
                      RappelObjet rappel);
void selChaines(vcl::TWinControl* parent, std::set<std::wstring> const& tous, std::set<std::wstring> const& coches,
                RappelSelection rappel, ObjetsMetier const& objets, std::wstring const& texte);
// Modal. True, and both arguments replaced by what was typed, when the user
// validates; false, both untouched, otherwise (also with nobody to answer).
bool identification(std::wstring& login, std::wstring& motDePasse);

}  // namespace zyl::ihm::dialogues
