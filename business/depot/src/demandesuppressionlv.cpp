/*
 * Handles requests to delete lv rows. They are listed from vuedemandesuppressionlv, sorted by the
 * given keys. Accepting a batch deletes the lv rows themselves, while refusing it deletes only the
 * matching requests. Each loaded request also gets a weight converted to kilograms.
 */
#include "zyl/dossan/demandesuppressionlv.h"

#include "pages.h"
#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

demandesuppressionlv::demandesuppressionlv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau)
    : Objet(base, nouveau) {}

demandesuppressionlv::~demandesuppressionlv() = default;

std::vector<boost::shared_ptr<demandesuppressionlv>> demandesuppressionlv::Liste(
    boost::shared_ptr<bd::Sgbd> const& base, metier::tri::ClesTri const& tri) {
  std::wstring requete = L"SELECT * FROM vuedemandesuppressionlv";
  if (!tri.empty()) requete += L"\nORDER BY " + pages::cles(tri);
  return metier::ChargeListeTypee<demandesuppressionlv>(base, requete + L";", nullptr);
}

void demandesuppressionlv::Accepter(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& idlvs) {
  // An empty set returns before any SQL is built, since "IN ()" is not valid SQL. Refuser does the
  // same.
  if (idlvs.empty()) return;
  base->ExecSQL(L"DELETE FROM lv WHERE id IN (" + sql::ids(idlvs) + L");");
}

void demandesuppressionlv::Refuser(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& idlvs) {
  if (idlvs.empty()) return;
  base->ExecSQL(L"DELETE FROM demandesuppressionlv WHERE idlv IN (" + sql::ids(idlvs) + L");");
}

void demandesuppressionlv::CreeChampsCalcules() {
  // The base fields are computed first, so that poidstotal is in place before poidstotalenkg is
  // derived from it.
  Objet::CreeChampsCalcules();
  champs[L"poidstotalenkg"] = metier::PoidsEnKg(champs[L"poidstotal"]);
}

std::wstring demandesuppressionlv::Label() const { return get(L"numero").Chaine(); }

std::wstring demandesuppressionlv::NomType() const { return L""; }

}  // namespace zyl::dossan
