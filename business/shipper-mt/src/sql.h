// Pieces of SQL text shared by the library's statements.
#pragma once

#include <string>

#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::quirel {

// The field "id" of each object, as whole numbers in decimal separated by
// ", " (the body of an IN list). A field that is not a whole number throws
// except::VariantException.
std::wstring listeIds(metier::ListeObjets const& objets);

// The text escaped by the connection, between single quotes.
std::wstring texteSQL(bd::Sgbd& base, std::wstring const& texte);

}  // namespace zyl::quirel
