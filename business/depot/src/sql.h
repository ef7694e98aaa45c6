// Pieces of SQL text and small readers the units of the library share; not
// part of its contract.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::dossan::sql {

// The text escaped by the connection, between apostrophes.
std::wstring texte(bd::Sgbd& base, std::wstring const& valeur);
// The same, or NULL for the empty text.
std::wstring texteOuNull(bd::Sgbd& base, std::wstring const& valeur);

// Ids in ascending order, separated by ", ".
template <class Entier>
std::wstring ids(std::set<Entier> const& ids) {
  std::wstring resultat;
  for (Entier const id : ids) {
    if (!resultat.empty()) resultat += L", ";
    resultat += std::to_wstring(id);
  }
  return resultat;
}
// The field "id" of each object that a write targets, each once, as whole
// numbers (bd::IdPourEcriture: an object without one stops the write,
// naming the class and the operation).
std::set<long long> ensembleIds(metier::ListeObjets const& objets, std::wstring const& classe,
                                std::wstring const& operation);

// The text of one column of every row of the query, each once, in
// code-unit order.
std::set<std::wstring> textes(bd::Sgbd& base, std::wstring const& requete, std::wstring const& colonne);
// The text of one column of the first row of the query into resultat, and
// true; false with resultat unchanged when the query gives no row.
bool premierTexte(bd::Sgbd& base, std::wstring const& requete, std::wstring const& colonne, std::wstring& resultat);

// The pieces of a text between separators: two separators in a row give an
// empty piece, a separator at the very end gives none, and the empty text
// gives no piece at all.
std::vector<std::wstring> morceaux(std::wstring const& texte, wchar_t separateur);

}  // namespace zyl::dossan::sql
