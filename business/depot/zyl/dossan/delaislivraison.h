// One kind of delivery delay, a value of the database enumeration
// delaislivraison.delaislivraison ('J+1', 'J+2'...), in its one field
// "delaislivraison": what the note search by delivery delay takes.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class delaislivraison : public metier::Objet {
 public:
  delaislivraison(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~delaislivraison() override;

  // Every value of the enumeration, in its own order without an ORDER BY
  // text. The text goes into the statement as it stands, so it must be a
  // sort list ("delaislivraison DESC"): anything else throws
  // except::ZYLException ("Erreur", "Clé de tri invalide : " + text) before
  // anything is sent.
  static std::vector<boost::shared_ptr<delaislivraison>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                               std::wstring const& ordre);

  // Field "delaislivraison".
  std::wstring Label() const override;
  // "delaislivraison".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
