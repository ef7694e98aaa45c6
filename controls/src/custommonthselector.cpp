/*
 * Holds a month number from 1 to 12, which starts at the current month. It shows that month's name
 * from a twelve-entry list, and Next and Prev step it forward or back with wrap-around.
 */
#include "hurnet/custommonthselector.h"

#include "vcl/system/DateTime.h"
#include "vcl/system/Strings.h"

using namespace vcl;

SCustomMonthSelector::SCustomMonthSelector(TComponent* owner)
    : SSelector(owner), noms_(std::make_unique<TStringList>()) {
  // The names are stored in order, so month n sits at index n - 1, which is where GetMonth reads
  // it.
  for (const wchar_t* nom : {L"Janvier", L"Février", L"Mars", L"Avril", L"Mai", L"Juin", L"Juillet", L"Août",
                             L"Septembre", L"Octobre", L"Novembre", L"Décembre"}) {
    noms_->Add(nom);
  }
  int a = 0, j = 0;
  DecodeDate(Date(), a, numMonth_, j);
}

SCustomMonthSelector::~SCustomMonthSelector() = default;

void SCustomMonthSelector::SetNumMonth(int month) {
  // Out-of-range months are ignored. OnChange fires on every accepted call, even when the month
  // does not change.
  if (month < 1 || month > 12) return;
  numMonth_ = month;
  OnChange(this);
  Invalidate();
}

std::wstring SCustomMonthSelector::GetMonth() const { return noms_->Strings(numMonth_ - 1); }

void SCustomMonthSelector::pas(int sens) {
  PrendFocus();
  // pas_ holds the step direction only while SetNumMonth runs, including its OnChange, and is back
  // to 0 afterwards. December steps to January, and January back to December.
  pas_ = sens;
  if (sens > 0) {
    SetNumMonth(numMonth_ == 12 ? 1 : numMonth_ + 1);
  } else {
    SetNumMonth(numMonth_ == 1 ? 12 : numMonth_ - 1);
  }
  pas_ = 0;
}

void SCustomMonthSelector::Next(TObject* sender) {
  pas(1);
  SSelector::Next(sender);
}

void SCustomMonthSelector::Prev(TObject* sender) {
  pas(-1);
  SSelector::Prev(sender);
}

void SCustomMonthSelector::Paint() { PaintValue(GetMonth()); }
