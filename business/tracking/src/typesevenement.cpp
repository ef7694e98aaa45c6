/*
 * Holds what the two event-type tables share: the visibility text, its update over a set of ids,
 * and the label.
 */
#include "typesevenement.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"

namespace zyl::govane::types {

std::wstring visibilite(int valeur) {
  if (valeur == 0) return L"Visible";
  if (valeur == 1) return L"Invisible";
  throw except::ZYLException(L"Erreur", L"Visibilité inconnue : " + std::to_wstring(valeur), L"");
}

void changeVisibilite(bd::Sgbd& base, std::wstring const& table, std::set<int> const& ids, int valeur) {
  if (ids.empty()) return;
  // An unknown valeur throws in visibilite before any statement is sent. E.g. ids {3, 7} with
  // valeur 1 set 'Invisible' on id IN (3, 7).
  std::wstring sql = L"UPDATE " + table + L" SET visibilite = '" + visibilite(valeur) + L"'\n WHERE id IN (";
  bool premier = true;
  for (int const id : ids) {
    if (!premier) sql += L", ";
    sql += std::to_wstring(id);
    premier = false;
  }
  base.ExecSQL(sql + L")");
}

std::wstring label(metier::Objet const& type) {
  return type.get(L"situation").Chaine() + type.get(L"justification").Chaine() + L" - " +
         type.get(L"libelle").Chaine();
}

}  // namespace zyl::govane::types
