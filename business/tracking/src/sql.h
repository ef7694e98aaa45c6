// Pieces of SQL the units of the library share; not part of its contract.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/variant.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::govane::sql {

// The text escaped by the connection, between apostrophes.
std::wstring litteral(bd::Sgbd& base, std::wstring const& texte);

// The first characters of the text that fit the column (its declared
// width, asked of the connection); a width of 0 or less keeps it whole.
std::wstring coupe(bd::Sgbd& base, std::wstring const& texte, std::wstring const& table, std::wstring const& colonne);
std::wstring coupe(std::wstring const& texte, int largeur);

// A value that stands unquoted (an id, a position): its integer in
// decimal, only when the value is wholly an integer; null gives "null".
std::wstring entierOuNull(Variant const& valeur);

// The call of traceur.id_traceur that identifies this program as the
// recorder of the events of one statement: the database user, the
// machine kind, the system, the product and the version of the running
// program's own file, every text escaped.
std::wstring expressionTraceur(bd::Sgbd& base);

// A query of two columns, the rank "o" and the key "id" of each actor name
// (cut to its column already), ranked as in the set, that adds the names
// not known yet in that order: the order of their names, the same for
// every session, so that two sessions adding the same new actors wait for
// one another instead of each holding one the other waits for. No name,
// empty text.
std::wstring acteursParNom(bd::Sgbd& base, std::set<std::wstring> const& noms);

// The conditions, each on a line of its own: "WHERE " before the first,
// "AND " before the others; empty text for none.
std::wstring conditions(std::vector<std::wstring> const& liste);

}  // namespace zyl::govane::sql
