/*
 * Lists the installed font families through fontconfig as wide text, each name once, in the order
 * first met. Pattern, object set and font set each sit in a unique_ptr with their destroyer. If
 * any of them cannot be made, the list comes back empty.
 */
#include "zylwin/fonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <unordered_set>

#include "zylwin/text.h"

namespace zylwin {

std::vector<std::wstring> FamillesPolices() {
  std::vector<std::wstring> familles;
  const std::unique_ptr<FcPattern, void (*)(FcPattern*)> motif(FcPatternCreate(), &FcPatternDestroy);
  const std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> objets(
      FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr)), &FcObjectSetDestroy);
  if (!motif || !objets) return familles;
  // A null configuration is the current one, loaded at first use.
  const std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> polices(
      FcFontList(nullptr, motif.get(), objets.get()), &FcFontSetDestroy);
  if (!polices) return familles;

  std::unordered_set<std::wstring> vues;
  for (int i = 0; i < polices->nfont; ++i) {
    FcChar8* nom = nullptr;
    // A font may carry several family names at index 0, 1 and so on; the loop stops at the first
    // index that gives no match.
    for (int n = 0; FcPatternGetString(polices->fonts[i], FC_FAMILY, n, &nom) == FcResultMatch; ++n) {
      std::wstring famille = utf8VersWide(reinterpret_cast<const char*>(nom));
      if (vues.insert(famille).second) familles.push_back(std::move(famille));
    }
  }
  return familles;
}

}  // namespace zylwin
