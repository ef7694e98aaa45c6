// SCustomCalendar: a year selector, a month selector and a day grid
// stacked from the top, kept in step. The grid's Date is the calendar's
// date: a change of the grid sets both selectors and raises the calendar's
// OnChange once; a step of the month selector moves the grid by that many
// months (the day kept within the month; from December the next month is
// the January of the next year, and back); a change of the year selector
// sets the grid's year (29 February gives 28 February in a common year).
// The years stay within 1901..2099.
//
// The header colours reach the selectors' arrows too; the font colour and
// size are the grid's.
#pragma once

#include <string>

#include "hurnet/smartcontrol.h"
#include "vcl/system/DateTime.h"

class SYearSelector;
class SMonthSelector;
class SDaySelector;

class SCustomCalendar : public SSmartControl {
 public:
  explicit SCustomCalendar(vcl::TComponent* owner);
  ~SCustomCalendar() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor BgColor() const { return bgColor_; }

  virtual void MonthChanged(vcl::TObject* sender);
  virtual void YearChanged(vcl::TObject* sender);
  virtual void DayChanged(vcl::TObject* sender);
  // When it differs: store, repaint.
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetGridColor(vcl::TColor color);
  virtual void SetHeaderBottomColor(vcl::TColor color);
  virtual void SetHeaderTopColor(vcl::TColor color);
  virtual void SetHeaderFontColor(vcl::TColor color);
  virtual void SetInactiveCellColor(vcl::TColor color);
  virtual void SetTodayColor(vcl::TColor color);
  virtual void SetSelBottomColor(vcl::TColor color);
  virtual void SetSelTopColor(vcl::TColor color);
  // When it differs: store; the grid and both selectors take it; repaint.
  virtual void SetBgColor(vcl::TColor color);
  virtual vcl::TColor GetGridColor() const;
  virtual vcl::TColor GetHeaderBottomColor() const;
  virtual vcl::TColor GetHeaderTopColor() const;
  virtual vcl::TColor GetHeaderFontColor() const;
  virtual vcl::TColor GetInactiveCellColor() const;
  virtual vcl::TColor GetTodayColor() const;
  virtual vcl::TColor GetSelBottomColor() const;
  virtual vcl::TColor GetSelTopColor() const;

  // The grid's.
  int GetDay() const;
  void SetDay(int day);
  int GetMonth() const;
  void SetMonth(int month);
  int GetYear() const;
  void SetYear(int year);
  vcl::TDateTime GetDate() const;
  void SetDate(vcl::TDateTime date);
  std::wstring GetStrDate() const;
  int GetCellWidth() const;
  void SetCellWidth(int width);
  int GetCellHeight() const;
  void SetCellHeight(int height);
  SYearSelector* getYearSelector() const { return annee_; }
  SMonthSelector* getMonthSelector() const { return mois_; }
  SDaySelector* getDaySelector() const { return jours_; }

  void SetFontColor(vcl::TColor color) override;
  void SetFontSize(int size) override;
  int GetFontSize() const override;

  vcl::TNotifyEvent OnChange;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void Paint() override;
  void MouseEnter(vcl::TMessage& message) override;
  void MouseLeave(vcl::TMessage& message) override;

 private:
  SYearSelector* annee_ = nullptr;
  SMonthSelector* mois_ = nullptr;
  SDaySelector* jours_ = nullptr;
  vcl::TColor borderColor_ = 12571089;
  vcl::TColor bgColor_ = 0;
};
