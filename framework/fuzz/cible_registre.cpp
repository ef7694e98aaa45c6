// The registry file (the registry parameter sets and the named-folder
// override read it): its keys walked and their values read, one value
// written, then the file read again with nothing lost.
#include <algorithm>
#include <cwctype>
#include <string>
#include <tuple>
#include <vector>

#include "zyl/fuzz/cible.h"
#include "zylwin/registry.h"

namespace {

using Valeur = std::tuple<std::wstring, std::wstring, std::wstring>;  // key, name, value

constexpr wchar_t kCle[] = L"\\Software\\Brenic\\3.0\\Chemins";
constexpr int kVisites = 64;

bool egalSansCasse(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// The values of the key and of the keys under it, within a few levels and
// a few keys (each call reads the file again); `visites` goes beyond the
// bound when the walk was cut short.
void parcourt(vcl::TRegistry& reg, std::wstring const& cle, int profondeur, int& visites, std::vector<Valeur>& lues) {
  if (++visites > kVisites || !reg.OpenKeyReadOnly(cle.empty() ? L"\\" : cle)) return;
  for (std::wstring const& nom : reg.GetValueNames()) lues.emplace_back(cle, nom, reg.ReadString(nom));
  if (profondeur >= 6) return;
  for (std::wstring const& sous : reg.GetKeyNames()) {
    // A name holding the separator names another path: not walked.
    if (sous.find(L'\\') != std::wstring::npos || sous.empty()) continue;
    parcourt(reg, cle + L"\\" + sous, profondeur + 1, visites, lues);
    reg.CloseKey();
    reg.OpenKeyReadOnly(cle.empty() ? L"\\" : cle);
  }
}

// The values read, and whether the walk saw every key.
std::pair<std::vector<Valeur>, bool> lit(std::wstring const& fichier) {
  vcl::TRegistry reg(fichier);
  std::vector<Valeur> lues;
  int visites = 0;
  parcourt(reg, L"", 0, visites, lues);
  return {std::move(lues), visites <= kVisites};
}

bool estValeurEcrite(Valeur const& v) {
  return egalSansCasse(std::get<0>(v), kCle) && egalSansCasse(std::get<1>(v), L"Fuzz");
}

}  // namespace

ZYL_FUZZ_CIBLE(registre) {
  static zyl::fuzz::Fichier const fichier(".xml");
  fichier.ecrit(octets, taille);
  try {
    auto const [avant, entier] = lit(fichier.large());
    vcl::TRegistry reg(fichier.large());
    // A file that cannot be read is never rewritten.
    if (!reg.OpenKey(kCle, true)) return;
    reg.WriteString(L"Fuzz", L"é\tx");
    vcl::TRegistry relu(fichier.large());
    zyl::fuzz::exige(relu.OpenKeyReadOnly(kCle), "une clé écrite se relit");
    zyl::fuzz::exige(relu.ReadString(L"fuzz") == L"é\tx", "une valeur écrite se relit");
    auto const [apres, entierApres] = lit(fichier.large());
    if (!entier || !entierApres) return;
    for (Valeur const& v : avant)
      if (!estValeurEcrite(v))
        zyl::fuzz::exige(std::find(apres.begin(), apres.end(), v) != apres.end(), "une valeur lue se relit");
  } catch (vcl::ERegistryException const&) {
    // A file the registry cannot read or write, refused as such.
  }
}
