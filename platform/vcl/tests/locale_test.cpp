// The C library's locale once the layer has started Qt, on a French
// desktop (the run sets LANG=fr_FR.UTF-8): Qt sets it from the
// environment as it starts, and numbers must keep the "C" locale's point.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "vcl/graphics/Gui.h"

namespace vcl {
namespace {

TEST(LocaleDuProcessus, NumbersKeepTheirPointOnAFrenchDesktop) {
  // The run is that of a French desktop whose locale exists: otherwise Qt
  // would find nothing to set and the test would prove nothing.
  ASSERT_STREQ(std::getenv("LANG"), "fr_FR.UTF-8");
  const locale_t francais = newlocale(LC_NUMERIC_MASK, "fr_FR.UTF-8", static_cast<locale_t>(nullptr));
  ASSERT_NE(francais, static_cast<locale_t>(nullptr)) << "fr_FR.UTF-8 is generated (scripts/setup)";
  freelocale(francais);

  AssureGui();
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
  char texte[16];
  std::snprintf(texte, sizeof texte, "%.1f", 2.5);
  EXPECT_STREQ(texte, "2.5");
}

}  // namespace
}  // namespace vcl
