// A row set over a CSV exchange file: imports read such a file with the same
// cursor operations as a database result, and exports write lists of
// business objects to one.
//
// The file starts with a header block, one line each, written as Latin-1:
//   1  "FORMAT CSV ZYL3"
//   2  "2.0"
//   3  "ZYL3_METIER.DLL"
//   4  the file version of the framework library (libmellune.so in the
//      named folder "binaires"), empty when it has none
//   5  the date and time of writing, DD/MM/YYYY HH:MM:SS
//   6  the type name of the objects ("lv", "conteneur"); read lower-cased
//   7  the column names, each followed by the separator; left out when there
//      is no column
// then one row a line (the rules of CSVFile). Only lines 1, 6 and 7 are
// interpreted when reading.
//
// Columns are found by name exactly (case counts). Positions count only the
// non-empty names of line 7, while rows keep every field: with the column
// line "a;;b;" the name b reads the second field of a row. Values come back
// as text Variants.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/CSVFile.h"
#include "zyl/bd/Vue.h"

namespace zyl::metier {
class Objet;
}  // namespace zyl::metier

namespace zyl::bd {

class VueCSV : public Vue, public CSVFile {
 public:
  // An empty view: no file, no column, no row.
  explicit VueCSV(wchar_t sep);
  // Loads the file. A first line other than "FORMAT CSV ZYL3" exactly (a
  // missing or empty file too) throws except::MauvaisFormat (the file, the
  // line found, "CSV ZYL3").
  VueCSV(std::wstring const& fichier, wchar_t sep);
  // A view over business objects, to be saved to the file: the type name of
  // the first object, its field names in code-unit order (only those also
  // in champs when champs is not empty) as columns, one row per object with
  // the text of each field (empty for a field the object lacks). Later
  // changes to the objects do not reach the view.
  VueCSV(std::vector<boost::shared_ptr<metier::Objet>> const& objets, std::wstring const& fichier,
         std::set<std::wstring> const& champs, wchar_t sep);
  ~VueCSV() override;

  // The number of fields of the first row (0 without rows).
  int NombreColonnes() const override;
  int NombreLignes() const override;
  // Outside the columns or the table: std::out_of_range ("invalid
  // vector<T> subscript").
  std::wstring NomColonne(int colonne) const override;
  Variant ValeurColonne(int colonne) const override;
  // A name that is not a column throws except::BDException ("CSV", "La
  // colonne <name> est introuvable").
  Variant ValeurColonne(std::wstring const& colonne) const override;
  // Navigation moves the row number without bounds; EstFini is true when it
  // equals the number of rows.
  void Premier() const override;
  bool EstFini() const override;
  void Suivant() const override;
  void Precedent() const override;
  void DeplaceSur(int ligne) const override;
  bool ColonneExiste(std::wstring const& colonne) const override;

  // The header block (above).
  void LitEnTete(std::wistream& flux) override;
  void EcritEnTete(std::wostream& flux) const override;

  // Columns of a file have no width limit: 9999.
  int TailleColonne(int colonne) const;
  int TailleColonne(std::wstring const& colonne) const;
  std::wstring const& NomType() const { return typeMetier; }
  void SetTypeMetier(std::wstring const& type) { typeMetier = type; }
  // Lines 1 to 7 as read, each followed by '\n'.
  std::wstring getEntete() const { return entete; }
  // Writes the view to its file (CSVFile::Sauve, which throws when the file
  // cannot be written).
  using CSVFile::Sauve;
  void Sauve() const;
  // Renames the first column of that name, keeping its position. An absent
  // name throws except::ZYLException ("Erreur à l'importation", "Le nom du
  // champs à modifier \"<name>\"n'est pas présent").
  void RenommerChamp(std::wstring const& ancien, std::wstring const& nouveau);
  // The current row as one text: each cell of the first NombreColonnes()
  // ones followed by ";", written as in the file (quoted when it holds a
  // separator or a line end), so the line reads back as the same cells.
  std::wstring LigneCouranteComplete() const;

  // Short rows. An import rejects a row with fewer cells than the header
  // has column names, and copies it to its rejection file all the same.
  // The number of column names of the header.
  int NombreColonnesEnTete() const;
  // The number of cells of the current row; 0 outside the rows.
  int NombreCellulesLigneCourante() const;
  // LigneCouranteComplete, except that the cells a short row lacks are
  // written empty instead of failing.
  std::wstring LigneCouranteCompletee() const;

  // The current row as the file held it, and the file's line it starts on
  // (CSVFile::OctetsLigne, NumeroLigneFichier).
  std::string_view OctetsLigneCourante() const { return OctetsLigne(ligne); }
  int NumeroLigneFichierCourante() const { return NumeroLigneFichier(ligne); }
  // The file the view was loaded from or is saved to.
  std::wstring const& NomFichier() const { return fichier; }

 private:
  void ajouteColonne(std::wstring const& nom);

  std::vector<std::wstring> colonnes;
  std::map<std::wstring, int> index;
  mutable int ligne = 0;
  std::wstring fichier;
  std::wstring typeMetier;
  std::wstring entete;
};

}  // namespace zyl::bd
