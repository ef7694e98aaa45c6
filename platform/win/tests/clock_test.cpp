/*
 * Checks the horloge clock: how an instant becomes Paris local time, and how fixing, advancing and
 * freeing the clock changes what GetLocalTime reports. Each check compares local time as one line
 * of text, so date, time, milliseconds and weekday are tested together. The fixture frees the
 * clock after every test, so a clock fixed in one test does not carry into the next.
 * HeureLocaleDeParis needs TZ set to Europe/Paris by the test's environment.
 */
#include "zylwin/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono;
namespace horloge = zylwin::horloge;

// Builds a UTC instant from calendar fields. For example, utc(2024, 7, 15, 12, 34, 56, 789) is
// 12:34:56.789 UTC, which Paris shows as 14:34:56.789 in summer.
horloge::Instant utc(int an, unsigned mois, unsigned jour, int h, int mi, int s, int ms) {
  return sys_days(year(an) / month(mois) / day(jour)) + hours(h) + minutes(mi) + seconds(s) +
         milliseconds(ms);
}

// "2024-07-15 14:34:56.789 1": the local time and the day of the week.
std::string texte(const zylwin::SYSTEMTIME& st) {
  char tampon[64];
  // The last field is wDayOfWeek, which counts from 0 for Sunday, so Monday 2024-07-15 ends with
  // 1.
  std::snprintf(tampon, sizeof tampon, "%04u-%02u-%02u %02u:%02u:%02u.%03u %u", st.wYear, st.wMonth,
                st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
  return tampon;
}

// Reads the time through GetLocalTime, which follows a clock fixed by horloge::fixe.
std::string heureLocaleFigee() {
  zylwin::SYSTEMTIME st{};
  zylwin::GetLocalTime(&st);
  return texte(st);
}

class Horloge : public ::testing::Test {
 protected:
  void TearDown() override { horloge::libere(); }
};

struct CasHeure {
  const char* nom;
  horloge::Instant instant;
  const char* local;  // Europe/Paris
};

TEST_F(Horloge, HeureLocaleDeParis) {
  ASSERT_STREQ(std::getenv("TZ"), "Europe/Paris");
  // The cases sit on the 2024 changes of offset. At 01:00 UTC on 31 March, Paris jumps from
  // 01:59:59.999 straight to 03:00. At 01:00 UTC on 27 October it falls back to 02:00. The last
  // case checks that an instant before 1970 keeps its .500 and lands on a Thursday (4).
  const CasHeure cas[] = {
      {"summer (UTC+2)", utc(2024, 7, 15, 12, 34, 56, 789), "2024-07-15 14:34:56.789 1"},
      {"winter (UTC+1)", utc(2024, 1, 15, 12, 0, 0, 5), "2024-01-15 13:00:00.005 1"},
      {"last winter millisecond", utc(2024, 3, 31, 0, 59, 59, 999), "2024-03-31 01:59:59.999 0"},
      {"first summer millisecond", utc(2024, 3, 31, 1, 0, 0, 0), "2024-03-31 03:00:00.000 0"},
      {"back to winter", utc(2024, 10, 27, 1, 0, 0, 0), "2024-10-27 02:00:00.000 0"},
      {"new year", utc(2023, 12, 31, 23, 30, 0, 0), "2024-01-01 00:30:00.000 1"},
      {"before 1970", utc(1969, 12, 31, 23, 59, 59, 500), "1970-01-01 00:59:59.500 4"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(texte(horloge::heureLocale(c.instant)), c.local) << c.nom;
    // Fixing the clock at the same instant checks that GetLocalTime agrees with heureLocale.
    horloge::fixe(c.instant);
    EXPECT_EQ(heureLocaleFigee(), c.local) << c.nom << " through GetLocalTime";
  }
}

TEST_F(Horloge, FixeAvanceLibere) {
  EXPECT_FALSE(horloge::estFixee());
  horloge::fixe(utc(2024, 7, 15, 12, 34, 56, 789));
  EXPECT_TRUE(horloge::estFixee());
  EXPECT_EQ(heureLocaleFigee(), "2024-07-15 14:34:56.789 1");
  EXPECT_EQ(heureLocaleFigee(), "2024-07-15 14:34:56.789 1") << "a fixed clock does not move";

  // Advancing 1500 ms moves 56.789 to 58.289. Ten more hours cross midnight to 00:34 on Tuesday
  // the 16th, weekday 2.
  horloge::avance(milliseconds(1500));
  EXPECT_EQ(heureLocaleFigee(), "2024-07-15 14:34:58.289 1");
  horloge::avance(hours(10));
  EXPECT_EQ(heureLocaleFigee(), "2024-07-16 00:34:58.289 2");

  horloge::libere();
  EXPECT_FALSE(horloge::estFixee());
  // Once freed, maintenant follows system_clock again, so its reading must fall between two
  // system_clock reads.
  const auto avant = system_clock::now();
  const auto lu = horloge::maintenant();
  const auto apres = system_clock::now();
  EXPECT_LE(avant, lu);
  EXPECT_LE(lu, apres);
}

TEST_F(Horloge, AvancerUneHorlogeLibreLaFige) {
  // Advancing a free clock fixes it at the current time plus the step. Its reading therefore lies
  // between the two bounds shifted by one hour, and it does not move on a second read.
  const auto avant = system_clock::now();
  horloge::avance(hours(1));
  const auto apres = system_clock::now();
  EXPECT_TRUE(horloge::estFixee());
  const auto lu = horloge::maintenant();
  EXPECT_LE(avant + hours(1), lu);
  EXPECT_LE(lu, apres + hours(1));
  EXPECT_EQ(horloge::maintenant(), lu);
}

TEST_F(Horloge, SuitUnChangementDeFuseau) {
  const auto instant = utc(2024, 7, 15, 12, 0, 0, 0);
  ::setenv("TZ", "UTC", 1);
  const std::string enUtc = texte(horloge::heureLocale(instant));
  ::setenv("TZ", "Europe/Paris", 1);
  EXPECT_EQ(enUtc, "2024-07-15 12:00:00.000 1");
  EXPECT_EQ(texte(horloge::heureLocale(instant)), "2024-07-15 14:00:00.000 1");
}

}  // namespace
