// SCustomMonthSelector: steps through the twelve months by their French
// names ("Janvier" … "Décembre"), from 12 to 1 and back. NumMonth starts
// at the month of today's date (the layer's clock).
//
// A step by the arrows or the keys takes the focus, sets the month (one
// OnChange) and then raises OnChange once more. While a step runs, Pas()
// tells its direction (+1 or -1; 0 otherwise), so that a calendar can move
// from December to the January of the next year.
#pragma once

#include <memory>
#include <string>

#include "hurnet/selector.h"

namespace vcl {
class TStringList;
}  // namespace vcl

class SCustomMonthSelector : public SSelector {
 public:
  explicit SCustomMonthSelector(vcl::TComponent* owner);
  ~SCustomMonthSelector() override;

  int NumMonth() const { return numMonth_; }
  int Pas() const { return pas_; }

  // Ignored outside 1..12; otherwise stored (also when unchanged),
  // OnChange, repaint.
  virtual void SetNumMonth(int month);
  // The French name of NumMonth.
  virtual std::wstring GetMonth() const;

  void Next(vcl::TObject* sender) override;
  void Prev(vcl::TObject* sender) override;

 protected:
  void Paint() override;

 private:
  void pas(int sens);

  std::unique_ptr<vcl::TStringList> noms_;
  int numMonth_ = 1;
  int pas_ = 0;
};
