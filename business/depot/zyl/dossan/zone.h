// A place served by rounds: one row of table tournee.zone (id, pays,
// departement, codepostal, ville, rue, numero), at the grain of its last
// non-empty part; the parts below the grain are empty texts. Zones are
// written only through tournee::AjouteZone and never changed or deleted:
// insert, update and erase are Objet's, which do nothing.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class zone : public metier::Objet {
 public:
  // A zone to hand over to another round (tournee::reaffecteZone): the
  // receiving round (its field id), rows of the zone view holding the zone
  // (only the first is read, its field zone_id) and the slot of the new
  // link. The caller builds and keeps it.
  struct zoneAReaffecter {
    boost::shared_ptr<metier::Objet> tournee;
    std::vector<boost::shared_ptr<metier::Objet>> zones;
    std::wstring plage;
  };

  zone(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~zone() override;

  // The zones the round serves in that slot, by department, postcode, city,
  // street and number. A search text, when not empty, keeps the zones whose
  // six parts joined by blanks hold it, without regard to case nor to the
  // accents of the city, the street and the text; "%" and "_" in it stay
  // wildcards. The slot and the text are escaped.
  static std::vector<boost::shared_ptr<zone>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtournee,
                                                    std::wstring const& plage, std::wstring const& recherche);

  // "FR - 69003 LYON, 12 RUE DE LA REPUBLIQUE": the country, or
  // "Dpt : " and the department when there is one; " - " and the postcode
  // when there is one; a blank and the city (the blank even without a
  // city); ", " [number and a blank] street when there is a street.
  std::wstring Label() const override;
  // "zone".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
