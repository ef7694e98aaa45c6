// SCustomSpinEdit: a numeric edit with a spin button docked on its right.
// Value reads the text with the process's decimal separator (an empty text
// counts as 0; a text set by program that is not a number raises the
// conversion error). SetValue writes a value within Min..Max that differs
// from the current one, with OnChange. The spin button, the Up and Down
// keys (on release) and the wheel step by Step through SetValue, so a step
// that would leave the bounds is ignored rather than clamped.
//
// Typing: '.' and ',' become the process's decimal separator; validText
// lets through only a text that reads whole as a number not above Max,
// compared at the precision Value has (an empty text too; a lone '-' or a
// trailing blank is refused), so a typed value never passes Max. A text
// below Min goes through while what is typed after it can still bring it
// within the bounds: "0" and "0," on the way to "0,5" under a Min of
// 0,001, "0,000" not. Min is the form's to hold when it uses the value:
// leaving the field keeps the text as typed, and Value reads it as it
// stands (an empty text as 0). A number begun with its separator, typed
// or pasted (",5"), reads as "0,5". The text the field would hold is
// judged whole: a key typed over the selection it refuses leaves both as
// they were, and a pasted number goes in whole or not at all: one the
// field cannot hold ("12500" under a Max of 9999) leaves the field as it
// was, where its first digits made another number; "07" under a Min of 1
// goes in as typed. A refused key beeps as a refused paste does. A double
// click selects nothing.
#pragma once

#include <string>

#include "hurnet/customedit.h"

class SSpinButton;

class SCustomSpinEdit : public SCustomEdit {
 public:
  explicit SCustomSpinEdit(vcl::TComponent* owner);
  ~SCustomSpinEdit() override;

  int TimerInterval() const { return timerInterval_; }
  double Step() const { return step_; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  void SetStep(double value) { step_ = value; }
  void SetMin(double value) { min_ = value; }
  void SetMax(double value) { max_ = value; }
  SSpinButton* SpinButton() const { return bouton_; }

  double GetValue() const;
  void SetValue(double value);
  void SetTimerInterval(int value);
  const std::wstring& GetFiligrane() const { return filigrane_; }
  void SetFiligrane(const std::wstring& text) override;

  void UpButtonClicked(vcl::TObject* sender);
  void DownButtonClicked(vcl::TObject* sender);
  virtual void MouseWheel(vcl::TMessage& message);
  virtual void MouseWheelDown();
  virtual void MouseWheelUp();

  bool validText(const std::wstring& text) override;
  void DoubleClick() override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetEnabled(bool value) override;
  void WndProc(vcl::TMessage& message) override;

 protected:
  void PaintBorder() override;
  void Paint() override;
  void LitTouche(wchar_t& key) override;
  bool JugeEntier() const override { return true; }
  std::wstring Insere(std::wstring texte, int& at, const std::wstring& insere) const override;
  void KeyUp(vcl::WORD& key, vcl::TShiftState shift) override;

 private:
  int timerInterval_ = 0;
  double step_ = 0;
  double min_ = 0;
  double max_ = 9999;
  // Whether characters typed after `texte` (a number read whole, below
  // Min, its separator a point) can still bring it within Min..Max.
  bool atteintMin(const std::wstring& texte, double nombre) const;

  SSpinButton* bouton_ = nullptr;
  std::wstring filigrane_;
};
