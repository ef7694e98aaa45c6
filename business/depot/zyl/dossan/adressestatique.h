// Frozen addresses: rows of table "adressestatique", one fixed copy of the
// twelve texts a consignment note shows for one of its addresses. Equal
// texts share one row; rows are never changed or deleted, so a note keeps
// its addresses whatever later happens to the parties' addresses.
//
// id finds or creates the row of exactly those texts. The callers (the
// note creation and the imports) pass the twelve texts already escaped by
// the connection; id writes them between apostrophes as they are, on the
// caller's connection and in its transaction if any:
//   INSERT INTO adressestatique(...) VALUES(...) ON CONFLICT (<the twelve
//   columns>) DO NOTHING;
//   SELECT id FROM adressestatique WHERE nom = ... AND libelle = ...;
//
// The first line of a French address (country exactly "fr") of 39
// characters or more, counted as received, goes through the database's
// normaliser (ban.normalizedline), then is cut to the width of the column
// "ligne1". Any other country keeps its line; when it is wider than the
// column it is cut to it, with an ATTENTION line naming the address (the
// server would refuse it whole). Errors of the connection pass through; a
// lookup without a row throws except::ZYLException ("Erreur", "Adresse
// figée introuvable après insertion").
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::dossan {

class adressestatique {
 public:
  adressestatique() = delete;

  static int id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring const& nom,
                std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                std::wstring const& ligne4, std::wstring const& codepostal, std::wstring const& ville,
                std::wstring const& pays, std::wstring const& tag, std::wstring const& telephone,
                std::wstring const& libelle);
};

}  // namespace zyl::dossan
