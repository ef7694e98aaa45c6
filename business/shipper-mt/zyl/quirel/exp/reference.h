// A free-text reference of a handling unit: one row of exp.reference
// ("id", "idum", "libelle"). A unit may carry any number of them; the
// grouping insert of transport orders writes them too. Written only
// through the static operations here. Nothing is caught: database errors
// reach the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class reference : public metier::Objet {
 public:
  reference(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);

  // The reference's text.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // The references of one unit, in the server's order.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idum);
  // Adds one reference, stored as given (no trimming, no check against the
  // unit's other references).
  static void ajoute(boost::shared_ptr<bd::Sgbd> const& base, int idum, std::wstring const& libelle);
  // Deletes the listed references by their "id" (any object with a whole
  // number there); a field "id" that is not one throws
  // except::VariantException before anything is sent. Nothing is sent for
  // an empty list.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& references);
};

}  // namespace zyl::quirel::exp
