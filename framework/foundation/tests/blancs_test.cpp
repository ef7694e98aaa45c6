#include "zyl/blancs.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using zyl::utils::EstBlanc;
using zyl::utils::EstTrait;
using zyl::utils::LitBlancsEtTraits;

// Every space separator of Unicode, the tab and the line breaks are a
// blank; the dashes and the minus sign a hyphen. The false positives: the
// characters around those ranges (the zero-width space U+200B, the
// apostrophes, the soft hyphen, the letters) keep their meaning.
TEST(Blancs, LesBlancsEtLesTraits) {
  std::wstring const blancs = L" \t\n\v\f\r\u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000";
  for (wchar_t const c : blancs) {
    EXPECT_TRUE(EstBlanc(c)) << static_cast<int>(c);
    EXPECT_FALSE(EstTrait(c)) << static_cast<int>(c);
  }
  for (wchar_t const c : std::wstring(L"-\u2010\u2011\u2012\u2013\u2014\u2015\u2212")) {
    EXPECT_TRUE(EstTrait(c)) << static_cast<int>(c);
    EXPECT_FALSE(EstBlanc(c)) << static_cast<int>(c);
  }
  for (wchar_t const c : std::wstring(L"aZ0'\u2019\u00AD\u200B\u2016\u0084\u0086\u001F\u000E")) {
    EXPECT_FALSE(EstBlanc(c)) << static_cast<int>(c);
    EXPECT_FALSE(EstTrait(c)) << static_cast<int>(c);
  }
  EXPECT_EQ(LitBlancsEtTraits(L"Le\u00A0Mans\r\nAix\u2011en\u2013Provence l\u2019Isle"),
            L"Le Mans  Aix-en-Provence l\u2019Isle");
}

}  // namespace
