/*
 * Shows a single year, starting at the year of today's date. Next and Prev move it by one through
 * SetYear. SetYear ignores years that sctrl::AnneeDuCalendrier rejects, then fires OnChange and
 * repaints.
 */
#include "hurnet/customyearselector.h"

#include <string>

#include "hurnet/utils.h"
#include "vcl/system/DateTime.h"

using namespace vcl;

SCustomYearSelector::SCustomYearSelector(TComponent* owner) : SSelector(owner) {
  int m = 0, j = 0;
  DecodeDate(Date(), year_, m, j);
}

SCustomYearSelector::~SCustomYearSelector() = default;

void SCustomYearSelector::SetYear(int year) {
  if (!sctrl::AnneeDuCalendrier(year) || year == year_) return;
  year_ = year;
  OnChange(this);
  Invalidate();
}

void SCustomYearSelector::Next(TObject* sender) {
  PrendFocus();
  SetYear(year_ + 1);
  // The base selector's step runs even when SetYear refused the new year.
  SSelector::Next(sender);
}

void SCustomYearSelector::Prev(TObject* sender) {
  PrendFocus();
  SetYear(year_ - 1);
  SSelector::Prev(sender);
}

void SCustomYearSelector::Paint() { PaintValue(std::to_wstring(year_)); }
