/*
 * Loads the traces of one delivery note and derives a display image key for each trace. Liste
 * reads four views in one UNION ALL query. CreeChampsCalcules then adds "suiviimage" on top of the
 * base computed fields, choosing it from situation and justification.
 */
#include "zyl/dossan/trace.h"

#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

trace::trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

trace::~trace() = default;

std::vector<boost::shared_ptr<trace>> trace::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  // The id is converted once and used in all four branches. UNION ALL keeps rows that repeat
  // across views, and the final ORDER BY sorts the whole union: container number ascending, then
  // newest date first.
  std::wstring const n = std::to_wstring(idlv);
  return metier::ChargeListeTypee<trace>(
      base,
      L"SELECT * FROM vuetrace WHERE vuetrace.lv_id = " + n +
          L"\nUNION ALL\nSELECT * FROM vuetracecreation WHERE vuetracecreation.lv_id = " + n +
          L"\nUNION ALL\nSELECT * FROM vuetraceimpression WHERE vuetraceimpression.lv_id = " + n +
          L"\nUNION ALL\nSELECT * FROM vuetracecloture WHERE vuetracecloture.lv_id = " + n +
          L" ORDER BY conteneur_numero ASC, date DESC",
      nullptr);
}

void trace::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  Variant const& situation = champs[L"situation"];
  std::wstring const justification = champs[L"justification"].Chaine();
  wchar_t const* image = L"conteneur_livraisonpb";
  // A null situation is tested first, so it gives "conteneur_pasdetraces" whatever the
  // justification. Any case no branch matches keeps "conteneur_livraisonpb".
  if (situation == Variant::VARNUL()) {
    image = L"conteneur_pasdetraces";
  } else if (situation.Chaine() + justification == L"LIVCFM") {
    image = L"conteneur_livré";
  } else if (justification == L"CFM") {
    image = L"conteneur_livraisonencours";
  }
  champs[L"suiviimage"] = Variant(image);
}

std::wstring trace::Label() const {
  return get(L"date").Chaine() + L" " + get(L"situation").Chaine() + get(L"justification").Chaine();
}

std::wstring trace::NomType() const { return L"trace"; }

}  // namespace zyl::dossan
