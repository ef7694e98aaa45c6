/*
 * Tells whether a named failure point is on: only in builds with ZYL_POINTS_DE_PANNE, and only
 * when it equals exactly one comma-separated name in ZYL_PANNE.
 */
#include "zyl/pannes.h"

#include <cstdlib>

namespace zyl {

bool panne(std::string_view point) {
#ifdef ZYL_POINTS_DE_PANNE
  char const* const pannes = std::getenv("ZYL_PANNE");
  if (pannes == nullptr) return false;
  std::string_view liste(pannes);
  while (!liste.empty()) {
    std::size_t const virgule = liste.find(',');
    if (liste.substr(0, virgule) == point) return true;
    if (virgule == std::string_view::npos) break;
    liste.remove_prefix(virgule + 1);
  }
  return false;
#else
  (void)point;
  return false;
#endif
}

}  // namespace zyl
