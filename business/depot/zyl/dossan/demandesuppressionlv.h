// A sender's request to delete one of its closed notes, one row of the
// view "vuedemandesuppressionlv" (idlv, motif, datedemande and the note's
// numero, poidstotal...). The depot accepts requests, which deletes the
// notes, or refuses them, which deletes the requests.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class demandesuppressionlv : public metier::Objet {
 public:
  demandesuppressionlv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~demandesuppressionlv() override;

  // The pending requests.
  static std::vector<boost::shared_ptr<demandesuppressionlv>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                    metier::tri::ClesTri const& tri);
  // Deletes the notes (DELETE FROM lv): the database takes their parcels,
  // references, options, requests and dispute steps with them. An empty
  // set sends nothing.
  static void Accepter(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& idlvs);
  // Deletes the requests of the notes; the notes stay. An empty set sends
  // nothing.
  static void Refuser(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& idlvs);

  // "poidstotalenkg": the note's weight in kilograms with its unit.
  void CreeChampsCalcules() override;
  // Field "numero".
  std::wstring Label() const override;
  // The empty text.
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
