/*
 * Lists every value of the database enumeration delaislivraison as one object each, labelled by
 * that value. An order string, once made effective, sorts the list; when none remains, no ORDER BY
 * is added.
 */
#include "zyl/dossan/delaislivraison.h"

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/tri/OrdreSQL.h"

namespace zyl::dossan {

delaislivraison::delaislivraison(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

delaislivraison::~delaislivraison() = default;

std::vector<boost::shared_ptr<delaislivraison>> delaislivraison::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                       std::wstring const& ordre) {
  std::wstring const tri = metier::tri::OrdreEffectif(ordre);
  // enum_range over a null of the enumeration type yields all its declared values, and unnest
  // turns them into rows named delaislivraison, the field that Label reads.
  std::wstring requete = L"SELECT unnest(enum_range(null, null::delaislivraison.delaislivraison)) AS delaislivraison";
  if (!tri.empty()) requete += L" ORDER BY " + tri;
  return metier::ChargeListeTypee<delaislivraison>(base, requete + L";", nullptr);
}

std::wstring delaislivraison::Label() const { return get(L"delaislivraison").Chaine(); }

std::wstring delaislivraison::NomType() const { return L"delaislivraison"; }

}  // namespace zyl::dossan
