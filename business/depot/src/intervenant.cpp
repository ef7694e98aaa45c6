/*
 * Loads the intervenant rows as typed objects, labelled by nom1. Liste keeps only those whose
 * qualifiant is 'DP' and that no soustraitance row names.
 */
#include "zyl/dossan/intervenant.h"

#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

intervenant::intervenant(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

intervenant::~intervenant() = default;

std::vector<boost::shared_ptr<intervenant>> intervenant::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  // A row named as either idemetteur or idrecepteur of a soustraitance row is left out, and the
  // rest come sorted by nom1.
  return metier::ChargeListeTypee<intervenant>(
      base,
      L"SELECT * FROM intervenant"
      L"\nWHERE qualifiant = 'DP'"
      L"\nAND NOT EXISTS (SELECT * FROM soustraitance WHERE soustraitance.idemetteur = intervenant.id OR "
      L"soustraitance.idrecepteur = intervenant.id)"
      L"\nORDER BY nom1",
      nullptr);
}

std::wstring intervenant::Label() const { return get(L"nom1").Chaine(); }

std::wstring intervenant::NomType() const { return L"intervenant"; }

}  // namespace zyl::dossan
