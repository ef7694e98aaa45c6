// The field rules of CSV exchange files, shared by CSVFile, VueCSV and CSV.
// Texts read hold the file's bytes one per character (U+0000 to U+00FF);
// decoding happens once a field is cut out.
//
// A field that begins with a double quote is a quoted field when a closing
// quote follows, alone, right before the separator, a line end or the end
// of the text: inside it "" stands for one quote and anything else, line
// ends included, is kept as it stands. Without such a closing quote the
// field is read as an unquoted one, as files written before fields were
// quoted must read: it ends at the separator, NUL, TAB, CR or LF (at the
// separator only when a line is cut on its own) and quotes mean nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zyl::csv {

// What ended a field.
enum class Fin {
  Separateur,  // the separator (or NUL, TAB, a lone CR): another field follows
  FinDeLigne,  // LF or CR LF: the row is complete
  FinDeTexte,  // nothing left
};

// Which characters end an unquoted field.
enum class Arrets {
  Complets,        // the separator, NUL, TAB, CR and LF (rows of a file)
  SeparateurSeul,  // the separator only (a line already cut from its file)
};

struct Champ {
  std::wstring texte;
  Fin fin;
};

// Reads the field that starts at pos and moves pos past the character that
// ended it.
Champ lisChamp(std::wstring_view texte, std::size_t& pos, wchar_t separateur, Arrets arrets);

// Whether a line end (LF or CR LF) starts at pos; its length goes to
// longueur.
bool finDeLigneEn(std::wstring_view texte, std::size_t pos, std::size_t& longueur);

// A value as written into a file: between double quotes, its quotes doubled,
// when it holds the separator, NUL, TAB, CR or LF or begins with a quote
// (so that it reads back as it was), otherwise as it stands.
std::wstring echappe(std::wstring const& valeur, wchar_t separateur);

// A value read from a file: its bytes decoded as UTF-8 when they are valid
// UTF-8, otherwise one byte per character (Latin-1) as they stand.
std::wstring decodeValeur(std::wstring const& octets);

// The characters of a text (each below U+0100) as bytes.
std::string versOctets(std::wstring_view texte);

}  // namespace zyl::csv
