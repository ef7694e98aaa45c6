// SCustomDaySelector: the month grid of a date. Seven columns, Monday
// first, under a row of French day names, and six weeks (42 days) from the
// Monday on or before the 1st of the month of Date, a whole week earlier
// when the 1st is a Monday, so that the first row always shows days of the
// month before. Days outside the month are drawn in InactiveCellColor, the
// selected day (Date) on a gradient, today (the layer's clock) framed in
// TodayColor. The grid is centred in the control.
//
// Any mouse button takes the focus and selects the day under the pointer
// (a day of the month before or after moves there); OnClick follows in
// every case, even off the grid. The arrow keys move by a day or a week.
// The date never leaves the years 1901 to 2099 that the year selector
// offers: keys and clicks beyond them change nothing.
// The grid shows no focus colour and raises no enter or exit events.
//
// SetMonth and SetYear keep the day within the new month (31 January in
// February gives its last day).
#pragma once

#include <string>

#include "hurnet/smartcontrol.h"
#include "vcl/system/DateTime.h"

class SCustomDaySelector : public SSmartControl {
 public:
  explicit SCustomDaySelector(vcl::TComponent* owner);
  ~SCustomDaySelector() override;

  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int GridWidth() const { return gridWidth_; }
  int GridHeight() const { return gridHeight_; }
  int GridLeft() const { return gridLeft_; }
  int GridTop() const { return gridTop_; }
  vcl::TDateTime Date() const { return date_; }
  // The day of the first day cell (cell 7).
  vcl::TDateTime FirstCellDate() const;
  vcl::TColor GridColor() const { return gridColor_; }
  vcl::TColor HeaderBottomColor() const { return headerBottomColor_; }
  vcl::TColor HeaderTopColor() const { return headerTopColor_; }
  vcl::TColor HeaderFontColor() const { return headerFontColor_; }
  vcl::TColor InactiveCellColor() const { return inactiveCellColor_; }
  vcl::TColor TodayColor() const { return todayColor_; }
  vcl::TColor SelTopColor() const { return selTopColor_; }
  vcl::TColor SelBottomColor() const { return selBottomColor_; }
  vcl::TColor BgColor() const { return bgColor_; }

  virtual void SetCellWidth(int width);
  virtual void SetCellHeight(int height);
  // Ignored when d <= 0, d is the current day or beyond the month's end;
  // otherwise SetDate of that day, OnChange once more, repaint.
  virtual void SetDay(int day);
  // Ignored outside 1..12 (1901..2099) or when unchanged; otherwise the
  // same day, at most the month's last, in that month (year), OnChange,
  // repaint.
  virtual void SetMonth(int month);
  virtual void SetYear(int year);
  virtual int GetDay() const;
  virtual int GetMonth() const;
  virtual int GetYear() const;
  // "dd/mm/yyyy" (the year not filled).
  virtual std::wstring GetStrDate() const;
  virtual void SetGridColor(vcl::TColor color);
  virtual void SetHeaderBottomColor(vcl::TColor color);
  virtual void SetHeaderTopColor(vcl::TColor color);
  virtual void SetHeaderFontColor(vcl::TColor color);
  virtual void SetInactiveCellColor(vcl::TColor color);
  virtual void SetTodayColor(vcl::TColor color);
  virtual void SetSelBottomColor(vcl::TColor color);
  virtual void SetSelTopColor(vcl::TColor color);
  // When it differs and its year is one of 1901..2099: store, repaint,
  // OnChange. Otherwise nothing.
  virtual void SetDate(vcl::TDateTime date);
  virtual void SetBgColor(vcl::TColor color);

  void AddDays(int days);
  // The day clamped to the last day of the target month.
  void AddMonthes(int months);
  void DateUpdated();
  // The cell under a client point (0..48, row 0 the day names), or -1.
  int NumCellAt(int x, int y) const;

  void WndProc(vcl::TMessage& message) override;
  // OnClick comes from the press only: nothing on the release.
  void Click() override;

  vcl::TNotifyEvent OnChange;

 protected:
  virtual void PaintHeader();
  virtual void PaintCell(int cell, const std::wstring& text, bool selected, bool today, vcl::TColor color);
  virtual void PaintDays();
  void Paint() override;
  void FontChanged() override;
  void MouseEnter(vcl::TMessage& message) override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void KeyDown(vcl::WORD& key, vcl::TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  void placeGrille();
  template <class T>
  void change(T& champ, T valeur);

  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int gridWidth_ = 0;
  int gridHeight_ = 0;
  int gridLeft_ = 0;
  int gridTop_ = 0;
  vcl::TDateTime date_;
  vcl::TColor gridColor_ = 0;
  vcl::TColor headerBottomColor_ = 0;
  vcl::TColor headerTopColor_ = 0;
  vcl::TColor headerFontColor_ = 0;
  vcl::TColor inactiveCellColor_ = 0;
  vcl::TColor todayColor_ = 0;
  vcl::TColor selTopColor_ = 0;
  vcl::TColor selBottomColor_ = 0;
  vcl::TColor bgColor_ = 0;
};
