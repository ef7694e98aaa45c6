/*
 * Handles a customer's delivery sites. insert adds an address and then a site tied to idclient in
 * one batch, and update renames the site and rewrites its address in two statements. Liste loads a
 * customer's sites from ihm.vuesite_client.
 */
#include "zyl/quirel/ihm/siteclient.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"

namespace zyl::quirel::ihm {

siteclient::siteclient(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : base::site(base, nouveau) {}

siteclient::~siteclient() = default;

std::wstring siteclient::Label() const {
  std::wstring label = get(L"nom").Chaine();
  // defaut is read only when present, so objects without it show the bare name.
  if (champExiste(L"defaut") && get(L"defaut").Booleen()) label += L" (par défaut)";
  return label;
}

std::wstring siteclient::NomType() const { return L"siteclient"; }

int siteclient::insert() {
  // The address goes first so that currval('base.adresse_id_seq') in the site insert names it.
  // idclient is written as an integer literal, and 0 is always returned.
  bd::Sgbd& sgbd = *getBase();
  sgbd.ExecSQL(
      L"INSERT INTO ihm.adresse_site(nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom, "
      L"contact_telephone, contact_email) VALUES(" +
      valeursAdresse(*this) + L");\nINSERT INTO ihm.site_client(nom, idadresse, idclient) VALUES(" +
      texteSQL(sgbd, get(L"nom").Chaine()) + L", currval('base.adresse_id_seq'), " +
      bd::LitteralEntier(get(L"idclient")) + L");\n");
  return 0;
}

void siteclient::update() {
  bd::Sgbd& sgbd = *getBase();
  std::wstring const quoi = L"Site " + get(L"nom").Chaine();
  std::wstring const id = identifiantSQL(*this, L"id", quoi);
  // The site and its address are separate rows, so both ids are needed.
  std::wstring const idadresse = identifiantSQL(*this, L"idadresse", quoi);
  sgbd.ExecSQL(L"UPDATE base.site SET nom = " + texteSQL(sgbd, get(L"nom").Chaine()) + L" WHERE id = " + id +
               L";\nUPDATE base.adresse SET " + affectationsAdresse(*this) + L" WHERE id = " + idadresse + L";");
}

metier::ListeObjets siteclient::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idclient) {
  // No ORDER BY is given, so the order is whatever the query returns.
  return metier::ChargeListe<siteclient>(
      base, L"SELECT * FROM ihm.vuesite_client WHERE idclient = " + std::to_wstring(idclient), nullptr);
}

}  // namespace zyl::quirel::ihm
