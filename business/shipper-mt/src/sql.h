// Pieces of SQL text shared by the library's statements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::quirel {

// The text escaped by the connection, between single quotes.
std::wstring texteSQL(bd::Sgbd& base, std::wstring const& texte);

// The texts as a text[] of SQL: "ARRAY['...', '...']::text[]", each escaped
// by the connection.
std::wstring tableauSQL(bd::Sgbd& base, std::vector<std::wstring> const& textes);

// The id field of a stored object as a whole number in decimal. A field
// that is absent or null throws except::ZYLException ("Erreur", "<quoi>
// sans identifiant (<champ>)"), so that no statement silently names row 0;
// one that is not a whole number throws except::VariantException.
std::wstring identifiantSQL(metier::Objet const& objet, std::wstring const& champ, std::wstring const& quoi);

// The address of a site or customer as one text: "adresse_nom" and a line
// feed, each non-empty "adresse_ligne1" to "adresse_ligne3" followed by a
// line feed, then "adresse_codepostal", a blank, "adresse_ville", " - " and
// "adresse_pays" (absent fields count as empty).
std::wstring adresseComplete(metier::Objet const& objet);

// The eleven columns of an address row, escaped and quoted from the fields
// "adresse_nom" ... "adresse_pays", "adresse_tag", "contact_nom",
// "contact_telephone" and "contact_email" (absent: empty text):
// as "nom = '...', ligne1 = '...', ..." for an UPDATE,
std::wstring affectationsAdresse(metier::Objet const& objet);
// and as "'...', '...', ..." for an INSERT into
// (nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag, contact_nom,
// contact_telephone, contact_email).
std::wstring valeursAdresse(metier::Objet const& objet);

// Validation: throws except::ZYLException ("Exception", message) when the
// field's text is empty (absent counts as empty; blanks do not).
void exige(metier::Objet const& objet, wchar_t const* champ, wchar_t const* message);
// What the address of a new site or customer must have, in this order:
// "adresse_ligne1", "adresse_codepostal", "adresse_ville", "adresse_pays".
void exigeAdresse(metier::Objet const& objet);

// A "contains" pattern for LIKE and ILIKE: the text between "%" signs and
// single quotes, as bd::MotifLike makes it ("%" and "_" of the text stay
// wildcards, a backslash matches itself).
std::wstring motifContient(bd::Sgbd& base, std::wstring const& texte);

// The " LIMIT n" and " OFFSET m" of a page: nothing for a page size of 0
// (every row), no OFFSET when nothing is skipped.
std::wstring pagination(unsigned long long nbPage, unsigned long long aSauter);

// The row of a count query. Throws except::ZYLException ("Erreur", "La vue
// doit contenir une ligne.") unless the result has exactly one row.
boost::shared_ptr<bd::Vue> ligneUnique(bd::Sgbd const& base, std::wstring const& sql);

// A count or sum of that row as an unsigned whole number: null gives 0, and
// so does a negative sum.
unsigned long long totalSQL(bd::Vue const& vue, std::wstring const& colonne);

// The id a find-or-insert query gives in the column "id" of its first row:
// none when it gives no row or NULL (the database kept no row for the
// insertion).
std::optional<int> idTrouve(bd::Sgbd const& base, std::wstring const& sql);

}  // namespace zyl::quirel
