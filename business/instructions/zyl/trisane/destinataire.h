// A consignee of senders, read-only: one frozen address (a row of
// adressestatique, every column a field, "id" its key) found on the notes
// of a set of senders. A note's consignee is its shipping address when its
// frozen flow is labelled exactly "Enlèvement" (a pickup), its delivery
// address otherwise. Nothing of this class writes to the database.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::trisane {

class destinataire : public metier::Objet {
 public:
  destinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~destinataire() override;

  // The distinct consignee addresses of the notes of those senders (empty:
  // every sender), by name; one row per address however many notes use it.
  // Errors of the query reach the caller unchanged.
  static std::vector<boost::shared_ptr<destinataire>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                            std::vector<int> expediteurs);

  // nom, ", " and ville.
  std::wstring Label() const override;
  // The empty text.
  std::wstring NomType() const override;
};

}  // namespace zyl::trisane
