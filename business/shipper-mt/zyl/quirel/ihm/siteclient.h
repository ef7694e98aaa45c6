// A customer's site (ihm.site_client, read through ihm.vuesite_client): a
// site of base::site that belongs to one customer ("idclient"), one site of
// each customer being its default ("defaut", from the customer's
// "idsiteclientdefaut"). Its address is a row of ihm.adresse_site, which is
// also the row of the same id in base.adresse.
//
// Writes go to the object's connection in one script per operation, in the
// caller's transaction if any; neither insert nor update validates first.
// Texts are escaped and quoted, absent fields written as empty texts; ids
// are read as whole numbers (see base::site). Database errors reach the
// caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/quirel/base/site.h"

namespace zyl::quirel::ihm {

class siteclient : public base::site {
 public:
  siteclient(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~siteclient() override;

  // "nom", followed by " (par défaut)" for the customer's default site.
  std::wstring Label() const override;
  // "siteclient".
  std::wstring NomType() const override;
  // Stores a new site and its address for the customer "idclient" (0 when
  // absent, which the database refuses); the customer's default site is
  // unchanged. Returns 0; the object gets no id.
  int insert() override;
  // Writes the site's name and every column of its address (absent contacts
  // become empty texts), both or neither.
  void update() override;

  // The sites of one customer, in the order of the view.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idclient);
};

}  // namespace zyl::quirel::ihm
