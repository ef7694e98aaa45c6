// What the CSV imports of the business libraries share: the widths of the
// target columns, the cuts to those widths, the trims, the guard against
// short rows and the copy of a row to a result stream.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zyl::bd {
class Sgbd;
class VueCSV;
}  // namespace zyl::bd

namespace zyl::importcsv {

// The widths of the target columns, asked once per import under a short key.
class Largeurs {
 public:
  // key → (table, column), passed to Sgbd::largeurMax without schema.
  using Table = std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>>;
  Largeurs(bd::Sgbd& base, Table const& table);
  // The text cut to the width of that key: its first characters, as many as
  // the width; a width of 0 or less leaves it whole (no limit known).
  std::wstring coupe(std::wstring const& texte, std::wstring const& cle) const;

 private:
  std::map<std::wstring, int> largeurs;
};

// The text without leading and trailing white space (the classic locale's).
std::wstring sansEspaces(std::wstring const& texte);

// Throws except::ZYLException ("Erreur à l'importation", "Ligne incomplète :
// <n> colonnes au lieu de <m>") when the current row has fewer cells than the
// header has column names.
void verifieLigneComplete(bd::VueCSV const& vue);

// The cell of that column in the current row as text; empty when the file
// has no such column or the row is too short for it.
std::wstring celluleOuVide(bd::VueCSV const& vue, std::wstring const& colonne);

// Writes the current row to a result stream, each cell followed by ";"
// (the missing cells of a short row empty), then a line end, and flushes.
void copieLigne(bd::VueCSV const& vue, std::wostream& flux);

}  // namespace zyl::importcsv
