// Frozen addresses: rows of table "adressestatique", one fixed copy of the
// twelve texts a consignment note shows for its sending or its delivery
// address. Equal texts share one row; rows are never changed or deleted,
// so a note keeps its addresses whatever later happens to the sender's
// addresses or to the address book.
//
// id finds or creates the row of exactly those texts. The callers pass the
// twelve texts already escaped by the connection (the note insertion and
// the parcel import); id writes them between apostrophes as they are.
//
// The first line of a French address (country exactly "fr") of 39
// characters or more, counted as received, goes through the database's
// normaliser (ban.normalizedline), then is cut to the width of the column
// "ligne1". Any other country keeps its line; when it is wider than the
// column it is cut to it, with an ATTENTION line naming the address (the
// server would refuse it whole). The other eleven texts are written as
// received.
//
// Statements, on the caller's connection and in its transaction if any:
//   INSERT INTO adressestatique(...) VALUES(...) ON CONFLICT (<the twelve
//   columns>) DO NOTHING;
//   SELECT id FROM adressestatique WHERE nom = ... AND reference = ...;
// Errors of the connection pass through. A lookup without a row throws
// except::ZYLException ("Erreur", "Adresse figée introuvable après
// insertion").
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/adresses.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin {

class adressestatique {
 public:
  adressestatique() = delete;

  // The id of the frozen address of these texts (escaped, see above).
  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring const& nom,
                std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                std::wstring const& ligne4, std::wstring const& codepostal, std::wstring const& ville,
                std::wstring const& pays, std::wstring const& tag, std::wstring const& telephone,
                std::wstring const& libelle);

  // The normalisation rule of the frozen addresses and of the address book
  // (clear texts): a line of fewer than 39 characters is returned as it is,
  // without a query; a longer one is the database normaliser's answer.
  static std::wstring normaliseLigne(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ligne);

  // The length from which a line goes to the normaliser.
  static constexpr std::size_t SeuilNormalisation = metier::adresses::SeuilNormalisation;
};

}  // namespace zyl::bavrin
