// SCustomDatePicker: a one-line date field ("dd/mm/yyyy", at most 10
// characters) with a down-arrow button that opens a popup calendar under
// the field, or above it when the screen has no room below. The date
// lives in the calendar; the text is the field's view of it.
//
// Choosing a day writes its date into the field and closes the calendar.
// A complete valid date typed in the field moves the calendar to it (the
// separators are not examined; a text with anything but digits in the
// day, month or year places, or a year the calendar does not offer (before
// 1901, after 2099), is not a date). Opening the calendar gives
// the focus to the field's parent, so the first character typed into a
// closed field opens the calendar and gives way to its date. Leaving the
// field restores the calendar's date over an incomplete or impossible one
// (an empty field stays empty) and closes an open calendar. A double click
// sets today's date (the layer's clock) and selects the whole text.
#pragma once

#include <string>

#include "hurnet/customedit.h"
#include "vcl/system/DateTime.h"

class SArrowSpeedButton;
class SPopupCalendar;

class SCustomDatePicker : public SCustomEdit {
 public:
  explicit SCustomDatePicker(vcl::TComponent* owner);
  ~SCustomDatePicker() override;

  SArrowSpeedButton* Button() const { return bouton_; }
  SPopupCalendar* Calendar() const { return calendrier_; }
  int MinPopupWidth() const { return minPopupWidth_; }
  const std::wstring& GetFiligrane() const { return filigrane_; }
  // Whether the calendar is open.
  bool DroppedDown() const;

  virtual void LeftButtonDowned(vcl::TObject* sender);
  virtual void DropDown();
  // Hides the calendar; the field takes the focus.
  virtual void CloseUp();

  // The calendar's date wrote into the field.
  void CalendarChanged(vcl::TObject* sender);
  // A day was clicked: the calendar closes.
  void DaySelectorClicked(vcl::TObject* sender);
  // A complete valid date other than the calendar's becomes its date.
  void SetCalendar(const std::wstring& text);
  // Ten characters whose day (1-2), month (4-5) and year (7-10) places
  // are digits forming a real date of the years 1901 to 2099.
  bool IsValidDate(const std::wstring& text) const;
  std::wstring GetStrDate() const;
  vcl::TDateTime GetDate() const;
  // When it differs from the calendar's: the calendar's date, Changed(),
  // repaint. A date the calendar refuses (a year outside 1901..2099)
  // changes nothing.
  void SetDate(vcl::TDateTime date);
  void SetMinPopupWidth(int width);

  void SetFiligrane(const std::wstring& value) override;
  void Changed() override;
  void DoubleClick() override;
  void SetEnabled(bool value) override;
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void PaintBorder() override;
  void PaintBackground() override;
  void Paint() override;
  void TextChanged(vcl::TMessage& message) override;
  void KeyPress(wchar_t& key) override;
  void DoExit() override;

 private:
  int droiteBordure() const;

  SArrowSpeedButton* bouton_ = nullptr;
  SPopupCalendar* calendrier_ = nullptr;
  std::wstring filigrane_;
  int minPopupWidth_ = 0;
};
