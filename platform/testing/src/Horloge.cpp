#include "zyltest/Horloge.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "zylwin/clock.h"

namespace zyl::test {

std::chrono::system_clock::time_point instantLocal(const std::string& texte) {
  int an = 0, mois = 0, jour = 0, h = 0, mi = 0, s = 0, ms = 0, lus = 0;
  const int champs = std::sscanf(texte.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n.%3d%n", &an, &mois, &jour, &h, &mi,
                                 &s, &lus, &ms, &lus);
  if (champs < 6 || static_cast<std::size_t>(lus) != texte.size()) {
    throw std::invalid_argument("not a local time YYYY-MM-DD HH:MM:SS[.mmm]: " + texte);
  }
  std::tm tm{};
  tm.tm_year = an - 1900;
  tm.tm_mon = mois - 1;
  tm.tm_mday = jour;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) throw std::invalid_argument("invalid local time: " + texte);
  return std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(ms);
}

HorlogeFixe::HorlogeFixe(const std::string& heureLocale) { zylwin::horloge::fixe(instantLocal(heureLocale)); }

HorlogeFixe::~HorlogeFixe() { zylwin::horloge::libere(); }

void HorlogeFixe::avance(std::chrono::milliseconds duree) { zylwin::horloge::avance(duree); }

FuseauDeTest::FuseauDeTest(const std::string& zone) {
  if (const char* tz = std::getenv("TZ")) avant_ = tz;
  ::setenv("TZ", zone.c_str(), 1);
  ::tzset();
}

FuseauDeTest::~FuseauDeTest() {
  if (avant_) {
    ::setenv("TZ", avant_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace zyl::test
