// The date, period and time-range choosers. Each is a dialog shown over a
// parent control (disabled until it closes); the call returns at once and
// the callback runs only when the user validates.
//
// A time range travels as text: "[" or "(" (start included or not), the
// start "hh:mm:ss", ",", the end the same way, "]" or ")"; "(,)" is the
// whole day.
#pragma once

#include <string>

#include "zyl/date.h"
#include "zyl/datetime.h"
#include "zyl/ihm/FZYLDialog.h"

class SButton;
class SCalendar;
class SCheckBox;
class SClickableLabel;
class SHBox;
class SLabel;
class SSpinEdit;

namespace zyl::ihm {

using RappelDate = vcl::Event<date const&>;
using RappelPeriode = vcl::Event<datetime const&, datetime const&>;
using RappelPlage = vcl::Event<std::wstring const&>;

// A daily time range as the range dialog shows it.
struct PlageHoraire {
  int debutHeure = 0, debutMinute = 0, debutSeconde = 0;
  bool debutInclus = true;
  int finHeure = 24, finMinute = 0, finSeconde = 0;
  bool finInclus = true;
};

// The range's text: "(,)" for the whole day (an end of exactly 24:00:00
// included, a start of 00:00 with 0 seconds or included), else the
// bracketed form.
std::wstring TextePlage(PlageHoraire const& plage);
// Reads a range text of exactly 19 characters into the six numbers and the
// two brackets (an unreadable number gives 0); any other length leaves the
// range as it is. Returns whether the text was read.
bool LitPlage(std::wstring const& texte, PlageHoraire& plage);

}  // namespace zyl::ihm

class TFDate : public TFZYLDialog {
 public:
  TFDate(zyl::date const& initiale, zyl::ihm::RappelDate rappel);
  ~TFDate() override;
  void validate() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }

  SCalendar* Calendrier = nullptr;
  SPanel* SPanel1 = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  zyl::ihm::RappelDate rappel_;
};

class TFPeriode : public TFZYLDialog {
 public:
  TFPeriode(zyl::datetime const& debut, zyl::datetime const& fin, zyl::ihm::RappelPeriode rappel);
  ~TFPeriode() override;
  void validate() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }
  // The shortcuts: they fill both ends, they do not validate.
  void AujourdhuiClick(vcl::TObject*);
  void HierClick(vcl::TObject*);
  void SemaineCouranteClick(vcl::TObject*);
  void SemainePrecedenteClick(vcl::TObject*);
  void MoisCourantClick(vcl::TObject*);
  void MoisPrecedentClick(vcl::TObject*);
  void AnneeCouranteClick(vcl::TObject*);
  void AnneePrecedenteClick(vcl::TObject*);

  // Start at 00:00:00 and end at 23:59:59 of these dates.
  void FixePeriode(zyl::date const& debut, zyl::date const& fin);

  SCalendar* Debut = nullptr;
  SCalendar* Fin = nullptr;
  SSpinEdit* heureDebut = nullptr;
  SSpinEdit* minuteDebut = nullptr;
  SSpinEdit* secondeDebut = nullptr;
  SSpinEdit* heureFin = nullptr;
  SSpinEdit* minuteFin = nullptr;
  SSpinEdit* secondeFin = nullptr;
  SClickableLabel* Aujourdhui = nullptr;
  SClickableLabel* Hier = nullptr;
  SClickableLabel* SemaineCourante = nullptr;
  SClickableLabel* SemainePrecedente = nullptr;
  SClickableLabel* MoisCourant = nullptr;
  SClickableLabel* MoisPrecedent = nullptr;
  SClickableLabel* AnneeCourante = nullptr;
  SClickableLabel* AnneePrecedente = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  void fixe(SCalendar* calendrier, SSpinEdit* h, SSpinEdit* m, SSpinEdit* s, zyl::datetime const& moment);
  zyl::datetime lit(SCalendar* calendrier, SSpinEdit* h, SSpinEdit* m, SSpinEdit* s) const;
  zyl::ihm::RappelPeriode rappel_;
};

class TFPlageHoraire : public TFZYLDialog {
 public:
  TFPlageHoraire(zyl::ihm::RappelPlage rappel, std::wstring const& initiale);
  ~TFPlageHoraire() override;
  void validate() override;
  void ValiderClick(vcl::TObject*) { validate(); }
  void AnnulerClick(vcl::TObject*) { cancel(); }
  zyl::ihm::PlageHoraire Plage() const;

  SSpinEdit* DebutHeure = nullptr;
  SSpinEdit* DebutMinute = nullptr;
  SSpinEdit* DebutSeconde = nullptr;
  SCheckBox* DebutInclus = nullptr;
  SSpinEdit* FinHeure = nullptr;
  SSpinEdit* FinMinute = nullptr;
  SSpinEdit* FinSeconde = nullptr;
  SCheckBox* FinInclus = nullptr;
  SButton* Valider = nullptr;
  SButton* Annuler = nullptr;

 private:
  zyl::ihm::RappelPlage rappel_;
};

namespace zyl::ihm::dialogues {

void choixDate(vcl::TWinControl* parent, date const& initiale, RappelDate rappel);
void choixPeriode(vcl::TWinControl* parent, datetime const& debut, datetime const& fin, RappelPeriode rappel);
void choixPlageHoraire(vcl::TWinControl* parent, RappelPlage rappel, std::wstring const& initiale);

}  // namespace zyl::ihm::dialogues
