/*
 * Reads the "FileVersion" string from a module's version resource. It first asks for the
 * translation table, then queries the string under each language and code-page pair, and the last
 * pair that answers sets `versionFichier`. The remaining methods report the kernel version, the
 * machine's word size and names for a few machine codes.
 */
#include "zyl/version.h"

#include <cstring>
#include <vector>

#include "zylwin/dll.h"
#include "zylwin/version.h"

namespace zyl {

namespace {

// "\StringFileInfo\040904e4\FileVersion": language then code page, each as
// four lower-case hexadecimal digits.
std::wstring cheminFileVersion(zylwin::LANGANDCODEPAGE const& paire) {
  // Most significant nibble first: 0x0409 gives "0409".
  auto hexa = [](std::uint16_t valeur) {
    constexpr wchar_t chiffres[] = L"0123456789abcdef";
    std::wstring texte(4, L'0');
    for (int i = 3; i >= 0; --i, valeur >>= 4) texte[i] = chiffres[valeur & 0xF];
    return texte;
  };
  return L"\\StringFileInfo\\" + hexa(paire.wLanguage) + hexa(paire.wCodePage) + L"\\FileVersion";
}

bool estMachine64Bits(std::wstring const& machine) {
  // Any machine name containing "64" counts, plus the two names listed explicitly.
  return machine.find(L"64") != std::wstring::npos || machine == L"s390x" || machine == L"alpha";
}

}  // namespace

std::wstring version::getFileName(zylwin::HMODULE module) { return zylwin::GetModuleFileNameW(module); }

version::version(std::wstring const& chemin) {
  zylwin::DWORD const taille = zylwin::GetFileVersionInfoSizeW(chemin.c_str());
  // Without a version resource, `versionFichier` keeps its initial value.
  if (taille == 0) return;
  std::vector<zylwin::BYTE> bloc(taille);
  if (!zylwin::GetFileVersionInfoW(chemin.c_str(), 0, taille, bloc.data())) return;

  void* traductions = nullptr;
  zylwin::UINT octets = 0;
  if (!zylwin::VerQueryValueW(bloc.data(), L"\\VarFileInfo\\Translation", &traductions, &octets)) return;
  // Steps one pair at a time; a trailing partial pair is skipped.
  for (zylwin::UINT i = 0; i + sizeof(zylwin::LANGANDCODEPAGE) <= octets; i += sizeof(zylwin::LANGANDCODEPAGE)) {
    // The pairs are read byte by byte: nothing promises their alignment.
    zylwin::LANGANDCODEPAGE paire;
    std::memcpy(&paire, static_cast<zylwin::BYTE const*>(traductions) + i, sizeof paire);
    void* texte = nullptr;
    zylwin::UINT caracteres = 0;
    if (!zylwin::VerQueryValueW(bloc.data(), cheminFileVersion(paire).c_str(), &texte, &caracteres)) continue;
    std::wstring valeur(caracteres, L'\0');
    std::memcpy(valeur.data(), texte, caracteres * sizeof(wchar_t));
    // The length may count a terminator, so the text is cut at the first NUL.
    valeur.resize(valeur.find(L'\0') == std::wstring::npos ? valeur.size() : valeur.find(L'\0'));
    // Each answering pair overwrites the previous result.
    versionFichier = valeur;
  }
}

std::wstring version::VersionOS() const {
  std::wstring noyau = zylwin::VersionNoyau();
  return noyau.empty() ? L"Error" : noyau;
}

std::wstring version::getWindowsBits() const {
  std::wstring const machine = zylwin::TypeMachine();
  // Example: a machine name containing "64" gives "64 bits " followed by that name.
  return estMachine64Bits(machine) ? L"64 bits " + machine : L"32 bits";
}

std::wstring version::getImageFileMachineName(std::uint16_t const& machine) const {
  switch (machine) {
    case 0x0200:
      return L"IA64";
    case 0x8664:
      return L"AMD64";
    case 0xAA64:
      return L"ARM64";
    default:
      // Any other code gives an empty name.
      return L"";
  }
}

}  // namespace zyl
