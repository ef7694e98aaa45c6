/*
 * Checks RAIIFichierTemporaire. Constructing it with a suffix creates an empty mode-0600 file in
 * the system temporary folder, named with the zyl prefix and that suffix, and puts the wide path
 * in nom; leaving the scope removes the file. Two live guards get distinct names, and a file its
 * owner has already removed does not disturb destruction.
 */
#include "zyl/fichiertemporaire.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zylwin/files.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Converts a wide path to UTF-8 so that std::filesystem sees the same bytes as the system calls.
fs::path systeme(std::wstring const& nom) { return fs::path(zylwin::wideVersUtf8(nom)); }

TEST(RAIIFichierTemporaire, FichierPriveCreeToutDeSuiteEtEffaceEnFinDePortee) {
  fs::path chemin;
  {
    zyl::RAIIFichierTemporaire const guard(L".csv");
    chemin = systeme(guard.nom);
    EXPECT_EQ(chemin.parent_path(), systeme(zylwin::GetTempPathW()).parent_path());
    EXPECT_THAT(chemin.filename().string(), StartsWith("zyl"));
    EXPECT_THAT(chemin.filename().string(), EndsWith(".csv"));

    struct stat infos {};
    ASSERT_EQ(::stat(chemin.c_str(), &infos), 0) << chemin;
    EXPECT_TRUE(S_ISREG(infos.st_mode));
    // Owner read and write only; the 07777 mask also brings the setuid, setgid and sticky bits
    // into the comparison.
    EXPECT_EQ(infos.st_mode & 07777, 0600u);
    EXPECT_EQ(infos.st_size, 0);

    // The owner writes over it.
    std::ofstream(chemin) << "ref;poids\r\n";
  }
  EXPECT_FALSE(fs::exists(chemin));
}

TEST(RAIIFichierTemporaire, DeuxGardesNePartagentJamaisUnNom) {
  zyl::RAIIFichierTemporaire const a(L".csv");
  zyl::RAIIFichierTemporaire const b(L".csv");
  EXPECT_NE(a.nom, b.nom);
  EXPECT_TRUE(fs::exists(systeme(a.nom)));
  EXPECT_TRUE(fs::exists(systeme(b.nom)));
}

TEST(RAIIFichierTemporaire, UnFichierDejaEffaceParSonProprietaireNeGenePas) {
  fs::path chemin;
  {
    // An empty suffix is accepted.
    zyl::RAIIFichierTemporaire const guard(L"");
    chemin = systeme(guard.nom);
    fs::remove(chemin);
  }
  EXPECT_FALSE(fs::exists(chemin));
}

}  // namespace
