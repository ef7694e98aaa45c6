/*
 * Loads a note's tracking events and gives each a label and an image name for the lists. Liste
 * unions four views filtered on the same note id. CreeChampsCalcules adds its field after the base
 * class has built its own.
 */
#include "zyl/bavrin/trace.h"

namespace zyl::bavrin {

trace::trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

trace::~trace() = default;

metier::ListeObjets trace::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  std::wstring const id = std::to_wstring(idlv);
  // The ORDER BY sorts the whole UNION ALL, interleaving every view's rows by parcel number, then
  // date.
  return metier::ChargeListe<trace>(
      base,
      L"SELECT * FROM vuetrace WHERE vuetrace.lv_id = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetracecreation WHERE vuetracecreation.lv_id = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetraceimpression WHERE vuetraceimpression.lv_id = " + id + L"\nUNION ALL" +
          L"\nSELECT * FROM vuetracecloture WHERE vuetracecloture.lv_id = " + id +
          L" ORDER BY conteneur_numero ASC, date ASC",
      nullptr);
}

void trace::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  std::wstring const situation = get(L"situation").Chaine();
  std::wstring const justification = get(L"justification").Chaine();
  // The problem image is the fallback. An empty situation gives no traces, LIV with CFM (joined
  // "LIVCFM") gives delivered, and any other situation with CFM gives in progress.
  wchar_t const* image = L"conteneur_livraisonpb";
  if (situation.empty()) {
    image = L"conteneur_pasdetraces";
  } else if (situation + justification == L"LIVCFM") {
    image = L"conteneur_livré";
  } else if (justification == L"CFM") {
    image = L"conteneur_livraisonencours";
  }
  champs[L"suiviimage"] = Variant(image);
}

std::wstring trace::Label() const {
  return get(L"date").Chaine() + get(L"situation").Chaine() + get(L"justification").Chaine();
}

std::wstring trace::NomType() const { return L"trace"; }

}  // namespace zyl::bavrin
