// The addresses that shipments name, shared rows of exp.adresse: one row per
// distinct set of eleven texts, compared by SQL equality (case, accents and
// blanks count; a NULL column never matches, so the rows written here hold
// empty texts, never NULL).
//
// Runs on the given connection, in the caller's transaction if any.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class adresse {
 public:
  adresse() = delete;

  // The id of the row holding exactly these texts: looked up, inserted when
  // missing under a lock on its texts held to the end of the transaction
  // (two sessions insert it once), then looked up again. Throws
  // except::ZYLException ("Erreur", "Adresse introuvable après insertion")
  // when the inserted row cannot be found again (the database changed the
  // texts); database errors reach the caller as except::BDException.
  static int insertOrSelect(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom,
                            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
                            std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays,
                            std::wstring const& tag, std::wstring const& contact_nom,
                            std::wstring const& contact_telephone, std::wstring const& contact_email);
};

}  // namespace zyl::quirel::exp
