// The table shape: for the current row of the report it queries a slave
// table on the default connection (zyl::bd::Bdd::BD()),
//   SELECT <champ>,<champ>... FROM <TableEsclave> WHERE <ChampCle> = <id>;
// where <id> is the literal of the row's field "id" (texts quoted and
// escaped), and draws a header line and one line per selected row, with
// optional rules. Every line is HauteurLigne high; the rows are not confined
// to the box and pagination does not know their number. The query runs at
// every drawing; a failure of the connection leaves the drawing.
//
// In design mode (a report without a view) no query runs: the box is filled
// with lines repeating the headers, at whole millimetres, each line at
// least 1 mm below the previous one.
//
// Keys after the shape's: "TableEsclave", "ChampCle", "HauteurLigne",
// "BordureColor", "LeftPaddingCell", "BordureVerticale",
// "BordureHorizontale", then the subsections "Colonnes" (one subsection per
// column holding "Entete", "Champ" and "Largeur", in whole millimetres;
// written as c0, c1...), "Font" and "HeaderFont" ("Name", "Size", "Style",
// "Color").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/etats/fabrique.h"
#include "zyl/etats/forme.h"
#include "zyl/etats/police.h"

namespace zyl::bd {
class Vue;
}

namespace zyl::etats {

class Tableau : public forme {
 public:
  struct colonne {
    colonne() = default;
    explicit colonne(std::wstring nom_) : nom(std::move(nom_)) {}
    colonne(std::wstring nom_, std::wstring entete, std::wstring champ, double largeur)
        : nom(std::move(nom_)), Entete(std::move(entete)), Champ(std::move(champ)), Largeur(largeur) {}

    std::wstring nom;
    std::wstring Entete;
    std::wstring Champ;
    // Millimetres.
    double Largeur = 0;
  };

  // No column; "Times" 10 black for both fonts; lines of 5 mm, text 1 mm
  // from the cell's left; both rules on, in black.
  Tableau(bande* b, std::wstring const& nom);
  // Position and size in whole millimetres, background and transparency.
  Tableau(bande* b, std::wstring const& nom, int gaucheMM, int hautMM, unsigned long long largeurMM,
          unsigned long long hauteurMM, unsigned couleurFond, bool transparent);

  std::wstring getTypeName() const override;
  // Into a table: the slave table, both rule flags, the columns, both fonts,
  // the line height and the padding; neither the shape's attributes nor the
  // key field nor the rule colour.
  void CopieAttributs(forme* autre) const override;
  void Draw(ecran& e) const override;
  void Load(params::param& p) override;
  void Save(params::param& p) const override;
  // The table needs the current row's key.
  virtual bool BesoinCle() const;

  // Builds and runs the query (header comment).
  boost::shared_ptr<bd::Vue> Vue() const;
  // The grid of design mode.
  void DessineEnModeConception(ecran& e) const;
  // The header line alone, at the shape's top, as in design mode.
  void DessineEntete(ecran& e) const;

  // Columns, by exact name (case included); operations on a name no column
  // has change nothing.
  void AjouteColonne(std::wstring const& nom, std::wstring const& entete, std::wstring const& champ, int largeurMM);
  void NouvelleColonne(std::wstring const& nom);
  // A copy of the first column of that name, or an empty column.
  colonne Colonne(std::wstring const& nom) const;
  // A position outside the columns throws std::out_of_range.
  colonne Colonne(int position) const;
  std::vector<std::wstring> GetNomsColonnes() const;
  void SupprimeColonne(std::wstring const& nom);
  void ModifieColonne(std::wstring const& nom, std::wstring const& nouveauNom, std::wstring const& champ,
                      int largeurMM, std::wstring const& entete);
  // Exchanges the places of two columns.
  void PermutteColonne(std::wstring const& nom1, std::wstring const& nom2);

  double GetHauteurLigne() const { return hauteurLigne_; }
  void SetHauteurLigne(double hauteurMM) { hauteurLigne_ = hauteurMM; }
  bool GetBordureVerticale() const { return bordureVerticale_; }
  void SetBordureVerticale(bool bordure) { bordureVerticale_ = bordure; }
  bool GetBordureHorizontale() const { return bordureHorizontale_; }
  void SetBordureHorizontale(bool bordure) { bordureHorizontale_ = bordure; }
  std::wstring const& GetNomTableEsclave() const { return tableEsclave_; }
  void SetNomTableEsclave(std::wstring const& table) { tableEsclave_ = table; }
  std::wstring const& GetChampCle() const { return champCle_; }
  void SetChampCle(std::wstring const& champ) { champCle_ = champ; }
  unsigned GetCouleurBordure() const { return couleurBordure_; }
  void SetCouleurBordure(unsigned couleur) { couleurBordure_ = couleur; }
  police const& GetFont() const { return police_; }
  void SetFont(police const& p) { police_ = p; }
  police const& GetHeaderFont() const { return policeEntete_; }
  void SetHeaderFont(police const& p) { policeEntete_ = p; }
  double GetLeftPaddingCell() const { return margeCellule_; }
  void SetLeftPaddingCell(double margeMM) { margeCellule_ = margeMM; }

 private:
  std::vector<colonne>::iterator cherche(std::wstring const& nom);
  // One text per column, each in its cell at (x, y); returns the right
  // edge of each cell. In design mode the edges are truncated to whole
  // millimetres.
  std::vector<double> ligne(ecran& e, double gauche, double y, std::vector<std::wstring> const& textes,
                            bool millimetresEntiers) const;

  std::vector<colonne> colonnes_;
  std::wstring tableEsclave_;
  std::wstring champCle_;
  bool bordureHorizontale_ = true;
  bool bordureVerticale_ = true;
  police policeEntete_{L"Times", 10, 0};
  police police_{L"Times", 10, 0};
  double hauteurLigne_ = 5.0;
  unsigned couleurBordure_ = 0;
  double margeCellule_ = 1.0;
};

using CreateTableau = CreateurDe<Tableau>;

}  // namespace zyl::etats
