// The shared postal addresses of the multi-carrier database (base.adresse).
// Every site points at one row; a row that no site points at is a free
// address. The static operations hand out the id of an address derived from
// a site or from given texts; an object of the class is one address whose
// fields are named after the columns ("nom", "ligne1" ... "contact_email").
//
// The statements name the tables "adresse" and "site" without schema: the
// multi-carrier database's search path resolves them to base.adresse and
// base.site, whose child tables (the customers' and the shipper's sites and
// their addresses) take part too. Texts are escaped by the connection and
// quoted; an absent value is written as the empty text, never NULL.
//
// Nothing here opens a transaction: everything runs in the caller's, if any.
// Database errors reach the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::base {

class adresse : public metier::Objet {
 public:
  adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~adresse() override;

  // The field "nom".
  std::wstring Label() const override;
  // "base.adresse", also the table under which widths are asked.
  std::wstring NomType() const override;
  // Writes the object as a new row (the eleven text columns) and returns
  // 0; the new id is not read back and the object is left as it was.
  int insert() override;

  // Inserts a copy of the address of that site (name, lines, postcode,
  // city, country and tag; the contact columns keep their defaults) and
  // returns the new row's id: every call makes a new row. Throws
  // except::ZYLException ("Erreur", "Le site d'id <id> n'existe pas") when
  // no site has that id; nothing is then inserted.
  static int id(boost::shared_ptr<bd::Sgbd> const& base, int idsite);

  // The id of a free address holding exactly these eight texts (compared
  // with SQL equality: case, accents and blanks count, a NULL never
  // matches; the contact columns play no part), inserted when there is
  // none. Looked up, then inserted under a lock on its texts held to the
  // end of the transaction and looked up once more (two sessions insert it
  // once): when the row just inserted cannot be found (the database
  // changed the texts), throws except::ZYLException ("Erreur", "Adresse
  // introuvable après insertion").
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom,
                            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                            std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays,
                            std::wstring const& tag);
  // The same for the eight texts of the address of that site: never the
  // site's own row, which the site uses. Throws the missing-site error of
  // id when no site has that id.
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, int idsite);
};

}  // namespace zyl::quirel::base
