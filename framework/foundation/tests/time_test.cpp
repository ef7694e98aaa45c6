// Times of day and durations: normalisation toward zero, arithmetic, the
// null time and the text forms.
#include "zyl/time.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "zyl/except.h"
#include "zyltest/Horloge.h"

namespace {

using zyl::time;

// Expected hours, minutes and seconds of a time, each compared as is, sign included.
struct HMS {
  int h, m, s;
};

::testing::AssertionResult estLHeure(time const& t, HMS attendu) {
  // The three parts are compared separately, not as a total of seconds, so 1:-30:0 and 0:30:0
  // count as different.
  if (t.getHeure() == attendu.h && t.getMinute() == attendu.m && t.getSeconde() == attendu.s)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << t.getHeure() << ":" << t.getMinute() << ":" << t.getSeconde()
                                       << ", expected " << attendu.h << ":" << attendu.m << ":" << attendu.s;
}

// Each part carries into the next by truncating division and keeps its own sign: 0:0:3725 gives 62
// minutes and 5 seconds, then 1:2:5, and 0:-90:0 gives -1:-30:0. Hours never wrap at 24, and parts
// already below 60 in size are left alone, so 1:-30:0 stays mixed.
TEST(TimeConstruction, NormalisesTowardZero) {
  struct Cas {
    HMS donne, attendu;
  };
  const std::vector<Cas> cas = {
      {{0, 0, 3725}, {1, 2, 5}},     {{23, 59, 120}, {24, 1, 0}}, {{0, 0, -1}, {0, 0, -1}},
      {{0, -90, 0}, {-1, -30, 0}},   {{1, -30, 0}, {1, -30, 0}},  {{-1, -1, -1}, {-1, -1, -1}},
      {{0, 0, -3725}, {-1, -2, -5}}, {{48, 0, 0}, {48, 0, 0}},    {{0, 59, 59}, {0, 59, 59}},
  };
  for (const auto& c : cas) {
    EXPECT_TRUE(estLHeure(time(c.donne.h, c.donne.m, c.donne.s), c.attendu))
        << c.donne.h << ":" << c.donne.m << ":" << c.donne.s;
  }
}

TEST(TimeConstruction, NowIsTheClockTimeOfDay) {
  // The stamp ends in .999 and the seconds stay at 9: the fraction is dropped, not rounded up.
  const zyl::test::HorlogeFixe horloge("2024-01-05 14:05:09.999");
  EXPECT_TRUE(estLHeure(time(), {14, 5, 9}));
}

TEST(TimeConstruction, EmptyTextIsMidnight) {
  // Empty text is midnight, a real time, not the null time.
  EXPECT_TRUE(estLHeure(time(L""), {0, 0, 0}));
  EXPECT_FALSE(time(L"").EstNul());
}

// FromStream stores the integers as read with no normalisation (25:61:61 stays), while the
// constructor from text normalises them (26:2:1); reading stops at the first part that is not a
// number and the later parts are 0.
TEST(TimeLecture, ReadsThreeIntegersWithAnySeparator) {
  struct Cas {
    std::wstring texte;
    HMS lu;      // by FromStream
    HMS normal;  // by the constructor from text
  };
  const std::vector<Cas> cas = {
      {L"10:30", {10, 30, 0}, {10, 30, 0}},
      {L"8h15m00", {8, 15, 0}, {8, 15, 0}},
      {L"10:30:00.123456+01", {10, 30, 0}, {10, 30, 0}},
      {L"abc", {0, 0, 0}, {0, 0, 0}},
      {L"10", {10, 0, 0}, {10, 0, 0}},
      {L" 7 : 5 : 3", {7, 5, 3}, {7, 5, 3}},
      {L"25:61:61", {25, 61, 61}, {26, 2, 1}},
      {L"-1:-30:00", {-1, -30, 0}, {-1, -30, 0}},
      {L"12:xx:30", {12, 0, 0}, {12, 0, 0}},
  };
  for (const auto& c : cas) {
    // Starting from 1:2:3 shows that FromStream resets every part, even those it could not read,
    // as abc gives 0:0:0.
    time t(1, 2, 3);
    std::wistringstream flux(c.texte);
    t.FromStream(flux);
    EXPECT_TRUE(estLHeure(t, c.lu)) << "«" << c.texte << "»";
    EXPECT_TRUE(estLHeure(time(c.texte), c.normal)) << "«" << c.texte << "»";
  }
}

TEST(TimeLecture, LeavesTheRestOfAStampUnread) {
  std::wistringstream flux(L"10:30:00.123456+01");
  time t;
  t.FromStream(flux);
  // clear() removes any fail flag FromStream left, since getline extracts nothing from a failed
  // stream.
  flux.clear();
  std::wstring reste;
  std::getline(flux, reste);
  EXPECT_EQ(reste, L".123456+01");
}

// Sums and differences handle durations past a day and below zero; division goes through the total
// seconds and truncates toward zero: 1:00:00 / 7 is 3600 / 7 = 514 s, that is 0:8:34, and 0:-1:0 /
// 7 is -60 / 7 = -8 s.
TEST(TimeCalcul, DurationArithmetic) {
  EXPECT_TRUE(estLHeure(time(23, 30, 0) + time(1, 45, 30), {25, 15, 30}));
  EXPECT_TRUE(estLHeure(time(10, 0, 0) - time(11, 30, 0), {-1, -30, 0}));
  EXPECT_TRUE(estLHeure(time(1, 30, 0) * 3, {4, 30, 0}));
  EXPECT_TRUE(estLHeure(time(1, 0, 0) / 7, {0, 8, 34}));
  EXPECT_TRUE(estLHeure(time(0, 0, 59) + time(0, 0, 1), {0, 1, 0}));
  EXPECT_TRUE(estLHeure(time(0, 0, 0) - time(0, 0, 1), {0, 0, -1}));
  // -1:-30:0 is -5400 s; times -2 gives 10800 s, that is 3:0:0.
  EXPECT_TRUE(estLHeure(time(-1, -30, 0) * -2, {3, 0, 0}));
  EXPECT_TRUE(estLHeure(time(25, 0, 0) / 2, {12, 30, 0}));
  EXPECT_TRUE(estLHeure(time(0, -1, 0) / 7, {0, 0, -8}));

  time t(8, 45, 50);
  t += time(0, 20, 15);
  EXPECT_TRUE(estLHeure(t, {9, 6, 5}));
  // 9:06:05 minus 9:06:06 is -1 s, written 0:0:-1, which is not the null time -1:-1:-1.
  t -= time(9, 6, 6);
  EXPECT_TRUE(estLHeure(t, {0, 0, -1}));
  EXPECT_EQ(time(1, 2, 3).SecondesDepuisMinuit(), 3723);
  EXPECT_EQ(time(-1, -30, 0).SecondesDepuisMinuit(), -5400);
}

TEST(TimeCalcul, DivisionByZeroIsAnError) { EXPECT_THROW(time(1, 0, 0) / 0, zyl::except::ZYLException); }

TEST(TimeCalcul, Comparisons) {
  const time a(9, 5, 3), b(9, 5, 4), c(9, 6, 0), d(10, 0, 0);
  EXPECT_TRUE(a < b && b < c && c < d);
  EXPECT_TRUE(a <= a && a <= b && !(b <= a));
  EXPECT_TRUE(d > c && d >= d && !(a >= b));
  EXPECT_EQ(a, time(9, 5, 3));
  EXPECT_NE(a, b);
  // A negative duration sorts below midnight.
  EXPECT_TRUE(time(-1, -30, 0) < time(0, 0, 0));
}

// Only all three parts at -1 make the null time; its SQL literal is a bare null, while any other
// time is quoted with a ::TIME cast.
TEST(TimeNul, OnlyMinusOneEverywhereIsTheNullTime) {
  EXPECT_TRUE(time::HoraireNul().EstNul());
  EXPECT_TRUE(time(-1, -1, -1).EstNul());
  EXPECT_FALSE(time(0, 0, 0).EstNul());
  EXPECT_FALSE(time(-1, -1, 0).EstNul());
  EXPECT_EQ(time::HoraireNul().PourSQL(), L"null");
  EXPECT_EQ(time(0, 0, 0).PourSQL(), L"'00:00:00'::TIME");
  EXPECT_EQ(time(14, 5, 0).PourSQL(), L"'14:05:00'::TIME");
}

// Parts are zero-padded to two digits, but wider values keep every digit (123 hours) and negative
// parts keep their sign with no padding; the short forms drop the seconds.
TEST(TimeFormes, DisplayWidthsAreMinimums) {
  struct Cas {
    time t;
    std::wstring longue, courte;
  };
  const std::vector<Cas> cas = {
      {time(9, 5, 3), L"09:05:03", L"09:05"},      {time(27, 0, 0), L"27:00:00", L"27:00"},
      {time(-1, -30, 0), L"-1:-30:00", L"-1:-30"}, {time(0, 0, -1), L"00:00:-1", L"00:00"},
      {time(123, 4, 5), L"123:04:05", L"123:04"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.t.ToString(), c.longue);
    EXPECT_EQ(c.t.ToStringShort(), c.courte);
    std::wostringstream flux;
    c.t.ToStreamShort(flux);
    EXPECT_EQ(flux.str(), c.courte);
  }
}

// The separator set by separe is not tied to one stream: set on reglage, it changes how t is
// written anywhere. Writing a time in full, through operator<< or ToString, puts ':' back, while
// the short forms and PourSQL do not, so the last ToString is needed here or '.' would carry into
// later tests.
TEST(TimeFormes, TheSeparatorHoldsUntilATimeIsWrittenInFull) {
  const time t(9, 5, 3);
  std::wostringstream flux;
  flux << time::separe(L'h') << t << L" " << t;
  EXPECT_EQ(flux.str(), L"09h05h03 09:05:03");

  std::wostringstream reglage;
  reglage << time::separe(L'.');
  // The short forms and the SQL form use it without putting it back...
  EXPECT_EQ(t.ToStringShort(), L"09.05");
  EXPECT_EQ(t.ToStringShort(), L"09.05");
  EXPECT_EQ(t.PourSQL(), L"'09.05.03'::TIME");
  // ...the full form puts it back after use.
  EXPECT_EQ(t.ToString(), L"09.05.03");
  EXPECT_EQ(t.ToStringShort(), L"09:05");
}

}  // namespace
