// The fuzz targets of a folder replayed on their seeds and on every input a
// fuzzing run found at fault (fuzz/regressions/<target>/, kept once fixed):
// none may crash, leak, trip a sanitizer or break a promise of its reader
// again. The folder is ZYL_FUZZ_DOSSIER; its fuzz/cibles lists the targets.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/fuzz/cible.h"

namespace {

namespace fs = std::filesystem;

fs::path dossier() {
  char const* d = std::getenv("ZYL_FUZZ_DOSSIER");
  if (d == nullptr) throw std::runtime_error("ZYL_FUZZ_DOSSIER is not set");
  return d;
}

// The regular files of a folder matching a name pattern, hidden ones left out.
void ajoute(fs::path const& rep, std::string const& motif, std::vector<fs::path>& entrees) {
  if (!fs::is_directory(rep)) return;
  for (auto const& e : fs::directory_iterator(rep)) {
    std::string const nom = e.path().filename().string();
    if (e.is_regular_file() && nom[0] != '.' && ::fnmatch(motif.c_str(), nom.c_str(), 0) == 0)
      entrees.push_back(e.path());
  }
}

// Each target's seed globs, from fuzz/cibles.
std::map<std::string, std::vector<std::string>> globs() {
  std::map<std::string, std::vector<std::string>> resultat;
  std::ifstream liste(dossier() / "fuzz/cibles");
  std::string ligne;
  while (std::getline(liste, ligne)) {
    std::istringstream mots(ligne);
    std::string nom, dictionnaire, glob;
    if (!(mots >> nom >> dictionnaire) || nom[0] == '#') continue;
    auto& g = resultat[nom];
    while (mots >> glob) g.push_back(glob);
  }
  return resultat;
}

TEST(RejeuFuzz, SemencesEtRegressions) {
  auto const listes = globs();
  auto const noms = zyl::fuzz::noms();
  ASSERT_FALSE(noms.empty());
  for (std::string const& nom : noms) {
    SCOPED_TRACE(nom);
    auto const g = listes.find(nom);
    ASSERT_NE(g, listes.end()) << "target missing from fuzz/cibles";
    std::vector<fs::path> entrees;
    for (fs::path const glob : g->second)
      ajoute(dossier() / glob.parent_path(), glob.filename().string(), entrees);
    ajoute(dossier() / "fuzz/semences" / nom, "*", entrees);
    ajoute(dossier() / "fuzz/regressions" / nom, "*", entrees);
    ASSERT_FALSE(entrees.empty()) << "no seed";
    std::sort(entrees.begin(), entrees.end());
    for (fs::path const& entree : entrees) {
      SCOPED_TRACE(entree.string());
      std::ifstream f(entree, std::ios::binary);
      std::string const octets((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      zyl::fuzz::trouve(nom)(reinterpret_cast<std::uint8_t const*>(octets.data()), octets.size());
    }
  }
  // Every target of the list is built into this program.
  for (auto const& [nom, g] : listes) EXPECT_NE(zyl::fuzz::trouve(nom), nullptr) << nom;
}

}  // namespace
