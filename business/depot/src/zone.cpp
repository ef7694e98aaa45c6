/*
 * Lists the zones of one round for one closing slot, with an optional accent-insensitive search
 * over the whole address. Label builds a readable zone line whose parts appear only when filled.
 */
#include "zyl/dossan/zone.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

zone::zone(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

zone::~zone() = default;

std::vector<boost::shared_ptr<zone>> zone::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtournee,
                                                 std::wstring const& plage, std::wstring const& recherche) {
  std::wstring requete =
      L"SELECT tournee.zone.* FROM tournee.zonetournee"
      L"\nJOIN tournee.zone ON zone.id = zonetournee.idzone"
      L"\nWHERE idtournee = " +
      std::to_wstring(idtournee) + L"\n AND plagecloture = '" + base->EchappeChaine(plage) + L"'";
  // The search joins country, department, postal code, city, number and street, and strips accents
  // on both sides. In PostgreSQL a NULL in any joined column makes the whole text NULL, so such a
  // row never matches.
  if (!recherche.empty()) {
    requete +=
        L"\nAND pays || ' ' || departement || ' ' || codepostal || ' ' || UNACCENT(ville) || ' ' || numero || ' ' "
        L"|| UNACCENT(rue)  ILIKE UNACCENT('%" +
        bd::MotifLike(*base, recherche) + L"%')";
  }
  requete += L"\nORDER BY departement, codepostal, ville, rue, numero;";
  return metier::ChargeListeTypee<zone>(base, requete, nullptr);
}

// The label prefers the department over the country. For example, department "69", postal code
// "69007", city "LYON", number "3" and street "RUE X" give "Dpt : 69 - 69007 LYON, 3 RUE X".
// Country "fr", city "LYON" and no street give "fr LYON".
std::wstring zone::Label() const {
  std::wstring const departement = get(L"departement").Chaine();
  std::wstring label = departement.empty() ? get(L"pays").Chaine() : L"Dpt : " + departement;
  std::wstring const codepostal = get(L"codepostal").Chaine();
  if (!codepostal.empty()) label += L" - " + codepostal;
  label += L" " + get(L"ville").Chaine();
  std::wstring const rue = get(L"rue").Chaine();
  if (!rue.empty()) {
    std::wstring const numero = get(L"numero").Chaine();
    // The number is shown only together with a street, and is dropped when the street is empty.
    label += L", " + (numero.empty() ? rue : numero + L" " + rue);
  }
  return label;
}

std::wstring zone::NomType() const { return L"zone"; }

}  // namespace zyl::dossan
