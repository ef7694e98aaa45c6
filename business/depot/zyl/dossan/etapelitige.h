// One step of a dispute about a note: a row of table "etapelitige" (id,
// idlv, observation, dateobservation, rapporteur), listed from the view
// "vueetapelitige" (with datecreation and reference, the note's number).
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class etapelitige : public metier::Objet {
 public:
  etapelitige(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~etapelitige() override;

  // The note's steps, the newest first when no key is given.
  static std::vector<boost::shared_ptr<etapelitige>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv,
                                                           metier::tri::ClesTri const& tri);

  // Records the step: idlv and observation, plus dateobservation and
  // rapporteur when the object has those fields (whatever their value).
  // Gives the new step's key read back, 0 when none comes back; the
  // object's own fields are left as they are.
  int insert() override;
  // Records the closing step "Fermeture du dossier litige" of the note
  // idlv, with the reporter when not empty, cut to the column's width.
  void fermer();

  // Field "reference".
  std::wstring Label() const override;
  // "etapelitige".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
