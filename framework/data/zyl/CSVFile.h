// A table of texts held in memory, loaded from and saved to a delimited text
// file: the CSV exchange files of the suite. Rows may have different lengths.
//
// File format:
//   - one row a line, each field followed by the separator; lines end with
//     CR LF as written, and LF alone is read as a line end too; empty lines
//     are skipped;
//   - values are written as their UTF-8 bytes; read back, a field whose
//     bytes are valid UTF-8 is decoded as such, any other is taken one byte
//     per character (Latin-1), so files from single-byte converters read as
//     they always did;
//   - a value that holds the separator, NUL, TAB, CR or LF, or that begins
//     with a double quote, is written between double quotes with its quotes
//     doubled, and reads back as it was; every other value is written as it
//     stands, quotes included; a double quote at the start of a field that
//     does not close properly is an ordinary character (older files);
//   - an unquoted field ends at the separator, NUL, TAB, CR or LF, and a line
//     that ends with the separator has one more, empty, field at the end
//     ("a;b;" gives a, b and "").
// The separator is a Latin-1 character; the suite uses ';'.
//
// A derived class reads and writes a header block before the rows through
// LitEnTete and EcritEnTete (VueCSV: the "FORMAT CSV ZYL3" block). Header
// streams carry one character per byte: the block is written as Latin-1
// ('?' for characters beyond it), each '\n' becoming CR LF.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace zyl {

class CSVFile {
 public:
  explicit CSVFile(wchar_t sep);
  virtual ~CSVFile();

  wchar_t getSep() const { return sep; }
  int NbLignes() const;
  // The number of fields of a row; 0 when there is no such row.
  int NbColonnes(int ligne) const;
  // A cell. Outside the table: std::out_of_range ("invalid vector<T>
  // subscript").
  std::wstring& Chaine(int ligne, int colonne);
  std::wstring const& Chaine(int ligne, int colonne) const;
  // Keeps or drops rows to have nbLignes of them, then gives each exactly
  // nbColonnes fields; new cells are empty. Negative sizes count as 0.
  void ChangeTaille(int nbLignes, int nbColonnes);
  // Removes a row; std::out_of_range when there is no such row.
  void SupprimeLigne(int ligne);

  // Where a row loaded by Charge came from: its bytes as the file held them
  // (from its first field to its last, the line end left out; a quoted
  // field's own line ends kept) and the number of the file's line it starts
  // on (from 1, the header block and empty lines counted). Nothing and 0
  // for a row that was not loaded from a file.
  std::string_view OctetsLigne(int ligne) const;
  int NumeroLigneFichier(int ligne) const;

  // Empties the table, then reads the file: the header block (LitEnTete),
  // then the rows. A file that cannot be read gives a stream that reads
  // nothing.
  void Charge(std::wstring const& fichier);
  // Reads one field of a stream of bytes as characters and consumes the
  // character that ended it; quoted fields as above. At the end of the
  // stream it sets its end-of-file state. The text is returned as read, not
  // decoded.
  std::wstring Extrait(std::wistream& flux) const;
  // The value as written into the file (quoting above).
  std::wstring escape(std::wstring const& valeur) const;
  // Replaces the file at once with the header block (EcritEnTete) and the
  // rows, so a reader never sees half a file. A file that cannot be written
  // throws except::ZYLException ("Erreur", "Impossible d'écrire le fichier "
  // + name) and is left as it was.
  void Sauve(std::wstring const& fichier) const;

  // The header block: nothing here. LitEnTete reads from the start of the
  // file; the rows begin where it leaves the stream (nothing is read once
  // the stream has failed).
  virtual void LitEnTete(std::wistream& flux);
  virtual void EcritEnTete(std::wostream& flux) const;

 protected:
  // Reads one header line up to its line end (LF or CR LF, consumed, not
  // kept). False when nothing could be read.
  static bool LitLigneEnTete(std::wistream& flux, std::wstring& ligne);

  wchar_t sep;
  std::vector<std::vector<std::wstring>> lignes;

 private:
  // The loaded file's bytes and, for each row loaded from them, its place.
  struct Origine {
    std::size_t debut = 0;
    std::size_t fin = 0;
    int numero = 0;
  };
  std::string octets;
  std::vector<Origine> origines;
};

}  // namespace zyl
