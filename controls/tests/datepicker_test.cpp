// The date picker with today held by the clock: typed dates and the
// calendar in step, leaving the field, texts that are not dates, the
// double click, the calendar never taking the focus, its width and its
// place near the screen's bottom, a click on a day.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/datepicker.h"
#include "hurnet/dayselector.h"
#include "hurnet/edit.h"
#include "hurnet/monthselector.h"
#include "hurnet/popupcalendar.h"
#include "hurnet/yearselector.h"
#include "vcl/forms/Application.h"
#include "vcl/system/DateTime.h"
#include "zyltest/Horloge.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Dates : public AvecFiche {
 protected:
  void TearDown() override {
    Screen->SetSize(0, 0);
    AvecFiche::TearDown();
  }
  SDatePicker* champ(int top = 20, int width = 178) {
    auto* d = place(new SDatePicker(fiche_.get()), 20, top, width, 21);
    d->OnChange = TNotifyEvent::Of([this](TObject*) { ++changes_; });
    return d;
  }
  // Whether the application's focus widget is the calendar's or one of
  // its children.
  static bool focusDans(SPopupCalendar* c) {
    const QWidget* f = QApplication::focusWidget();
    const QWidget* w = test::Widget(c);
    return f != nullptr && (f == w || w->isAncestorOf(f));
  }
  zyl::test::HorlogeFixe horloge_{"2024-03-05 10:30:00"};
  int changes_ = 0;
};

TEST_F(Dates, ATypedDateMovesTheCalendarAndAnImpossibleOneGivesWay) {
  auto* d = champ();
  auto* autre = place(new SEdit(fiche_.get()), 20, 60, 100, 21);
  montre();
  test::Clic(d->Button(), 8, 8);
  ASSERT_TRUE(d->DroppedDown());
  EXPECT_FALSE(d->Focused());  // the field's parent took it
  test::Clic(d, 30, 10);
  ASSERT_TRUE(d->Focused());
  ASSERT_TRUE(d->DroppedDown());
  d->SetText(L"");
  test::Tape(L"31/02/2024");
  EXPECT_EQ(d->Text(), L"31/02/2024");
  EXPECT_EQ(d->GetStrDate(), L"05/03/2024");
  autre->SetFocus();
  EXPECT_EQ(d->Text(), L"05/03/2024");
  EXPECT_FALSE(d->DroppedDown());

  test::Clic(d->Button(), 8, 8);
  test::Clic(d, 30, 10);
  d->SetText(L"");
  test::Tape(L"05-03-2025");
  EXPECT_EQ(static_cast<double>(d->GetDate()), static_cast<double>(EncodeDate(2025, 3, 5)));
  EXPECT_EQ(d->Text(), L"05/03/2025");
}

TEST_F(Dates, TextsThatAreNotDatesAnswerFalseWithoutRaising) {
  SDatePicker d(nullptr);
  for (const wchar_t* s : {L"ab/03/2024", L"05/0x/2024", L"05/03/20 4", L"5/3/2024", L"05/03/2024 ", L"31/04/2024",
                           L"29/02/2023", L"+5/03/2024"}) {
    EXPECT_FALSE(d.IsValidDate(s)) << std::string(s, s + std::wcslen(s));
  }
  EXPECT_TRUE(d.IsValidDate(L"29/02/2024"));
  EXPECT_TRUE(d.IsValidDate(L"05.03.2024"));
  d.SetCalendar(L"ab/03/2024");
  EXPECT_EQ(d.GetStrDate(), L"05/03/2024");
}

// A year the calendar does not offer is refused as any impossible date:
// typed, it leaves the calendar where it was and gives way on leaving.
TEST_F(Dates, AYearOutside1901To2099IsNoDate) {
  {
    SDatePicker d(nullptr);
    for (const wchar_t* s : {L"01/01/0202", L"01/01/1850", L"31/12/1900", L"01/01/2100", L"01/01/2150"})
      EXPECT_FALSE(d.IsValidDate(s)) << std::string(s, s + std::wcslen(s));
    for (const wchar_t* s : {L"01/01/1901", L"31/12/2099"})
      EXPECT_TRUE(d.IsValidDate(s)) << std::string(s, s + std::wcslen(s));
  }
  auto* d = champ();
  auto* autre = place(new SEdit(fiche_.get()), 20, 60, 100, 21);
  montre();
  test::Clic(d->Button(), 8, 8);
  test::Clic(d, 30, 10);
  ASSERT_TRUE(d->Focused());
  ASSERT_TRUE(d->DroppedDown());
  for (const wchar_t* s : {L"01/01/0202", L"01/01/1850", L"01/01/2150"}) {
    d->SetText(L"");
    test::Tape(s);
    EXPECT_EQ(d->GetStrDate(), L"05/03/2024") << std::string(s, s + std::wcslen(s));
    EXPECT_EQ(d->Calendar()->getYearSelector()->Year(), 2024);
  }
  autre->SetFocus();
  EXPECT_EQ(d->Text(), L"05/03/2024");
  changes_ = 0;
  d->SetDate(EncodeDate(202, 1, 1));
  EXPECT_EQ(d->GetStrDate(), L"05/03/2024");
  EXPECT_EQ(changes_, 0);
}

TEST_F(Dates, LeavingTheFieldRestoresTheCalendarsDateOrKeepsItEmpty) {
  auto* d = champ();
  auto* autre = place(new SEdit(fiche_.get()), 20, 60, 100, 21);
  d->SetDate(EncodeDate(2024, 6, 1));
  montre();
  d->SetFocus();
  d->SetText(L"ab/03/2024");
  autre->SetFocus();
  EXPECT_EQ(d->Text(), L"01/06/2024");
  d->SetFocus();
  d->SetText(L"");
  autre->SetFocus();
  EXPECT_EQ(d->Text(), L"");
  EXPECT_EQ(d->GetStrDate(), L"01/06/2024");
  changes_ = 0;
  d->SetDate(EncodeDate(2024, 6, 1));  // already held: nothing
  EXPECT_EQ(changes_, 0);
}

TEST_F(Dates, TheFirstCharacterInAClosedFieldOpensTheCalendar) {
  auto* d = champ();
  montre();
  d->SetFocus();
  test::Tape(L"1");
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_FALSE(d->Focused());
  EXPECT_EQ(d->Text(), L"05/03/2024");
}

TEST_F(Dates, ADoubleClickSetsTodayAndSelectsTheText) {
  auto* d = champ();
  d->SetDate(EncodeDate(2023, 1, 2));
  montre();
  test::DoubleClic(d, 30, 10);
  EXPECT_EQ(d->GetStrDate(), L"05/03/2024");
  EXPECT_EQ(d->Text(), L"05/03/2024");
  EXPECT_EQ(d->SelStart(), 1);
  EXPECT_EQ(d->SelCount(), 10);
}

TEST_F(Dates, TheCalendarNeverTakesTheFocusAndADayClosesIt) {
  auto* d = champ(20, 100);
  montre();
  d->SetFocus();
  test::Clic(d->Button(), 8, 8);
  SPopupCalendar* c = d->Calendar();
  ASSERT_TRUE(d->DroppedDown());
  EXPECT_EQ(c->Width(), 250);  // MinPopupWidth over a field of 100
  EXPECT_EQ(c->Height(), 200);
  const TPoint sous = d->ClientToScreen(TPoint(0, 22));
  EXPECT_EQ(c->Left(), sous.X);
  EXPECT_EQ(c->Top(), sous.Y);
  EXPECT_FALSE(focusDans(c));
  // The next-month arrow: the date moves, the calendar stays open and
  // still has no focus.
  test::Clic(c->getMonthSelector()->NextButton(), 8, 8);
  EXPECT_EQ(d->Text(), L"05/04/2024");
  EXPECT_TRUE(d->DroppedDown());
  EXPECT_FALSE(focusDans(c));
  test::EnregistrePng(c, ::testing::TempDir() + "/datepicker_calendar.png");
  // A day: 10 April 2024 (April starts on a Monday, so cell 7 is 25
  // March, 1 April is cell 14 and the 10th cell 23).
  SDaySelector* g = c->getDaySelector();
  const int n = 14 + 9;
  test::Clic(g, g->GridLeft() + (n % 7) * g->CellWidth() + 5, g->GridTop() + (n / 7) * g->CellHeight() + 5);
  EXPECT_EQ(d->Text(), L"10/04/2024");
  EXPECT_FALSE(d->DroppedDown());
  EXPECT_TRUE(d->Focused());
  test::EnregistrePng(fiche_.get(), ::testing::TempDir() + "/datepicker.png");
}

TEST_F(Dates, NearTheScreensBottomTheCalendarOpensAbove) {
  auto* d = champ(240);
  montre();
  Screen->SetSize(800, d->ClientToScreen(TPoint(0, 0)).Y + 150);
  test::Clic(d->Button(), 8, 8);
  ASSERT_TRUE(d->DroppedDown());
  EXPECT_EQ(d->Calendar()->Top(), d->ClientToScreen(TPoint(0, 0)).Y - 1 - 200);
}

}  // namespace
