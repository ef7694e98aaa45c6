/*
 * Provides a date field for text in the form dd/mm/yyyy, with an arrow button that drops down a
 * popup calendar beneath it. The field's text and the calendar's date are kept in step in both
 * directions. Typing or SetText runs Changed, which hands valid text to the calendar through
 * SetCalendar. A date picked in the calendar comes back through CalendarChanged as new text. The
 * button, a printable key, a click on a day and leaving the field open or close the calendar
 * through DropDown and CloseUp.
 */
#include "hurnet/customdatepicker.h"

#include <algorithm>

#include "hurnet/arrowspeedbutton.h"
#include "hurnet/popupcalendar.h"
#include "hurnet/utils.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/wingui/user.h"

using namespace vcl;

namespace {

// Height in pixels given to the popup calendar, used both to size it and to decide whether it fits
// below the field.
constexpr int kHauteurCalendrier = 200;

// The number written by the digits text[from, from + count), or -1 when
// any of them is not a digit.
int chiffres(const std::wstring& text, std::size_t from, std::size_t count) {
  // The caller must keep from + count within the text; IsValidDate checks for exactly ten
  // characters before reading any of them.
  int n = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return -1;
    n = n * 10 + (c - L'0');
  }
  return n;
}

}  // namespace

// The arrow button is a child aligned to the right edge. The popup calendar is created hidden and
// gets its parent and position only in DropDown.
SCustomDatePicker::SCustomDatePicker(TComponent* owner) : SCustomEdit(owner) {
  bouton_ = new SArrowSpeedButton(this);
  bouton_->SetName(L"button_of_" + Name());
  bouton_->SetAnchors(TAnchors() << akTop << akBottom);
  bouton_->SetWay(wBottom);
  bouton_->SetParent(this);
  // The button's left-button-down event, not a click, toggles the calendar.
  bouton_->OnLeftButtonDown = TNotifyEvent(this, &SCustomDatePicker::LeftButtonDowned);
  bouton_->SetAlign(alRight);
  calendrier_ = new SPopupCalendar(this);
  calendrier_->SetName(L"calendar_of_" + Name());
  calendrier_->SetVisible(false);
  calendrier_->OnChange = TNotifyEvent(this, &SCustomDatePicker::CalendarChanged);
  calendrier_->OnDayClick = TNotifyEvent(this, &SCustomDatePicker::DaySelectorClicked);
  calendrier_->SetTabStop(false);
  SetBgColor(clWhite);
  SetFocusColor(clWhite);
  SetSelColor(8388608);
  SetSelTextColor(clWhite);
  // Ten characters is exactly the length of a dd/mm/yyyy date.
  SetMaxLength(10);
}

SCustomDatePicker::~SCustomDatePicker() {
  // The handlers are cleared before the calendar is deleted, so no event it fires while it is
  // destroyed reaches this picker.
  calendrier_->OnChange = nullptr;
  calendrier_->OnDayClick = nullptr;
  delete calendrier_;
  delete bouton_;
}

void SCustomDatePicker::CreateParams(TCreateParams& params) {
  SCustomEdit::CreateParams(params);
  // The field's own painting is kept off its child windows, the arrow button and the calendar once
  // it is parented here.
  params.Style |= zylwin::WS_CLIPCHILDREN;
}

// The calendar's visibility is the only open or closed state the picker has.
bool SCustomDatePicker::DroppedDown() const { return calendrier_->Visible(); }

// ------------------------------------------------------------------ date

std::wstring SCustomDatePicker::GetStrDate() const { return calendrier_->GetStrDate(); }

TDateTime SCustomDatePicker::GetDate() const { return calendrier_->GetDate(); }

void SCustomDatePicker::SetDate(TDateTime date) {
  // An unchanged date does nothing, so no change event fires.
  if (static_cast<double>(date) == static_cast<double>(calendrier_->GetDate())) return;
  calendrier_->SetDate(date);
  // The calendar's own change event has already rewritten the text through CalendarChanged. The
  // date is compared again to see whether the calendar kept it.
  if (static_cast<double>(date) != static_cast<double>(calendrier_->GetDate())) return;  // refused
  Changed();
  Invalidate();
}

bool SCustomDatePicker::IsValidDate(const std::wstring& text) const {
  // Days come from characters 0–1, months from 3–4 and years from 6–9; "05/03/2021" gives day 5,
  // month 3 and year 2021.
  if (text.size() != 10) return false;
  const int jour = chiffres(text, 0, 2);
  const int mois = chiffres(text, 3, 2);
  const int annee = chiffres(text, 6, 4);
  if (jour < 0 || mois < 0 || annee < 0) return false;
  // A year the calendar cannot show ("0202" typed for 2020) is no date.
  return sctrl::AnneeDuCalendrier(annee) && vcl::IsValidDate(annee, mois, jour);
}

void SCustomDatePicker::SetCalendar(const std::wstring& text) {
  // Text equal to the calendar's own text, or text that is not a full valid date, leaves the
  // calendar alone. Partial typing such as "05/0" therefore never moves it.
  if (text == calendrier_->GetStrDate() || !IsValidDate(text)) return;
  calendrier_->SetDate(EncodeDate(chiffres(text, 6, 4), chiffres(text, 3, 2), chiffres(text, 0, 2)));
}

void SCustomDatePicker::CalendarChanged(TObject*) {
  // The calendar's date becomes the field's text, and the change is reported like a typed one.
  SetText(calendrier_->GetStrDate());
  Changed();
}

// Picking a day closes the calendar and gives the focus back to the field.
void SCustomDatePicker::DaySelectorClicked(TObject*) { CloseUp(); }

void SCustomDatePicker::Changed() {
  // Every change of the text is offered to the calendar before the base class raises OnChange.
  SetCalendar(text_);
  SCustomEdit::Changed();
}

void SCustomDatePicker::DoubleClick() {
  // A double click sets today's date instead of the base class's select-all, then still runs the
  // base handler.
  SetDate(vcl::Date());
  SCustomEdit::DoubleClick();
}

// -------------------------------------------------------------- calendar

void SCustomDatePicker::LeftButtonDowned(TObject*) {
  // The button toggles: a second press on it closes the open calendar.
  if (calendrier_->Visible()) {
    CloseUp();
  } else {
    DropDown();
  }
}

void SCustomDatePicker::DropDown() {
  // Screen point one pixel below the field's bottom-left corner, where the calendar drops down.
  const TPoint p = ClientToScreen(TPoint(0, Height() + 1));
  const int largeur = std::max(Width(), minPopupWidth_);
  // If the calendar would pass the screen's bottom, it opens above the field. For example, with a
  // field 21 high whose top is at screen y 900, p.Y is 922. On a 1080-high screen 922 + 200 passes
  // 1080, so y = 922 − 2 − 21 − 200 = 699, and the calendar ends just above the field.
  const int y = p.Y + kHauteurCalendrier > Screen->Height() ? p.Y - 2 - Height() - kHauteurCalendrier : p.Y;
  // The calendar is brought to the typed date before it shows.
  SetCalendar(text_);
  calendrier_->SetParent(this);
  // The calendar is placed without activation, so the form keeps the active window.
  zylwin::SetWindowPos(calendrier_->Handle(), zylwin::HWND_TOP, p.X, y, largeur, kHauteurCalendrier,
                       zylwin::SWP_NOACTIVATE);
  // The focus leaves the field before Show. DoExit hides a visible calendar, so it runs while the
  // calendar is still hidden.
  if (Parent() != nullptr && Parent()->CanFocus()) Parent()->SetFocus();
  calendrier_->Show();
}

void SCustomDatePicker::CloseUp() {
  calendrier_->Hide();
  if (CanFocus()) SetFocus();
}

// The new minimum applies to the next DropDown. The calendar is also resized now.
void SCustomDatePicker::SetMinPopupWidth(int width) {
  if (width == minPopupWidth_) return;
  minPopupWidth_ = width;
  calendrier_->SetWidth(width);
}

// ------------------------------------------------------------ the field

void SCustomDatePicker::KeyPress(wchar_t& key) {
  SCustomEdit::KeyPress(key);
  // Any printable key opens the calendar if it is closed, so typing shows the date being built.
  // Control characters such as Backspace or Enter do not.
  if (key >= L' ' && !calendrier_->Visible()) DropDown();
}

void SCustomDatePicker::DoExit() {
  SCustomEdit::DoExit();
  // Incomplete or invalid text is replaced by the calendar's date when the focus leaves. An empty
  // field stays empty.
  if (!text_.empty() && !IsValidDate(text_)) SetText(calendrier_->GetStrDate());
  // The focus is on its way elsewhere: the calendar only hides.
  if (calendrier_->Visible()) calendrier_->Hide();
}

void SCustomDatePicker::SetFiligrane(const std::wstring& value) {
  if (value == filigrane_) return;
  filigrane_ = value;
  // Only an empty field shows the watermark, so only then is a repaint needed.
  if (text_.empty()) Invalidate();
}

void SCustomDatePicker::SetEnabled(bool value) {
  SCustomEdit::SetEnabled(value);
  Invalidate();
  // The arrow button is enabled and disabled together with the field.
  bouton_->SetEnabled(value);
}

void SCustomDatePicker::TextChanged(TMessage&) { Invalidate(); }

// -------------------------------------------------------------- geometry

int SCustomDatePicker::droiteBordure() const { return Width() - (bouton_ != nullptr ? bouton_->Width() : 0) - 3; }

// The base class sets textRect_ for the full width. Its right edge is then pulled in, so text
// stops short of the arrow button.
void SCustomDatePicker::SetBounds(int left, int top, int width, int height) {
  SCustomEdit::SetBounds(left, top, width, height);
  // Text stops two pixels short of the border's right edge.
  textRect_.Right = droiteBordure() - 2;
}

// -------------------------------------------------------------- painting

void SCustomDatePicker::PaintBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(!Enabled() ? sctrl::clFondInactif : Focused() ? FocusColor() : BgColor());
  // Only the area left of the border's right edge is filled; the button paints itself.
  c->FillRect(TRect(0, 0, droiteBordure(), Height() - 1));
}

void SCustomDatePicker::PaintBorder() {
  sctrl::SRoundBorder b;
  // The rounded border ends at droiteBordure rather than at the control's width, leaving the
  // button outside it.
  b.Right = droiteBordure();
  b.Bottom = Height() - 1;
  // Gray when disabled, the hover colour while the mouse is over the field, otherwise the border
  // colour.
  b.Color = !Enabled() ? clGray : survole_ ? SurvolColor() : BorderColor();
  b.Draw(Canvas());
}

void SCustomDatePicker::Paint() {
  SCustomEdit::Paint();
  // The watermark is drawn only over an empty field that has one.
  if (!text_.empty() || filigrane_.empty()) return;
  TCanvas* c = Canvas();
  appliquePolice();
  TFontStyles style = FontStyles();
  style << fsItalic;
  c->Font()->SetStyle(style);
  c->Font()->SetColor(clSilver);
  c->Brush()->SetStyle(bsClear);
  // The watermark is drawn in silver italics, 3 pixels from the left and centred vertically.
  // Afterwards the font style returns to normal.
  c->TextRect(textRect_, 3, (Height() - c->TextHeight(filigrane_)) / 2, filigrane_);
  c->Font()->SetStyle(FontStyles());
}
