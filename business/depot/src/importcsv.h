// What the two CSV imports of the depot share: one run over a file of
// parcels or of whole notes, from its required columns to its last row.
//
// A run checks the required columns (before anything is sent), asks the
// widths of the target columns once, draws the file's batch number, reads
// "depot_import.xml", then walks the rows. Each row is guarded: whatever it
// throws, it is rejected (counted, copied to the stream of rejected rows)
// and the next row goes on; a row with fewer cells than the header is
// rejected before any of its work. Only the rejection itself and the
// progress reports lie outside the guard.
//
// Addresses are checked against the city list of their country or, for
// French addresses when "utiliseBAN" is 1, through the address web
// service; a city or first line that matches nothing is logged and kept.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/variant.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class Sgbd;
class VueCSV;
}  // namespace zyl::bd

namespace zyl::dossan {
class expediteur;
}

namespace zyl::dossan::importcsv {

// Whose address a check concerns: the log lines name it.
enum class Partie { Expediteur, Destinataire };

// The twelve texts of a frozen address but its tag (always empty), plain.
struct Adresse {
  std::wstring reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telephone, libelle;
};

// Width keys of one import beyond the common ones: key, (table, column).
using Largeurs = std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>>;

// Whether the table (a fixed name) holds the row of that key: after a
// failed write whose key was drawn beforehand, it tells a write that a
// first send stored, its answer lost, from one never stored. False when the
// question itself fails.
bool existe(bd::Sgbd const& base, wchar_t const* table, int id);

class Import {
 public:
  // Checks the required columns in their order: the first missing one
  // throws except::ZYLException ("Erreur à l'importation", "Le champs
  // obligatoire <name> n'est pas présent") before anything is sent. Then
  // asks the widths (the common keys and those given), computes the
  // progress step and draws the batch number. suffixe ends the log lines of
  // failed checks.
  Import(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
         Largeurs const& largeursEnPlus, std::wstring suffixe);

  // Reads "utiliseBAN" from "depot_import.xml" in the configuration
  // folder, which becomes the process's open parameter file. Only the
  // number 1 turns it on.
  void litReglages();

  bd::Sgbd& base() const { return *base_; }
  boost::shared_ptr<bd::Sgbd> const& connexion() const { return base_; }
  std::wstring const& numeroLot() const { return numeroLot_; }
  bool utiliseBAN() const { return utiliseBAN_; }

  // --- Cells of the current row ---------------------------------------------
  bool colonne(std::wstring const& nom) const;
  Variant cellule(std::wstring const& nom) const;
  std::wstring texte(std::wstring const& nom) const;
  // The cell's text cut to the width of cle; defaut, uncut, when the file
  // has no such column.
  std::wstring texte(std::wstring const& nom, std::wstring const& cle, std::wstring const& defaut) const;
  // The text's first characters, as many as the width of cle; a width of 0
  // or less (no limit known) leaves it whole.
  std::wstring coupe(std::wstring const& texte, std::wstring const& cle) const;
  // The cell's text, empty when the column is absent or the row too short:
  // for the progress messages, which must not fail.
  std::wstring texteSur(std::wstring const& nom) const;

  // --- Addresses -------------------------------------------------------------
  // The country of a column: cut to "pays", lower-cased; "fr" without it.
  std::wstring pays(std::wstring const& colonne) const;
  // Loads the city list of the country, unless the web service checks it.
  // A country that is no plain two- or three-letter code loads no file.
  void chargeVilles(std::wstring const& pays) const;
  // Checks (and may correct) a city and postcode; logs a failure.
  void verifieVille(Partie partie, std::wstring const& pays, std::wstring& codepostal, std::wstring& ville) const;
  // Checks (and may correct) a non-empty French first line through the web
  // service when it is in use; logs a failure.
  void verifieLigne1(Partie partie, std::wstring const& pays, std::wstring& ligne1, std::wstring const& ville,
                     std::wstring const& codepostal) const;
  // The id of the frozen copy of the address (texts escaped here).
  int adresseFigee(Adresse const& adresse) const;
  // The id of the frozen flow of the row: column "flux", else "Import
  // transporteur", printed at "Dépôt".
  int flux() const;

  // The sender of that reference. Only when the lookup says no sender has
  // it, a new one is filled by cree (which gives the reference it stored),
  // inserted, and looked up again; any other failure passes out.
  boost::shared_ptr<expediteur> expediteurDeReference(std::wstring const& reference,
                                                      std::function<std::wstring(expediteur&)> const& cree) const;

  // --- Rows ------------------------------------------------------------------
  // Walks every row: ligne runs inside the row's guard; an imported row is
  // written to importes and counted in importees. A rejected one runs
  // avantRejet (may be empty), is counted in rejetees and written to
  // rejetes. With an observer, message gives each row's progress text.
  void parcourt(std::function<void()> const& ligne, std::function<void()> const& avantRejet,
                std::function<std::wstring(unsigned position)> const& message, int& importees, int& rejetees,
                std::wostream& importes, std::wostream& rejetes, observateur* obs) const;

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  bd::VueCSV const& vue_;
  std::vector<std::pair<std::wstring, int>> largeurs_;
  std::wstring suffixe_;
  std::wstring numeroLot_;
  float pas_ = 1.0F;
  bool utiliseBAN_ = false;
};

}  // namespace zyl::dossan::importcsv
