// A city of a round's city list: one row of table tournee.ville (id,
// codepostal, ville, ...). The system only reads cities and their links.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class ville : public metier::Objet {
 public:
  ville(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~ville() override;

  // The cities of the round in that slot, by postcode and city. A search
  // text, when not empty, keeps the cities whose "postcode city" holds it
  // without regard to case; "%" and "_" in it stay wildcards. The slot and
  // the text are escaped.
  static std::vector<boost::shared_ptr<ville>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtournee,
                                                     std::wstring const& plage, std::wstring const& recherche);

  // Postcode, a blank, city.
  std::wstring Label() const override;
  // "ville".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
