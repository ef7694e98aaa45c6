/*
 * Checks the layer's version-information calls against the suite's companion ELF files, against
 * files that carry no version, against a buffer that is too small, and against records parsed from
 * text. The helpers read a block the way a caller does. They ask for its size, read it, then query
 * it: first the translation list, then each translation's FileVersion string, then the fixed "\"
 * structure for the four numbers. Records from AnalyseEnregistrementVersion are turned into blocks
 * by BlocVersion, so the same queries check them. The last test compares the kernel release and
 * machine type with uname.
 */
#include "zylwin/version.h"
#include "zylwin/text.h"

#include <elf.h>
#include <sys/utsname.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>

#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"
#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using zylwin::BYTE;
using zylwin::DWORD;
using zylwin::UINT;

using zylwin::test::sortieDe;

// A companion's path as the layer's wide text.
std::wstring compagnonLarge(const char* variable) { return zylwin::oemVersWide(zylwin::test::compagnon(variable)); }

// The version block of a file, as a caller reads it; empty when it has none.
std::vector<BYTE> blocDe(const std::wstring& chemin) {
  // The size comes first because the buffer must be that large. Zero means the file has no
  // readable block.
  const DWORD taille = zylwin::GetFileVersionInfoSizeW(chemin.c_str());
  if (taille == 0) return {};
  std::vector<BYTE> bloc(taille);
  // A failed read also yields an empty vector, so callers see "no block" either way.
  if (!zylwin::GetFileVersionInfoW(chemin.c_str(), 0, taille, bloc.data())) return {};
  return bloc;
}

// The file version as callers read it: every translation in turn, the last
// one that has a FileVersion wins, empty text when none has.
std::wstring versionFichier(const std::vector<BYTE>& bloc) {
  if (bloc.empty()) return L"";
  zylwin::LANGANDCODEPAGE* traductions = nullptr;
  UINT taille = 0;
  if (!zylwin::VerQueryValueW(bloc.data(), L"\\VarFileInfo\\Translation",
                              reinterpret_cast<void**>(&traductions), &taille))
    return L"";
  std::wstring version;
  // The query gives a size in bytes, so dividing by the pair size counts translations: two pairs
  // mean two turns.
  for (UINT i = 0; i < taille / sizeof(zylwin::LANGANDCODEPAGE); ++i) {
    wchar_t chemin[64];
    // The language and then the code page, each as four lowercase hex digits. For example, 0x0409
    // with 0x04e4 gives "\StringFileInfo\040904e4\FileVersion", which fits in 64 characters.
    std::swprintf(chemin, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", traductions[i].wLanguage,
                  traductions[i].wCodePage);
    wchar_t* texte = nullptr;
    UINT longueur = 0;
    // Each match overwrites the one before, so the last translation with a FileVersion wins. A
    // translation without one keeps the previous value.
    if (zylwin::VerQueryValueW(bloc.data(), chemin, reinterpret_cast<void**>(&texte), &longueur))
      version = texte;
  }
  return version;
}

// The four numbers of the fixed information, "a.b.c.d"; empty without it.
std::string nombresFixes(const std::vector<BYTE>& bloc) {
  zylwin::VS_FIXEDFILEINFO* info = nullptr;
  UINT taille = 0;
  if (bloc.empty() ||
      !zylwin::VerQueryValueA(bloc.data(), "\\", reinterpret_cast<void**>(&info), &taille))
    return "";
  // These are expectations, not assertions, so a wrong size or signature is reported while the
  // numbers are still formatted.
  EXPECT_EQ(taille, sizeof(zylwin::VS_FIXEDFILEINFO));
  EXPECT_EQ(info->dwSignature, zylwin::VS_FFI_SIGNATURE);
  return std::to_string(info->dwFileVersionMS >> 16) + "." + std::to_string(info->dwFileVersionMS & 0xFFFF) +
         "." + std::to_string(info->dwFileVersionLS >> 16) + "." + std::to_string(info->dwFileVersionLS & 0xFFFF);
}

TEST(VersionFichier, FichiersDeLaSuite) {
  for (const char* variable : {"ZYL_TEST_PLUGIN", "ZYL_TEST_CHILD"}) {
    const std::wstring chemin = compagnonLarge(variable);
    const auto bloc = blocDe(chemin);
    EXPECT_EQ(versionFichier(bloc), L"3.0.0.77") << variable;
    EXPECT_EQ(nombresFixes(bloc), "3.0.0.77") << variable;

    const auto enregistrement = zylwin::LitEnregistrementVersion(chemin);
    ASSERT_TRUE(enregistrement) << variable;
    // The record is asked for "040904E4" and read back with "040904e4", so its path lookup ignores
    // the case of the hex digits.
    ASSERT_NE(enregistrement->valeur(L"\\StringFileInfo\\040904E4\\FileVersion"), nullptr);
    EXPECT_EQ(*enregistrement->valeur(L"\\StringFileInfo\\040904e4\\FileVersion"), L"3.0.0.77");

    // A path with backslashes must reach the same file as one with slashes.
    std::wstring windows = chemin;
    for (auto& c : windows)
      if (c == L'/') c = L'\\';
    EXPECT_EQ(versionFichier(blocDe(windows)), L"3.0.0.77") << "with backslashes";

    // readelf lists the section names. The spaces around " zyl_version " make only the whole name
    // match.
    const std::string sections = sortieDe("readelf -S -W '" + zylwin::wideVersNomSysteme(chemin) + "'");
    EXPECT_NE(sections.find(" zyl_version "), std::string::npos) << sections;
  }
}

struct CasSansVersion {
  const char* nom;
  std::wstring chemin;
  DWORD erreur;
};

TEST(VersionFichier, FichiersSansVersion) {
  const zyl::test::DossierTemporaire dossier;
  const std::string connecteur = zyl::test::litFichier(zylwin::wideVersNomSysteme(compagnonLarge("ZYL_TEST_PLUGIN")));
  // Only the ELF header's bytes are kept, so the header points to sections past the end of the
  // file.
  const std::string debutDuConnecteur = connecteur.substr(0, sizeof(Elf64_Ehdr));
  // The connector whose section-name table claims an absurd size.
  std::string tableNomsCorrompue = connecteur;
  {
    Elf64_Ehdr entete;
    std::memcpy(&entete, tableNomsCorrompue.data(), sizeof entete);
    // This is the size field of the section header at index e_shstrndx, counted from e_shoff.
    // Writing 2^60 there makes the name table claim an absurd size.
    const std::size_t position = entete.e_shoff + entete.e_shstrndx * sizeof(Elf64_Shdr) +
                                 offsetof(Elf64_Shdr, sh_size);
    const Elf64_Xword enorme = Elf64_Xword{1} << 60;
    std::memcpy(tableNomsCorrompue.data() + position, &enorme, sizeof enorme);
  }
  // Files that are not ELF, are cut inside the header, or are unreadable report
  // ERROR_BAD_EXE_FORMAT. A sound header with no version section reports
  // ERROR_RESOURCE_TYPE_NOT_FOUND. The last case uses the test executable itself.
  const CasSansVersion cas[] = {
      {"text file", dossier.ecrit("lisezmoi.txt", "ZYLVERSION 1\n\\=1.2.3.4\n").wstring(),
       zylwin::ERROR_BAD_EXE_FORMAT},
      {"empty file", dossier.ecrit("vide.so", "").wstring(), zylwin::ERROR_BAD_EXE_FORMAT},
      {"truncated ELF header", dossier.ecrit("court.so", "\x7f" "ELF\x02\x01").wstring(),
       zylwin::ERROR_BAD_EXE_FORMAT},
      {"ELF header without its sections", dossier.ecrit("tronque.so", debutDuConnecteur).wstring(),
       zylwin::ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"corrupt section-name table", dossier.ecrit("corrompu.so", tableNomsCorrompue).wstring(),
       zylwin::ERROR_BAD_EXE_FORMAT},
      {"missing file", (dossier.chemin() / "absent.so").wstring(), zylwin::ERROR_FILE_NOT_FOUND},
      {"folder", dossier.chemin().wstring(), zylwin::ERROR_BAD_EXE_FORMAT},
      {"ELF without the section", fs::read_symlink("/proc/self/exe").wstring(),
       zylwin::ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const auto& c : cas) {
    // The error is cleared and the handle set to 99 so the checks show the size call itself zeroes
    // the handle and sets the case's error.
    zylwin::SetLastError(0);
    DWORD handle = 99;
    EXPECT_EQ(zylwin::GetFileVersionInfoSizeW(c.chemin.c_str(), &handle), 0u) << c.nom;
    EXPECT_EQ(handle, 0u) << c.nom;
    EXPECT_EQ(zylwin::GetLastError(), c.erreur) << c.nom;
    EXPECT_EQ(versionFichier(blocDe(c.chemin)), L"") << c.nom;
    EXPECT_FALSE(zylwin::LitEnregistrementVersion(c.chemin)) << c.nom;
  }
}

TEST(VersionFichier, BlocTropPetit) {
  const std::wstring chemin = compagnonLarge("ZYL_TEST_PLUGIN");
  const DWORD taille = zylwin::GetFileVersionInfoSizeW(chemin.c_str());
  ASSERT_GT(taille, 0u);
  // A buffer one byte short of the reported size must fail with ERROR_INSUFFICIENT_BUFFER.
  std::vector<BYTE> bloc(taille - 1);
  EXPECT_FALSE(zylwin::GetFileVersionInfoW(chemin.c_str(), 0, taille - 1, bloc.data()));
  EXPECT_EQ(zylwin::GetLastError(), zylwin::ERROR_INSUFFICIENT_BUFFER);
}

struct CasEnregistrement {
  const char* nom;
  std::string octets;
  std::wstring version;  // by the translation loop
  std::string nombres;   // of "\"
};

TEST(VersionFichier, TraductionsDUnEnregistrement) {
  const std::string entete = "ZYLVERSION 1\n";
  // Fixed numbers appear only when a "\" line is valid; 65536 exceeds 16 bits, so that case has
  // none. CR LF endings are stripped and UTF-8 is decoded. Paths match without regard to case. A
  // null byte ends the record. Lines without a leading backslash or an '=' are skipped, and the
  // value starts after the first '='.
  const CasEnregistrement cas[] = {
      {"two translations, each with its FileVersion: the second wins",
       entete + "\\VarFileInfo\\Translation=0409:04e4,040c:04b0\n"
                "\\StringFileInfo\\040904e4\\FileVersion=1.0.0.1\n"
                "\\StringFileInfo\\040c04b0\\FileVersion=2.0.0.2\n\\=2.0.0.2\n",
       L"2.0.0.2", "2.0.0.2"},
      {"second translation without FileVersion: the first's",
       entete + "\\VarFileInfo\\Translation=0409:04e4,040c:04b0\n"
                "\\StringFileInfo\\040904e4\\FileVersion=1.0.0.1\n",
       L"1.0.0.1", ""},
      {"no translation", entete + "\\StringFileInfo\\040904e4\\FileVersion=1.0.0.1\n", L"", ""},
      {"malformed translation left out", entete + "\\VarFileInfo\\Translation=0409-04e4\n"
                                                  "\\StringFileInfo\\040904e4\\FileVersion=1.0.0.1\n",
       L"", ""},
      {"CR LF, a text that is not ASCII, numbers out of range",
       entete + "\\VarFileInfo\\Translation=040C:04B0\r\n"
                "\\StringFileInfo\\040c04b0\\FileVersion=3.0 \xC3\xA9t\xC3\xA9\r\n\\=1.2.3.65536\r\n",
       L"3.0 été", ""},
      {"a path given twice keeps its last value",
       entete + "\\VarFileInfo\\Translation=0409:04e4\n\\StringFileInfo\\040904e4\\FileVersion=1\n"
                "\\StringFileInfo\\040904E4\\FileVersion=2\n\\=1.2.3.4\n",
       L"2", "1.2.3.4"},
      {"stops at the first null byte",
       entete + "\\VarFileInfo\\Translation=0409:04e4\n\\StringFileInfo\\040904e4\\FileVersion=1\n" +
           std::string(1, '\0') + "\\StringFileInfo\\040904e4\\FileVersion=2\n",
       L"1", ""},
      {"stray lines skipped",
       entete + "\nsans egal\nX=Y\n\\VarFileInfo\\Translation=0409:04e4\n"
                "\\StringFileInfo\\040904e4\\FileVersion=a=b\n",
       L"a=b", ""},
  };
  for (const auto& c : cas) {
    const auto enregistrement = zylwin::AnalyseEnregistrementVersion(c.octets);
    ASSERT_TRUE(enregistrement) << c.nom;
    const auto bloc = zylwin::BlocVersion(*enregistrement);
    EXPECT_EQ(versionFichier(bloc), c.version) << c.nom;
    EXPECT_EQ(nombresFixes(bloc), c.nombres) << c.nom;
  }
  // Empty text, a header of version 2, and a missing header are all refused.
  for (const std::string pasUnEnregistrement : {"", "ZYLVERSION 2\n\\=1.2.3.4\n", "\\=1.2.3.4\n"})
    EXPECT_FALSE(zylwin::AnalyseEnregistrementVersion(pasUnEnregistrement)) << pasUnEnregistrement;
}

TEST(VersionFichier, RequetesDuBloc) {
  const auto enregistrement = zylwin::AnalyseEnregistrementVersion(
      "ZYLVERSION 1\n\\VarFileInfo\\Translation=0409:04e4,040c:04b0\n"
      "\\StringFileInfo\\040904e4\\ProductName=Zyl \xC3\xA9t\xC3\xA9\n");
  ASSERT_TRUE(enregistrement);
  const auto bloc = zylwin::BlocVersion(*enregistrement);

  zylwin::LANGANDCODEPAGE* paires = nullptr;
  UINT taille = 0;
  ASSERT_TRUE(zylwin::VerQueryValueW(bloc.data(), L"\\VarFileInfo\\Translation",
                                     reinterpret_cast<void**>(&paires), &taille));
  // "0409:04e4,040c:04b0" yields two pairs. Hex 04e4 is 1252 and 04b0 is 1200.
  ASSERT_EQ(taille, 2 * sizeof(zylwin::LANGANDCODEPAGE));
  EXPECT_EQ(paires[0].wLanguage, 0x0409);
  EXPECT_EQ(paires[0].wCodePage, 1252);
  EXPECT_EQ(paires[1].wLanguage, 0x040c);
  EXPECT_EQ(paires[1].wCodePage, 1200);

  wchar_t* large = nullptr;
  // Every part of the path is given in the other case from the record, and it still matches.
  ASSERT_TRUE(zylwin::VerQueryValueW(bloc.data(), L"\\stringfileinfo\\040904E4\\productname",
                                     reinterpret_cast<void**>(&large), &taille));
  EXPECT_EQ(std::wstring(large), L"Zyl été");
  // "Zyl été" is 7 wide characters, plus the null makes 8. Its UTF-8 form below is 9 bytes, plus
  // the null makes 10.
  EXPECT_EQ(taille, 8u) << "characters with the terminating null";

  char* etroit = nullptr;
  ASSERT_TRUE(zylwin::VerQueryValueA(bloc.data(), "\\StringFileInfo\\040904e4\\ProductName",
                                     reinterpret_cast<void**>(&etroit), &taille));
  EXPECT_EQ(std::string(etroit), "Zyl \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(taille, 10u);

  // The pointer starts out non-null, so the failed query shows that it resets both the pointer and
  // the size.
  void* rien = &taille;
  EXPECT_FALSE(zylwin::VerQueryValueW(bloc.data(), L"\\StringFileInfo\\040904e4\\FileVersion", &rien, &taille));
  EXPECT_EQ(rien, nullptr);
  EXPECT_EQ(taille, 0u);
  // This record has no "\" line, so it has no fixed information. A zeroed buffer is not a block at
  // all.
  EXPECT_FALSE(zylwin::VerQueryValueW(bloc.data(), L"\\", &rien, &taille));
  const BYTE pasUnBloc[64] = {};
  EXPECT_FALSE(zylwin::VerQueryValueW(pasUnBloc, L"\\", &rien, &taille));
}

TEST(VersionSysteme, NoyauEtMachine) {
  utsname u{};
  ASSERT_EQ(::uname(&u), 0);
  // The uname command's output ends in a newline, so the two values are compared with one
  // appended.
  EXPECT_EQ(zylwin::VersionNoyau(), zylwin::oemVersWide(u.release));
  EXPECT_EQ(zylwin::TypeMachine(), zylwin::oemVersWide(u.machine));
  EXPECT_EQ(zylwin::VersionNoyau() + L"\n", zylwin::oemVersWide(sortieDe("uname -r")));
  EXPECT_EQ(zylwin::TypeMachine() + L"\n", zylwin::oemVersWide(sortieDe("uname -m")));
}

}  // namespace
