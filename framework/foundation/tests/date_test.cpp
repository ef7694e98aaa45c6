// Calendar dates: reading with normalisation, arithmetic, the text forms and
// the days relative to today on a held clock.
#include "zyl/date.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <vector>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zyltest/Horloge.h"

namespace {

using zyl::date;

// The expected day, month and year, in that order, as estLeJour compares them.
struct JMA {
  int jour, mois, annee;
};

::testing::AssertionResult estLeJour(date const& d, JMA attendu) {
  // This returns an AssertionResult rather than a bool, so a failure prints the date found and the
  // one expected, both as day/month/year.
  if (d.getJour() == attendu.jour && d.getMois() == attendu.mois && d.getAnnee() == attendu.annee)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << d.getJour() << "/" << d.getMois() << "/" << d.getAnnee()
                                       << ", expected " << attendu.jour << "/" << attendu.mois << "/" << attendu.annee;
}

// This reads through FromStream into a date that starts at a known value, so the stream path can
// be checked on the same cases as the text constructor.
date lit(std::wstring const& texte) {
  date d(1, date::Janvier, 2000);
  std::wistringstream flux(texte);
  d.FromStream(flux);
  return d;
}

// Both day-first and year-first orders are read, with '/' or '-' in either separator slot.
// Out-of-range fields carry over. For example, 00/00/2024 is month 0, which is December 2023, and
// day 0 of that month, which is 30 November 2023. Likewise 99/99/2024 is month 99, eight years on
// in March 2032, and day 99 counted from 1 March lands on 7 June 2032.
TEST(DateLecture, AcceptsBothOrdersAndNormalisesImpossibleDays) {
  struct Cas {
    std::wstring texte;
    JMA attendu;
  };
  const std::vector<Cas> cas = {
      {L"15/01/2024", {15, 1, 2024}},  {L"2024-01-15", {15, 1, 2024}},  {L"2024/01/15", {15, 1, 2024}},
      {L"15-01/2024", {15, 1, 2024}},  {L"31/02/2024", {2, 3, 2024}},   {L"2024-02-30", {1, 3, 2024}},
      {L"00/01/2024", {31, 12, 2023}}, {L"15/13/2024", {15, 1, 2025}},  {L"29/02/2023", {1, 3, 2023}},
      {L"29/02/2024", {29, 2, 2024}},  {L"00/00/2024", {30, 11, 2023}}, {L"99/99/2024", {7, 6, 2032}},
      {L"ab/01/2024", {31, 12, 2023}},  // a field that is not a number counts as 0
      {L"01/01/1970", {1, 1, 1970}},   {L"31/12/9999", {31, 12, 9999}},
  };
  // Every text goes through both reading paths, which must agree.
  for (const auto& c : cas) {
    EXPECT_TRUE(estLeJour(lit(c.texte), c.attendu)) << "«" << c.texte << "»";
    EXPECT_TRUE(estLeJour(date(c.texte), c.attendu)) << "«" << c.texte << "»";
  }
}

// FromStream takes one blank-delimited token, so the time after the blank is still in the stream
// for the next reader.
TEST(DateLecture, ReadsTheFirstTokenAndLeavesTheRest) {
  std::wistringstream flux(L"15/01/2024 10:30:00");
  date d(1, date::Janvier, 2000);
  d.FromStream(flux);
  EXPECT_TRUE(estLeJour(d, {15, 1, 2024}));
  std::wstring reste;
  std::getline(flux, reste);
  EXPECT_EQ(reste, L"10:30:00");
}

// An empty stream, or one that starts with a blank, gives no token. The date then keeps its value
// and nothing is thrown.
TEST(DateLecture, NothingToReadLeavesTheDateUnchanged) {
  for (const std::wstring texte : {L"", L" 15/01/2024"}) {
    date d(5, date::Mars, 2024);
    std::wistringstream flux(texte);
    EXPECT_NO_THROW(d.FromStream(flux)) << "«" << texte << "»";
    EXPECT_TRUE(estLeJour(d, {5, 3, 2024})) << "«" << texte << "»";
  }
}

// A token is read only with ten characters, exactly two '/' or '-' separators, and field lengths
// 2-2-4 or 4-2-2. A token of the right shape is still refused when its result falls outside the
// calendar, as with 0/0/0, year 0 or 32/12/9999, which carries into year 10000.
TEST(DateLecture, RefusesWhatIsNotADate) {
  const std::vector<std::wstring> textes = {
      L"1/1/2024",          // 8 characters
      L"15.01.2024",        // no separator counted
      L"15/01/20",          // too short
      L"2024-1-015",        // field lengths 4, 1, 3
      L"1/1/2024-1",        // three separators
      L"2024/0101/",        // field lengths 4, 4
      L"infinity",          // what the database writes for an endless stamp
      L"15/01/20245",       // a five-digit year is refused, not cut to 2024
      L"2024-01-05T14:05",  // an ISO stamp with 'T' would lose its time
      L"ab/cd/efgh",        // 0/0/0: outside the calendar
      L"01/01/0000",       L"32/12/9999",
  };
  // The message is a fixed prefix followed by the raw text, the title is "Date", and there is no
  // debug text.
  for (const auto& texte : textes) {
    try {
      const date lue(texte);
      ADD_FAILURE() << "no exception for «" << texte << "»";
    } catch (zyl::except::MauvaisFormatDate const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Date");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Format de date incorrect : " + texte);
      EXPECT_EQ(std::wstring(e.getDebug()), L"");
    }
  }
}

// JournalTemporaire collects log lines while it lives. The refusal must reach the log as well as
// throw.
TEST(DateLecture, TheRefusalIsLogged) {
  const zyl::test::JournalTemporaire journal;
  EXPECT_THROW(date(L"1/1/2024"), zyl::except::MauvaisFormatDate);
  EXPECT_THAT(journal.lignes(), ::testing::Contains(::testing::HasSubstr(L"Format de date incorrect : 1/1/2024")));
}

// Carrying works like this: day 31 of February 2024 is 2 March. Month 13 is January of the next
// year, month 0 is December of the year before, and month -1 is November. Day -364 of January 2024
// counts back from day 0, which is 31 December 2023. Going back 364 days through the 365-day year
// 2023 reaches 1 January 2023.
TEST(DateConstruction, FromDayMonthYearCarriesOutOfRangeValues) {
  EXPECT_TRUE(estLeJour(date(31, date::Fevrier, 2024), {2, 3, 2024}));
  EXPECT_TRUE(estLeJour(date(32, date::Janvier, 2024), {1, 2, 2024}));
  EXPECT_TRUE(estLeJour(date(1, date::TypeMois(13), 2024), {1, 1, 2025}));
  EXPECT_TRUE(estLeJour(date(1, date::TypeMois(0), 2024), {1, 12, 2023}));
  EXPECT_TRUE(estLeJour(date(1, date::TypeMois(-1), 2024), {1, 11, 2023}));
  EXPECT_TRUE(estLeJour(date(-364, date::Janvier, 2024), {1, 1, 2023}));
  EXPECT_TRUE(date(1, date::Janvier, 2024).EstValide());
  // Weekdays are numbered from Sunday as 0, so Thursday is 4.
  EXPECT_EQ(date(1, date::Janvier, 1970).getJourSemaine(), 4);  // a Thursday
}

// The error names the fields as they were given (before carrying, and
// before the days added), whether the date is built or moved.
TEST(DateConstruction, TheErrorNamesTheFieldsGiven) {
  // This runs the action and returns the message of the MauvaisFormatDate it throws. If nothing is
  // thrown, it returns a marker text, so an unexpected success shows up in the comparison.
  auto message = [](auto&& action) {
    try {
      action();
    } catch (zyl::except::MauvaisFormatDate const& e) {
      return std::wstring(e.getMessage());
    }
    return std::wstring(L"pas d'erreur");
  };
  EXPECT_EQ(message([] { date(1, date::Janvier, 10000); }), L"Format de date incorrect : 1/1/10000");
  EXPECT_EQ(message([] { date(1, date::TypeMois(-2), 1400); }), L"Format de date incorrect : 1/-2/1400");
  // A packed value of 0 unpacks to day 0, month 0, year 0, which lies outside the calendar.
  EXPECT_EQ(message([] { date(0u); }), L"Format de date incorrect : 0/0/0");
  // Moving 31/12/9999 forward one day throws. The message names the date before the move, not
  // 1/1/10000.
  EXPECT_EQ(message([] {
              date fin(31, date::Decembre, 9999);
              fin += 1;
            }),
            L"Format de date incorrect : 31/12/9999");
  // Two days back from 2/1/1400 would fall in 1399. The error names the starting date, not the
  // target.
  EXPECT_EQ(message([] { (void)(date(2, date::Janvier, 1400) + -2); }), L"Format de date incorrect : 2/1/1400");
}

// These tests bound the calendar at years 1400 and 9999. A += that fails leaves the date as it
// was. Day counts near the int limit, whether given directly, added or negative, throw
// MauvaisFormatDate.
TEST(DateConstruction, OutsideTheCalendarThrows) {
  EXPECT_THROW(date(1, date::Janvier, 10000), zyl::except::MauvaisFormatDate);
  EXPECT_THROW(date(1, date::Janvier, 1399), zyl::except::MauvaisFormatDate);
  date fin(31, date::Decembre, 9999);
  EXPECT_THROW(fin += 1, zyl::except::MauvaisFormatDate);
  EXPECT_TRUE(estLeJour(fin, {31, 12, 9999}));  // left as it was
  EXPECT_THROW(date(0u), zyl::except::MauvaisFormatDate);
  EXPECT_THROW(date(2147483647, date::Janvier, 2024), zyl::except::MauvaisFormatDate);
  EXPECT_THROW(date(1, date::Janvier, 2024) + 2147483647, zyl::except::MauvaisFormatDate);
  EXPECT_THROW(date(-2147483647, date::Janvier, 2024), zyl::except::MauvaisFormatDate);
}

// HorlogeFixe holds the clock at the given local instant while it lives. A default-built date, an
// empty text, a lone blank and Maintenant all give the held day.
TEST(DateConstruction, EmptyTextAndNoArgumentGiveToday) {
  const zyl::test::HorlogeFixe horloge("2026-03-29 01:59:59.500");
  EXPECT_TRUE(estLeJour(date(), {29, 3, 2026}));
  EXPECT_TRUE(estLeJour(date(L""), {29, 3, 2026}));
  EXPECT_TRUE(estLeJour(date(L" "), {29, 3, 2026}));  // nothing read: stays today
  date d(1, date::Janvier, 2000);
  d.Maintenant();
  EXPECT_TRUE(estLeJour(d, {29, 3, 2026}));
}

TEST(DateConstruction, TodayChangesAtLocalMidnight) {
  zyl::test::HorlogeFixe horloge("2024-12-31 23:59:59.999");
  EXPECT_TRUE(estLeJour(date::Aujourdhui(), {31, 12, 2024}));
  horloge.avance(std::chrono::milliseconds(1));
  EXPECT_TRUE(estLeJour(date::Aujourdhui(), {1, 1, 2025}));
}

// To32bits puts the day in the top byte, the month in the next byte and the year in the low 16
// bits. The 32-bit constructor and From32bits unpack this and carry out-of-range fields. For
// example, 31 February 2023 has 28 days to absorb, so it becomes 3 March.
TEST(DatePacked, HoldsDayMonthAndYearInItsBytes) {
  const date bissextile(29, date::Fevrier, 2024);
  const unsigned packe = bissextile.To32bits();
  EXPECT_EQ(packe >> 24, 29u);
  EXPECT_EQ((packe >> 16) & 0xFFu, 2u);
  EXPECT_EQ(packe & 0xFFFFu, 2024u);
  EXPECT_EQ(date(packe), bissextile);
  date d(1, date::Janvier, 2000);
  d.From32bits(packe);
  EXPECT_EQ(d, bissextile);
  EXPECT_TRUE(estLeJour(date((31u << 24) | (2u << 16) | 2023u), {3, 3, 2023}));
}

// The ++ and -- operators move one day, and a negative count goes back. The + operator returns a
// new date and leaves depart unchanged. Since 2024 is a leap year, 366 days after 1 January 2024
// is 1 January 2025.
TEST(DateCalcul, DayArithmetic) {
  date d(1, date::Mars, 2024);
  d += -1;
  EXPECT_TRUE(estLeJour(d, {29, 2, 2024}));
  date reveillon(31, date::Decembre, 2024);
  ++reveillon;
  EXPECT_TRUE(estLeJour(reveillon, {1, 1, 2025}));
  date nouvelAn(1, date::Janvier, 2024);
  --nouvelAn;
  EXPECT_TRUE(estLeJour(nouvelAn, {31, 12, 2023}));
  const date depart(1, date::Janvier, 2024);
  EXPECT_TRUE(estLeJour(depart + 366, {1, 1, 2025}));
  EXPECT_TRUE(estLeJour(depart + -1, {31, 12, 2023}));
  EXPECT_TRUE(estLeJour(depart, {1, 1, 2024}));
  date inchange(5, date::Mai, 2024);
  // Adding a date with += leaves this date's day, month and year unchanged.
  inchange += date(1, date::Janvier, 2000);
  EXPECT_TRUE(estLeJour(inchange, {5, 5, 2024}));
  EXPECT_EQ((depart + 3).getJourSemaine(), 4);  // 4 January 2024 was a Thursday
}

// Equal dates compare equal whichever way they were built. Ordering follows the calendar across
// month and year ends, and a date is not less than itself.
TEST(DateCalcul, ComparisonsLookAtTheDayOnly) {
  EXPECT_EQ(date(15, date::Janvier, 2024), date(L"2024-01-15"));
  EXPECT_NE(date(15, date::Janvier, 2024), date(16, date::Janvier, 2024));
  EXPECT_LT(date(31, date::Decembre, 2023), date(1, date::Janvier, 2024));
  EXPECT_LT(date(28, date::Fevrier, 2024), date(1, date::Mars, 2024));
  EXPECT_LT(date(1, date::Mars, 2024), date(2, date::Mars, 2024));
  EXPECT_FALSE(date(2, date::Mars, 2024) < date(2, date::Mars, 2024));
}

// This walks every day of 2024, 366 days starting on a Monday, and checks that only weekday 0,
// Sunday, is not a working day. That gives 52 Sundays. 25 December counts as a working day on a
// Wednesday, so holidays are not excluded.
TEST(DateCalcul, WorkingDaysAreAllButSundays) {
  date d(1, date::Janvier, 2024);
  int dimanches = 0;
  for (int i = 0; i < 366; ++i, ++d) {
    const bool dimanche = d.getJourSemaine() == 0;
    dimanches += dimanche;
    EXPECT_EQ(d.EstOuvrable(), !dimanche) << d.ToString();
  }
  EXPECT_EQ(dimanches, 52);
  EXPECT_TRUE(date(25, date::Decembre, 2024).EstOuvrable());   // a Wednesday
  EXPECT_FALSE(date(25, date::Decembre, 2022).EstOuvrable());  // a Sunday
}

TEST(DateCalcul, MonthAndWeekOfADate) {
  // DebutDuMois and FinDuMois give the first and last day of the date's own month, following leap
  // years: February ends on the 29th in 2024 and the 28th in 2023.
  EXPECT_TRUE(estLeJour(date(15, date::Fevrier, 2024).DebutDuMois(), {1, 2, 2024}));
  EXPECT_TRUE(estLeJour(date(15, date::Fevrier, 2024).FinDuMois(), {29, 2, 2024}));
  EXPECT_TRUE(estLeJour(date(15, date::Fevrier, 2023).FinDuMois(), {28, 2, 2023}));
  EXPECT_TRUE(estLeJour(date(1, date::Decembre, 2024).FinDuMois(), {31, 12, 2024}));
  // The week of the date itself, whatever today is.
  const zyl::test::HorlogeFixe horloge("2030-06-12 12:00:00");
  // Weeks run Monday to Sunday, so Sunday 10 March 2024 is the last day of the week that starts on
  // Monday 4 March.
  EXPECT_TRUE(estLeJour(date(10, date::Mars, 2024).DebutDeLaSemaine(), {4, 3, 2024}));  // a Sunday
  EXPECT_TRUE(estLeJour(date(10, date::Mars, 2024).FinDeLaSemaine(), {10, 3, 2024}));
  EXPECT_TRUE(estLeJour(date(11, date::Mars, 2024).DebutDeLaSemaine(), {11, 3, 2024}));  // a Monday
  EXPECT_TRUE(estLeJour(date(11, date::Mars, 2024).FinDeLaSemaine(), {17, 3, 2024}));
}

// For each date, the test checks the display form dd/mm/yyyy, the quoted SQL form yyyy-mm-dd, and
// the interchange form yymmdd without the century, so 2007 gives 07 and 2000 gives 00. It also
// checks the long form: weekday, unpadded day, month name and year, all in lower case.
TEST(DateFormes, DisplaySqlInterchangeAndLongForms) {
  struct Cas {
    date d;
    std::wstring affichage, sql, dispor, longue;
  };
  const std::vector<Cas> cas = {
      {date(5, date::Janvier, 2024), L"05/01/2024", L"'2024-01-05'", L"240105", L"vendredi 5 janvier 2024"},
      {date(5, date::Janvier, 2007), L"05/01/2007", L"'2007-01-05'", L"070105", L"vendredi 5 janvier 2007"},
      {date(5, date::Mars, 2024), L"05/03/2024", L"'2024-03-05'", L"240305", L"mardi 5 mars 2024"},
      {date(29, date::Fevrier, 2000), L"29/02/2000", L"'2000-02-29'", L"000229", L"mardi 29 février 2000"},
      {date(15, date::Aout, 2021), L"15/08/2021", L"'2021-08-15'", L"210815", L"dimanche 15 août 2021"},
      {date(25, date::Decembre, 2023), L"25/12/2023", L"'2023-12-25'", L"231225", L"lundi 25 décembre 2023"},
      {date(1, date::Janvier, 1970), L"01/01/1970", L"'1970-01-01'", L"700101", L"jeudi 1 janvier 1970"},
      {date(14, date::Juillet, 1789 + 300), L"14/07/2089", L"'2089-07-14'", L"890714", L"jeudi 14 juillet 2089"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.d.ToString(), c.affichage);
    EXPECT_EQ(c.d.PourSQL(), c.sql);
    EXPECT_EQ(c.d.PourDispor(), c.dispor);
    EXPECT_EQ(c.d.LongDate(), c.longue);
    // The display form must read back as the same date.
    EXPECT_EQ(date(c.affichage), c.d);
  }
}

TEST(DateFormes, EveryDayAndMonthName) {
  const std::vector<std::wstring> mois = {L"janvier", L"février", L"mars",      L"avril",   L"mai",      L"juin",
                                          L"juillet", L"août",    L"septembre", L"octobre", L"novembre", L"décembre"};
  // Month names are lower case with their accents, and TypeMois(m) turns 1 to 12 into the months.
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(date(1, date::TypeMois(m), 2024).getMoisEnLettre(), mois[m - 1]);
  // 1 to 7 January 2024 run from Monday to Sunday.
  const std::vector<std::wstring> jours = {L"lundi",    L"mardi",  L"mercredi", L"jeudi",
                                           L"vendredi", L"samedi", L"dimanche"};
  // Day j of January 2024 falls on weekday j - 1 counted from Monday, which gives the index into
  // jours.
  for (int j = 1; j <= 7; ++j)
    EXPECT_EQ(date(j, date::Janvier, 2024).LongDate(), jours[j - 1] + L" " + std::to_wstring(j) + L" janvier 2024");
}

TEST(DateFormes, TheSeparatorHoldsForOneDate) {
  const date d(5, date::Mars, 2024);
  std::wostringstream flux;
  // separe is a manipulator that applies only to the next date written. The second date goes back
  // to '/'.
  flux << date::separe(L'-') << d << L" " << d;
  EXPECT_EQ(flux.str(), L"05-03-2024 05/03/2024");
  flux << std::setw(3) << 7;  // the fill character stays '0'
  EXPECT_EQ(flux.str(), L"05-03-2024 05/03/2024007");
  // A separator set for the next date also holds for its ToString.
  std::wostringstream autre;
  // A separator set on an unrelated stream is not bound to that stream. The next ToString uses it
  // once, and the call after that is back to '/'.
  autre << date::separe(L'.');
  EXPECT_EQ(d.ToString(), L"05.03.2024");
  EXPECT_EQ(d.ToString(), L"05/03/2024");
}

// F is a plain function pointer, so the table can hold every no-argument static function. Each
// case names the clock instant, the function and the day it must return. From Sunday 10 March, the
// previous Monday-to-Sunday week runs from 26 February to 3 March.
TEST(DateAujourdhui, DaysRelativeToToday) {
  using F = date (*)();
  struct Cas {
    const char* maintenant;
    const char* nom;
    F fonction;
    JMA attendu;
  };
  const std::vector<Cas> cas = {
      // Sunday 10 March 2024.
      {"2024-03-10 12:00:00", "Aujourdhui", date::Aujourdhui, {10, 3, 2024}},
      {"2024-03-10 12:00:00", "Hier", date::Hier, {9, 3, 2024}},
      {"2024-03-10 12:00:00", "DebutSemaine", date::DebutSemaine, {4, 3, 2024}},
      {"2024-03-10 12:00:00", "FinSemaine", date::FinSemaine, {10, 3, 2024}},
      {"2024-03-10 12:00:00", "DebutSemainePrecedente", date::DebutSemainePrecedente, {26, 2, 2024}},
      {"2024-03-10 12:00:00", "FinSemainePrecedente", date::FinSemainePrecedente, {3, 3, 2024}},
      {"2024-03-10 12:00:00", "DebutMois", date::DebutMois, {1, 3, 2024}},
      {"2024-03-10 12:00:00", "FinMois", date::FinMois, {31, 3, 2024}},
      {"2024-03-10 12:00:00", "DebutMoisPrecedent", date::DebutMoisPrecedent, {1, 2, 2024}},
      {"2024-03-10 12:00:00", "FinMoisPrecedent", date::FinMoisPrecedent, {29, 2, 2024}},
      {"2024-03-10 12:00:00", "DebutAnnee", date::DebutAnnee, {1, 1, 2024}},
      {"2024-03-10 12:00:00", "FinAnnee", date::FinAnnee, {31, 12, 2024}},
      {"2024-03-10 12:00:00", "DebutAnneePrecedente", date::DebutAnneePrecedente, {1, 1, 2023}},
      {"2024-03-10 12:00:00", "FinAnneePrecedente", date::FinAnneePrecedente, {31, 12, 2023}},
      // Monday 11 March 2024.
      {"2024-03-11 00:00:00", "DebutSemaine", date::DebutSemaine, {11, 3, 2024}},
      {"2024-03-11 00:00:00", "FinSemaine", date::FinSemaine, {17, 3, 2024}},
      {"2024-03-11 00:00:00", "DebutSemainePrecedente", date::DebutSemainePrecedente, {4, 3, 2024}},
      {"2024-03-11 00:00:00", "FinSemainePrecedente", date::FinSemainePrecedente, {10, 3, 2024}},
      // January: the previous month is in the previous year.
      {"2024-01-15 08:00:00", "DebutMoisPrecedent", date::DebutMoisPrecedent, {1, 12, 2023}},
      {"2024-01-15 08:00:00", "FinMoisPrecedent", date::FinMoisPrecedent, {31, 12, 2023}},
      {"2024-01-01 00:00:00", "Hier", date::Hier, {31, 12, 2023}},
      // 31 March: one month back is February, whatever its length.
      {"2023-03-31 23:59:59", "DebutMoisPrecedent", date::DebutMoisPrecedent, {1, 2, 2023}},
      {"2023-03-31 23:59:59", "FinMoisPrecedent", date::FinMoisPrecedent, {28, 2, 2023}},
      // The night the clocks go forward.
      {"2026-03-29 01:59:59.500", "Aujourdhui", date::Aujourdhui, {29, 3, 2026}},
      {"2026-03-29 03:00:00", "FinSemaine", date::FinSemaine, {29, 3, 2026}},
  };
  // Each iteration builds its own HorlogeFixe, and it is destroyed at the end of that iteration,
  // so no case sees another case's instant. Every result must also be a valid date.
  for (const auto& c : cas) {
    const zyl::test::HorlogeFixe horloge(c.maintenant);
    const date resultat = c.fonction();
    EXPECT_TRUE(estLeJour(resultat, c.attendu)) << c.nom << " at " << c.maintenant;
    EXPECT_TRUE(resultat.EstValide());
  }
}

}  // namespace
