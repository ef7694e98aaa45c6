// The one frame of the suite's CSV imports (depot notes and parcels,
// shipper parcels and address book, multi-carrier parcels and customers,
// price lists): the required columns, the widths of the target columns and
// the cuts to them, the checks every row and every cell goes through, and
// the walk over the rows.
//
// The walk guards each row: whatever the row throws, it is rejected
// (counted, logged with its line of the file, copied to the stream of
// rejected rows) and the next row goes on. When the connection holds a
// transaction (the file loop of the import programs opens one per file),
// each row is isolated in it (Sgbd::DebutIsolement): a rejected row leaves
// nothing behind, the others stay for the file's commit. A row that loses a
// lock conflict with another import (deadlock, lock time-out) runs again
// from its start, three times at most; past that the conflict ends the
// walk, so that the file is imported whole later rather than one of its
// good rows refused. Between rows the walk stops when the file loop asks
// (FichierEnCours).
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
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

namespace zyl::importcsv {

// The widths of the target columns, asked once per import under a short key.
class Largeurs {
 public:
  // key → (table, column), passed to Sgbd::largeurMax without schema.
  using Table = std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>>;
  Largeurs(bd::Sgbd& base, Table const& table);
  // The text cut to the width of that key: its first characters, as many as
  // the width; a width of 0 or less leaves it whole (no limit known), and so
  // does a key that is not in the table. The first entry of a key counts.
  std::wstring coupe(std::wstring const& texte, std::wstring const& cle) const;

 private:
  std::map<std::wstring, int> largeurs;
};

// The text without leading and trailing white space (the classic locale's).
std::wstring sansEspaces(std::wstring const& texte);

// The cell of that column in the current row as text; empty when the file
// has no such column or the row is too short for it.
std::wstring celluleOuVide(bd::VueCSV const& vue, std::wstring const& colonne);

// Refuses the whole file: except::ZYLException ("Erreur à l'importation",
// message).
[[noreturn]] void refuseFichier(std::wstring const& message);

// The required columns, tested in their order: the first missing one
// refuses the file ("Le champs obligatoire <name> n'est pas présent").
void verifieObligatoires(bd::VueCSV const& vue, std::vector<std::wstring> const& colonnes);

// The columns without which no parcel row can be read, tested in this order
// (the first missing one refuses the file): destinataire_nom ("Le champs
// obligatoire destinataire_nom n'est pas présent ou vide"),
// destinataire_ligne1 or else destinataire_lignevoie ("destinataire_ligne1
// ou destinataire_lignevoie n'est pas présent"), destinataire_codepostal,
// destinataire_ville and poids ("Le champs obligatoire <name> n'est pas
// présent"). Names are compared case included.
void verifieColonnesColis(bd::VueCSV const& vue);

// The length of the current row against the header, which every row of the
// walk goes through before its work (except::ZYLException, "Erreur à
// l'importation"):
//   - fewer cells than the header has column names: "Ligne incomplète : <n>
//     colonnes au lieu de <m>";
//   - more, and one of the cells beyond the header not empty (a NUL or a
//     bare TAB ends an unquoted cell, so the cells after it have moved one
//     column): "Ligne trop longue : <n> colonnes au lieu de <m>". The empty
//     cell a trailing ";" makes passes.
void verifieLigne(bd::VueCSV const& vue);

// The sender reference of a row, as read: an empty or blank one rejects the
// row before any sender is looked up or created (except::ZYLException,
// "Erreur à l'importation", "Référence expéditeur vide").
std::wstring const& referenceExpediteur(std::wstring const& cellule);

// A stream of result rows that takes a row as the bytes its file held: the
// result files of the import programs. Each call is one row, without its
// line end.
class FluxResultat : public std::wostream {
 public:
  using std::wostream::wostream;
  virtual void ecritOctets(std::string_view octets) = 0;
};

// Writes the current row to a result stream: a FluxResultat gets the row's
// bytes as the file held them; any other stream each cell followed by ";"
// (the missing cells of a short row empty), then a line end, and a flush.
void copieLigne(bd::VueCSV const& vue, std::wostream& flux);

// The file an import program is importing, for the walks of its rows: its
// name in the log lines of rejected rows, and the stop the program asks
// between rows. One at a time, on the thread that imports; it applies to
// the walks run while it lives.
class FichierEnCours {
 public:
  FichierEnCours(std::wstring nom, std::function<bool()> arret);
  ~FichierEnCours();
  FichierEnCours(FichierEnCours const&) = delete;
  FichierEnCours& operator=(FichierEnCours const&) = delete;

  std::wstring const& nom() const { return nom_; }
  bool arretDemande() const { return arret_ && arret_(); }
  // The file under way, or null.
  static FichierEnCours const* courant();

 private:
  std::wstring nom_;
  std::function<bool()> arret_;
  FichierEnCours const* precedent_;
};

// What the walk throws, between two rows, when the program asks it to stop:
// the file loop rolls the file back.
class ArretDemande : public std::runtime_error {
 public:
  ArretDemande() : std::runtime_error("arrêt demandé") {}
};

// How one import walks its rows.
struct Parcours {
  // The row's work: it stores the row or throws to reject it.
  std::function<void()> ligne;
  // With an observer, the progress text of the row at that position (from
  // 1), logged at INFO and sent to the observer.
  std::function<std::wstring(int position)> avancement;
  // The import's own line for a rejected row, at ERREUR (empty: none): for
  // a framework exception (which logged its own text when it was built)
  // only when rejetAussiPourLeCadre, for any other with " : " and its text.
  std::wstring rejet;
  bool rejetAussiPourLeCadre = false;
};

// The rows of an import, from the first to the last, on this connection.
// A row stored adds one to nbReussites and, with a stream of accepted rows,
// is copied to it; a row rejected adds one to nbEchecs, logs "Ligne <n> de
// <file> rejetée : <reason>" at ERREUR (n counts the file's lines, its
// header included; the reason is the exception's message) after the
// import's own line, and is copied to fluxEchecs. Then, with an observer,
// the row's progress: its text logged and sent, with the share of rows done
// before this one (0 for the first, never 100). What throws outside the
// row's work (a stream, the observer, the isolation) ends the walk; so do a
// stop asked between rows (ArretDemande) and a lock conflict that outlived
// its tries (the server's BDException).
void parcourt(bd::Sgbd const& base, bd::VueCSV const& vue, Parcours const& parcours, int& nbReussites,
              int& nbEchecs, std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs);

// An import over one view and one connection: the cells of the current row
// by column name, cut to the widths asked at its start, and the walk.
class Import {
 public:
  // Refuses the file when a required column is missing (verifieObligatoires,
  // before anything is sent), then asks the widths.
  Import(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
         Largeurs::Table const& largeurs);

  bd::Sgbd& base() const { return *base_; }
  boost::shared_ptr<bd::Sgbd> const& connexion() const { return base_; }
  bd::VueCSV const& vue() const { return vue_; }

  bool colonne(std::wstring const& nom) const;
  Variant cellule(std::wstring const& nom) const;
  std::wstring texte(std::wstring const& nom) const;
  // The cell's text cut to the width of cle; defaut, uncut, when the file
  // has no such column.
  std::wstring texte(std::wstring const& nom, std::wstring const& cle, std::wstring const& defaut) const;
  // The text cut to the width of cle (Largeurs::coupe).
  std::wstring coupe(std::wstring const& texte, std::wstring const& cle) const;
  // The cell's text, empty when the column is absent or the row too short:
  // for the progress messages, which must not fail.
  std::wstring texteSur(std::wstring const& nom) const;

  void parcourt(Parcours const& parcours, int& nbReussites, int& nbEchecs, std::wostream* fluxReussites,
                std::wostream& fluxEchecs, observateur* obs) const;

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  bd::VueCSV const& vue_;
  Largeurs largeurs_;
};

}  // namespace zyl::importcsv
