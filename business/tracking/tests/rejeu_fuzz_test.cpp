// The fuzz targets of the readers replayed on their seeds (the readers'
// fixture files) and on every input a fuzzing run found at fault, kept in
// fuzz/regressions/<target>/ once fixed: none may crash, leak, trip a
// sanitizer or break a promise of the readers again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/lecteurs.h"

namespace {

namespace fs = std::filesystem;

fs::path source() {
  char const* racine = std::getenv("ZYL_SOURCE_DIR");
  if (racine == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  return fs::path(racine) / "business/tracking";
}

std::vector<fs::path> fichiers(fs::path const& dossier) {
  std::vector<fs::path> resultat;
  if (!fs::is_directory(dossier)) return resultat;
  for (auto const& entree : fs::directory_iterator(dossier)) {
    if (entree.is_regular_file() && entree.path().filename().string()[0] != '.') resultat.push_back(entree.path());
  }
  return resultat;
}

void rejoue(char const* nom) {
  auto const cible = zyl::fuzz::cible(nom);
  ASSERT_TRUE(cible.has_value());
  std::vector<fs::path> entrees = fichiers(source() / "tests/fichiers");
  std::vector<fs::path> const regressions = fichiers(source() / "fuzz/regressions" / nom);
  entrees.insert(entrees.end(), regressions.begin(), regressions.end());
  ASSERT_GT(entrees.size(), 10u);
  for (fs::path const& entree : entrees) {
    SCOPED_TRACE(entree.string());
    std::ifstream f(entree, std::ios::binary);
    std::string const octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    zyl::fuzz::essaie(*cible, reinterpret_cast<std::uint8_t const*>(octets.data()), octets.size());
  }
}

TEST(RejeuFuzz, ZYLTraceV4) { rejoue("zyltrace_v4"); }
TEST(RejeuFuzz, ZYLTraceV5) { rejoue("zyltrace_v5"); }
TEST(RejeuFuzz, ZYLTraceReportV1) { rejoue("zyltracereport_v1"); }
TEST(RejeuFuzz, OPL) { rejoue("opl"); }

}  // namespace
