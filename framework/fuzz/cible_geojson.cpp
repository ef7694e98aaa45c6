// The address service's answers (GeoJSON feature collections), read as
// each operation reads them.
#include <string>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/webapireponse.h"

ZYL_FUZZ_CIBLE(geojson) {
  zyl::fuzz::logDiscret();
  std::string const corps(reinterpret_cast<char const*>(octets), taille);
  namespace R = zyl::reponseWebAPI;
  try {
    (void)R::communes(corps);
    (void)R::voies(corps, L"12");
    (void)R::liste(corps, L"42", true);
    (void)R::champ(corps, "citycode");
    std::wstring nom = L"PARIS";
    (void)R::nomFiable(corps, nom);
  } catch (zyl::except::ZYLException const&) {
  }
}
