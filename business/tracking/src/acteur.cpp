#include "zyl/govane/acteur.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::govane {

acteur::acteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

acteur::~acteur() = default;

std::vector<boost::shared_ptr<acteur>> acteur::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListeTypee<acteur>(base, L"SELECT * FROM acteur ORDER BY libelle ASC", nullptr);
}

namespace {

// The key of the name's row; 0 when there is none.
int cherche(bd::Sgbd& base, std::wstring const& litteral) {
  auto const vue = base.OpenSQL(L"SELECT * FROM acteurstatique WHERE nom = " + litteral + L";");
  if (vue->NombreLignes() == 0) return 0;
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace

int acteur::idActeurStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom) {
  std::wstring const litteral = sql::litteral(*base, nom);
  if (int const id = cherche(*base, litteral); id != 0) return id;
  base->ExecSQL(L"INSERT INTO acteurstatique(nom) VALUES(" + litteral + L");");
  // A key of 0 would send the original's loop round forever: one insertion
  // and one more lookup is all a sound table needs.
  if (int const id = cherche(*base, litteral); id != 0) return id;
  throw except::ZYLException(L"Erreur", L"Acteur introuvable après insertion : " + nom, L"");
}

std::wstring acteur::requeteInsertionActeurStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& nom) {
  return L"INSERT INTO acteurstatique(nom) SELECT " + sql::litteral(*base, nom) +
         L" AS nom EXCEPT SELECT nom FROM acteurstatique;";
}

std::wstring acteur::Label() const { return get(L"libelle").Chaine(); }

std::wstring acteur::NomType() const { return L"acteur"; }

}  // namespace zyl::govane
