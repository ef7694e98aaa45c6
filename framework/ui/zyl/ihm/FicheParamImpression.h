// The print settings of a report: its printer, number of copies and paper
// size, written back into the report's definition file when validated: the
// printer chosen, and the copies and sizes the clerk changed from what the
// form showed, over the file as it stands (what another window or program
// stored there meanwhile stays); a report whose file cannot be read is
// written whole. The file is replaced at once or not at all. The form does
// not print.
#pragma once

#include <boost/shared_ptr.hpp>

#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TWinControl;
}

namespace zyl::etats {
class etat;
}

class SButton;
class SComboBox;
class SGroupBox;
class SLabel;
class SSpinEdit;

class TFPI : public TFicheZYL {
 public:
  explicit TFPI(boost::shared_ptr<zyl::etats::etat> etat);
  ~TFPI() override;

  void TxtNbCopiesChange(vcl::TObject* sender);
  // Without a printer: a message, and the form stays. Otherwise the
  // settings go into the report and its file, and the form closes; a file
  // that cannot be read again or written is shown in a message and the
  // form stays.
  void ImprimerClick(vcl::TObject* sender);
  void AnnulerClick(vcl::TObject* sender);

  SLabel* LblImprimante = nullptr;
  SComboBox* Imprimantes = nullptr;
  SLabel* LblNbCopies = nullptr;
  SSpinEdit* TxtNbCopies = nullptr;
  SGroupBox* SGroupBox1 = nullptr;
  SLabel* LblLargeur = nullptr;
  SSpinEdit* TxtLargeur = nullptr;
  SLabel* LblHauteur = nullptr;
  SSpinEdit* TxtHauteur = nullptr;
  SButton* Imprimer = nullptr;
  SButton* Annuler = nullptr;

 private:
  boost::shared_ptr<zyl::etats::etat> etat_;
  // The copies and paper size as the form showed them when it opened.
  double copiesMontrees_ = 0;
  double largeurMontree_ = 0;
  double hauteurMontree_ = 0;
};

namespace zyl::ihm {

// Shows the settings over the parent (may be null), which stays disabled
// until they close; returns at once.
void ParamImpression(boost::shared_ptr<etats::etat> etat, vcl::TWinControl* parent);

}  // namespace zyl::ihm
