/*
 * Turns user input and object fields into whole-number text for the SQL statements of the
 * instruction classes.
 */
#include "sql.h"

#include <boost/algorithm/string/trim.hpp>

#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/metier/Objet.h"

namespace zyl::trisane::sql {

std::wstring numero(std::wstring const& filtre) {
  // Surrounding blanks are dropped, so " 7 " gives 7; a filter of blanks only throws like any
  // other non-number.
  std::wstring const nombre = boost::algorithm::trim_copy(filtre);
  if (nombre.empty()) throw except::MauvaisFormat(L"numero", filtre, L"entier");
  try {
    return std::to_wstring(bd::EntierSQL(Variant(nombre)));
  } catch (except::VariantException const&) {
    // The conversion error is reported as MauvaisFormat on numero with the filter as typed.
    throw except::MauvaisFormat(L"numero", filtre, L"entier");
  }
}

std::wstring listeEntiers(std::vector<boost::shared_ptr<metier::Objet>> const& objets, std::wstring const& champ,
                          std::wstring const& classe, std::wstring const& operation) {
  std::wstring resultat;
  for (auto const& objet : objets) {
    // Separator only between items; an empty list gives an empty string.
    if (!resultat.empty()) resultat += L", ";
    resultat += bd::IdPourEcriture(*objet, classe, operation, champ);
  }
  return resultat;
}

}  // namespace zyl::trisane::sql
