// An address that receives a sender's non-conformity reports: one row of
// table "contactrapportnonconformite" (idexpediteur, mail), unique per
// sender and address. The address is stored as given: no check that it is
// an e-mail address, no change of case.
//
// The rows are written only by the three static operations below (and by
// the sender's creation); each sends one statement on the given
// connection, in the caller's transaction if any, the address escaped.
// Nothing is caught: a database error (renaming to an address the sender
// already has breaks the unique key) reaches the caller.
#pragma once

#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class contactrapportnonconformite : public metier::Objet {
 public:
  contactrapportnonconformite(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~contactrapportnonconformite() override;

  // Adds the address unless the sender has it already (ON CONFLICT
  // (idexpediteur, mail) DO NOTHING).
  static void Insert(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur, std::wstring const& mail);
  // Replaces the sender's address ancien by nouveau; no row changes when
  // the sender does not have ancien.
  static void updateMail(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur, std::wstring const& nouveau,
                         std::wstring const& ancien);
  // Removes the address from the sender.
  static void Supprime(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur, std::wstring const& mail);

  // Field "mail".
  std::wstring Label() const override;
  // "contactrapportnonconformite".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
