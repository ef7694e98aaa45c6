// Ready ORDER BY texts handed to list operations ("nom ASC, datecreation
// DESC", "SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC") go into
// SQL as they stand, so they are checked first: the text must be a sort list.
//
//   liste      := element { "," element }
//   element    := expression [ ASC | DESC ] [ NULLS ( FIRST | LAST ) ]
//   expression := identifiant { "." identifiant }      a column, maybe dotted
//               | entier                               a column position
//               | fonction "(" [ expression { "," expression } ] ")"
//   fonction   := SUBSTR | SUBSTRING | LEFT | RIGHT | LOWER | UPPER | UNACCENT
//               | COALESCE | NULLIF | LENGTH | CHAR_LENGTH | TRIM | ABS
//
// Keywords and function names are read without regard to case; blanks may
// surround every token. Any other function makes the text invalid.
// Nothing else is accepted: no quote, semicolon, comment, '$', backslash or
// operator. An empty or blank text is a valid empty list (no ORDER BY).
#pragma once

#include <string>

namespace zyl::metier::tri {

// Whether the text parses as a sort list.
bool EstOrdreValide(std::wstring const& ordre);

// Throws except::ZYLException ("Erreur", "Clé de tri invalide : " + ordre)
// when the text does not parse as a sort list.
void VerifieOrdre(std::wstring const& ordre);

// Whether the text asks for no order: empty, or only the blanks the grammar
// skips. Such a text is no sort text, never "ORDER BY" followed by nothing.
bool EstOrdreVide(std::wstring const& ordre);

// The order a list sends for a ready sort text, checked first as
// VerifieOrdre does: the text itself, or parDefaut (the list's own order,
// empty for none) when it asks for no order. Every list that takes such a
// text goes through here; an empty result means no ORDER BY at all.
std::wstring OrdreEffectif(std::wstring const& ordre, std::wstring const& parDefaut = L"");

}  // namespace zyl::metier::tri
