/*
 * Assembles a calendar from three child controls stacked from top to bottom: a year selector, a
 * month selector and a day grid. The grid holds the date. Its change event updates both selectors
 * and then raises the calendar's OnChange. A month step moves the grid by whole months, within the
 * calendar's years. A year change sets the grid's year. Date, cell and most colour accessors
 * simply forward to the grid, the shared background goes to all three children, and the header
 * colours go to the grid and the selectors alike.
 */
#include "hurnet/customcalendar.h"

#include "hurnet/dayselector.h"
#include "hurnet/monthselector.h"
#include "hurnet/utils.h"
#include "hurnet/yearselector.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

SCustomCalendar::SCustomCalendar(TComponent* owner) : SSmartControl(owner) {
  // The year selector starts with the calendar's background colour.
  annee_ = new SYearSelector(this);
  annee_->SetAlignWithMargins(true);
  annee_->SetAlign(alTop);
  annee_->OnChange = TNotifyEvent(this, &SCustomCalendar::YearChanged);
  annee_->SetBgColor(bgColor_);
  annee_->SetParent(this);
  mois_ = new SMonthSelector(this);
  mois_->SetAlignWithMargins(true);
  // Top is placed below the year selector so that the two alTop children stack in that order.
  mois_->SetTop(annee_->Top() + annee_->Height() + 1);
  mois_->SetAlign(alTop);
  mois_->OnChange = TNotifyEvent(this, &SCustomCalendar::MonthChanged);
  mois_->SetBgColor(bgColor_);
  mois_->SetParent(this);
  jours_ = new SDaySelector(this);
  jours_->SetAlignWithMargins(true);
  // A top margin of 0 puts the grid right under the month selector, and alClient gives it the rest
  // of the area.
  jours_->Margins()->SetTop(0);
  jours_->SetAlign(alClient);
  jours_->OnChange = TNotifyEvent(this, &SCustomCalendar::DayChanged);
  jours_->SetParent(this);
}

SCustomCalendar::~SCustomCalendar() {
  jours_->OnChange = nullptr;
  mois_->OnChange = nullptr;
  annee_->OnChange = nullptr;
  delete jours_;
  delete mois_;
  delete annee_;
}

void SCustomCalendar::CreateParams(TCreateParams& params) {
  SSmartControl::CreateParams(params);
  // Child areas are kept out of the calendar's own painting, so Paint's fill does not cover the
  // selectors or the grid.
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

// ---------------------------------------------------------- in step

void SCustomCalendar::DayChanged(TObject*) {
  // The selectors follow the grid first; OnChange is raised once they show the new date.
  mois_->SetNumMonth(jours_->GetMonth());
  annee_->SetYear(jours_->GetYear());
  OnChange(this);
}

void SCustomCalendar::MonthChanged(TObject*) {
  // Arrow steps across the year's end: going from December to January gives 1 - 12 = -11, but Pas
  // is 1, so the grid moves forward one month.
  int ecart = mois_->NumMonth() - jours_->GetMonth();
  if (ecart == 0) return;
  // A step of the arrows is one month, across the year's end too.
  if (mois_->Pas() != 0) ecart = mois_->Pas();
  int a = 0, m = 0, j = 0;
  DecodeDate(IncMonth(jours_->Date(), ecart), a, m, j);
  // A target outside 1901..2099 is refused, and the selector returns to the grid's month. For
  // example, December 2099 plus one month is January 2100.
  if (!sctrl::AnneeDuCalendrier(a)) {
    mois_->SetNumMonth(jours_->GetMonth());
    return;
  }
  jours_->AddMonthes(ecart);
}

// Only the grid is told. The grid then raises its own change, which brings the selectors back in
// line.
void SCustomCalendar::YearChanged(TObject*) { jours_->SetYear(annee_->Year()); }

// -------------------------------------------------------- the grid's

int SCustomCalendar::GetDay() const { return jours_->GetDay(); }
void SCustomCalendar::SetDay(int day) { jours_->SetDay(day); }
int SCustomCalendar::GetMonth() const { return jours_->GetMonth(); }
void SCustomCalendar::SetMonth(int month) { jours_->SetMonth(month); }
int SCustomCalendar::GetYear() const { return jours_->GetYear(); }
void SCustomCalendar::SetYear(int year) { jours_->SetYear(year); }
TDateTime SCustomCalendar::GetDate() const { return jours_->Date(); }
void SCustomCalendar::SetDate(TDateTime date) { jours_->SetDate(date); }
std::wstring SCustomCalendar::GetStrDate() const { return jours_->GetStrDate(); }
int SCustomCalendar::GetCellWidth() const { return jours_->CellWidth(); }
void SCustomCalendar::SetCellWidth(int width) { jours_->SetCellWidth(width); }
int SCustomCalendar::GetCellHeight() const { return jours_->CellHeight(); }
void SCustomCalendar::SetCellHeight(int height) { jours_->SetCellHeight(height); }

// ------------------------------------------------------------ colours

void SCustomCalendar::SetBorderColor(TColor color) {
  // Only a real change is stored and repainted.
  if (color == borderColor_) return;
  borderColor_ = color;
  Invalidate();
}

void SCustomCalendar::SetBgColor(TColor color) {
  if (color == bgColor_) return;
  bgColor_ = color;
  // All three children share the calendar's background.
  jours_->SetBgColor(color);
  mois_->SetBgColor(color);
  annee_->SetBgColor(color);
  Invalidate();
}

void SCustomCalendar::SetGridColor(TColor color) { jours_->SetGridColor(color); }
void SCustomCalendar::SetInactiveCellColor(TColor color) { jours_->SetInactiveCellColor(color); }
void SCustomCalendar::SetTodayColor(TColor color) { jours_->SetTodayColor(color); }
void SCustomCalendar::SetSelBottomColor(TColor color) { jours_->SetSelBottomColor(color); }
void SCustomCalendar::SetSelTopColor(TColor color) { jours_->SetSelTopColor(color); }

void SCustomCalendar::SetHeaderBottomColor(TColor color) {
  // The header fade colours also become the selectors' fade colours.
  jours_->SetHeaderBottomColor(color);
  annee_->SetBottomColor(color);
  mois_->SetBottomColor(color);
}

void SCustomCalendar::SetHeaderTopColor(TColor color) {
  jours_->SetHeaderTopColor(color);
  annee_->SetTopColor(color);
  mois_->SetTopColor(color);
}

void SCustomCalendar::SetHeaderFontColor(TColor color) {
  jours_->SetHeaderFontColor(color);
  // The header text colour also becomes the selectors' arrow colour.
  annee_->SetArrowColor(color);
  mois_->SetArrowColor(color);
}

TColor SCustomCalendar::GetGridColor() const { return jours_->GridColor(); }
TColor SCustomCalendar::GetHeaderBottomColor() const { return jours_->HeaderBottomColor(); }
TColor SCustomCalendar::GetHeaderTopColor() const { return jours_->HeaderTopColor(); }
TColor SCustomCalendar::GetHeaderFontColor() const { return jours_->HeaderFontColor(); }
TColor SCustomCalendar::GetInactiveCellColor() const { return jours_->InactiveCellColor(); }
TColor SCustomCalendar::GetTodayColor() const { return jours_->TodayColor(); }
TColor SCustomCalendar::GetSelBottomColor() const { return jours_->SelBottomColor(); }
TColor SCustomCalendar::GetSelTopColor() const { return jours_->SelTopColor(); }

// The calendar's own font fields follow the grid's, so that FontColor and
// FontSize read the grid's values.
void SCustomCalendar::SetFontColor(TColor color) {
  // The grid gets the colour first and is repainted, since it is the part that draws text.
  jours_->SetFontColor(color);
  jours_->Invalidate();
  SSmartControl::SetFontColor(color);
}

void SCustomCalendar::SetFontSize(int size) {
  jours_->SetFontSize(size);
  jours_->Invalidate();
  SSmartControl::SetFontSize(size);
}

// The base value is used while the grid does not exist yet, that is, before the constructor has
// built it.
int SCustomCalendar::GetFontSize() const { return jours_ != nullptr ? jours_->GetFontSize() : SSmartControl::GetFontSize(); }

// ------------------------------------------------------------ painting

void SCustomCalendar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(bgColor_);
  // The fill stops one pixel inside each edge, so the rounded border drawn next keeps the ring.
  c->FillRect(TRect(1, 1, Width() - 1, Height() - 1));
  sctrl::SRoundBorder b;
  b.Right = Width() - 1;
  b.Bottom = Height() - 1;
  b.Color = borderColor_;
  b.Draw(Canvas());
}

// Both are empty, so entering or leaving the calendar runs none of the base handling.
void SCustomCalendar::MouseEnter(TMessage&) {}
void SCustomCalendar::MouseLeave(TMessage&) {}
