/*
 * Lists consignments for a paged screen. Liste turns the filters into one set of WHERE conditions,
 * counts distinct batches with them over lv joined to expediteur, then loads one page of
 * vueconsignation with the same conditions, sort, limit and offset. CreeChampsCalcules adds the
 * total weight in kg to the fields the base class computes.
 */
#include "zyl/dossan/consignation.h"

#include "pages.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

consignation::consignation(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

consignation::~consignation() = default;

std::vector<boost::shared_ptr<consignation>> consignation::Liste(
    boost::shared_ptr<bd::Sgbd> const& base, int& nombre, datetime const& debut, datetime const& fin,
    std::wstring const& expediteur, std::wstring const& numero, std::wstring const& type,
    bool avecRapportConsignation, unsigned long long limite, unsigned long long decalage,
    metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  // The same conditions serve the count over "lv JOIN expediteur" and the
  // page over the view: every column resolves on both sides.
  std::vector<std::wstring> c;
  // Both dates give an inclusive BETWEEN, one date gives an open-ended comparison, and neither
  // gives no date condition.
  if (!debut.EstNulle() && !fin.EstNulle()) {
    c.push_back(L"datecloture BETWEEN " + debut.PourSQL() + L" AND " + fin.PourSQL());
  } else if (!debut.EstNulle()) {
    c.push_back(L"datecloture >= " + debut.PourSQL());
  } else if (!fin.EstNulle()) {
    c.push_back(L"datecloture <= " + fin.PourSQL());
  }
  // Sender name and number match as case-insensitive substrings.
  if (!expediteur.empty()) c.push_back(L"LOWER(nomcomplet) LIKE LOWER('%" + bd::MotifLike(sgbd, expediteur) + L"%')");
  if (!numero.empty()) c.push_back(L"LOWER(numero) LIKE LOWER('%" + bd::MotifLike(sgbd, numero) + L"%')");
  if (!type.empty()) c.push_back(L"type = '" + sgbd.EchappeChaine(type) + L"'");
  if (avecRapportConsignation) c.push_back(L"rapportconsignation = true");
  std::wstring const where = pages::where(c);

  // nombre gets the count of distinct numerolot over every matching row, whatever limite and
  // decalage are.
  auto const total = pages::uneLigne(sgbd, L"SELECT COUNT(DISTINCT numerolot) nbconsignations FROM lv"
                                           L"\nJOIN expediteur ON expediteur.idtiers = lv.idexpediteur" +
                                               where + L";");
  nombre = static_cast<int>(pages::total(*total, L"nbconsignations"));

  std::wstring requete = L"SELECT * FROM vueconsignation" + where;
  if (!tri.empty()) requete += L"\nORDER BY " + pages::cles(tri);
  return metier::ChargeListeTypee<consignation>(base, requete + pages::page(limite, decalage) + L";", nullptr);
}

void consignation::CreeChampsCalcules() {
  Objet::CreeChampsCalcules();
  // Runs after the base class so its computed fields are already in place.
  champs[L"poidstotalenkg"] = metier::PoidsEnKg(champs[L"poidstotal"]);
}

std::wstring consignation::Label() const { return get(L"numero").Chaine(); }

std::wstring consignation::NomType() const { return L"consignation"; }

}  // namespace zyl::dossan
