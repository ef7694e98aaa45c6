// The tests a run of a test program executes when CTest runs one of the test
// files it was built from: a program holds the tests of several files (see
// zyl_test), and each CTest test runs those of its own files alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zyl::test {

// What the command line asked: the folder the paths are relative to, the
// sources whose tests run, and every source of the program.
struct SelectionSources {
  std::filesystem::path dossier;
  std::vector<std::filesystem::path> choisies;
  std::vector<std::filesystem::path> programme;
};

// Takes --zyl_dossier=DIR, --zyl_sources=A:B... and --zyl_programme=A:B...
// out of argv (so GoogleTest never sees them); nullopt when none is given.
// Throws std::invalid_argument when --zyl_sources comes without the others.
std::optional<SelectionSources> litSelection(int& argc, char** argv);

// A test of the program: its full name (Suite.Nom) and the file that defines
// it, as the compiler spelt it.
struct TestDeclare {
  std::string nom;
  std::string fichier;
};

// The GoogleTest filter that runs, of the tests `filtre` runs, those defined
// in the chosen sources. Throws std::runtime_error when a test is defined in
// no source of the program (it would never run) or when the chosen sources
// define no test.
std::string filtreSelection(const SelectionSources& selection, const std::string& filtre,
                            const std::vector<TestDeclare>& tests);

// Applies the selection of argv to the registered tests (after
// InitGoogleTest); false, with the reason on standard error, when it cannot.
bool appliqueSelection(const std::optional<SelectionSources>& selection);

}  // namespace zyl::test
