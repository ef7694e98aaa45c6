/*
 * Handles rows of exp.reference, each a libelle tied to an idum. Liste loads the rows of one idum,
 * ajoute inserts one row with its text passed through texteSQL, and eraseListe deletes the rows of
 * the given objects by id. Each function builds its SQL text and runs it on the connection it is
 * given.
 */
#include "zyl/quirel/exp/reference.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"

namespace zyl::quirel::exp {

reference::reference(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

std::wstring reference::Label() const { return get(L"libelle").Chaine(); }

std::wstring reference::NomType() const { return L"exp.reference"; }

metier::ListeObjets reference::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idum) {
  return metier::ChargeListe<reference>(
      base, L"SELECT * FROM exp.reference WHERE idum = " + std::to_wstring(idum) + L";", nullptr);
}

void reference::ajoute(boost::shared_ptr<bd::Sgbd> const& base, int idum, std::wstring const& libelle) {
  base->ExecSQL(L"\nINSERT INTO exp.reference(idum, libelle) VALUES(" + std::to_wstring(idum) + L", " +
                texteSQL(*base, libelle) + L");");
}

void reference::eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& references) {
  // An empty list returns at once, since "IN ()" would not be valid SQL.
  if (references.empty()) return;
  base->ExecSQL(L"DELETE FROM exp.reference WHERE id IN (" +
                bd::ListeIdsPourEcriture(references, L"reference", L"eraseListe") + L");");
}

}  // namespace zyl::quirel::exp
