// Pieces of SQL text the units of the library share; not part of its
// contract.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}
namespace zyl::metier {
class Objet;
}

namespace zyl::trisane::sql {

// A number filter typed by a user ("7", " -3 "): the whole number it holds,
// in decimal. Anything else (blank, "7 OR 1=1", "7.5") throws
// except::MauvaisFormat ("numero", filtre, "entier") before a statement is
// built.
std::wstring numero(std::wstring const& filtre);

// The named field of each object that a write targets, as a whole number in
// decimal, in list order, separated by ", ": the body of an "IN (...)"
// list. A field that is not wholly an integer throws
// except::VariantException; an object without it (missing, null, empty)
// stops the write as bd::IdPourEcriture does, naming the class and the
// operation.
std::wstring listeEntiers(std::vector<boost::shared_ptr<metier::Objet>> const& objets, std::wstring const& champ,
                          std::wstring const& classe, std::wstring const& operation);

}  // namespace zyl::trisane::sql
