/*
 * A shipper site: a base::site under the type name "siteexpediteur", listed from the view
 * ihm.vuesite_expediteur.
 */
#include "zyl/quirel/ihm/siteexpediteur.h"

namespace zyl::quirel::ihm {

siteexpediteur::siteexpediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : base::site(base, nouveau) {}

siteexpediteur::~siteexpediteur() = default;

std::wstring siteexpediteur::NomType() const { return L"siteexpediteur"; }

metier::ListeObjets siteexpediteur::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  // The query has no ORDER BY, so the sites come in whatever order the database returns them.
  return metier::ChargeListe<siteexpediteur>(base, L"SELECT * FROM ihm.vuesite_expediteur", nullptr);
}

}  // namespace zyl::quirel::ihm
