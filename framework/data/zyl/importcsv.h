// What the CSV imports of the business libraries share: the widths of the
// target columns, the cuts to those widths, the trims, the guard against
// short rows and the copy of a row to a result stream.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zyl {
class observateur;
}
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

// Refuses the whole file: except::ZYLException ("Erreur à l'importation",
// message).
[[noreturn]] void refuseFichier(std::wstring const& message);

// The columns without which no parcel row can be read, tested in this order
// (the first missing one refuses the file): destinataire_nom ("Le champs
// obligatoire destinataire_nom n'est pas présent ou vide"),
// destinataire_ligne1 or else destinataire_lignevoie ("destinataire_ligne1
// ou destinataire_lignevoie n'est pas présent"), destinataire_codepostal,
// destinataire_ville and poids ("Le champs obligatoire <name> n'est pas
// présent"). Names are compared case included.
void verifieColonnesColis(bd::VueCSV const& vue);

// The rows of an import, from the first to the last: each one goes through
// ligne; a row it stores adds one to nbReussites and, with a stream of
// accepted rows, is copied to it; a row it rejects by throwing adds one to
// nbEchecs and is copied to fluxEchecs. A rejection is logged at error
// level as rejet: for an exception of the framework (which logged its own
// text) only when rejetAussiPourLeCadre, for any other with " : " and its
// text. Then, with an observer, the text that avancement makes of the row's
// number (from 1) is logged at INFO level and sent to it, with the share of
// rows done before this one (0 for the first, never 100). What throws
// outside ligne (a stream, the observer) ends the loop.
void parcourt(bd::VueCSV const& vue, int& nbReussites, int& nbEchecs, std::wostream* fluxReussites,
              std::wostream& fluxEchecs, observateur* obs, std::wstring const& rejet, bool rejetAussiPourLeCadre,
              std::function<void()> const& ligne, std::function<std::wstring(int numero)> const& avancement);

}  // namespace zyl::importcsv
