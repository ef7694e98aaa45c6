// SCustomYearSelector: steps through the years 1901 to 2099. Year starts
// at the year of today's date (the layer's clock). A step by the arrows or
// the keys takes the focus, sets the year and raises OnChange once more,
// also when the year stays at a bound.
#pragma once

#include "hurnet/selector.h"

class SCustomYearSelector : public SSelector {
 public:
  explicit SCustomYearSelector(vcl::TComponent* owner);
  ~SCustomYearSelector() override;

  int Year() const { return year_; }
  // Ignored outside 1901..2099 or when unchanged; otherwise stored,
  // OnChange, repaint.
  virtual void SetYear(int year);

  void Next(vcl::TObject* sender) override;
  void Prev(vcl::TObject* sender) override;

 protected:
  void Paint() override;

 private:
  int year_ = 1901;
};
