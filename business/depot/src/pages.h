// Pieces of the paged list queries of the library: conditions joined into a
// WHERE part, sort keys, LIMIT and OFFSET, and the one-row totals query.
// Not part of the library's contract.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/metier/tri/ClesTri.h"

namespace zyl::bd {
class Sgbd;
class Vue;
}  // namespace zyl::bd

namespace zyl::dossan::pages {

// "\nWHERE " before the first condition, "\nAND " before each further one;
// nothing without conditions.
std::wstring where(std::vector<std::wstring> const& conditions);

// The keys as zyl::operator<< writes them ("numero ASC, id DESC").
std::wstring cles(metier::tri::ClesTri const& tri);

// " LIMIT n" when the page size is not 0, followed by " OFFSET m" when the
// offset is not 0 either; nothing for a page size of 0.
std::wstring page(unsigned long long limite, unsigned long long decalage);

// Runs an aggregate query that must give exactly one row, and returns it
// positioned on that row; any other count throws except::ZYLException
// ("Erreur", "La vue doit contenir une ligne.").
boost::shared_ptr<bd::Vue> uneLigne(bd::Sgbd& base, std::wstring const& requete);

// A whole number of a totals row; a null sum reads as 0.
long long total(bd::Vue const& vue, std::wstring const& colonne);

}  // namespace zyl::dossan::pages
