// The calendar and its selectors with today held by the clock: the first
// row of the grid, the date text, the month arrows (the day kept within the
// month, across the year's end), the year's bounds, the setters that keep
// the day within the month, clicks and keys on the grid and the painting.
#include <gtest/gtest.h>

#include <string>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/calendar.h"
#include "hurnet/dayselector.h"
#include "hurnet/monthselector.h"
#include "hurnet/yearselector.h"
#include "vcl/system/DateTime.h"
#include "zyltest/Horloge.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Calendriers : public AvecFiche {
 protected:
  SCalendar* calendrier(int annee, int mois, int jour) {
    auto* c = place(new SCalendar(fiche_.get()), 20, 20, 178, 200);
    c->SetDate(EncodeDate(annee, mois, jour));
    c->OnChange = TNotifyEvent::Of([this](TObject*) { ++changes_; });
    return c;
  }
  static std::string date(const SCalendar* c) {
    return std::to_string(c->GetDay()) + "/" + std::to_string(c->GetMonth()) + "/" + std::to_string(c->GetYear());
  }
  // The middle of a grid cell, in the grid's client pixels.
  static TPoint cellule(const SDaySelector* g, int n) {
    return TPoint(g->GridLeft() + (n % 7) * g->CellWidth() + g->CellWidth() / 2,
                  g->GridTop() + (n / 7) * g->CellHeight() + g->CellHeight() / 2);
  }
  zyl::test::HorlogeFixe horloge_{"2024-03-05 10:30:00"};
  int changes_ = 0;
};

TEST_F(Calendriers, TodayFromTheClockStartsEveryPart) {
  SCalendar c(nullptr);
  EXPECT_EQ(c.GetStrDate(), L"05/03/2024");
  EXPECT_EQ(c.getMonthSelector()->NumMonth(), 3);
  EXPECT_EQ(c.getMonthSelector()->GetMonth(), L"Mars");
  EXPECT_EQ(c.getYearSelector()->Year(), 2024);
}

TEST_F(Calendriers, TheFirstRowAlwaysShowsDaysOfTheMonthBefore) {
  struct Cas {
    int annee, mois;
    int annee1, mois1, jour1;  // the first day cell
  };
  for (const Cas& k : {Cas{2025, 9, 2025, 8, 25}, Cas{2025, 6, 2025, 5, 26}, Cas{2024, 3, 2024, 2, 26},
                       Cas{2024, 1, 2023, 12, 25}}) {
    SDaySelector g(nullptr);
    g.SetDate(EncodeDate(k.annee, k.mois, 15));
    EXPECT_EQ(static_cast<double>(g.FirstCellDate()), static_cast<double>(EncodeDate(k.annee1, k.mois1, k.jour1)))
        << k.annee << "-" << k.mois;
  }
}

TEST_F(Calendriers, TheDateTextHasTwoDigitDayAndMonth) {
  SDaySelector g(nullptr);
  g.SetDate(EncodeDate(2024, 3, 5));
  EXPECT_EQ(g.GetStrDate(), L"05/03/2024");
  g.SetDate(EncodeDate(2024, 12, 25));
  EXPECT_EQ(g.GetStrDate(), L"25/12/2024");
}

TEST_F(Calendriers, TheMonthArrowsKeepTheDayWithinTheMonthAndCrossTheYear) {
  auto* c = calendrier(2024, 1, 31);
  montre();
  SMonthSelector* m = c->getMonthSelector();
  changes_ = 0;
  test::Clic(m->NextButton(), 8, 8);
  EXPECT_EQ(date(c), "29/2/2024");
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(m->GetMonth(), L"Février");

  c->SetDate(EncodeDate(2024, 3, 31));
  test::Clic(m->PrevButton(), 8, 8);
  EXPECT_EQ(date(c), "29/2/2024");

  c->SetDate(EncodeDate(2024, 12, 15));
  changes_ = 0;
  test::Clic(m->NextButton(), 8, 8);
  EXPECT_EQ(date(c), "15/1/2025");
  EXPECT_EQ(c->getYearSelector()->Year(), 2025);
  EXPECT_EQ(m->NumMonth(), 1);
  EXPECT_EQ(changes_, 1);
  test::Clic(m->PrevButton(), 8, 8);
  EXPECT_EQ(date(c), "15/12/2024");
  EXPECT_EQ(c->getYearSelector()->Year(), 2024);
  // The keys step as the arrows do.
  m->SetFocus();
  test::Touche(Qt::Key_Right);
  EXPECT_EQ(date(c), "15/1/2025");
}

TEST_F(Calendriers, SetMonthAndSetYearKeepTheDayWithinTheMonth) {
  auto* c = calendrier(2024, 1, 31);
  montre();
  c->SetMonth(2);
  EXPECT_EQ(date(c), "29/2/2024");
  EXPECT_EQ(c->getMonthSelector()->NumMonth(), 2);
  c->SetYear(2023);
  EXPECT_EQ(date(c), "28/2/2023");
  EXPECT_EQ(c->getYearSelector()->Year(), 2023);
  c->SetDate(EncodeDate(2024, 2, 29));
  test::Clic(c->getYearSelector()->PrevButton(), 8, 8);
  EXPECT_EQ(date(c), "28/2/2023");
}

TEST_F(Calendriers, TheYearStopsAt1901And2099) {
  auto* c = calendrier(2099, 6, 1);
  montre();
  SYearSelector* a = c->getYearSelector();
  int evenements = 0;
  a->OnChange = TNotifyEvent::Of([&](TObject* s) {
    ++evenements;
    c->YearChanged(s);
  });
  test::Clic(a->NextButton(), 8, 8);
  EXPECT_EQ(a->Year(), 2099);
  EXPECT_EQ(c->GetYear(), 2099);
  EXPECT_EQ(evenements, 1);  // still raised by the arrow
  c->SetDate(EncodeDate(2099, 12, 10));
  test::Clic(c->getMonthSelector()->NextButton(), 8, 8);
  EXPECT_EQ(date(c), "10/12/2099");
  EXPECT_EQ(c->getMonthSelector()->NumMonth(), 12);
  c->SetDate(EncodeDate(1901, 1, 10));
  test::Clic(a->PrevButton(), 8, 8);
  EXPECT_EQ(a->Year(), 1901);
  EXPECT_EQ(date(c), "10/1/1901");
  c->SetYear(1900);
  c->SetYear(2100);
  EXPECT_EQ(c->GetYear(), 1901);
}

TEST_F(Calendriers, OutOfRangeDaysChangeNothing) {
  auto* c = calendrier(2024, 2, 10);
  changes_ = 0;
  for (int jour : {0, 32, 30, 10}) c->SetDay(jour);
  EXPECT_EQ(date(c), "10/2/2024");
  EXPECT_EQ(changes_, 0);
  c->SetDay(29);
  EXPECT_EQ(date(c), "29/2/2024");
  c->SetMonth(13);
  c->SetMonth(0);
  EXPECT_EQ(date(c), "29/2/2024");
}

TEST_F(Calendriers, ClicksAndArrowKeysOnTheGrid) {
  auto* c = calendrier(2024, 3, 15);
  montre();
  SDaySelector* g = c->getDaySelector();
  int clics = 0;
  g->OnClick = TNotifyEvent::Of([&](TObject*) { ++clics; });
  // March 2024 starts on a Friday: cell 7 is Monday 26 February, so 1
  // March is cell 11 and the 20th cell 30.
  TPoint p = cellule(g, 30);
  test::Clic(g, p.X, p.Y);
  EXPECT_EQ(date(c), "20/3/2024");
  EXPECT_TRUE(g->Focused());
  p = cellule(g, 8);  // Tuesday 27 February
  test::Clic(g, p.X, p.Y);
  EXPECT_EQ(date(c), "27/2/2024");
  EXPECT_EQ(c->getMonthSelector()->NumMonth(), 2);
  p = cellule(g, 3);  // the day names: nothing selected
  test::Clic(g, p.X, p.Y);
  test::Clic(g, g->GridLeft() + g->GridWidth() - 1, 100);  // the right border line
  test::Clic(g, 2, 2);                                     // outside the grid
  EXPECT_EQ(date(c), "27/2/2024");
  EXPECT_EQ(clics, 5);
  test::Touche(Qt::Key_Right);
  EXPECT_EQ(date(c), "28/2/2024");
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(date(c), "6/3/2024");
  test::Touche(Qt::Key_Up);
  test::Touche(Qt::Key_Left);
  EXPECT_EQ(date(c), "27/2/2024");
  EXPECT_TRUE(g->Focused());
}

// The grid keeps to the years the year selector offers: the arrow keys,
// a click on a day of December 1900 and a date set by program stop there,
// and the selectors still agree with the grid.
TEST_F(Calendriers, TheGridStaysWithinTheYears1901To2099) {
  auto* c = calendrier(1901, 1, 1);
  montre();
  SDaySelector* g = c->getDaySelector();
  g->SetFocus();
  struct Cas {
    int annee, mois, jour;
    Qt::Key touche;
    const char* apres;
  };
  for (const Cas& k : {Cas{1901, 1, 1, Qt::Key_Left, "1/1/1901"}, Cas{1901, 1, 6, Qt::Key_Up, "6/1/1901"},
                       Cas{1901, 1, 8, Qt::Key_Up, "1/1/1901"}, Cas{2099, 12, 31, Qt::Key_Right, "31/12/2099"},
                       Cas{2099, 12, 25, Qt::Key_Down, "25/12/2099"}, Cas{2099, 12, 24, Qt::Key_Down, "31/12/2099"}}) {
    c->SetDate(EncodeDate(k.annee, k.mois, k.jour));
    test::Touche(k.touche);
    EXPECT_EQ(date(c), k.apres) << k.annee << "-" << k.mois << "-" << k.jour;
    EXPECT_EQ(c->getYearSelector()->Year(), c->GetYear());
    EXPECT_EQ(c->getMonthSelector()->NumMonth(), c->GetMonth());
  }
  // 1 January 1901 is a Tuesday: cell 7 is Monday 31 December 1900.
  c->SetDate(EncodeDate(1901, 1, 10));
  const TPoint p = cellule(g, 7);
  test::Clic(g, p.X, p.Y);
  EXPECT_EQ(date(c), "10/1/1901");
  changes_ = 0;
  for (TDateTime hors : {EncodeDate(202, 1, 1), EncodeDate(1850, 6, 1), EncodeDate(1900, 12, 31),
                         EncodeDate(2100, 1, 1), EncodeDate(2150, 6, 1)})
    c->SetDate(hors);
  EXPECT_EQ(date(c), "10/1/1901");
  EXPECT_EQ(changes_, 0);
}

TEST_F(Calendriers, TheGridIsPaintedWithTodayAndTheSelection) {
  auto* c = calendrier(2024, 3, 20);
  montre();
  SDaySelector* g = c->getDaySelector();
  const QImage image = test::Capture(g);
  auto coin = [&](int n) {
    return TPoint(g->GridLeft() + (n % 7) * g->CellWidth(), g->GridTop() + (n / 7) * g->CellHeight());
  };
  // The selected 20th (cell 30) on the navy gradient, its bottom row in
  // SelBottomColor; today, the 5th (cell 15), framed in red.
  const TPoint s = coin(30);
  EXPECT_EQ(test::Pixel(image, s.X + 2, s.Y + g->CellHeight() - 1), 8388608);
  const TPoint t = coin(15);
  EXPECT_EQ(test::Pixel(image, t.X + 1, t.Y + 5), 255);
  EXPECT_EQ(test::Pixel(image, t.X + g->CellWidth() - 1, t.Y + 5), 255);
  // Grid lines, and the silver of a day of February (cell 7) against the
  // black of a day of March (cell 12).
  EXPECT_EQ(test::Pixel(image, coin(7).X, coin(7).Y + 5), 12164479);
  const TRect fevrier(coin(7).X + 1, coin(7).Y + 1, coin(7).X + g->CellWidth(), coin(7).Y + g->CellHeight());
  EXPECT_TRUE(hurnet::test::proche(image, fevrier, 12632256, 8));
  EXPECT_FALSE(hurnet::test::proche(image, fevrier, 0, 40));
  const TRect mars(coin(12).X + 1, coin(12).Y + 1, coin(12).X + g->CellWidth(), coin(12).Y + g->CellHeight());
  EXPECT_TRUE(hurnet::test::proche(image, mars, 0, 40));
  test::EnregistrePng(c, ::testing::TempDir() + "/calendar.png");
}

}  // namespace
