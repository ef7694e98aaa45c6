/*
 * Draws and runs a month grid of seven columns and seven rows: a header row of weekday names, then
 * six weeks of day cells. The selected date is held in date_. Every date setter funnels into it,
 * checks that the year is one the calendar shows, raises OnChange and repaints. FirstCellDate
 * anchors the grid: cell n, from 7 to 48, shows FirstCellDate() + (n − 7). MouseDown uses it to
 * map a click back to a date, and PaintDays uses it to lay the days out. placeGrille centres the
 * grid in the control and must run before any hit test or painting uses gridLeft_ and gridTop_.
 */
#include "hurnet/customdayselector.h"

#include <cstdio>

#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"

using namespace vcl;

namespace {

// Header labels for the seven columns, left to right. FirstCellDate's weekday arithmetic puts the
// days under them.
constexpr const wchar_t* kJours[] = {L"Lun", L"Mar", L"Mer", L"Jeu", L"Ven", L"Sam", L"Dim"};

// The whole day of a date (the date with a time of day matches no cell).
double jour(TDateTime d) { return static_cast<double>(static_cast<long long>(static_cast<double>(d))); }

// The date of day `day` in that month, clamped to the month's last day.
TDateTime dateBornee(int year, int month, int day) {
  // Example: day 31 asked of February 2023 gives 28 February, so changing the month or year never
  // makes an impossible date.
  const int dernier = sctrl::LengthOfMonth(month, year);
  return EncodeDate(year, month, day > dernier ? dernier : day);
}

}  // namespace

// A new selector starts on today's date.
SCustomDaySelector::SCustomDaySelector(TComponent* owner) : SSmartControl(owner), date_(vcl::Date()) {}

SCustomDaySelector::~SCustomDaySelector() = default;

// Shared by the colour setters: repaints only when the value actually changes.
template <class T>
void SCustomDaySelector::change(T& champ, T valeur) {
  if (champ == valeur) return;
  champ = valeur;
  Invalidate();
}

// ------------------------------------------------------------------ date

int SCustomDaySelector::GetDay() const {
  // Day, month and year are always decoded from date_, so no separate field can fall out of step
  // with it.
  int a = 0, m = 0, j = 0;
  DecodeDate(date_, a, m, j);
  return j;
}

int SCustomDaySelector::GetMonth() const {
  int a = 0, m = 0, j = 0;
  DecodeDate(date_, a, m, j);
  return m;
}

int SCustomDaySelector::GetYear() const {
  int a = 0, m = 0, j = 0;
  DecodeDate(date_, a, m, j);
  return a;
}

std::wstring SCustomDaySelector::GetStrDate() const {
  int a = 0, m = 0, j = 0;
  DecodeDate(date_, a, m, j);
  wchar_t texte[32];
  // The day and month are zero-padded to two digits and the year is unpadded, e.g. 5 March 2021
  // gives "05/03/2021". This is the layout the date picker parses.
  std::swprintf(texte, sizeof texte / sizeof texte[0], L"%02d/%02d/%d", j, m, a);
  return texte;
}

void SCustomDaySelector::SetDate(TDateTime date) {
  // An equal date does nothing and raises no event.
  if (static_cast<double>(date) == static_cast<double>(date_)) return;
  // The year selector shows no other year: the arrow keys and a click on
  // a day of December 1900 or January 2100 stop at the bounds.
  int a = 0, m = 0, j = 0;
  DecodeDate(date, a, m, j);
  if (!sctrl::AnneeDuCalendrier(a)) return;
  // Every accepted change is raised through OnChange; the date picker's CalendarChanged listens to
  // it.
  date_ = date;
  Invalidate();
  OnChange(this);
}

void SCustomDaySelector::SetDay(int day) {
  // Days outside 1 to the month's length, and the current day, are ignored.
  if (day <= 0 || day == GetDay() || day > sctrl::LengthOfMonth(GetMonth(), GetYear())) return;
  SetDate(EncodeDate(GetYear(), GetMonth(), day));
  OnChange(this);
  Invalidate();
}

void SCustomDaySelector::SetMonth(int month) {
  if (month < 1 || month > 12 || month == GetMonth()) return;
  // The day is clamped so that 31 January moved to April becomes 30 April. date_ is set directly,
  // without the year check in SetDate, since the year does not change.
  date_ = dateBornee(GetYear(), month, GetDay());
  OnChange(this);
  Invalidate();
}

void SCustomDaySelector::SetYear(int year) {
  if (!sctrl::AnneeDuCalendrier(year) || year == GetYear()) return;
  // A year outside the calendar's range is ignored. 29 February moved to a non-leap year becomes
  // 28 February.
  date_ = dateBornee(year, GetMonth(), GetDay());
  OnChange(this);
  Invalidate();
}

// Negative counts move back. The result still goes through SetDate's year check.
void SCustomDaySelector::AddDays(int days) { SetDate(date_ + days); }

void SCustomDaySelector::AddMonthes(int months) {
  // IncMonth moves by whole months; the year check in SetDate can refuse the result.
  SetDate(IncMonth(date_, months));
  Invalidate();
}

void SCustomDaySelector::DateUpdated() { OnChange(this); }

// Date shown in the first day cell, cell 7. If the 1st falls on weekday 1, the first column, the
// grid starts a full week earlier, so some days of the previous month are always visible. If it
// falls on weekday 3, the grid starts two days earlier.
TDateTime SCustomDaySelector::FirstCellDate() const {
  const TDateTime premier = EncodeDate(GetYear(), GetMonth(), 1);
  const int jourSemaine = DayOfTheWeek(premier);
  return premier - (jourSemaine - 1) - (jourSemaine == 1 ? 7 : 0);
}

// ----------------------------------------------------------------- setters

void SCustomDaySelector::SetCellWidth(int width) {
  if (width == cellWidth_) return;
  cellWidth_ = width;
  // Seven cells plus one pixel for the closing grid line.
  gridWidth_ = 7 * width + 1;
  Invalidate();
}

void SCustomDaySelector::SetCellHeight(int height) {
  if (height == cellHeight_) return;
  cellHeight_ = height;
  // Seven rows (header plus six weeks) plus the closing line.
  gridHeight_ = 7 * height + 1;
  Invalidate();
}

void SCustomDaySelector::SetGridColor(TColor color) { change(gridColor_, color); }
void SCustomDaySelector::SetHeaderBottomColor(TColor color) { change(headerBottomColor_, color); }
void SCustomDaySelector::SetHeaderTopColor(TColor color) { change(headerTopColor_, color); }
void SCustomDaySelector::SetHeaderFontColor(TColor color) { change(headerFontColor_, color); }
void SCustomDaySelector::SetInactiveCellColor(TColor color) { change(inactiveCellColor_, color); }
void SCustomDaySelector::SetTodayColor(TColor color) { change(todayColor_, color); }
void SCustomDaySelector::SetSelBottomColor(TColor color) { change(selBottomColor_, color); }
void SCustomDaySelector::SetSelTopColor(TColor color) { change(selTopColor_, color); }
void SCustomDaySelector::SetBgColor(TColor color) { change(bgColor_, color); }

// ----------------------------------------------------------------- input

void SCustomDaySelector::placeGrille() {
  // Centres the grid. Integer division leaves any odd pixel on the right or bottom.
  gridLeft_ = (Width() - gridWidth_) / 2;
  gridTop_ = (Height() - gridHeight_) / 2;
}

int SCustomDaySelector::NumCellAt(int x, int y) const {
  // Points left of or above the grid, and any point while a cell size is zero or less, hit no
  // cell. The size check also keeps the divisions below from dividing by zero.
  if (x < gridLeft_ || y < gridTop_ || cellWidth_ <= 0 || cellHeight_ <= 0) return -1;
  const int colonne = (x - gridLeft_) / cellWidth_;
  const int rangee = (y - gridTop_) / cellHeight_;
  // Points right of or below the grid hit no cell.
  if (colonne >= 7 || rangee >= 7) return -1;
  // Cells are numbered row by row: 0–6 are the header, 7–48 the days.
  return rangee * 7 + colonne;
}

void SCustomDaySelector::MouseDown(TMouseButton, TShiftState, int x, int y) {
  if (CanFocus()) SetFocus();
  // The grid position is recomputed here, since a click can come before the first paint.
  placeGrille();
  const int n = NumCellAt(x, y);
  // Header clicks (cells 0–6) and misses (−1) select nothing, but OnClick still fires. A click on
  // a day of the neighbouring month selects that day and moves the view to its month.
  if (n >= 7) SetDate(FirstCellDate() + (n - 7));
  // The date picker closes its popup on this event.
  OnClick(this);
}

void SCustomDaySelector::Click() {}

void SCustomDaySelector::MouseUp(TMouseButton, TShiftState, int, int) {}
void SCustomDaySelector::MouseEnter(TMessage&) {}
void SCustomDaySelector::MouseLeave(TMessage&) {}
void SCustomDaySelector::FontChanged() {}
void SCustomDaySelector::DoEnter() {}
void SCustomDaySelector::DoExit() {}

// The arrow keys move by a day or a week. SetDate stops them at the calendar's year bounds.
void SCustomDaySelector::KeyDown(WORD& key, TShiftState shift) {
  SSmartControl::KeyDown(key, shift);
  switch (key) {
    case zylwin::VK_LEFT: SetDate(date_ - 1); break;
    case zylwin::VK_UP: SetDate(date_ - 7); break;
    case zylwin::VK_RIGHT: SetDate(date_ + 1); break;
    case zylwin::VK_DOWN: SetDate(date_ + 7); break;
    default: break;
  }
}

void SCustomDaySelector::WndProc(TMessage& message) {
  SSmartControl::WndProc(message);
  // Asks the dialog manager to pass the arrow keys to the control instead of using them to move
  // the focus.
  if (message.Msg == zylwin::WM_GETDLGCODE) message.Result = zylwin::DLGC_WANTARROWS;
}

// -------------------------------------------------------------- painting

void SCustomDaySelector::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(bgColor_);
  c->FillRect(ClientRect());
  // The grid is placed after the background is cleared and before the header, days and lines that
  // use its position.
  placeGrille();
  PaintHeader();
  PaintDays();
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(gridColor_);
  // Eight vertical and eight horizontal lines bound the seven columns and seven rows.
  for (int i = 0; i <= 7; ++i) {
    c->MoveTo(gridLeft_ + i * cellWidth_, gridTop_);
    c->LineTo(gridLeft_ + i * cellWidth_, gridTop_ + gridHeight_);
    c->MoveTo(gridLeft_, gridTop_ + i * cellHeight_);
    c->LineTo(gridLeft_ + gridWidth_, gridTop_ + i * cellHeight_);
  }
}

void SCustomDaySelector::PaintHeader() {
  TCanvas* c = Canvas();
  // The header gradient stays one pixel inside the grid lines on every side.
  sctrl::SVertGradient(TRect(gridLeft_ + 1, gridTop_ + 1, gridLeft_ + gridWidth_ - 1, gridTop_ + cellHeight_ - 1),
                       headerTopColor_, headerBottomColor_)
      .Draw(c);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(headerFontColor_);
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
  for (int k = 0; k < 7; ++k) {
    // Each weekday name is centred in its column, with one extra pixel to clear the grid line.
    const std::wstring nom = kJours[k];
    c->TextOut(gridLeft_ + k * cellWidth_ + (cellWidth_ - c->TextWidth(nom)) / 2 + 1,
               gridTop_ + (cellHeight_ - c->TextHeight(nom)) / 2, nom);
  }
}

void SCustomDaySelector::PaintDays() {
  TColor couleur = inactiveCellColor_;
  // Today is cut to a whole day so it compares equal to a cell's date.
  const double aujourdhui = jour(vcl::Date());
  double d = FirstCellDate();
  // Cells 7 to 48 are the 42 day cells; d is the date of each in turn.
  for (int cell = 7; cell <= 48; ++cell, d += 1) {
    int a = 0, m = 0, j = 0;
    DecodeDate(d, a, m, j);
    // The colour toggles at each 1st. Days before the month's 1st and from the next month's 1st
    // use the inactive colour, and the month's own days use the font colour.
    if (j == 1) couleur = couleur == inactiveCellColor_ ? FontColor() : inactiveCellColor_;
    // The selected cell is matched on date_ exactly, so a date_ carrying a time of day matches no
    // cell.
    PaintCell(cell, std::to_wstring(j), d == static_cast<double>(date_), d == aujourdhui, couleur);
  }
}

void SCustomDaySelector::PaintCell(int cell, const std::wstring& text, bool selected, bool today, TColor color) {
  TCanvas* c = Canvas();
  // Column and row come from the cell number, e.g. cell 15 is column 1, row 2.
  const int x0 = gridLeft_ + cellWidth_ * (cell % 7);
  const int y0 = gridTop_ + cellHeight_ * (cell / 7);
  c->Font()->SetName(FontName());
  c->Font()->SetSize(GetFontSize());
  c->Font()->SetStyle(FontStyles());
  // A selected cell gets the selection gradient and white text. Other cells get the background
  // colour and the given colour.
  if (selected) {
    sctrl::SVertGradient(TRect(x0 + 1, y0 + 1, x0 + cellWidth_ - 1, y0 + cellHeight_ - 1), selTopColor_,
                         selBottomColor_)
        .Draw(c);
    c->Font()->SetColor(clWhite);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(bgColor_);
    c->FillRect(TRect(x0 + 1, y0 + 1, x0 + cellWidth_, y0 + cellHeight_));
    c->Font()->SetColor(color);
  }
  c->Brush()->SetStyle(bsClear);
  c->TextOut(x0 + 1 + (cellWidth_ - c->TextWidth(text)) / 2, y0 + 1 + (cellHeight_ - c->TextHeight(text)) / 2, text);
  if (today) {
    // The pen colour is saved and restored, so the today frame does not change the colour of the
    // grid lines drawn later.
    const TColor stylo = c->Pen()->Color();
    c->Pen()->SetColor(todayColor_);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(x0 + 1, y0 + 1, x0 + cellWidth_, y0 + cellHeight_);
    c->Pen()->SetColor(stylo);
  }
}
