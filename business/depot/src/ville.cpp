/*
 * Lists the cities of one round for one closing slot, optionally narrowed by a search text, sorted
 * by postal code then name. Label shows a city as its postal code and name.
 */
#include "zyl/dossan/ville.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

ville::ville(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

ville::~ville() = default;

std::vector<boost::shared_ptr<ville>> ville::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtournee,
                                                   std::wstring const& plage, std::wstring const& recherche) {
  // The integer id goes in bare, while the slot text is escaped by the connection before being
  // quoted.
  std::wstring requete =
      L"SELECT tournee.ville.* FROM tournee.villetournee"
      L"\nJOIN tournee.ville ON ville.id = villetournee.idville"
      L"\nWHERE idtournee = " +
      std::to_wstring(idtournee) + L"\n AND plagecloture = '" + base->EchappeChaine(plage) + L"'";
  // An empty search adds no filter. Otherwise the text passes through bd::MotifLike and is wrapped
  // in %, so "007 LY" matches "69007 LYON" without regard to case.
  if (!recherche.empty()) {
    requete += L"\nAND codepostal || ' ' || ville ILIKE '%" + bd::MotifLike(*base, recherche) + L"%'";
  }
  requete += L"\nORDER BY codepostal, ville;";
  return metier::ChargeListeTypee<ville>(base, requete, nullptr);
}

std::wstring ville::Label() const { return get(L"codepostal").Chaine() + L" " + get(L"ville").Chaine(); }

std::wstring ville::NomType() const { return L"ville"; }

}  // namespace zyl::dossan
