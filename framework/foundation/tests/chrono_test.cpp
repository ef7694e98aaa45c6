// The stopwatch reports "<label> <n> ms" to its function, or nothing
// without one.
#include "zyl/chrono.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> rapports;

void recoit(std::wstring const& texte) { rapports.push_back(texte); }

class Chrono : public ::testing::Test {
 protected:
  void SetUp() override { rapports.clear(); }
};

TEST_F(Chrono, ReportsLabelAndMillisecondsOnStopAndAtTheEnd) {
  {
    const zyl::utils::chrono chrono(recoit, L"Chargement des objets métiers (12)");
    chrono.stop();
    chrono.stop();  // no state: reports again, since construction
    ASSERT_EQ(rapports.size(), 2u);
  }
  ASSERT_EQ(rapports.size(), 3u);
  const std::wregex forme(LR"(Chargement des objets métiers \(12\) \d+ ms)");
  for (const auto& rapport : rapports) EXPECT_TRUE(std::regex_match(rapport, forme)) << rapport;
}

TEST_F(Chrono, WithoutReportFunctionReportsNothingButCounts) {
  {
    const zyl::utils::chrono chrono(nullptr, L"muet");
    chrono.stop();
    const std::uint32_t premier = chrono.elapsed();
    EXPECT_GE(chrono.elapsed(), premier);
    // It does count: a stopwatch stuck at 0 fails here. (No upper bound: a
    // loaded machine may sleep much longer.)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_GE(chrono.elapsed(), 25u);
  }
  EXPECT_TRUE(rapports.empty());
}

void echoue(std::wstring const&) { throw std::runtime_error("journal indisponible"); }

TEST_F(Chrono, AFailingReportDoesNotEscapeTheDestructor) {
  EXPECT_NO_THROW({ const zyl::utils::chrono chrono(echoue, L"requête"); });
  const zyl::utils::chrono chrono(echoue, L"requête");
  EXPECT_THROW(chrono.stop(), std::runtime_error);
}

}  // namespace
