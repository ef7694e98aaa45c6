#include "zyl/dossan/tournee.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/tri/OrdreSQL.h"

namespace zyl::dossan {

tournee::tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tournee::~tournee() = default;

std::wstring tournee::typeToWstring(Type type) {
  switch (type) {
    case Livraison:
      return L"Livraison";
    case Enlevement:
      return L"Enlèvement";
  }
  return {};
}

std::vector<boost::shared_ptr<tournee>> tournee::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       std::wstring const& ordre) {
  metier::tri::VerifieOrdre(ordre);
  // A blank order is a valid empty list: no ORDER BY rather than a broken one.
  bool const sansOrdre = boost::algorithm::all(ordre, boost::algorithm::is_space());
  return metier::ChargeListeTypee<tournee>(
      base, L"SELECT * FROM tournee.tournee" + (sansOrdre ? std::wstring() : L" ORDER BY " + ordre) + L";", nullptr);
}

std::set<std::wstring> tournee::ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type) {
  return sql::textes(*base,
                     L"SELECT DISTINCT nom FROM tournee.tournee WHERE tournee.type = " +
                         sql::texte(*base, typeToWstring(type)) + L"::tournee.type ORDER BY nom;",
                     L"nom");
}

std::set<std::wstring> tournee::ListePlages(boost::shared_ptr<bd::Sgbd> const& base, int idtournee) {
  return sql::textes(*base,
                     L"SELECT DISTINCT plagecloture FROM tournee.zonetournee WHERE idtournee = " +
                         std::to_wstring(idtournee) + L" ORDER BY plagecloture;",
                     L"plagecloture");
}

std::set<std::wstring> tournee::ListeGroupe(boost::shared_ptr<bd::Sgbd> const& base) {
  return sql::textes(*base, L"SELECT DISTINCT groupe FROM tournee.tournee ORDER BY groupe;", L"groupe");
}

std::wstring tournee::Label() const {
  std::wstring label = get(L"nom").Chaine();
  for (wchar_t const* champ : {L"groupe", L"type"}) {
    std::wstring const texte = get(champ).Chaine();
    if (!texte.empty()) label += L" - " + texte;
  }
  return label;
}

std::wstring tournee::NomType() const { return L"tournee"; }

int tournee::insert() {
  bd::Sgbd& base = *getBase();
  bool const avecGroupe = !get(L"groupe").Chaine().empty();
  std::wstring requete = L"INSERT INTO tournee.tournee (nom";
  if (avecGroupe) requete += L", groupe";
  requete += L", type) VALUES (" + get(L"nom").SQL();
  if (avecGroupe) requete += L", " + get(L"groupe").SQL();
  requete += L", " + get(L"type").SQL() + L"::tournee.type) RETURNING id;";
  auto const vue = base.OpenSQL(requete);
  if (vue->NombreLignes() == 0) return 0;
  vue->Premier();
  return static_cast<int>(bd::EntierSQL(vue->ValeurColonne(L"id")));
}

void tournee::update() {
  std::wstring const id = bd::LitteralEntier(get(L"id"));
  getBase()->ExecSQL(L"UPDATE tournee.tournee SET nom = " + get(L"nom").SQL() + L", groupe = " +
                     get(L"groupe").SQL() + L", type = " + get(L"type").SQL() + L"::tournee.type WHERE id = " + id +
                     L";");
}

void tournee::erase() {
  getBase()->ExecSQL(L"DELETE FROM tournee.tournee WHERE id = " + bd::LitteralEntier(get(L"id")) + L";");
}

}  // namespace zyl::dossan
