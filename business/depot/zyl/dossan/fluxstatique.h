// Frozen flows: rows of table "fluxstatique", the label and the printing
// place of a flow as a consignment note keeps them whatever later happens
// to the sender's live flow. Rows are never changed or deleted.
//
// id finds or creates the row of exactly that label and place, on the
// caller's connection and in its transaction if any. The texts are passed
// plain; id escapes them:
//   SELECT id FROM fluxstatique WHERE libelle = '...' AND impression = '...';
//   INSERT INTO fluxstatique(libelle, impression) VALUES('...', '...')
//   ON CONFLICT DO NOTHING;
//   SELECT ... (again)
// Two connections creating one flow at once leave one row (the pair is
// unique). A second lookup without a row throws except::ZYLException
// ("Erreur", "Flux figé introuvable après insertion"); errors of the
// connection pass through.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::dossan {

class fluxstatique {
 public:
  fluxstatique() = delete;

  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& libelle, std::wstring const& impression);
};

}  // namespace zyl::dossan
