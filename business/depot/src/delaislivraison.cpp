#include "zyl/dossan/delaislivraison.h"

#include <boost/algorithm/string/trim.hpp>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/tri/OrdreSQL.h"

namespace zyl::dossan {

delaislivraison::delaislivraison(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

delaislivraison::~delaislivraison() = default;

std::vector<boost::shared_ptr<delaislivraison>> delaislivraison::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                       std::wstring const& ordre) {
  metier::tri::VerifieOrdre(ordre);
  std::wstring requete = L"SELECT unnest(enum_range(null, null::delaislivraison.delaislivraison)) AS delaislivraison";
  // A blank text is an empty sort list: no ORDER BY.
  if (!boost::algorithm::trim_copy(ordre).empty()) requete += L" ORDER BY " + ordre;
  return metier::ChargeListeTypee<delaislivraison>(base, requete + L";", nullptr);
}

std::wstring delaislivraison::Label() const { return get(L"delaislivraison").Chaine(); }

std::wstring delaislivraison::NomType() const { return L"delaislivraison"; }

}  // namespace zyl::dossan
