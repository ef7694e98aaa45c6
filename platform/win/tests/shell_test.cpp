/*
 * Tests OuvreDocument and ShellExecuteW with ZYL_OPENER pointed at a recording script. The fixture
 * writes that script, makes it executable and sets the variable in SetUp, then clears the variable
 * in TearDown. Each open appends one line holding the argument count, the first argument and the
 * opener's working folder. That line shows whether a target arrived as one argument and where the
 * opener ran. The opener runs detached, so tests poll the record file until the expected number of
 * lines is present.
 */
#include "zylwin/shell.h"
#include "zylwin/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Points ZYL_OPENER at a script that appends "<argument count>|<first
// argument>|<working folder>" to a file beside it, for the life of the object.
class OuvreurEnregistreur : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = dossier_.ecrit("ouvreur.sh",
                             "#!/bin/sh\n"
                             "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$(pwd)\" >> \"$(dirname \"$0\")/ouverts.txt\"\n");
    // owner_all grants the execute right the script needs in order to start.
    fs::permissions(script_, fs::perms::owner_all);
    ASSERT_TRUE(zylwin::SetEnv(L"ZYL_OPENER", script_.wstring()));
  }
  // nullopt removes the variable, so later tests do not run this script.
  void TearDown() override { zylwin::SetEnv(L"ZYL_OPENER", std::nullopt); }

  std::vector<std::string> enregistres() const {
    std::vector<std::string> lignes;
    std::ifstream f(dossier_.chemin() / "ouverts.txt", std::ios::binary);
    for (std::string ligne; std::getline(f, ligne);) lignes.push_back(ligne);
    return lignes;
  }

  // The opener runs detached: wait (a while at most) for its record.
  std::vector<std::string> attendsEnregistrements(std::size_t nombre) const {
    // Polls every 10 ms for up to 20 s. Callers compare the count, so a timeout shows as a short
    // list rather than a hang.
    const auto limite = std::chrono::steady_clock::now() + 20s;
    auto lignes = enregistres();
    while (lignes.size() < nombre && std::chrono::steady_clock::now() < limite) {
      std::this_thread::sleep_for(10ms);
      lignes = enregistres();
    }
    return lignes;
  }

  zyl::test::DossierTemporaire dossier_;
  fs::path script_;
};

TEST_F(OuvreurEnregistreur, ChaqueCibleEstUnSeulArgument) {
  const std::string journal = (dossier_.chemin() / "journal du 3 mai.log").string();
  // What is opened, and what the opener receives.
  const std::pair<std::wstring, std::string> cas[] = {
      {L"https://exemple.fr/a b", "https://exemple.fr/a b"},
      {zylwin::oemVersWide(journal), journal},
      {L"x'; touch pirate; echo '$(id)", "x'; touch pirate; echo '$(id)"},
      {L"mailto:agence@exemple.fr", "mailto:agence@exemple.fr"},
      {L"rapports\\juin\\été.pdf", "rapports/juin/\xC3\xA9t\xC3\xA9.pdf"},
      {L"C:\\Dossier\\a.pdf", "C:\\Dossier\\a.pdf"},
  };
  std::size_t n = 0;
  // Each open must add exactly one line, so the expected count grows by one per case.
  for (const auto& [cible, recu] : cas) {
    ASSERT_TRUE(zylwin::OuvreDocument(cible));
    ++n;
    const auto lignes = attendsEnregistrements(n);
    ASSERT_EQ(lignes.size(), n);
    const std::string attendu = "1|" + recu + "|";
    // Only the prefix is compared, since the working folder is not fixed here. A relative path
    // with backslashes arrives with slashes, while a drive-letter path keeps its backslashes.
    EXPECT_EQ(lignes.back().substr(0, attendu.size()), attendu);
  }
  // The target holding quotes and a semicolon was passed as data, so no file named pirate
  // appeared.
  EXPECT_FALSE(fs::exists("pirate"));
}

TEST_F(OuvreurEnregistreur, FormeWindows) {
  const zyl::test::DossierTemporaire ailleurs;
  // Success is a value above SE_ERR_MAX, and the fifth argument sets the opener's working folder.
  EXPECT_GT(zylwin::ShellExecuteW(nullptr, L"open", L"https://exemple.fr/?q=a&b=c", nullptr,
                                  ailleurs.chemin().wstring().c_str(), zylwin::SW_SHOWDEFAULT),
            zylwin::SE_ERR_MAX);
  EXPECT_GT(zylwin::ShellExecuteW(nullptr, nullptr, L"/tmp/sans verbe.txt", nullptr, nullptr,
                                  zylwin::SW_SHOWNORMAL),
            zylwin::SE_ERR_MAX);
  const auto lignes = attendsEnregistrements(2);
  ASSERT_EQ(lignes.size(), 2u);
  // Started one after the other; either may record first.
  const std::string dansAilleurs = "1|https://exemple.fr/?q=a&b=c|" + ailleurs.chemin().string();
  const std::string sansVerbe = "1|/tmp/sans verbe.txt|";
  // The URL's line is found by its prefix, so either order passes.
  const bool ordre = lignes[0].rfind("1|https", 0) == 0;
  EXPECT_EQ(lignes[ordre ? 0 : 1], dansAilleurs);
  EXPECT_EQ(lignes[ordre ? 1 : 0].substr(0, sansVerbe.size()), sansVerbe);

  // The print verb is refused with SE_ERR_NOASSOC, and no opener runs.
  EXPECT_EQ(zylwin::ShellExecuteW(nullptr, L"print", L"/tmp/a.txt", nullptr, nullptr, 0),
            zylwin::SE_ERR_NOASSOC);
}

TEST_F(OuvreurEnregistreur, EchecsSignales) {
  zylwin::SetLastError(0);
  // An empty target is refused with EINVAL.
  EXPECT_FALSE(zylwin::OuvreDocument(L""));
  EXPECT_EQ(zylwin::GetLastError(), static_cast<zylwin::DWORD>(EINVAL));

  ASSERT_TRUE(zylwin::SetEnv(L"ZYL_OPENER", L"/nulle/part/ouvreur"));
  EXPECT_FALSE(zylwin::OuvreDocument(L"/tmp/a.txt"));
  EXPECT_EQ(zylwin::GetLastError(), static_cast<zylwin::DWORD>(ENOENT));
  // With the opener missing, ShellExecuteW returns 2, which is below SE_ERR_MAX and so counts as a
  // failure.
  EXPECT_EQ(zylwin::ShellExecuteW(nullptr, L"open", L"/tmp/a.txt", nullptr, nullptr, 0), 2);
}

}  // namespace
