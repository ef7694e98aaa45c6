// The font families from fontconfig, in a library that needs no GUI toolkit.
#include "zylwin/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "Compagnons.h"

namespace {

using zylwin::test::sortieDe;

// FamillesPolices must return a non-empty list that includes "Liberation Sans". The list must hold
// no duplicates, because its set is as large as the list.
TEST(Polices, FamillesInstalleesSansQt) {
  const std::vector<std::wstring> familles = zylwin::FamillesPolices();
  ASSERT_FALSE(familles.empty());
  EXPECT_NE(std::find(familles.begin(), familles.end(), L"Liberation Sans"), familles.end());
  EXPECT_EQ(std::set<std::wstring>(familles.begin(), familles.end()).size(), familles.size());

  // No Qt library came into the process to answer.
  std::ifstream cartes("/proc/self/maps");
  // Reads the process's memory map whole. No mapped file name may contain "libQt", so the lookup
  // loaded no Qt library.
  const std::string maps((std::istreambuf_iterator<char>(cartes)), std::istreambuf_iterator<char>());
  EXPECT_EQ(maps.find("libQt"), std::string::npos);
}

// Runs only when ZYL_ZYLWIN_LIB names the built library. The dynamic section that readelf -d
// prints must list libfontconfig among its NEEDED entries, and nothing named libQt.
TEST(Polices, LaBibliothequeNeDependPasDeQt) {
  const char* lib = std::getenv("ZYL_ZYLWIN_LIB");
  if (!lib || !*lib) GTEST_SKIP() << "ZYL_ZYLWIN_LIB is not set";
  const std::string besoins = sortieDe("readelf -d '" + std::string(lib) + "'");
  ASSERT_NE(besoins.find("(NEEDED)"), std::string::npos) << besoins;
  EXPECT_NE(besoins.find("libfontconfig"), std::string::npos) << besoins;
  EXPECT_EQ(besoins.find("libQt"), std::string::npos) << besoins;
}

}  // namespace
