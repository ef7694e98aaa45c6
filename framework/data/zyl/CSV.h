// A line-by-line reader of a plain delimited text file, and the cutting of a
// line into its fields.
//
// Lines end with LF or CR LF (the line end is not part of the line). A
// quoted field (see Eclate) may hold line ends: a line that ends inside one
// goes on with the next lines, their line ends kept as they stand, up to the
// closing quote; a quote that never closes is an ordinary character and
// the line ends at its own line end. A line whose bytes are valid UTF-8 is
// decoded as such; any other takes one byte per character (Latin-1). A file
// that cannot be read has no line.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace zyl {

class CSV {
 public:
  // Opens the file and counts its lines (a last line without line end
  // counts; a line holding quoted line ends counts once); reading starts at
  // the first line.
  CSV(std::wstring const& fichier, wchar_t sep);

  int TotalLignes() const { return totalLignes; }
  // The number of LitLigne calls so far.
  int LigneCourante() const { return ligneCourante; }

  // The next line; empty past the last one (the count still grows).
  std::wstring LitLigne();

  // The fields of a line cut at the separator (and only there). A text after
  // the last separator is a field, but a final separator adds no empty
  // field: "a;;b" gives a, "" and b, "a;b;" gives a and b, "" gives none. A
  // field that begins with a double quote and closes with one right before
  // a separator or the end of the line is read without its quotes, "" inside
  // it standing for one quote; otherwise quotes are ordinary characters.
  std::vector<std::wstring> Eclate(std::wstring const& ligne) const;

 private:
  // The bytes of the next line, quoted line ends included.
  bool litEnregistrement(std::string& enregistrement);

  std::ifstream flux;
  int totalLignes = 0;
  int ligneCourante = 0;
  wchar_t sep;
  // Lines of the file read so far, and the line before which no quoted
  // field can reach past its line (a quote that opened earlier found no
  // closing one): each line is then read at most twice.
  int lignesLues = 0;
  int sansSuiteAvant = 0;
};

}  // namespace zyl
