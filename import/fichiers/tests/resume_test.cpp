// The summary of a folder pass in the forms the import programs log.
#include "zyl/importfichiers/Resume.h"

#include <gtest/gtest.h>

#include "zyl/textes.h"

namespace {

// Each case gives the three counts and the expected text with fin "\n". Pieces for counts of 0 are
// dropped, and "fichier" takes its plural from 2: {2, 1, 0} gives two lines, the first plural.
TEST(ResumeImport, PiecesOfTheCountsThatAreNotZeroWithTheirPlural) {
  struct Cas {
    int correct, partiel, rate;
    wchar_t const* attendu;
  };
  Cas const cas[] = {
      {0, 0, 0, L"Rien n'a été importé.\n"},
      {1, 0, 0, L"1 fichier importé correctement.\n"},
      {2, 1, 0, L"2 fichiers importés correctement.\n1 fichier importé partiellement.\n"},
      {0, 3, 1, L"3 fichiers importés partiellement.\n1 fichier dont l'import a raté.\n"},
      {1, 1, 2, L"1 fichier importé correctement.\n1 fichier importé partiellement.\n2 fichiers dont l'import a raté.\n"},
  };
  for (Cas const& c : cas) {
    // Names a failing case by its expected text, made UTF-8 for the test's output.
    SCOPED_TRACE(zyl::toUtf8(c.attendu));
    EXPECT_EQ(zyl::importfichiers::resumeImport(c.correct, c.partiel, c.rate, L"\n", L"Rien n'a été importé.\n"), c.attendu);
  }
  // With an empty rien, zero counts give an empty text.
  EXPECT_EQ(zyl::importfichiers::resumeImport(0, 0, 0, L" ", L""), L"");
  // With fin " ", the single sentence keeps its trailing space.
  EXPECT_EQ(zyl::importfichiers::resumeImport(0, 0, 2, L" ", L""), L"2 fichiers dont l'import a raté. ");
}

}  // namespace
