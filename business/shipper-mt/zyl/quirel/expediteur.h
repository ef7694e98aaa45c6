// The multi-carrier shipper's own settings: the key-value rows of table
// "parametres" ("cle", "valeur") as the fields of one object, read by key
// with get (keys compare without regard to case; of two keys differing
// only in case, the row read last gives the value). Never written back.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel {

class expediteur : public metier::Objet {
 public:
  expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);

  // The setting "nom": the shipper's name; empty without it.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // A setting by its key (the base's field lookup).
  using metier::Objet::get;
  // Every row of the table read into a new object; database errors reach
  // the caller as except::BDException.
  static boost::shared_ptr<expediteur> get(boost::shared_ptr<bd::Sgbd> const& base);
};

}  // namespace zyl::quirel
