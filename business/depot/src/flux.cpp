/*
 * Reads and writes the flows of a tiers as Objet rows. Liste loads them from the view vueflux,
 * optionally sorted. insert, update and erase each send one SQL statement built from the object's
 * libelle, impression and, on insert only, idexpediteur. Texts are quoted through sql::texte, and
 * update and erase take the row id from bd::IdPourEcriture, told the table and the operation.
 */
#include "zyl/dossan/flux.h"

#include <sstream>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/entiersql.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

flux::flux(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

flux::~flux() = default;

std::vector<boost::shared_ptr<flux>> flux::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers,
                                                 metier::tri::ClesTri const& tri) {
  std::wostringstream requete;
  requete << L"SELECT * FROM vueflux WHERE idtiers = " << idtiers;
  // An empty list of sort keys leaves the order to the database.
  if (!tri.empty()) requete << L"\nORDER BY " << tri;
  requete << L";";
  return metier::ChargeListeTypee<flux>(base, requete.str(), nullptr);
}

int flux::insert() {
  bd::Sgbd& base = *getBase();
  std::wstring const expediteur = bd::LitteralEntier(get(L"idexpediteur"));
  base.ExecSQL(L"INSERT INTO flux(libelle, impression, idexpediteur)\nVALUES(" +
               sql::texte(base, get(L"libelle").Chaine()) + L", " + sql::texte(base, get(L"impression").Chaine()) +
               L", " + expediteur + L");\n");
  // Returns 0 whatever id the new row got.
  return 0;
}

void flux::update() {
  bd::Sgbd& base = *getBase();
  std::wstring const id = bd::IdPourEcriture(*this, L"flux", L"update");
  base.ExecSQL(L"UPDATE flux SET libelle = " + sql::texte(base, get(L"libelle").Chaine()) +
               L", impression = " + sql::texte(base, get(L"impression").Chaine()) + L"\nWHERE id = " + id + L";");
}

void flux::erase() {
  getBase()->ExecSQL(L"DELETE FROM flux WHERE id = " + bd::IdPourEcriture(*this, L"flux", L"erase") + L";");
}

std::wstring flux::Label() const { return get(L"libelle").Chaine(); }

std::wstring flux::NomType() const { return L"flux"; }

}  // namespace zyl::dossan
