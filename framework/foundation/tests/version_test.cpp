/*
 * Tests zyl::version on Linux by reading a FileVersion from built libraries and from copies of
 * this program stamped by objcopy with a zyl_version section. Unreadable paths and paths with no
 * record must give an empty version. Further tests check getFileName for the program and for a
 * loaded library, compare the OS and machine-bit texts with the zylwin helpers, and check the
 * machine-type name table. The build output directory and the expected version come from
 * ZYL_BIN_DIR and ZYL_FILE_VERSION, so both must be set.
 */
#include "zyl/version.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "zyl/textes.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/dll.h"
#include "zylwin/version.h"

namespace {

namespace fs = std::filesystem;
using zyl::version;

// Throws instead of returning empty, so a missing variable fails the test loudly rather than
// producing a path such as "/libmellune.so".
std::string variable(char const* nom) {
  char const* valeur = std::getenv(nom);
  if (valeur == nullptr || *valeur == '\0') throw std::runtime_error(std::string(nom) + " is not set");
  return valeur;
}

std::wstring bibliothequeMellune() { return zyl::toUtf16(variable("ZYL_BIN_DIR") + "/libmellune.so"); }

TEST(Version, UneBibliothequeConstruiteALaVersionDuProjet) {
  std::wstring const attendue = zyl::toUtf16(variable("ZYL_FILE_VERSION"));
  for (char const* nom : {"libmellune.so", "libzylwin.so"}) {
    version const v(zyl::toUtf16(variable("ZYL_BIN_DIR") + "/" + nom));
    EXPECT_EQ(v.fileVersion(), attendue) << nom;
  }
}

TEST(Version, UnFichierSansEnregistrementALaVersionVide) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const texte = dossier.ecrit("lisezmoi.txt", "3.0.0.1\n").wstring();
  // A FIFO without writer and a device are refused, never waited on.
  std::wstring const tube = (dossier.chemin() / "tube.so").wstring();
  // ASSERT, because without the FIFO that case would only repeat the missing-file case.
  ASSERT_EQ(::mkfifo(zyl::toUtf8(tube).c_str(), 0600), 0);
  // The cases are a text file holding a version-like string, a missing file, this unstamped
  // program, an empty path, the FIFO, a character device and a directory.
  for (std::wstring const& chemin : {texte, dossier.chemin().wstring() + L"/absent.so",
                                     fs::read_symlink("/proc/self/exe").wstring(), std::wstring(), tube,
                                     std::wstring(L"/dev/zero"), dossier.chemin().wstring()}) {
    EXPECT_EQ(version(chemin).fileVersion(), L"") << zyl::toUtf8(chemin);
  }
}

// A copy of this program with a record of its own, holding two languages.
TEST(Version, LaDerniereLangueQuiALaVersionLEmporte) {
  zyl::test::DossierTemporaire dossier;
  fs::path const programme = dossier.chemin() / "programme";
  fs::copy_file("/proc/self/exe", programme);
  // The first case lists two translations that both have a FileVersion, and the last one listed
  // gives 3.0.0.2. The second lists both but only the first has a string. The third has no
  // Translation line, so its string is ignored.
  struct Cas {
    char const* enregistrement;
    wchar_t const* version;
  } const cas[] = {
      {"ZYLVERSION 1\n\\VarFileInfo\\Translation=0409:04e4,040c:04b0\n"
       "\\StringFileInfo\\040904e4\\FileVersion=3.0.0.1\n"
       "\\StringFileInfo\\040c04b0\\FileVersion=3.0.0.2\n",
       L"3.0.0.2"},
      {"ZYLVERSION 1\n\\VarFileInfo\\Translation=0409:04e4,040c:04b0\n"
       "\\StringFileInfo\\040904e4\\FileVersion=3.0.0.1\n",
       L"3.0.0.1"},
      {"ZYLVERSION 1\n\\StringFileInfo\\040904e4\\FileVersion=3.0.0.1\n", L""},
  };
  int n = 0;
  for (auto const& c : cas) {
    fs::path const record = dossier.ecrit("record" + std::to_string(n), c.enregistrement);
    fs::path const stampe = dossier.chemin() / ("stampe" + std::to_string(n++));
    // Writes a new stamped file per case from the same unstamped copy, so the cases stay
    // independent. The paths are single-quoted for the shell.
    std::string const commande = "objcopy --add-section zyl_version='" + record.string() + "' '" + programme.string() +
                                 "' '" + stampe.string() + "'";
    ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
    EXPECT_EQ(version(stampe.wstring()).fileVersion(), c.version) << c.enregistrement;
  }
}

TEST(Version, CheminDuProgrammeEtDUneBibliotheque) {
  // A null module stands for the running program.
  EXPECT_EQ(version::getFileName(nullptr), fs::read_symlink("/proc/self/exe").wstring());

  zylwin::Bibliotheque mellune(bibliothequeMellune());
  ASSERT_TRUE(mellune.chargee());
  std::wstring const chemin = version::getFileName(mellune.module());
  // Compares the files, not how the two paths are spelled.
  EXPECT_TRUE(fs::equivalent(chemin, bibliothequeMellune())) << zyl::toUtf8(chemin);
  EXPECT_EQ(version(chemin).fileVersion(), zyl::toUtf16(variable("ZYL_FILE_VERSION")));
}

TEST(Version, SystemeEtMachine) {
  version const v(L"");
  EXPECT_EQ(v.VersionOS(), zylwin::VersionNoyau());
  EXPECT_FALSE(v.VersionOS().empty());
  std::wstring const machine = zylwin::TypeMachine();
  if (machine == L"x86_64" || machine == L"aarch64") {
    EXPECT_EQ(v.getWindowsBits(), L"64 bits " + machine);
  } else if (machine == L"i686" || machine == L"armv7l") {
    EXPECT_EQ(v.getWindowsBits(), L"32 bits");
  }
  // Holds on any build: on 64 bits the text must start with "64 bits ", and otherwise rfind of an
  // empty prefix at 0 is 0.
  EXPECT_EQ(v.getWindowsBits().rfind(sizeof(void*) == 8 ? L"64 bits " : L"", 0), 0u);
}

TEST(Version, NomsDesMachinesWindows) {
  version const v(L"");
  struct Cas {
    std::uint16_t type;
    wchar_t const* nom;
  } const cas[] = {{0x0200, L"IA64"}, {0x8664, L"AMD64"}, {0xAA64, L"ARM64"}, {0x014C, L""}, {0, L""}};
  for (auto const& c : cas) EXPECT_EQ(v.getImageFileMachineName(c.type), c.nom) << c.type;
}

}  // namespace
