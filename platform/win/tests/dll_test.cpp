/*
 * Tests the layer's Windows library calls, which are built on dlopen. It covers loading the test
 * plug-in, finding its exports by mangled name, the error codes for paths that cannot load, how
 * relative and backslashed paths are reported, module file names, and the Bibliotheque owner.
 * Companion paths come from the environment through compagnon. estCharge asks the dynamic loader
 * whether a library is already mapped. Tests free the modules they load, and
 * ProprietaireDeLaBibliotheque relies on this when it first asserts that the plug-in is not
 * loaded.
 */
#include "zylwin/dll.h"
#include "zylwin/text.h"

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"
#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using zylwin::DWORD;

using zylwin::test::compagnon;
using zylwin::test::sortieDe;

// Turns a narrow path into the layer's wide text through its OEM conversion. The result is what
// GetModuleFileNameW is compared with.
std::wstring large(const std::string& s) { return zylwin::oemVersWide(s); }

bool estCharge(const std::string& chemin) {
  // With RTLD_NOLOAD, dlopen returns a handle only for a library already loaded, and it raises
  // that library's reference count. The handle is closed at once so the count is left as it was.
  void* h = ::dlopen(chemin.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h != nullptr) ::dlclose(h);
  return h != nullptr;
}

TEST(Bibliotheques, ConnecteurDeTest) {
  const std::string chemin = compagnon("ZYL_TEST_PLUGIN");
  zylwin::HMODULE module = zylwin::LoadLibraryW(large(chemin));
  ASSERT_NE(module, nullptr) << zylwin::DerniereErreurDlopen();

  // The lookups use the g++ mangled names. test_plugin exports TypeBase as _Z8TypeBasev, without
  // the cxx11 tag, so the plain name finds it.
  auto createur = reinterpret_cast<void* (*)()>(zylwin::GetProcAddress(module, "_Z8Createurv"));
  auto typeBase = reinterpret_cast<std::wstring (*)()>(zylwin::GetProcAddress(module, "_Z8TypeBasev"));
  ASSERT_NE(createur, nullptr);
  ASSERT_NE(typeBase, nullptr);
  EXPECT_EQ(*static_cast<int*>(createur()), 42);
  EXPECT_EQ(typeBase(), L"Test");
  EXPECT_EQ(zylwin::GetModuleFileNameW(module), large(chemin));

  // Clearing the error first shows that ERROR_PROC_NOT_FOUND comes from this failed lookup. The
  // dlopen message must also name the missing symbol.
  zylwin::SetLastError(0);
  EXPECT_EQ(zylwin::GetProcAddress(module, "_Z4Creev"), nullptr);
  EXPECT_EQ(zylwin::GetLastError(), zylwin::ERROR_PROC_NOT_FOUND);
  EXPECT_NE(zylwin::DerniereErreurDlopen().find("_Z4Creev"), std::string::npos);

  EXPECT_EQ(zylwin::FreeLibrary(module), zylwin::TRUE);
}

TEST(Bibliotheques, SymbolesDemangles) {
  const std::string chemin = compagnon("ZYL_TEST_PLUGIN");
  // nm -D --defined-only lists the dynamic symbols the plug-in defines, and c++filt turns them
  // into Createur() and TypeBase(). The leading space and trailing newline in each searched string
  // make it match a whole name at the end of a line.
  const std::string bruts = sortieDe("nm -D --defined-only '" + chemin + "'");
  const std::string lisibles = sortieDe("nm -D --defined-only '" + chemin + "' | c++filt");
  for (const char* symbole : {" _Z8Createurv\n", " _Z8TypeBasev\n"})
    EXPECT_NE(bruts.find(symbole), std::string::npos) << symbole << " in\n" << bruts;
  for (const char* nom : {" Createur()\n", " TypeBase()\n"})
    EXPECT_NE(lisibles.find(nom), std::string::npos) << nom << " in\n" << lisibles;
}

struct CasEchec {
  const char* nom;
  std::wstring chemin;
  DWORD code;
};

TEST(Bibliotheques, EchecsDeChargement) {
  const zyl::test::DossierTemporaire dossier;
  const fs::path texte = dossier.ecrit("x.so", "pas une bibliothèque\n");
  const fs::path vide = dossier.ecrit("vide.so", "");
  fs::create_directory(dossier.chemin() / "dossier.so");
  // An existing path that is not a library gives ERROR_BAD_EXE_FORMAT: a text file, an empty file,
  // a folder or a program. A path that cannot be found gives ERROR_MOD_NOT_FOUND: a missing file,
  // a path through a regular file, a bare name the search misses, or an empty name.
  const CasEchec cas[] = {
      {"text file", texte.wstring(), zylwin::ERROR_BAD_EXE_FORMAT},
      {"empty file", vide.wstring(), zylwin::ERROR_BAD_EXE_FORMAT},
      {"folder", (dossier.chemin() / "dossier.so").wstring(), zylwin::ERROR_BAD_EXE_FORMAT},
      {"program", large(compagnon("ZYL_TEST_CHILD")), zylwin::ERROR_BAD_EXE_FORMAT},
      {"missing file", (dossier.chemin() / "absent.so").wstring(), zylwin::ERROR_MOD_NOT_FOUND},
      {"path through a file", (texte / "y.so").wstring(), zylwin::ERROR_MOD_NOT_FOUND},
      {"missing bare name", L"libzylabsente.so", zylwin::ERROR_MOD_NOT_FOUND},
      {"empty name", L"", zylwin::ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : cas) {
    zylwin::SetLastError(0);
    EXPECT_EQ(zylwin::LoadLibraryW(c.chemin), nullptr) << c.nom;
    EXPECT_EQ(zylwin::GetLastError(), c.code) << c.nom << ": " << zylwin::DerniereErreurDlopen();
    EXPECT_FALSE(zylwin::DerniereErreurDlopen().empty()) << c.nom;
  }
  // A null pointer must fail as well; its error code is not checked.
  EXPECT_EQ(zylwin::LoadLibraryW(static_cast<const wchar_t*>(nullptr)), nullptr);
}

TEST(Bibliotheques, CheminRelatifRenduAbsolu) {
  const fs::path plugin = compagnon("ZYL_TEST_PLUGIN");
  const fs::path ici = fs::current_path();
  // Moving to the plug-in's grandparent lets "./folder/file" name it relatively. The old directory
  // is restored before any assertion. The reported name must still be the absolute path.
  fs::current_path(plugin.parent_path().parent_path());
  zylwin::HMODULE module =
      zylwin::LoadLibraryW((fs::path("./") / plugin.parent_path().filename() / plugin.filename()).wstring());
  fs::current_path(ici);
  ASSERT_NE(module, nullptr) << zylwin::DerniereErreurDlopen();
  EXPECT_EQ(zylwin::GetModuleFileNameW(module), plugin.wstring());
  zylwin::FreeLibrary(module);
}

TEST(Bibliotheques, CheminALaWindows) {
  const fs::path plugin = compagnon("ZYL_TEST_PLUGIN");
  // Backslashes and a doubled separator, as code that joins with "\\" builds.
  std::wstring windows = plugin.parent_path().wstring() + L"\\\\" + plugin.filename().wstring();
  for (auto& c : windows)
    if (c == L'/') c = L'\\';
  zylwin::HMODULE module = zylwin::LoadLibraryW(windows);
  ASSERT_NE(module, nullptr) << zylwin::DerniereErreurDlopen();
  EXPECT_EQ(zylwin::GetModuleFileNameW(module), plugin.wstring());
  zylwin::FreeLibrary(module);
}

TEST(Bibliotheques, NomDuProgrammeEtDesModules) {
  // /proc/self/exe links to the running program.
  const std::wstring programme = fs::read_symlink("/proc/self/exe").wstring();
  EXPECT_EQ(zylwin::GetModuleFileNameW(nullptr), programme);

  // The Windows form with a buffer too small: cut and terminated.
  wchar_t petit[5];
  zylwin::SetLastError(0);
  // A buffer of five holds four characters plus the terminator. The call returns the buffer size
  // and sets ERROR_INSUFFICIENT_BUFFER. With room to spare, it returns the length without the
  // terminator.
  EXPECT_EQ(zylwin::GetModuleFileNameW(nullptr, petit, 5), 5u);
  EXPECT_EQ(std::wstring(petit), programme.substr(0, 4));
  EXPECT_EQ(zylwin::GetLastError(), zylwin::ERROR_INSUFFICIENT_BUFFER);
  wchar_t grand[4096];
  EXPECT_EQ(zylwin::GetModuleFileNameW(nullptr, grand, 4096), programme.size());
  EXPECT_EQ(std::wstring(grand), programme);

  // The library that holds a function, and the program that holds another.
  const fs::path zylwin = zylwin::CheminModuleContenant(reinterpret_cast<const void*>(&zylwin::GetTickCount));
  EXPECT_TRUE(fs::equivalent(zylwin, compagnon("ZYL_ZYLWIN_LIB"))) << zylwin;
  EXPECT_EQ(zylwin::CheminModuleContenant(reinterpret_cast<const void*>(&sortieDe)), programme);
}

TEST(Bibliotheques, ProprietaireDeLaBibliotheque) {
  const std::string chemin = compagnon("ZYL_TEST_PLUGIN");
  ASSERT_FALSE(estCharge(chemin));
  {
    zylwin::Bibliotheque bibliotheque(large(chemin));
    ASSERT_TRUE(bibliotheque.chargee()) << zylwin::DerniereErreurDlopen();
    // Moving empties the source, so only deplacee unloads the plug-in when the scope ends.
    zylwin::Bibliotheque deplacee = std::move(bibliotheque);
    EXPECT_FALSE(bibliotheque.chargee());
    auto createur = deplacee.fonction<void*()>("_Z8Createurv");
    ASSERT_NE(createur, nullptr);
    EXPECT_EQ(*static_cast<int*>(createur()), 42);
    EXPECT_EQ(deplacee.fonction<void()>("absente"), nullptr);
    EXPECT_TRUE(estCharge(chemin));
  }
  EXPECT_FALSE(estCharge(chemin)) << "unloaded with its owner";

  zylwin::HMODULE garde = nullptr;
  {
    zylwin::Bibliotheque bibliotheque(large(chemin));
    // abandonne hands back the handle without freeing it, so the plug-in stays loaded until
    // FreeLibrary.
    garde = bibliotheque.abandonne();
  }
  EXPECT_TRUE(estCharge(chemin)) << "given up: stays loaded";
  zylwin::FreeLibrary(garde);

  // A failed load leaves the owner unloaded, and the owner keeps the error code.
  const zylwin::Bibliotheque absente(L"/nulle/part/absente.so");
  EXPECT_FALSE(absente.chargee());
  EXPECT_EQ(absente.erreur(), zylwin::ERROR_MOD_NOT_FOUND);
}

}  // namespace
