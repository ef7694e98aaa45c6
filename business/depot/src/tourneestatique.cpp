#include "zyl/dossan/tourneestatique.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::dossan {

tourneestatique::tourneestatique(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

tourneestatique::~tourneestatique() = default;

int tourneestatique::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom, Type type) {
  std::wstring const nomSQL = sql::texte(*base, nom);
  std::wstring const typeSQL = L"'" + typeToWstring(type) + L"'::tournee.type";
  base->ExecSQL(L"INSERT INTO tourneestatique(nom, type) VALUES(" + nomSQL + L", " + typeSQL +
                L") ON CONFLICT DO NOTHING;");
  auto const vue =
      base->OpenSQL(L"SELECT id FROM tourneestatique WHERE nom = " + nomSQL + L" AND type = " + typeSQL + L";");
  if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", L"Tournée figée introuvable après insertion", L"");
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

std::wstring tourneestatique::typeToWstring(Type type) {
  switch (type) {
    case Livraison:
      return L"Livraison";
    case Enlevement:
      return L"Enlèvement";
  }
  return {};
}

std::wstring tourneestatique::Label() const { return get(L"nom").Chaine(); }

std::wstring tourneestatique::NomType() const { return L"tourneestatique"; }

}  // namespace zyl::dossan
