// Helpers the units of the library share; not part of its contract.
#pragma once

#include <set>
#include <string>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin::outils {

// The text escaped by the connection, between apostrophes.
std::wstring litteral(bd::Sgbd& base, std::wstring const& texte);

// The first `largeur` characters of the text; a width of 0 or less (a
// column without a declared width) keeps the whole text.
std::wstring coupe(std::wstring const& texte, int largeur);

// A text escaped by the connection back to its clear form: every doubled
// apostrophe becomes one (the only escaping the connection does).
std::wstring desechappe(std::wstring const& echappe);

// The address-line normaliser of the database, whatever the line's length:
// "SELECT * FROM ban.normalizedline('<line escaped>');", the first column
// of its first row as text. An answer without a row, null or empty, keeps
// the line. A changed line is logged at INFO level ("Ligne d'adresse
// normalisée : ").
std::wstring normaliseLigne(bd::Sgbd& base, std::wstring const& ligne);

// The column "libelle" of every row of the query, each text once, in
// code-unit order.
std::set<std::wstring> libelles(bd::Sgbd& base, std::wstring const& requete);

// SQL: the condition "id IN (...)" on the logged-in sender's notes of
// those ids (an SQL list of whole numbers), locked by ascending id before
// the statement changes them or their parcels: a closing and an import
// lock their notes in that order, and a statement that locked them in its
// plan's order could hold one the closing waits for while waiting for one
// the closing holds.
std::wstring notesVerrouilleesParId(std::wstring const& ids);

// The three per-sender text lists are the only tables whose name the
// library takes from its callers; any other name throws
// except::ZYLException ("Erreur", "Table non autorisée : " + name).
void verifieTableLibelles(std::wstring const& table);

}  // namespace zyl::bavrin::outils
