// The registry kept in an XML file.
#include "zylwin/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zylwin/paths.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using vcl::TRegistry;

using zylwin::test::w;

// Key path shared by several tests. Each backslash separates a level.
constexpr wchar_t kChemins[] = L"Software\\Brenic\\3.0\\Chemins";

// Each test has its own registry file, named by ZYL_REGISTRY.
class Registre : public ::testing::Test {
 protected:
  // Overwrite flag 1 points every TRegistry built during the test at this test's own file.
  void SetUp() override { ::setenv("ZYL_REGISTRY", fichier_.c_str(), 1); }
  // Unset so that later tests fall back to the path built from XDG_CONFIG_HOME.
  void TearDown() override { ::unsetenv("ZYL_REGISTRY"); }

  zyl::test::DossierTemporaire d_;
  // Declared after d_, so d_ is constructed first and its path exists when this member is
  // initialised.
  fs::path fichier_ = d_.chemin() / "registre.xml";
};

TEST(CheminRegistre, DepuisLEnvironnement) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(config && *config) << "the test main gives every run its XDG folders";
  // Without ZYL_REGISTRY, the path is XDG_CONFIG_HOME followed by /ZYL/registre.xml. With it, the
  // given path is used with the doubled slash collapsed.
  EXPECT_EQ(zylwin::cheminRegistre(), zylwin::nomSystemeVersWide(config) + L"/ZYL/registre.xml");
  ::setenv("ZYL_REGISTRY", "/srv/zyl//registre.xml", 1);
  EXPECT_EQ(zylwin::cheminRegistre(), L"/srv/zyl/registre.xml");
  ::unsetenv("ZYL_REGISTRY");
}

TEST_F(Registre, AllerRetourSansEgardALaCasse) {
  {
    TRegistry reg;
    EXPECT_EQ(reg.FileName(), w(fichier_));
    ASSERT_TRUE(reg.OpenKey(kChemins, true));
    EXPECT_EQ(reg.CurrentPath(), kChemins);
    reg.WriteString(L"logs", L"/var/log/zyl");
    reg.WriteString(L"Connecteurs", L"/opt/zyl/connecteurs");
    reg.CloseKey();
  }
  TRegistry relu;  // another object reads the file again: a restart
  // Every level is opened in a different case and must still find the key written above.
  ASSERT_TRUE(relu.OpenKey(L"SOFTWARE\\brenic\\3.0\\CHEMINS", false));
  EXPECT_EQ(relu.ReadString(L"LOGS"), L"/var/log/zyl");
  EXPECT_TRUE(relu.ValueExists(L"connecteurs"));
  // Names come back in creation order, with the case they were written in.
  EXPECT_EQ(relu.GetValueNames(), (std::vector<std::wstring>{L"logs", L"Connecteurs"}));
  // A missing value reads as empty text without throwing.
  EXPECT_EQ(relu.ReadString(L"absent"), L"");
  EXPECT_FALSE(relu.ValueExists(L"absent"));

  // Names keep the case they were created with.
  relu.WriteString(L"LOGS", L"/srv/logs");
  EXPECT_EQ(relu.GetValueNames(), (std::vector<std::wstring>{L"logs", L"Connecteurs"}));
  EXPECT_EQ(relu.ReadString(L"logs"), L"/srv/logs");
  // A leading backslash opens from the root, whatever key is current.
  ASSERT_TRUE(relu.OpenKey(L"\\software", false));
  EXPECT_EQ(relu.GetKeyNames(), std::vector<std::wstring>{L"Brenic"});
  EXPECT_TRUE(relu.HasSubKeys());
}

TEST_F(Registre, ValeursQuelconques) {
  // Empty text, edge blanks, line breaks, a tab, XML-special characters and a character beyond the
  // basic plane must all read back unchanged.
  const std::wstring valeurs[] = {L"", L"  deux blancs  ", L"a\r\nb\n\tc", L"é € \U0001F600 <&\"'>"};
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Valeurs", true));
  for (std::size_t i = 0; i < std::size(valeurs); ++i)
    reg.WriteString(L"v" + std::to_wstring(i), valeurs[i]);
  // A backslash inside a value name is not taken as a key separator.
  reg.WriteString(L"nom avec \\ et blancs", L"x");
  TRegistry relu;
  ASSERT_TRUE(relu.OpenKey(L"valeurs", false));
  for (std::size_t i = 0; i < std::size(valeurs); ++i)
    EXPECT_EQ(relu.ReadString(L"v" + std::to_wstring(i)), valeurs[i]) << i;
  EXPECT_EQ(relu.ReadString(L"NOM AVEC \\ ET BLANCS"), L"x");
}

TEST_F(Registre, OuvertureSansCreationNeCreeRien) {
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(kChemins, false));
  EXPECT_FALSE(reg.KeyExists(kChemins));
  // With no key open, CurrentKey is null.
  EXPECT_EQ(reg.CurrentKey(), nullptr);
  EXPECT_FALSE(fs::exists(fichier_));
  EXPECT_THROW(reg.WriteString(L"x", L"y"), vcl::ERegistryException);  // no key open
  EXPECT_FALSE(fs::exists(fichier_));
}

TEST_F(Registre, CheminsRelatifsEtAbsolus) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"Software", true));
  // Without a leading backslash, the path is relative to the current key. The doubled backslash
  // counts as one separator, giving a path three levels deep.
  ASSERT_TRUE(reg.OpenKey(L"Brenic\\\\3.0", true));  // from the current key
  EXPECT_EQ(reg.CurrentPath(), L"Software\\Brenic\\3.0");
  EXPECT_TRUE(reg.CreateKey(L"Chemins"));
  EXPECT_EQ(reg.CurrentPath(), L"Software\\Brenic\\3.0");  // CreateKey does not move
  EXPECT_TRUE(reg.KeyExists(L"chemins"));
  EXPECT_TRUE(reg.KeyExists(L"\\Software\\Brenic\\3.0\\Chemins"));
  ASSERT_TRUE(reg.OpenKey(L"\\Autre", true));  // from the root
  EXPECT_EQ(reg.CurrentPath(), L"Autre");
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists(kChemins));
  // After CloseKey the current path is empty, while lookups by absolute path still work.
  EXPECT_EQ(reg.CurrentPath(), L"");
}

TEST_F(Registre, SuppressionDeClesEtDeValeurs) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"A\\B\\C", true));
  reg.WriteString(L"v", L"1");
  reg.WriteString(L"w", L"2");
  // Deletion ignores case, and it returns false the second time because nothing is left to remove.
  EXPECT_TRUE(reg.DeleteValue(L"V"));
  EXPECT_FALSE(reg.DeleteValue(L"v"));
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::wstring>{L"w"});

  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(L"A", false));
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::wstring>{L"B"});
  EXPECT_TRUE(reg.DeleteKey(L"b"));  // with everything under it
  EXPECT_FALSE(reg.HasSubKeys());
  EXPECT_FALSE(reg.KeyExists(L"\\A\\B\\C"));
  // Deleting a key that no longer exists returns false without throwing.
  EXPECT_FALSE(reg.DeleteKey(L"B"));
  EXPECT_TRUE(reg.KeyExists(L"\\A"));
}

TEST_F(Registre, FichierPriveRemplaceAtomiquement) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(L"K", true));
  reg.WriteString(L"secret", L"x");
  struct stat st;
  ASSERT_EQ(::stat(fichier_.c_str(), &st), 0);
  // Permission bits must be exactly 0600, read and write for the owner only.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // Nothing but the file and its lock.
  std::vector<std::string> presents;
  for (const fs::directory_entry& e : fs::directory_iterator(d_.chemin()))
    presents.push_back(e.path().filename().string());
  std::sort(presents.begin(), presents.end());
  // No temporary file is left beside the registry after a write.
  EXPECT_EQ(presents, (std::vector<std::string>{"registre.xml", "registre.xml.lock"}));
}

TEST_F(Registre, DeuxProcessusEcriventEnMemeTemps) {
  constexpr int kProcessus = 4;
  constexpr int kValeurs = 25;
  // The pipe is a start gate. Each child blocks in read until the parent closes both ends, and
  // then every child gets end-of-file at the same moment.
  int depart[2];
  ASSERT_EQ(::pipe(depart), 0);
  std::vector<pid_t> enfants;
  for (int p = 0; p < kProcessus; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(depart[1]);
      char c;
      [[maybe_unused]] const ssize_t n = ::read(depart[0], &c, 1);  // released all at once
      // Exit code 2 means the key could not be opened, 3 means an exception and 0 means success.
      // _exit skips the exit handlers and static destructors copied from the parent.
      int code = 0;
      try {
        TRegistry reg;
        if (!reg.OpenKey(kChemins, true)) code = 2;
        for (int k = 0; k < kValeurs && code == 0; ++k)
          reg.WriteString(L"p" + std::to_wstring(p) + L"_" + std::to_wstring(k), std::to_wstring(k));
      } catch (...) {
        code = 3;
      }
      ::_exit(code);
    }
    enfants.push_back(pid);
  }
  ::close(depart[0]);
  ::close(depart[1]);
  for (const pid_t pid : enfants) {
    int statut = 0;
    ASSERT_EQ(::waitpid(pid, &statut, 0), pid);
    // Every child must have exited normally with 0 before the file is read back.
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << statut;
  }

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kChemins, false));
  // All 4 × 25 = 100 values must be present, so no process's write was lost to another's.
  EXPECT_EQ(reg.GetValueNames().size(), static_cast<std::size_t>(kProcessus * kValeurs));
  for (int p = 0; p < kProcessus; ++p)
    for (int k = 0; k < kValeurs; ++k)
      EXPECT_EQ(reg.ReadString(L"P" + std::to_wstring(p) + L"_" + std::to_wstring(k)), std::to_wstring(k));
}

TEST_F(Registre, FichierIllisibleJamaisRemplace) {
  // An unclosed XML fragment, which cannot be parsed.
  const std::string illisible = "<registre><cle nom='Software'>";
  d_.ecrit("registre.xml", illisible);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(L"Software", false));
  // Even with creation allowed, the open fails instead of treating the file as empty.
  EXPECT_FALSE(reg.OpenKey(L"Software", true));
  EXPECT_FALSE(reg.KeyExists(L"Software"));
  EXPECT_FALSE(reg.DeleteKey(L"Software"));
  try {
    reg.CreateKey(L"Software");
    ADD_FAILURE() << "a malformed registry was rewritten";
  } catch (const vcl::ERegistryException& e) {
    // The exception message names the registry file.
    EXPECT_NE(e.Message.find(w(fichier_)), std::wstring::npos) << e.what();
  }
  // The bytes on disk are still exactly the malformed text.
  EXPECT_EQ(zyl::test::litFichier(fichier_), illisible);
}

TEST_F(Registre, CheminQuiTraverseUnFichier) {
  const fs::path fichier = d_.ecrit("ordinaire", "x");
  ::setenv("ZYL_REGISTRY", (fichier / "registre.xml").c_str(), 1);
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey(L"K", true));
  EXPECT_FALSE(reg.OpenKey(L"K", false));
  EXPECT_THROW(reg.CreateKey(L"K"), vcl::ERegistryException);
  // The ordinary file is left unchanged.
  EXPECT_EQ(zyl::test::litFichier(fichier), "x");
}

}  // namespace
