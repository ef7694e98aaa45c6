/*
 * Decides which GoogleTest tests run when one program holds the tests of several source files and
 * CTest runs only some of those files. main first calls litSelection, which removes the three
 * --zyl_ options from argv before GoogleTest parses it. After initialisation, appliqueSelection
 * lists every registered test together with the file that defines it. filtreSelection then matches
 * those files against the chosen sources and the program's sources, both resolved under the given
 * folder. The filter it returns is either the chosen tests as positive patterns or the caller's
 * own filter with the unchosen tests added as negative patterns.
 */
#include "zyltest/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace zyl::test {

namespace fs = std::filesystem;

namespace {

// Splits a colon-separated list and drops empty pieces: "a.cpp::b.cpp" gives two paths, and ""
// gives none.
std::vector<fs::path> listeChemins(const std::string& valeur) {
  std::vector<fs::path> chemins;
  std::istringstream in(valeur);
  for (std::string morceau; std::getline(in, morceau, ':');)
    if (!morceau.empty()) chemins.emplace_back(morceau);
  return chemins;
}

// The file a test names is the compiler's spelling of the source: absolute
// as CMake passes it, or relative to a build folder unknown here (then its
// trailing components must match).
bool memeFichier(const fs::path& source, const std::string& fichier) {
  const fs::path f = fs::path(fichier).lexically_normal();
  // An absolute name must equal the normalised source path exactly.
  if (f.is_absolute()) return f == source;
  std::vector<fs::path> fin;
  for (const auto& c : f)
    if (c != ".." && c != ".") fin.push_back(c);
  std::vector<fs::path> s(source.begin(), source.end());
  // A name made only of dots leaves fin empty and matches nothing.
  return !fin.empty() && fin.size() <= s.size() && std::equal(fin.rbegin(), fin.rend(), s.rbegin());
}

bool dans(const std::vector<fs::path>& sources, const std::string& fichier) {
  return std::any_of(sources.begin(), sources.end(), [&](const fs::path& s) { return memeFichier(s, fichier); });
}

std::vector<fs::path> absolus(const fs::path& dossier, const std::vector<fs::path>& chemins) {
  std::vector<fs::path> r;
  // Normalising makes "../tests/./date_test.cpp" under /src/lib/tests become
  // /src/lib/tests/date_test.cpp. That is the same spelling an absolute compiler file name is
  // compared against.
  for (const auto& c : chemins) r.push_back((dossier / c).lexically_normal());
  return r;
}

}  // namespace

std::optional<SelectionSources> litSelection(int& argc, char** argv) {
  std::optional<std::string> dossier, choisies, programme;
  // garde is the next slot for a kept argument. argv[0] is always kept.
  int garde = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto prend = [&](const char* prefixe, std::optional<std::string>& cible) {
      // rfind with position 0 only succeeds when the prefix starts the argument.
      if (a.rfind(prefixe, 0) != 0) return false;
      // If an option is repeated, the last occurrence wins.
      cible = a.substr(std::strlen(prefixe));
      return true;
    };
    if (prend("--zyl_dossier=", dossier) || prend("--zyl_sources=", choisies) || prend("--zyl_programme=", programme))
      continue;
    // Kept arguments are compacted in place and keep their order.
    argv[garde++] = argv[i];
  }
  argc = garde;
  // This slot can be written because garde never exceeds the original argc, and that slot holds
  // argv's terminator.
  argv[argc] = nullptr;
  if (!dossier && !choisies && !programme) return std::nullopt;
  // Passing only one or two of the three options is refused. Passing none means no selection at
  // all.
  if (!dossier || !choisies || !programme)
    throw std::invalid_argument("--zyl_sources needs --zyl_dossier and --zyl_programme");
  SelectionSources s;
  s.dossier = *dossier;
  s.choisies = listeChemins(*choisies);
  s.programme = listeChemins(*programme);
  return s;
}

std::string filtreSelection(const SelectionSources& selection, const std::string& filtre,
                            const std::vector<TestDeclare>& tests) {
  const auto choisies = absolus(selection.dossier, selection.choisies);
  const auto programme = absolus(selection.dossier, selection.programme);
  // Per suite, in the order of the program, its tests and whether each is
  // chosen: a suite wholly on one side is written Suite.*, which keeps the
  // filter short.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, bool>>>> suites;
  bool unChoisi = false;
  for (const auto& t : tests) {
    // Every test must come from a source of the program. Otherwise no CTest test would ever select
    // it.
    if (!dans(programme, t.fichier))
      throw std::runtime_error("test " + t.nom + " is defined in " + t.fichier +
                               ", which is no source of the program: no CTest test would run it");
    const bool choisi = dans(choisies, t.fichier);
    unChoisi = unChoisi || choisi;
    // The suite is the name up to the first '.': "Tables/Cas.Lit/0" gives "Tables/Cas". A name
    // without a '.' is its own suite.
    const std::string suite = t.nom.substr(0, t.nom.find('.'));
    // Only consecutive tests of the same suite share an entry, following the order in which the
    // tests are listed.
    if (suites.empty() || suites.back().first != suite) suites.push_back({suite, {}});
    suites.back().second.emplace_back(t.nom, choisi);
  }
  // The error lists the chosen paths as they were written on the command line.
  if (!unChoisi) {
    std::string noms;
    for (const auto& c : selection.choisies) {
      noms += ' ';
      noms += c.string();
    }
    throw std::runtime_error("no test is defined in" + noms);
  }
  // The tests of one side (chosen or not), as patterns.
  auto motifs = [&](bool cote) {
    std::string r;
    for (const auto& [suite, membres] : suites) {
      const auto n = std::count_if(membres.begin(), membres.end(), [&](const auto& m) { return m.second == cote; });
      if (n == 0) continue;
      // When every member is on the wanted side, one Suite.* pattern replaces them all. For
      // example, if Communs has A chosen and B not, the chosen side lists Communs.A alone.
      if (n == static_cast<std::ptrdiff_t>(membres.size())) {
        r += ':' + suite + ".*";
      } else {
        for (const auto& m : membres)
          if (m.second == cote) r += ':' + m.first;
      }
    }
    // Removes the leading ':' that the first pattern brought.
    return r.empty() ? r : r.substr(1);
  };
  // With no filter, or "*", the result is just the chosen tests.
  if (filtre.empty() || filtre == "*") return motifs(true);
  // A filter of one's own: of what it runs, the other files' tests are left
  // out by its negative patterns.
  const std::string exclus = motifs(false);
  // When nothing needs excluding, the caller's filter is returned unchanged.
  if (exclus.empty()) return filtre;
  const auto tiret = filtre.find('-');
  const std::string positifs = tiret == std::string::npos ? filtre : filtre.substr(0, tiret);
  const std::string negatifs = tiret == std::string::npos ? "" : filtre.substr(tiret + 1);
  // The filter is split at its first '-'. For example, "-Dates.Ecrit" has no positive part and
  // becomes "*", and the exclusions follow the existing negatives: "*-Dates.Ecrit:Heures.*:...".
  return (positifs.empty() ? "*" : positifs) + "-" + (negatifs.empty() ? exclus : negatifs + ":" + exclus);
}

bool appliqueSelection(const std::optional<SelectionSources>& selection) {
  if (!selection) return true;
  std::vector<TestDeclare> tests;
  const auto* unite = ::testing::UnitTest::GetInstance();
  for (int i = 0; i < unite->total_test_suite_count(); ++i) {
    const auto* suite = unite->GetTestSuite(i);
    for (int j = 0; j < suite->total_test_count(); ++j) {
      const auto* t = suite->GetTestInfo(j);
      // Names are built as Suite.Nom, and file() is the source file as GoogleTest recorded it.
      tests.push_back({std::string(t->test_suite_name()) + "." + t->name(), t->file()});
    }
  }
  try {
    // The computed filter replaces the one GoogleTest parsed from --gtest_filter.
    GTEST_FLAG_SET(filter, filtreSelection(*selection, GTEST_FLAG_GET(filter), tests));
  } catch (const std::exception& e) {
    std::cerr << "test selection: " << e.what() << '\n';
    // Returning false makes main exit with 1 without running any test.
    return false;
  }
  return true;
}

}  // namespace zyl::test
