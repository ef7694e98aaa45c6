#include "sql.h"

#include "zyl/bd/entiersql.h"

namespace zyl::quirel {

std::wstring listeIds(metier::ListeObjets const& objets) {
  std::wstring liste;
  for (auto const& objet : objets) {
    if (!liste.empty()) liste += L", ";
    liste += bd::LitteralEntier(objet->get(L"id"));
  }
  return liste;
}

std::wstring texteSQL(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

}  // namespace zyl::quirel
