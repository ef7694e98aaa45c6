/*
 * Dialogs for choosing a date, a period with times and a time range, all built in code, plus the
 * text form of a time range. Each dialog is created without an owner and shown locally modal over
 * a parent by the functions at the end. When validate runs, each one hands its value to the
 * callback given to its constructor, before the base dialog's validate. A time range travels as
 * text: TextePlage writes it and LitPlage reads it back, and the range dialog uses both, one to
 * fill its fields and the other to answer.
 */
#include "zyl/ihm/Choix.h"

#include <cstdio>
#include <sstream>

#include "hurnet/button.h"
#include "hurnet/calendar.h"
#include "hurnet/checkbox.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/system/DateTime.h"

#include "Construction.h"

namespace zyl::ihm {

namespace {

// Each part gets two digits at least: 8, 5, 0 gives "08:05:00".
std::wstring hms(int h, int m, int s) {
  wchar_t texte[40];
  std::swprintf(texte, 40, L"%02d:%02d:%02d", h, m, s);
  return texte;
}

}  // namespace

std::wstring TextePlage(PlageHoraire const& p) {
  // A range from the day's start to 24:00:00 included is written "(,)". The start counts as the
  // day's start when it is at 00:00 with zero seconds, or when it is included.
  const bool finJournee = p.finHeure == 24 && p.finMinute == 0 && p.finSeconde == 0 && p.finInclus;
  const bool debutJournee = p.debutHeure == 0 && p.debutMinute == 0 && (p.debutSeconde == 0 || p.debutInclus);
  if (finJournee && debutJournee) return L"(,)";
  // Otherwise the text is 19 characters long, with a bracket for an included bound and a
  // parenthesis for an excluded one: 08:00:00 included to 17:30:00 excluded gives
  // "[08:00:00,17:30:00)".
  return (p.debutInclus ? L"[" : L"(") + hms(p.debutHeure, p.debutMinute, p.debutSeconde) + L"," +
         hms(p.finHeure, p.finMinute, p.finSeconde) + (p.finInclus ? L"]" : L")");
}

bool LitPlage(std::wstring const& texte, PlageHoraire& plage) {
  // Only the 19-character form is read. "(,)" fails here, so the range dialog keeps its defaults,
  // which are that same whole day.
  if (texte.size() != 19) return false;
  // A character, then six times an integer and a character, as a stream
  // reads them: once a read fails, the numbers left are 0 and the
  // characters left are none.
  std::wistringstream flux(texte);
  wchar_t c[7] = {};
  int n[6] = {};
  flux >> c[0];
  // For "[08:00:00,17:30:00)" the reads give c[0] '[', then 8 ':', 0 ':', 0 ',', 17 ':', 30 ':', 0
  // ')'. So n holds 8, 0, 0, 17, 30, 0 and c[6] is ')'.
  for (int i = 0; i < 6; ++i) flux >> n[i] >> c[i + 1];
  plage.debutHeure = n[0];
  plage.debutMinute = n[1];
  plage.debutSeconde = n[2];
  plage.finHeure = n[3];
  plage.finMinute = n[4];
  plage.finSeconde = n[5];
  // Any opening character other than '[' and any closing one other than ']' mean excluded. Any
  // 19-character text is accepted, with zeros for whatever does not read.
  plage.debutInclus = c[0] == L'[';
  plage.finInclus = c[6] == L']';
  return true;
}

}  // namespace zyl::ihm

namespace {

using zyl::ihm::construction::panneauBlanc;

SButton* boutonPied(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                std::wstring const& libelle) {
  return zyl::ihm::construction::bouton(owner, parent, nom, libelle, vcl::alRight, false);
}

// Makes a row of the given height at the top of the parent; callers realign it when it must go
// elsewhere.
SHBox* rangeeChoix(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, int hauteur) {
  auto* b = new SHBox(owner);
  b->SetName(nom);
  b->SetAlign(vcl::alTop);
  b->SetHeight(hauteur);
  b->SetParent(parent);
  return b;
}

SSpinEdit* spin(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom, int mini, int maxi,
                int valeur) {
  auto* s = new SSpinEdit(owner);
  s->SetName(nom);
  s->SetMin(mini);
  s->SetMax(maxi);
  s->SetStep(1);
  s->SetValue(valeur);
  s->SetHeight(21);
  s->SetParent(parent);
  return s;
}

SCalendar* calendrier(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom) {
  auto* c = new SCalendar(owner);
  c->SetName(nom);
  c->SetAlign(vcl::alClient);
  c->SetParent(parent);
  return c;
}

void fixeCalendrier(SCalendar* c, zyl::date const& d) {
  // Only the calendar day is set here; when fixe passes a datetime, the time goes to the spin
  // edits there.
  c->SetDate(vcl::EncodeDate(d.getAnnee(), d.getMois(), d.getJour()));
}

// The calendar's date as its text ("dd/mm/yyyy") reads it.
zyl::date dateDe(SCalendar const* c) { return zyl::date(c->GetStrDate()); }

int valeurEntiere(SSpinEdit const* s) { return static_cast<int>(s->GetValue()); }

}  // namespace

// ---------------------------------------------------------------------- date

TFDate::TFDate(zyl::date const& initiale, zyl::ihm::RappelDate rappel)
    : TFZYLDialog(nullptr, L"FDate"), rappel_(std::move(rappel)) {
  SetClientWidth(327);
  SetClientHeight(292);
  SetCaption(L"Choix d'une date");
  SPanel1 = panneauBlanc(this, this, L"SPanel1", vcl::alBottom, 28);
  Annuler = boutonPied(this, SPanel1, L"Annuler", L"Annuler");
  Valider = boutonPied(this, SPanel1, L"Valider", L"Valider");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFDate::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFDate::AnnulerClick);
  Calendrier = calendrier(this, this, L"Calendrier");
  fixeCalendrier(Calendrier, initiale);
}

TFDate::~TFDate() = default;

void TFDate::validate() {
  // The calendar's date goes to the callback before the base dialog's validate.
  if (rappel_) rappel_(dateDe(Calendrier));
  TFZYLDialog::validate();
}

// -------------------------------------------------------------------- period

TFPeriode::TFPeriode(zyl::datetime const& debut, zyl::datetime const& fin, zyl::ihm::RappelPeriode rappel)
    : TFZYLDialog(nullptr, L"FPeriode"), rappel_(std::move(rappel)) {
  SetClientHeight(421);
  SetCaption(L"Choix d'une période");
  // The footer and both shortcut rows are bottom-aligned, so the order in which they are created
  // sets how they stack.
  auto* pied = panneauBlanc(this, this, L"SPanel3", vcl::alBottom, 28);
  Annuler = boutonPied(this, pied, L"Annuler", L"Annuler");
  Valider = boutonPied(this, pied, L"Valider", L"Valider");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFPeriode::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFPeriode::AnnulerClick);

  auto* raccourcis2 = rangeeChoix(this, this, L"SHBox3", 20);
  raccourcis2->SetAlign(vcl::alBottom);
  auto* raccourcis1 = rangeeChoix(this, this, L"SHBox2", 20);
  raccourcis1->SetAlign(vcl::alBottom);
  // One shortcut label: the member it is stored in, its name, its text, its click handler and its
  // row. The first row takes the day and week shortcuts, the second the month and year ones.
  struct Raccourci {
    SClickableLabel** label;
    wchar_t const* nom;
    wchar_t const* texte;
    void (TFPeriode::*clic)(vcl::TObject*);
    SHBox* rangeeChoix;
  };
  for (Raccourci const& r : {
           Raccourci{&Aujourdhui, L"Aujourdhui", L"Aujourdhui", &TFPeriode::AujourdhuiClick, raccourcis1},
           Raccourci{&Hier, L"Hier", L"Hier", &TFPeriode::HierClick, raccourcis1},
           Raccourci{&SemaineCourante, L"SemaineCourante", L"Semaine en cours", &TFPeriode::SemaineCouranteClick,
                     raccourcis1},
           Raccourci{&SemainePrecedente, L"SemainePrecedente", L"Semaine précédente",
                     &TFPeriode::SemainePrecedenteClick, raccourcis1},
           Raccourci{&MoisCourant, L"MoisCourant", L"Mois en cours", &TFPeriode::MoisCourantClick, raccourcis2},
           Raccourci{&MoisPrecedent, L"MoisPrecedent", L"Mois précédent", &TFPeriode::MoisPrecedentClick,
                     raccourcis2},
           Raccourci{&AnneeCourante, L"AnneeCourante", L"Cette année", &TFPeriode::AnneeCouranteClick, raccourcis2},
           Raccourci{&AnneePrecedente, L"AnneePrecedente", L"Année précédente", &TFPeriode::AnneePrecedenteClick,
                     raccourcis2},
       }) {
    auto* l = new SClickableLabel(this);
    l->SetName(r.nom);
    l->SetCaption(r.texte);
    l->OnClick = vcl::TNotifyEvent(this, r.clic);
    l->SetParent(r.rangeeChoix);
    *r.label = l;
  }

  // Each calendar with its time under it, in a column of its own: the
  // time fields stand between their calendar and the shortcuts.
  auto* calendriers = new SHBox(this);
  calendriers->SetName(L"SHBox1");
  // A box takes the height of its tallest child: never aligned to fill.
  calendriers->SetAlign(vcl::alTop);
  calendriers->SetParent(this);
  auto colonne = [&](wchar_t const* panneau, wchar_t const* nomCalendrier, wchar_t const* nomHeures,
                     std::wstring const& prefixe, SSpinEdit*& h, SSpinEdit*& m, SSpinEdit*& s) {
    // The panel is 300 pixels for the calendar plus 24 for the time row below it. It is not
    // aligned, which leaves the placing to the box.
    auto* p = panneauBlanc(this, calendriers, panneau, vcl::alNone, 300 + 24);
    auto* heures = rangeeChoix(this, p, nomHeures, 24);
    // The time row is created before the calendar and bottom-aligned, so the calendar, which fills
    // the client area, takes the space left above it.
    heures->SetAlign(vcl::alBottom);
    h = spin(this, heures, L"heure" + prefixe, 0, 23, 0);
    m = spin(this, heures, L"minute" + prefixe, 0, 59, 0);
    s = spin(this, heures, L"seconde" + prefixe, 0, 59, 0);
    return calendrier(this, p, nomCalendrier);
  };
  Debut = colonne(L"SPanel1", L"Debut", L"SHBox4", L"Debut", heureDebut, minuteDebut, secondeDebut);
  Fin = colonne(L"SPanel2", L"Fin", L"SHBox5", L"Fin", heureFin, minuteFin, secondeFin);

  fixe(Debut, heureDebut, minuteDebut, secondeDebut, debut);
  fixe(Fin, heureFin, minuteFin, secondeFin, fin);
}

TFPeriode::~TFPeriode() = default;

// The calendar gets the day; the three spin edits get the hour, minute and second of the moment.
void TFPeriode::fixe(SCalendar* c, SSpinEdit* h, SSpinEdit* m, SSpinEdit* s, zyl::datetime const& moment) {
  fixeCalendrier(c, moment);
  h->SetValue(moment.getHeure());
  m->SetValue(moment.getMinute());
  s->SetValue(moment.getSeconde());
}

zyl::datetime TFPeriode::lit(SCalendar* c, SSpinEdit* h, SSpinEdit* m, SSpinEdit* s) const {
  // The inverse of fixe: the calendar's day at the time shown by the spin edits.
  return zyl::datetime(dateDe(c), zyl::time(valeurEntiere(h), valeurEntiere(m), valeurEntiere(s)));
}

void TFPeriode::validate() {
  if (rappel_) {
    // Both moments are read from the controls and sent together; no order between them is checked.
    rappel_(lit(Debut, heureDebut, minuteDebut, secondeDebut), lit(Fin, heureFin, minuteFin, secondeFin));
  }
  TFZYLDialog::validate();
}

void TFPeriode::FixePeriode(zyl::date const& debut, zyl::date const& fin) {
  // Whole days, from 00:00:00 on the first day to 23:59:59 on the last. The current month's
  // shortcut, for example, gives its first day at midnight to its last day one second before
  // midnight.
  fixe(Debut, heureDebut, minuteDebut, secondeDebut, zyl::datetime(debut, zyl::time(0, 0, 0)));
  fixe(Fin, heureFin, minuteFin, secondeFin, zyl::datetime(fin, zyl::time(23, 59, 59)));
}

void TFPeriode::AujourdhuiClick(vcl::TObject*) { FixePeriode(zyl::date::Aujourdhui(), zyl::date::Aujourdhui()); }
void TFPeriode::HierClick(vcl::TObject*) { FixePeriode(zyl::date::Hier(), zyl::date::Hier()); }
void TFPeriode::SemaineCouranteClick(vcl::TObject*) { FixePeriode(zyl::date::DebutSemaine(), zyl::date::FinSemaine()); }
void TFPeriode::SemainePrecedenteClick(vcl::TObject*) {
  FixePeriode(zyl::date::DebutSemainePrecedente(), zyl::date::FinSemainePrecedente());
}
void TFPeriode::MoisCourantClick(vcl::TObject*) { FixePeriode(zyl::date::DebutMois(), zyl::date::FinMois()); }
void TFPeriode::MoisPrecedentClick(vcl::TObject*) {
  FixePeriode(zyl::date::DebutMoisPrecedent(), zyl::date::FinMoisPrecedent());
}
void TFPeriode::AnneeCouranteClick(vcl::TObject*) { FixePeriode(zyl::date::DebutAnnee(), zyl::date::FinAnnee()); }
void TFPeriode::AnneePrecedenteClick(vcl::TObject*) {
  FixePeriode(zyl::date::DebutAnneePrecedente(), zyl::date::FinAnneePrecedente());
}

// ---------------------------------------------------------------- time range

TFPlageHoraire::TFPlageHoraire(zyl::ihm::RappelPlage rappel, std::wstring const& initiale)
    : TFZYLDialog(nullptr, L"FPlageHoraire"), rappel_(std::move(rappel)) {
  SetClientHeight(203);
  SetCaption(L"Choix d'une page horaire");
  auto* pied = panneauBlanc(this, this, L"SPanel1", vcl::alBottom, 28);
  Annuler = boutonPied(this, pied, L"Annuler", L"Annuler");
  Valider = boutonPied(this, pied, L"Valider", L"Valider");
  Valider->OnClick = vcl::TNotifyEvent(this, &TFPlageHoraire::ValiderClick);
  Annuler->OnClick = vcl::TNotifyEvent(this, &TFPlageHoraire::AnnulerClick);

  // One labelled row of hour, minute and second spin edits and an Inclus box, checked by default.
  // Hours go up to 24 so that the end of the day can be written 24:00:00.
  auto ligne = [this](wchar_t const* libelle, wchar_t const* nomLabel, wchar_t const* nomRangee, wchar_t const* nom,
                      int heure, SSpinEdit*& h, SSpinEdit*& m, SSpinEdit*& s, SCheckBox*& inclus) {
    auto* l = new SLabel(this);
    l->SetName(nomLabel);
    l->SetCaption(libelle);
    l->SetAlign(vcl::alTop);
    l->SetParent(this);
    auto* r = rangeeChoix(this, this, nomRangee, 24);
    const std::wstring n = nom;
    h = spin(this, r, n + L"Heure", 0, 24, heure);
    m = spin(this, r, n + L"Minute", 0, 60, 0);
    s = spin(this, r, n + L"Seconde", 0, 60, 0);
    inclus = new SCheckBox(this);
    inclus->SetName(n + L"Inclus");
    inclus->SetCaption(L"Inclus");
    inclus->SetChecked(true);
    inclus->SetParent(r);
  };
  ligne(L"Heure de début :", L"SLabel1", L"SHBox1", L"Debut", 0, DebutHeure, DebutMinute, DebutSeconde, DebutInclus);
  // The defaults are 00:00:00 to 24:00:00, both included, so an untouched dialog answers "(,)".
  ligne(L"Heure de fin :", L"SLabel2", L"SHBox2", L"Fin", 24, FinHeure, FinMinute, FinSeconde, FinInclus);

  zyl::ihm::PlageHoraire plage;
  // A text that LitPlage refuses, such as "(,)" or an empty one, leaves these defaults in place.
  if (zyl::ihm::LitPlage(initiale, plage)) {
    // Out-of-range values are refused by the spin edits, which keep theirs.
    DebutHeure->SetValue(plage.debutHeure);
    DebutMinute->SetValue(plage.debutMinute);
    DebutSeconde->SetValue(plage.debutSeconde);
    FinHeure->SetValue(plage.finHeure);
    FinMinute->SetValue(plage.finMinute);
    FinSeconde->SetValue(plage.finSeconde);
    DebutInclus->SetChecked(plage.debutInclus);
    FinInclus->SetChecked(plage.finInclus);
  }
}

TFPlageHoraire::~TFPlageHoraire() = default;

zyl::ihm::PlageHoraire TFPlageHoraire::Plage() const {
  // The field order follows PlageHoraire's: start hour, minute, second and included, then the same
  // four for the end.
  return {valeurEntiere(DebutHeure), valeurEntiere(DebutMinute), valeurEntiere(DebutSeconde), DebutInclus->Checked(),
          valeurEntiere(FinHeure),   valeurEntiere(FinMinute),   valeurEntiere(FinSeconde),   FinInclus->Checked()};
}

void TFPlageHoraire::validate() {
  // The range goes out as TextePlage's text, the same form that LitPlage reads back when the
  // dialog is opened with it.
  if (rappel_) rappel_(zyl::ihm::TextePlage(Plage()));
  TFZYLDialog::validate();
}

// ----------------------------------------------------------------- functions

namespace zyl::ihm::dialogues {

// Created without an owner and shown by ShowLocalModal over the parent. Nothing is returned: the
// date reaches the caller only through rappel, which runs from validate.
void choixDate(vcl::TWinControl* parent, date const& initiale, RappelDate rappel) {
  (new TFDate(initiale, std::move(rappel)))->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void choixPeriode(vcl::TWinControl* parent, datetime const& debut, datetime const& fin, RappelPeriode rappel) {
  (new TFPeriode(debut, fin, std::move(rappel)))->ShowLocalModal(parent, vcl::TNotifyEvent());
}

void choixPlageHoraire(vcl::TWinControl* parent, RappelPlage rappel, std::wstring const& initiale) {
  (new TFPlageHoraire(std::move(rappel), initiale))->ShowLocalModal(parent, vcl::TNotifyEvent());
}

}  // namespace zyl::ihm::dialogues
