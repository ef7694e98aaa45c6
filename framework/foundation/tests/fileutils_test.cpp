/*
 * Checks the static helpers of zyl::FileUtils: splitting a path into name, stem, extension and
 * folder, testing what a path names on disk, and expanding %NAME% environment variables. The disk
 * tests build files, a folder, a FIFO and a link in a DossierTemporaire. The variable tests set
 * their own variables in SetUp and clear them in TearDown, while a JournalTemporaire collects the
 * log line that each expansion error writes.
 */
#include "zyl/fileutils.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::FileUtils;
using zyl::test::versWide;

struct CasNomFichier {
  const wchar_t* chemin;
  const wchar_t* nom;
  const wchar_t* nomSansExtension;
  const wchar_t* extension;
  const wchar_t* dossier;
};

class NomFichierTest : public ::testing::TestWithParam<CasNomFichier> {};

TEST_P(NomFichierTest, PartiesDuChemin) {
  CasNomFichier const& c = GetParam();
  EXPECT_EQ(FileUtils::Nom(c.chemin), c.nom);
  EXPECT_EQ(FileUtils::NomSansExtension(c.chemin), c.nomSansExtension);
  EXPECT_EQ(FileUtils::Extension(c.chemin), c.extension);
  EXPECT_EQ(FileUtils::Chemin(c.chemin), c.dossier);
}

// Both separators count. A path without one has an empty folder, a trailing separator leaves an
// empty name, and a dot in a folder name gives no extension.
INSTANTIATE_TEST_SUITE_P(
    Chemins, NomFichierTest,
    ::testing::Values(CasNomFichier{L"C:\\dir\\f.txt", L"f.txt", L"f", L"txt", L"C:\\dir"},
                      CasNomFichier{L"f.txt", L"f.txt", L"f", L"txt", L""}, CasNomFichier{L"C:\\a.b\\f", L"f", L"f", L"", L"C:\\a.b"},
                      CasNomFichier{L"C:\\dir\\archive.tar.gz", L"archive.tar.gz", L"archive.tar", L"gz", L"C:\\dir"},
                      CasNomFichier{L"/var/log/pintral.log", L"pintral.log", L"pintral", L"log", L"/var/log"},
                      CasNomFichier{L"logs/", L"", L"", L"", L"logs"}));

TEST(FileUtils, AccesAuxFichiersEtAuxDossiers) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const racine = versWide(dossier.chemin());
  dossier.ecrit("vide.txt", "");
  dossier.ecrit("plein.txt", "x");
  std::filesystem::create_directory(dossier.chemin() / "sous");

  struct Cas {
    std::wstring chemin;
    bool fichier;
    bool existe;
  } const cas[] = {
      {racine + L"/vide.txt", true, true},
      {racine + L"\\plein.txt", true, true},
      {racine + L"/sous", false, true},
      {racine + L"/absent.txt", false, false},
      {racine + L"/plein.txt/dessous", false, false},
  };
  // TesteAccesFichier holds only for regular files, empty or not. TesteAccesDossier holds for any
  // existing entry, file or folder. Both fail for a path that runs through a file.
  for (auto const& c : cas) {
    EXPECT_EQ(FileUtils::TesteAccesFichier(c.chemin), c.fichier) << zylwin::wideVersUtf8(c.chemin);
    EXPECT_EQ(FileUtils::TesteAccesDossier(c.chemin), c.existe) << zylwin::wideVersUtf8(c.chemin);
  }
}

// Picture readers use EstFichierLisible: a FIFO or a device must be refused
// without waiting for a writer, a link to a regular file accepted.
TEST(FileUtils, SeulUnFichierRegulierEstLisible) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const racine = versWide(dossier.chemin());
  dossier.ecrit("logo.png", "x");
  std::filesystem::create_directory(dossier.chemin() / "sous");
  ASSERT_EQ(::mkfifo((dossier.chemin() / "tube").c_str(), 0600), 0);
  std::filesystem::create_symlink(dossier.chemin() / "logo.png", dossier.chemin() / "lien.png");

  struct Cas {
    std::wstring chemin;
    bool lisible;
  } const cas[] = {
      {racine + L"/logo.png", true}, {racine + L"\\lien.png", true}, {racine + L"/sous", false},
      {racine + L"/tube", false},    {L"/dev/null", false},           {racine + L"/absent.png", false},
  };
  // Only the regular file and the link to it pass; the folder, FIFO, device and missing path are
  // refused.
  for (auto const& c : cas)
    EXPECT_EQ(FileUtils::EstFichierLisible(c.chemin), c.lisible) << zylwin::wideVersUtf8(c.chemin);
}

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zylwin::SetEnv(L"ZYL_T_A", L"alpha");
    zylwin::SetEnv(L"ZYL_T_POURCENT", L"%ZYL_T_A%");
    zylwin::SetEnv(L"ZYL_T_RACINE", L"/srv/zyl");
    // Cleared so that the error cases can rely on it being unset.
    zylwin::SetEnv(L"ZYL_T_ABSENTE", std::nullopt);
  }
  void TearDown() override {
    // ZYL_T_ABSENTE was never set, so it is not in the list to clear.
    for (auto const* nom : {L"ZYL_T_A", L"ZYL_T_POURCENT", L"ZYL_T_RACINE"}) zylwin::SetEnv(nom, std::nullopt);
  }
  // Collects the log lines that the expansion errors write.
  zyl::test::JournalTemporaire journal;
};

TEST_F(VariablesTest, Expansion) {
  // The APPDATA row dereferences the variable, so APPDATA must be set in the test environment.
  struct Cas {
    std::wstring texte;
    std::wstring attendu;
  } const cas[] = {
      {L"%ZYL_T_A%", L"alpha"},
      {L"x%ZYL_T_A%y%ZYL_T_RACINE%z", L"xalphay/srv/zylz"},
      {L"sans variable", L"sans variable"},
      {L"", L""},
      // A value is not expanded again.
      {L"%ZYL_T_POURCENT%", L"%ZYL_T_A%"},
      {L"%APPDATA%\\ZYL\\pintral\\", *zylwin::GetEnv(L"APPDATA") + L"\\ZYL\\pintral\\"},
  };
  // Each %NAME% pair is replaced once, left to right: x%ZYL_T_A%y%ZYL_T_RACINE%z gives
  // xalphay/srv/zylz.
  for (auto const& c : cas) EXPECT_EQ(FileUtils::EtendVariables(c.texte), c.attendu) << zylwin::wideVersUtf8(c.texte);
  // A single % anywhere is enough for PossedeVariables.
  EXPECT_TRUE(FileUtils::PossedeVariables(L"%debut"));
  EXPECT_TRUE(FileUtils::PossedeVariables(L"fin%"));
  EXPECT_FALSE(FileUtils::PossedeVariables(L"C:\\rien"));
}

TEST_F(VariablesTest, ErreursDExpansion) {
  struct Cas {
    std::wstring texte;
    std::wstring titre;
    std::wstring message;
  } const cas[] = {
      {L"a%b", L"Chemin mal formé", L"Les délimitateurs de variables d'environnement doivent être en nombre pair"},
      {L"%ZYL_T_A%%", L"Chemin mal formé",
       L"Les délimitateurs de variables d'environnement doivent être en nombre pair"},
      {L"%%", L"Chemin incorrect", L"La variable d'environnement n'existe pas"},
      {L"%ZYL_T_ABSENTE%\\x", L"Chemin incorrect", L"La variable d'environnement n'existe pas"},
  };
  // An odd number of % signs (a%b has one, %ZYL_T_A%% has three) makes a malformed path; an empty
  // name between %% or an unset variable makes an incorrect path.
  for (auto const& c : cas) {
    try {
      FileUtils::EtendVariables(c.texte);
      ADD_FAILURE() << "no exception for " << zylwin::wideVersUtf8(c.texte);
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(e.getTitre(), c.titre);
      EXPECT_EQ(e.getMessage(), c.message);
      EXPECT_STREQ(e.getDebug(), L"");
    }
  }
  // Each failed expansion writes exactly one log line.
  EXPECT_EQ(journal.lignes().size(), std::size(cas));
}

TEST_F(VariablesTest, CheminAbsolu) {
  struct Cas {
    std::wstring chemin;
    bool absolu;
  } const cas[] = {
      {L"C:\\data", true},  {L"\\\\serveur\\partage", true}, {L"data\\x", false},      {L".\\x", false},
      {L"/home/zyl", true}, {L"%ZYL_T_RACINE%/x", true},     {L"%ZYL_T_A%\\x", false}, {L"", false},
  };
  // Variables are expanded first: %ZYL_T_RACINE%/x becomes /srv/zyl/x, which is absolute, while
  // %ZYL_T_A%\x becomes alpha\x, which is relative. A drive letter, a UNC prefix or a leading /
  // counts as absolute; an empty path does not.
  for (auto const& c : cas) EXPECT_EQ(FileUtils::EstCheminAbsolu(c.chemin), c.absolu) << zylwin::wideVersUtf8(c.chemin);
  // An expansion error propagates from EstCheminAbsolu instead of giving false.
  EXPECT_THROW(FileUtils::EstCheminAbsolu(L"%ZYL_T_ABSENTE%\\x"), zyl::except::ZYLException);
}

}  // namespace
