/*
 * Builds the text pieces of paged list queries and runs their one-row totals query. where, cles
 * and page only return strings that a caller joins into a SELECT. uneLigne is the only function
 * here that touches the database, and total then reads a column of the row it leaves current.
 */
#include "pages.h"

#include <sstream>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::dossan::pages {

std::wstring where(std::vector<std::wstring> const& conditions) {
  std::wstring resultat;
  for (std::wstring const& condition : conditions) {
    resultat += (resultat.empty() ? L"\nWHERE " : L"\nAND ") + condition;
  }
  return resultat;
}

std::wstring cles(metier::tri::ClesTri const& tri) {
  std::wostringstream flux;
  flux << tri;
  return flux.str();
}

std::wstring page(unsigned long long limite, unsigned long long decalage) {
  // A page size of 0 drops the offset as well, so page(0, 40) gives the empty text and the query
  // is not paged at all.
  if (limite == 0) return {};
  std::wstring resultat = L" LIMIT " + std::to_wstring(limite);
  if (decalage != 0) resultat += L" OFFSET " + std::to_wstring(decalage);
  return resultat;
}

boost::shared_ptr<bd::Vue> uneLigne(bd::Sgbd& base, std::wstring const& requete) {
  boost::shared_ptr<bd::Vue> vue = base.OpenSQL(requete);
  if (vue->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
  // The cursor is moved onto the single row here, so total can read columns at once without any
  // navigation.
  vue->Premier();
  return vue;
}

long long total(bd::Vue const& vue, std::wstring const& colonne) { return vue.ValeurColonne(colonne).Entier(); }

}  // namespace zyl::dossan::pages
