/*
 * Site objects of base.site, whose address lives in a row of adresse named by idadresse. Computed
 * fields add the full address, validation requires a name and, for a new site, an address, and
 * update rewrites both rows in one call.
 */
#include "zyl/quirel/base/site.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"

namespace zyl::quirel::base {

site::site(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

site::~site() = default;

void site::CreeChampsCalcules() {
  metier::Objet::CreeChampsCalcules();
  champs[L"adressecomplete"] = Variant(adresseComplete(*this));
}

void site::ValideContraintesMetier() const {
  exige(*this, L"nom", L"Le nom est obligatoire");
  // An existing site only needs its name; the address rules apply only to a new one.
  if (!EstNouveau()) return;
  exige(*this, L"adresse_nom", L"Le nom de l'adresse est obligatoire");
  exigeAdresse(*this);
}

std::wstring site::Label() const { return get(L"nom").Chaine(); }

std::wstring site::NomType() const { return L"site"; }

void site::update() {
  bd::Sgbd& sgbd = *getBase();
  std::wstring const quoi = L"Site " + Label();
  std::wstring const id = identifiantSQL(*this, L"id", quoi);
  std::wstring const idadresse = identifiantSQL(*this, L"idadresse", quoi);
  // Both UPDATEs go in one ExecSQL call: the site's name by id, the address's fields by idadresse.
  sgbd.ExecSQL(L"UPDATE base.site SET nom = " + texteSQL(sgbd, get(L"nom").Chaine()) + L" WHERE id = " + id +
               L";\nUPDATE adresse SET " + affectationsAdresse(*this) + L" WHERE id = " + idadresse + L";\n");
}

void site::erase() {
  getBase()->ExecSQL(L"DELETE FROM base.site WHERE id = " + identifiantSQL(*this, L"id", L"Site " + Label()));
}

}  // namespace zyl::quirel::base
