// One of the shipper's own sites (ihm.site_expediteur, read through
// ihm.vuesite_expediteur): a base::site that is only listed. The parcel
// import takes the first of the list as the sender of the parcels whose
// rows leave the sender out. Like a plain site it cannot be inserted; its
// update and erase are the site's.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/quirel/base/site.h"

namespace zyl::quirel::ihm {

class siteexpediteur : public base::site {
 public:
  ~siteexpediteur() override;

  // "siteexpediteur".
  std::wstring NomType() const override;

  // Every shipper site, in the order of the view (not fixed); empty when
  // there is none.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base);

 private:
  // Shipper sites are made only by their list.
  siteexpediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  friend metier::ListeObjets metier::ChargeListe<siteexpediteur>(boost::shared_ptr<bd::Sgbd>, std::wstring,
                                                                 observateur*);
};

}  // namespace zyl::quirel::ihm
