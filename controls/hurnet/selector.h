// SSelector: a one-line control with a left and a right arrow button that
// step a value backwards (Prev) and forwards (Next); the space between the
// buttons is the subclass's to paint. Holding a button repeats its step
// every 500 ms. The Left and Right keys step too; the selector's key
// handling replaces the layer's, so OnKeyDown is not raised.
//
// The arrow colours are the buttons': the setters give the colour to both,
// the getters read the left one.
#pragma once

#include "hurnet/smartcontrol.h"

class SArrowSpeedButton;

class SSelector : public SSmartControl {
 public:
  explicit SSelector(vcl::TComponent* owner);
  ~SSelector() override;

  SArrowSpeedButton* PrevButton() const { return precedent_; }
  SArrowSpeedButton* NextButton() const { return suivant_; }
  vcl::TColor BgColor() const { return bgColor_; }

  // Raise OnChange (Sender = the selector).
  virtual void Next(vcl::TObject* sender);
  virtual void Prev(vcl::TObject* sender);
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetTopColor(vcl::TColor color);
  virtual void SetBottomColor(vcl::TColor color);
  virtual void SetArrowColor(vcl::TColor color);
  // When it differs: store, repaint.
  virtual void SetBgColor(vcl::TColor color);
  virtual vcl::TColor GetBorderColor() const;
  virtual vcl::TColor GetTopColor() const;
  virtual vcl::TColor GetBottomColor() const;
  virtual vcl::TColor GetArrowColor() const;
  virtual vcl::TColor GetSurvolColor() const;
  virtual vcl::TColor GetClickColor() const;

  void SetSurvolColor(vcl::TColor color) override;
  void SetClickColor(vcl::TColor color) override;
  void WndProc(vcl::TMessage& message) override;

  vcl::TNotifyEvent OnChange;

 protected:
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  // The centred text and the dotted focus lines of the month and year
  // selectors.
  void PaintValue(const std::wstring& text);
  // The focus, taken by a step of the arrows.
  void PrendFocus();

 private:
  SArrowSpeedButton* precedent_ = nullptr;
  SArrowSpeedButton* suivant_ = nullptr;
  vcl::TColor bgColor_ = 0;
};
