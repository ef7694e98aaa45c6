// Date-times: the null value, reading database texts, ordering, the text
// forms, and every SQL literal of a date, a time and a date-time read back
// through the real database server.
#include "zyl/datetime.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "zyl/except.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/Horloge.h"

namespace {

using zyl::date;
using zyl::datetime;
using zyl::time;

// This builds a datetime from plain numbers through the date and time constructors. The month goes
// through TypeMois, so it carries as in date.
datetime dt(int j, int m, int a, int h, int mi, int s) {
  return datetime(date(j, date::TypeMois(m), a), time(h, mi, s));
}

::testing::AssertionResult estLInstant(datetime const& v, datetime const& attendu) {
  // The values are compared with ==. On failure, both are printed in SQL form, so the null value
  // shows as null.
  if (v == attendu) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << v.PourSQL() << ", expected " << attendu.PourSQL();
}

// Only the exact instant of 1 January 1970 at 00:00:00 is null; one second or one day later is
// not. The SQL and file-suffix forms write null, the display form is empty, and an empty text
// reads as null.
TEST(DateTimeNulle, FirstOfJanuary1970AtMidnight) {
  const datetime& nulle = datetime::DateNulle();
  EXPECT_TRUE(nulle.EstNulle());
  EXPECT_EQ(nulle, dt(1, 1, 1970, 0, 0, 0));
  EXPECT_TRUE(nulle.EstValide());
  EXPECT_FALSE(dt(1, 1, 1970, 0, 0, 1).EstNulle());
  EXPECT_FALSE(dt(2, 1, 1970, 0, 0, 0).EstNulle());
  EXPECT_EQ(nulle.PourSQL(), L"null");
  EXPECT_EQ(nulle.PourSuffixeFichier(), L"null");
  EXPECT_EQ(nulle.ToString(), L"");
  EXPECT_EQ(nulle.DateOnly(), L"01/01/1970");  // the other forms do not test for it
  EXPECT_EQ(dt(1, 1, 1970, 0, 0, 1).PourSQL(), L"'1970-01-01 00:00:01'");
  EXPECT_TRUE(datetime(L"").EstNulle());
}

// The date and the time come from a single reading of the held clock, so at 23:59:59.999 they
// cannot mix the old day with the new time. Milliseconds are dropped.
TEST(DateTimeConstruction, NowComesFromOneReadingOfTheClock) {
  zyl::test::HorlogeFixe horloge("2024-12-31 23:59:59.999");
  EXPECT_TRUE(estLInstant(datetime(), dt(31, 12, 2024, 23, 59, 59)));
  horloge.avance(std::chrono::milliseconds(1));
  EXPECT_TRUE(estLInstant(datetime(), dt(1, 1, 2025, 0, 0, 0)));
}

// Missing seconds read as 0, and a date alone gives midnight. A text that starts with a blank
// reads no date token, so it keeps the held day and then reads the time.
TEST(DateTimeConstruction, FromText) {
  EXPECT_TRUE(estLInstant(datetime(L"15/01/2024 10:30"), dt(15, 1, 2024, 10, 30, 0)));
  EXPECT_TRUE(estLInstant(datetime(L"2024-01-15 10:30:15"), dt(15, 1, 2024, 10, 30, 15)));
  EXPECT_TRUE(estLInstant(datetime(L"15/01/2024"), dt(15, 1, 2024, 0, 0, 0)));
  // Without a date the text keeps today's.
  const zyl::test::HorlogeFixe horloge("2024-03-10 08:00:00");
  EXPECT_TRUE(estLInstant(datetime(L" 10:30"), dt(10, 3, 2024, 10, 30, 0)));
  EXPECT_THROW(datetime(L"15.01.2024 10:30"), zyl::except::MauvaisFormatDate);
}

// Each case starts from an unrelated value, so a field left unread would show up. Fractional
// seconds and the zone suffix are dropped, both field orders are read, and an empty text gives the
// null value.
TEST(DateTimeLecture, FromSQL) {
  struct Cas {
    std::wstring texte;
    datetime attendu;
  };
  const std::vector<Cas> cas = {
      {L"2024-01-05 14:05:09.5+01", dt(5, 1, 2024, 14, 5, 9)},
      {L"2024-01-05 14:05:09", dt(5, 1, 2024, 14, 5, 9)},
      {L"2024-01-05", dt(5, 1, 2024, 0, 0, 0)},
      {L"05/01/2024 14:05:09", dt(5, 1, 2024, 14, 5, 9)},
      {L"2024-01-05 14:05", dt(5, 1, 2024, 14, 5, 0)},
      {L"", datetime::DateNulle()},
  };
  for (const auto& c : cas) {
    datetime v = dt(1, 6, 2030, 1, 2, 3);
    v.FromSQL(c.texte);
    EXPECT_TRUE(estLInstant(v, c.attendu)) << "«" << c.texte << "»";
  }
}

// The leading blank means no date token is read, so only the time replaces the old value.
TEST(DateTimeLecture, FromSQLKeepsTheDateWhenTheTextStartsWithABlank) {
  datetime v = dt(1, 6, 2030, 1, 2, 3);
  v.FromSQL(L" 10:30:00");
  EXPECT_TRUE(estLInstant(v, dt(1, 6, 2030, 10, 30, 0)));
}

// Infinite stamps, a time alone and the 'T' separator are all refused by the date reading and
// throw MauvaisFormatDate.
TEST(DateTimeLecture, FromSQLRefusesWhatIsNotADate) {
  for (const std::wstring texte : {L"infinity", L"-infinity", L"14:05:09", L"2024-01-05T14:05:09"}) {
    datetime v;
    EXPECT_THROW(v.FromSQL(texte), zyl::except::MauvaisFormatDate) << "«" << texte << "»";
  }
}

// Ordering compares the dates first and looks at the times only when the dates are equal. For
// example, 23:59:59 on the 4th is before midnight on the 5th.
TEST(DateTimeCalcul, OrderedByDateThenTime) {
  EXPECT_LT(dt(5, 1, 2024, 9, 0, 0), dt(5, 1, 2024, 10, 0, 0));
  EXPECT_LT(dt(4, 1, 2024, 23, 59, 59), dt(5, 1, 2024, 0, 0, 0));
  EXPECT_FALSE(dt(5, 1, 2024, 10, 0, 0) < dt(5, 1, 2024, 9, 0, 0));
  EXPECT_FALSE(dt(6, 1, 2024, 0, 0, 0) < dt(5, 1, 2024, 23, 0, 0));
  EXPECT_FALSE(dt(5, 1, 2024, 9, 0, 0) < dt(5, 1, 2024, 9, 0, 0));
  EXPECT_NE(dt(5, 1, 2024, 9, 0, 0), dt(5, 1, 2024, 9, 0, 1));
  EXPECT_NE(dt(5, 1, 2024, 9, 0, 0), dt(6, 1, 2024, 9, 0, 0));
}

// The file suffix is yyyymmddhhmmss with every field padded to two digits, so 9 gives 09.
// LongDateShortTime drops the seconds.
TEST(DateTimeFormes, EveryForm) {
  const datetime v = dt(5, 1, 2024, 14, 5, 9);
  EXPECT_EQ(v.PourSQL(), L"'2024-01-05 14:05:09'");
  EXPECT_EQ(v.PourSuffixeFichier(), L"20240105140509");
  EXPECT_EQ(v.ToString(), L"05/01/2024 14:05:09");
  EXPECT_EQ(v.LongDateTime(), L"vendredi 5 janvier 2024, 14:05:09");
  EXPECT_EQ(v.LongDateShortTime(), L"vendredi 5 janvier 2024, 14:05");
  EXPECT_EQ(v.DateOnly(), L"05/01/2024");
  EXPECT_EQ(dt(9, 9, 2009, 9, 9, 9).PourSuffixeFichier(), L"20090909090909");
}

// Writing through either base's ToStream still gives the full date-time text. Reading through the
// date& base fills both the date and the time.
TEST(DateTimeFormes, StreamsThroughEitherBase) {
  const datetime v = dt(5, 1, 2024, 14, 5, 9);
  std::wostringstream parFlux, parDate, parHeure;
  parFlux << v;
  static_cast<date const&>(v).ToStream(parDate);
  static_cast<time const&>(v).ToStream(parHeure);
  EXPECT_EQ(parFlux.str(), L"05/01/2024 14:05:09");
  EXPECT_EQ(parDate.str(), L"05/01/2024 14:05:09");
  EXPECT_EQ(parHeure.str(), L"05/01/2024 14:05:09");

  std::wistringstream entree(L"2024-02-29 23:59:58 reste");
  datetime lu = dt(1, 1, 2000, 0, 0, 0);
  entree >> static_cast<date&>(lu);
  EXPECT_TRUE(estLInstant(lu, dt(29, 2, 2024, 23, 59, 58)));
}

// substr(1, 19) strips the opening quote and keeps the 19 characters yyyy-mm-dd hh:mm:ss. Both
// that text and the display form must read back as the same instant.
TEST(DateTimeFormes, DisplayFormReadsBackAsTheSameInstant) {
  for (const datetime& v : {dt(5, 1, 2024, 14, 5, 9), dt(29, 2, 2024, 0, 0, 0), dt(31, 12, 1999, 23, 59, 59)}) {
    EXPECT_TRUE(estLInstant(datetime(v.ToString()), v));
    datetime parSQL;
    parSQL.FromSQL(v.PourSQL().substr(1, 19));
    EXPECT_TRUE(estLInstant(parSQL, v));
  }
}

// Every SQL literal form is sent to the server, which reads it as a value of
// its type and writes it back in its own form; that text reads back as the
// value it came from.
class LitterauxSQL : public zyl::test::AvecBase<LitterauxSQL> {
 protected:
  // Each test opens its own connection. The session reads ambiguous dates day-first and runs in
  // Paris time, and the expected texts below depend on both settings.
  void SetUp() override {
    connexion_.emplace(base().connecte());
    connexion_->execute("SET datestyle = 'ISO, DMY'");
    connexion_->execute("SET timezone = 'Europe/Paris'");
  }

  // This runs SELECT on the expression and returns its single cell as UTF-16. It returns nullopt
  // when the cell is SQL null, which is how the null forms are checked.
  std::optional<std::wstring> select(std::wstring const& expression) {
    const auto cellule = connexion_->valeur("SELECT " + zyl::toUtf8(expression));
    if (!cellule) return std::nullopt;
    return zyl::toUtf16(*cellule);
  }

  // The connection is held in an optional, so it is created in SetUp rather than when the fixture
  // is constructed.
  std::optional<zyl::test::Connexion> connexion_;
};

TEST_F(LitterauxSQL, Dates) {
  for (const date& d : {date(1, date::Janvier, 1970), date(29, date::Fevrier, 2024), date(31, date::Decembre, 1999),
                        date(5, date::Janvier, 2024), date(1, date::Janvier, 1400), date(31, date::Decembre, 9999)}) {
    // The cast makes the server parse the literal as a date and print it in its own form. The date
    // text constructor must read that form back.
    const auto lu = select(L"(" + d.PourSQL() + L")::date");
    ASSERT_TRUE(lu.has_value()) << d.PourSQL();
    EXPECT_EQ(date(*lu), d) << d.PourSQL() << " read back as " << *lu;
  }
}

TEST_F(LitterauxSQL, Times) {
  // time(24, 0, 0) is among the times tried, and each must survive the round trip. The null time
  // writes a literal that the server returns as null.
  for (const time& t : {time(0, 0, 0), time(14, 5, 9), time(23, 59, 59), time(9, 5, 3), time(24, 0, 0)}) {
    const auto lu = select(t.PourSQL());
    ASSERT_TRUE(lu.has_value()) << t.PourSQL();
    EXPECT_EQ(time(*lu), t) << t.PourSQL() << " read back as " << *lu;
  }
  EXPECT_FALSE(select(time::HoraireNul().PourSQL()).has_value());
}

TEST_F(LitterauxSQL, DateTimes) {
  // 02:30 on 29 March 2026 is among the values tried. As a timestamp without a zone, it must read
  // back unchanged in the Paris session.
  for (const datetime& v : {dt(1, 1, 1970, 0, 0, 1), dt(5, 1, 2024, 14, 5, 9), dt(29, 2, 2024, 23, 59, 59),
                            dt(29, 3, 2026, 2, 30, 0), dt(31, 12, 9999, 23, 59, 59), dt(1, 1, 2000, 0, 0, 0)}) {
    const auto lu = select(L"(" + v.PourSQL() + L")::timestamp");
    ASSERT_TRUE(lu.has_value()) << v.PourSQL();
    datetime relu;
    relu.FromSQL(*lu);
    EXPECT_TRUE(estLInstant(relu, v)) << "read back as " << *lu;
  }
  // The null value's SQL literal must come back as SQL null, not as the epoch.
  EXPECT_FALSE(select(L"(" + datetime::DateNulle().PourSQL() + L")::timestamp").has_value());
}

// A local date-time sent with its zone stands for the same moment whatever
// zone the server's session runs in.
TEST_F(LitterauxSQL, DateTimesWithTheirZoneKeepTheirMomentInEverySession) {
  // PourSQLAvecZone writes the offset that the FuseauDeTest zone has at that local instant. That
  // gives +02:00 in Paris summer, +01:00 in Paris winter, -03:30 in America/St_Johns, and an
  // offset with seconds in Paris in 1900.
  struct Cas {
    char const* zone;
    datetime v;
    std::wstring litteral;
  } const cas[] = {
      {"Europe/Paris", dt(5, 7, 2024, 14, 5, 9), L"TIMESTAMP WITH TIME ZONE '2024-07-05 14:05:09+02:00'"},
      {"Europe/Paris", dt(5, 1, 2024, 0, 30, 0), L"TIMESTAMP WITH TIME ZONE '2024-01-05 00:30:00+01:00'"},
      {"UTC", dt(31, 12, 2024, 23, 59, 59), L"TIMESTAMP WITH TIME ZONE '2024-12-31 23:59:59+00:00'"},
      {"America/St_Johns", dt(15, 1, 2024, 8, 0, 0), L"TIMESTAMP WITH TIME ZONE '2024-01-15 08:00:00-03:30'"},
      {"Europe/Paris", dt(1, 1, 1900, 12, 0, 0), L"TIMESTAMP WITH TIME ZONE '1900-01-01 12:00:00+00:09:21'"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.zone);
    const zyl::test::FuseauDeTest fuseau(c.zone);
    EXPECT_EQ(c.v.PourSQLAvecZone(), c.litteral);
    // The literal fixes a moment, so converting it AT TIME ZONE the case's zone must give back the
    // original local text whichever session zone is set.
    for (char const* session : {"UTC", "Europe/Paris", "Asia/Tokyo"}) {
      connexion_->execute(std::string("SET timezone = '") + session + "'");
      const auto lu = select(L"(" + c.v.PourSQLAvecZone() + L") AT TIME ZONE '" + zyl::toUtf16(c.zone) + L"'");
      ASSERT_TRUE(lu.has_value());
      datetime relu;
      relu.FromSQL(*lu);
      EXPECT_TRUE(estLInstant(relu, c.v)) << session << ": read back as " << *lu;
    }
  }
  // The loop changed the session zone, so it is restored to the SetUp value.
  connexion_->execute("SET timezone = 'Europe/Paris'");
  EXPECT_EQ(datetime::DateNulle().PourSQLAvecZone(), L"null");
}

// Under the DMY datestyle, the server reads 05/01/2024 as 5 January.
TEST_F(LitterauxSQL, DisplayFormIsReadDayFirstAndStampsWithZonesReadBack) {
  const datetime v = dt(5, 1, 2024, 14, 5, 9);
  const auto affichage = select(L"'" + v.ToString() + L"'::timestamp");
  ASSERT_TRUE(affichage.has_value());
  datetime relu;
  relu.FromSQL(*affichage);
  EXPECT_TRUE(estLInstant(relu, v)) << *affichage;

  // What the server writes for a stamp with a zone and fractional seconds.
  const auto avecZone = select(L"'2024-07-05 14:05:09.75'::timestamptz");
  ASSERT_TRUE(avecZone.has_value());
  // A timestamptz comes back with its fractional seconds and a short "+02" offset. FromSQL drops
  // both.
  EXPECT_EQ(*avecZone, L"2024-07-05 14:05:09.75+02");
  relu.FromSQL(*avecZone);
  EXPECT_TRUE(estLInstant(relu, dt(5, 7, 2024, 14, 5, 9)));
}

}  // namespace
