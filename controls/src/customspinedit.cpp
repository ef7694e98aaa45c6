#include "hurnet/customspinedit.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "hurnet/spinbutton.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/SysUtils.h"

using namespace vcl;

SCustomSpinEdit::SCustomSpinEdit(TComponent* owner) : SCustomEdit(owner) {
  SetMaxLength(255);
  // No owner: the spin edit frees it itself.
  bouton_ = new SSpinButton(nullptr);
  bouton_->SetName(L"spinbutton_of_" + Name());
  bouton_->SetAlign(alRight);
  bouton_->SetParent(this);
  bouton_->OnUpClick = TNotifyEvent(this, &SCustomSpinEdit::UpButtonClicked);
  bouton_->OnDownClick = TNotifyEvent(this, &SCustomSpinEdit::DownButtonClicked);
}

SCustomSpinEdit::~SCustomSpinEdit() { delete bouton_; }

double SCustomSpinEdit::GetValue() const { return StrToFloat(text_.empty() ? std::wstring(L"0") : text_); }

void SCustomSpinEdit::SetValue(double value) {
  if (value == GetValue() || value < min_ || value > max_) return;
  SetText(FloatToStr(value));
}

void SCustomSpinEdit::SetTimerInterval(int value) {
  if (value == timerInterval_) return;
  timerInterval_ = value;
  bouton_->SetTimerInterval(value);
}

void SCustomSpinEdit::SetFiligrane(const std::wstring& text) {
  if (text == filigrane_) return;
  filigrane_ = text;
  if (text_.empty()) Invalidate();
}

void SCustomSpinEdit::UpButtonClicked(TObject*) {
  if (CanFocus()) SetFocus();
  SetValue(GetValue() + step_);
}

void SCustomSpinEdit::DownButtonClicked(TObject*) {
  if (CanFocus()) SetFocus();
  SetValue(GetValue() - step_);
}

void SCustomSpinEdit::MouseWheelUp() { UpButtonClicked(this); }
void SCustomSpinEdit::MouseWheelDown() { DownButtonClicked(this); }

void SCustomSpinEdit::MouseWheel(TMessage& message) {
  const int delta = zylwin::GET_WHEEL_DELTA_WPARAM(message.WParam);
  if (delta < 0) {
    MouseWheelDown();
  } else if (delta > 0) {
    MouseWheelUp();
  }
}

void SCustomSpinEdit::WndProc(TMessage& message) {
  SCustomEdit::WndProc(message);
  if (message.Msg == zylwin::WM_MOUSEWHEEL) MouseWheel(message);
}

bool SCustomSpinEdit::validText(const std::wstring& text) {
  std::wstring s = text;
  for (wchar_t& c : s) {
    if (c == L',') c = L'.';
  }
  if (s.empty()) return true;
  // Read with the classic locale, the whole text consumed, and in double
  // precision as Value reads it: a 32-bit read would let "9999,00001"
  // through a Max of 9999 (it rounds to 9999) and refuse a Max of 0,3
  // typed exactly (it rounds above).
  std::wistringstream flux(s);
  flux.imbue(std::locale::classic());
  double nombre = 0;
  flux >> nombre;
  if (flux.fail()) return false;
  flux.peek();
  if (!flux.eof()) return false;
  if (nombre > max_) return false;
  return nombre >= min_ || atteintMin(s, nombre);
}

bool SCustomSpinEdit::atteintMin(const std::wstring& texte, double nombre) const {
  // What typing after the text can make of it: digits after a separator
  // stay within its last decimal ("0,0" gives 0 to 0,0999...), digits
  // before one shift it left ("2" gives 2 to 2,999..., then 20 to
  // 29,999...) or, after zeros alone, give any number. A minus sign or an
  // exponent only moves it away.
  if (texte.find_first_not_of(L"0123456789.") != std::wstring::npos) return false;
  const std::size_t point = texte.find(L'.');
  if (point != std::wstring::npos) {
    return min_ <= max_ && nombre + std::pow(10.0, -static_cast<double>(texte.size() - point - 1)) > min_;
  }
  if (nombre == 0) return min_ <= max_;
  for (double debut = nombre, largeur = 1; debut <= max_; debut *= 10, largeur *= 10) {
    if (debut + largeur > min_) return true;
  }
  return false;
}

void SCustomSpinEdit::DoubleClick() {}

void SCustomSpinEdit::LitTouche(wchar_t& key) {
  if (key == L'.' || key == L',') key = FormatSettings.DecimalSeparator;
  SCustomEdit::LitTouche(key);
}

std::wstring SCustomSpinEdit::Insere(std::wstring texte, int& at, const std::wstring& insere) const {
  texte = SCustomEdit::Insere(std::move(texte), at, insere);
  // ",5" is 0,5: a lone separator, refused, was dropped, and the 5 that
  // followed it made 5 kg.
  const std::size_t debut = !texte.empty() && texte[0] == L'-' ? 1 : 0;
  if (texte.size() > debut && (texte[debut] == L',' || texte[debut] == L'.')) {
    texte.insert(debut, 1, L'0');
    if (at > static_cast<int>(debut)) ++at;
  }
  return texte;
}

void SCustomSpinEdit::KeyUp(WORD& key, TShiftState shift) {
  SCustomEdit::KeyUp(key, shift);
  if (key == zylwin::VK_UP) {
    UpButtonClicked(this);
  } else if (key == zylwin::VK_DOWN) {
    DownButtonClicked(this);
  }
}

void SCustomSpinEdit::SetBounds(int left, int top, int width, int height) {
  SCustomEdit::SetBounds(left, top, width, height);
  if (bouton_ != nullptr) textRect_.Right = Width() - bouton_->Width() - 4;
}

void SCustomSpinEdit::SetEnabled(bool value) {
  if (value == Enabled()) return;
  SCustomEdit::SetEnabled(value);
  bouton_->SetEnabled(value);
}

void SCustomSpinEdit::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Right = Width() - 3 - bouton_->Width();
  b.Bottom = Height() - 1;
  b.Color = survole_ ? SurvolColor() : Enabled() ? BorderColor() : clGray;
  b.Draw(Canvas());
}

void SCustomSpinEdit::Paint() {
  SCustomEdit::Paint();
  if (!text_.empty() || filigrane_.empty()) return;
  TCanvas* c = Canvas();
  appliquePolice();
  TFontStyles style = FontStyles();
  style << fsItalic;
  c->Font()->SetStyle(style);
  c->Font()->SetColor(clSilver);
  c->Brush()->SetStyle(bsClear);
  c->TextRect(textRect_, 3, (Height() - c->TextHeight(filigrane_)) / 2, filigrane_);
  c->Font()->SetStyle(FontStyles());
}
