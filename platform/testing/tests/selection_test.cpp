// Which tests of a program built from several test files one CTest test runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "zyltest/Selection.h"

namespace zyl::test {
namespace {

// Six tests from two files: the suite Communs is shared between the two files, and
// "Tables/Cas.Lit/0" has a suite name that contains a '/'.
const std::vector<TestDeclare> kTestsDeDeuxFichiers = {
    {"Dates.Lit", "/src/lib/tests/date_test.cpp"},
    {"Dates.Ecrit", "/src/lib/tests/date_test.cpp"},
    {"Heures.Lit", "/src/lib/tests/heure_test.cpp"},
    {"Tables/Cas.Lit/0", "/src/lib/tests/heure_test.cpp"},
    {"Communs.A", "/src/lib/tests/date_test.cpp"},
    {"Communs.B", "/src/lib/tests/heure_test.cpp"},
};

SelectionSources selection(std::vector<std::filesystem::path> choisies) {
  // All paths are relative to /src/lib/tests. outils.cpp is a program source that defines no test.
  return {"/src/lib/tests", std::move(choisies), {"date_test.cpp", "heure_test.cpp", "outils.cpp"}};
}

TEST(SelectionSources, RunsOnlyTheChosenFilesTestsOfWhatTheFilterRuns) {
  struct Cas {
    std::vector<std::filesystem::path> choisies;
    std::string filtre;
    std::string attendu;
  };
  // For example, choosing date_test.cpp with "Dates.*:Heures.*-Dates.Ecrit" keeps the positive
  // part and adds the exclusions "Heures.*:Tables/Cas.*:Communs.B" after "Dates.Ecrit".
  const Cas cas[] = {
      // Whole suites by their name, a suite two files share test by test.
      {{"date_test.cpp"}, "*", "Dates.*:Communs.A"},
      {{"heure_test.cpp"}, "*", "Heures.*:Tables/Cas.*:Communs.B"},
      {{"heure_test.cpp"}, "", "Heures.*:Tables/Cas.*:Communs.B"},
      // A filter of one's own keeps its patterns, negative ones included.
      {{"date_test.cpp"}, "Dates.*:Heures.*-Dates.Ecrit", "Dates.*:Heures.*-Dates.Ecrit:Heures.*:Tables/Cas.*:Communs.B"},
      {{"date_test.cpp"}, "-Dates.Ecrit", "*-Dates.Ecrit:Heures.*:Tables/Cas.*:Communs.B"},
      // Both files, and a helper source with no test of its own.
      {{"date_test.cpp", "heure_test.cpp", "outils.cpp"}, "*", "Dates.*:Heures.*:Tables/Cas.*:Communs.*"},
      {{"date_test.cpp", "heure_test.cpp"}, "Dates.*", "Dates.*"},
      {{"../tests/./date_test.cpp"}, "*", "Dates.*:Communs.A"},
  };
  for (const auto& c : cas) {
    // The first chosen path and the filter identify the failing case in the message.
    EXPECT_EQ(filtreSelection(selection(c.choisies), c.filtre, kTestsDeDeuxFichiers), c.attendu)
        << c.choisies.front() << " / " << c.filtre;
  }
}

TEST(SelectionSources, AFileTheCompilerNamedRelativelyMatchesByItsLastComponents) {
  // The first name reduces to lib/tests/date_test.cpp and matches the tail of the chosen source.
  // The bare heure_test.cpp matches a program source that is not chosen.
  const std::vector<TestDeclare> tests = {{"Dates.Lit", "../../lib/tests/date_test.cpp"},
                                          {"Heures.Lit", "heure_test.cpp"}};
  EXPECT_EQ(filtreSelection(selection({"date_test.cpp"}), "*", tests), "Dates.*");
}

TEST(SelectionSources, RefusesATestOfNoSourceAndAChoiceWithoutTests) {
  auto tests = kTestsDeDeuxFichiers;
  // cache.h is not among the program's sources, so this test makes the whole selection fail.
  tests.push_back({"Cache.Lit", "/src/lib/tests/cache.h"});
  try {
    // The error must name the offending test.
    filtreSelection(selection({"date_test.cpp"}), "*", tests);
    ADD_FAILURE() << "a test outside the program's sources was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Cache.Lit"), std::string::npos) << e.what();
  }
  // outils.cpp is a program source but defines no test.
  EXPECT_THROW(filtreSelection(selection({"outils.cpp"}), "*", kTestsDeDeuxFichiers), std::runtime_error);
  // A file of the same name in another folder is another file.
  EXPECT_THROW(filtreSelection(selection({"../autre/date_test.cpp"}), "*", kTestsDeDeuxFichiers), std::runtime_error);
}

TEST(SelectionSources, TakesItsArgumentsOutOfTheCommandLine) {
  std::string a[] = {"prog", "--zyl_dossier=/d", "--gtest_brief=1", "--zyl_sources=a.cpp:b.cpp",
                     "--zyl_programme=a.cpp:b.cpp:c.cpp"};
  // The trailing nullptr slot is there so that litSelection can write argv's terminator after
  // compacting.
  char* argv[] = {a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), nullptr};
  int argc = 5;
  const auto s = litSelection(argc, argv);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->dossier, "/d");
  EXPECT_EQ(s->choisies, (std::vector<std::filesystem::path>{"a.cpp", "b.cpp"}));
  EXPECT_EQ(s->programme.size(), 3u);
  // Only the program name and --gtest_brief=1 remain, in their original order.
  ASSERT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "--gtest_brief=1");
  EXPECT_EQ(argv[2], nullptr);

  std::string b[] = {"prog", "--gtest_brief=1"};
  char* argv2[] = {b[0].data(), b[1].data(), nullptr};
  argc = 2;
  // Without any --zyl_ option, the result is nullopt and argc is left unchanged.
  EXPECT_FALSE(litSelection(argc, argv2).has_value());
  EXPECT_EQ(argc, 2);

  std::string c[] = {"prog", "--zyl_sources=a.cpp"};
  char* argv3[] = {c[0].data(), c[1].data(), nullptr};
  argc = 2;
  // --zyl_sources without --zyl_dossier and --zyl_programme is refused.
  EXPECT_THROW(litSelection(argc, argv3), std::invalid_argument);
}

}  // namespace
}  // namespace zyl::test
