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

#include <chrono>
#include <functional>
#include <iosfwd>
#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/variant.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class Lot;
class Sgbd;
class VueCSV;
}  // namespace zyl::bd
namespace zyl::etats {
enum class EtapeImpression;
}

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

// The current row against the header, which every row of the walk goes
// through before its work (except::ZYLException, "Erreur à l'importation"),
// in this order:
//   - a NUL or a bare TAB inside an unquoted cell of the row as the file
//     held it (the reader ends the cell there, so the cells after it have
//     moved one column, whatever the count of cells shows): "Caractère
//     interdit dans une cellule : tabulation" or "… : caractère nul"; inside
//     a quoted cell both are text;
//   - fewer cells than the header has column names: "Ligne incomplète : <n>
//     colonnes au lieu de <m>";
//   - more, and one of the cells beyond the header not empty: "Ligne trop
//     longue : <n> colonnes au lieu de <m>". The empty cell a trailing ";"
//     makes passes.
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
// name in the log lines of rejected rows, the stop the program asks
// between rows, and how long its transaction may sit idle (borneInactivite;
// zero: no bound), which a walk in batches keeps clear of: while it reads
// rows (each may wait for the address service), it sends the server a
// statement whenever a quarter of the bound went by without one. One at a
// time, on the thread that imports; it applies to the walks run while it
// lives.
class FichierEnCours {
 public:
  FichierEnCours(std::wstring nom, std::function<bool()> arret,
                 std::chrono::milliseconds inactivite = std::chrono::milliseconds::zero());
  ~FichierEnCours();
  FichierEnCours(FichierEnCours const&) = delete;
  FichierEnCours& operator=(FichierEnCours const&) = delete;

  std::wstring const& nom() const { return nom_; }
  bool arretDemande() const { return arret_ && arret_(); }
  std::chrono::milliseconds inactivite() const { return inactivite_; }
  // The file under way, or null.
  static FichierEnCours const* courant();

 private:
  std::wstring nom_;
  std::function<bool()> arret_;
  std::chrono::milliseconds inactivite_;
  FichierEnCours const* precedent_;
};

// Bounds how long the transaction under way may sit idle, holding its
// locks, with the server waiting for the program (frozen, cut off, stopped
// before its commit): past the bound the server ends the session, which
// rolls the transaction back and releases its locks, and the file is
// imported whole at the next pass. The bound is "zyl.inactivite_import", a
// server, database or role setting as "zyl.attente_cloture" is (5 minutes
// when unset or empty, 0 for none; a number alone counts milliseconds), set
// for this transaction only (the server's
// idle_in_transaction_session_timeout). Returns the bound in force (zero:
// none). Throws the server's refusal of a value that is no duration.
std::chrono::milliseconds borneInactivite(bd::Sgbd const& base);

// The idle bound in force for the transaction under way (zero: none), as
// the session's setting stands: borneInactivite's, or a clerk's
// workstation's (bd::BornePostesDeTravail).
std::chrono::milliseconds borneInactiviteEnCours(bd::Sgbd const& base);

// Keeps the transaction under way clear of its idle bound (borneInactivite)
// while the program works a long time without sending it anything: the
// address checks of a file's rows, which may each wait for the address
// service, a report that prints its labels. Each call sends the server a
// statement ("SELECT 1") when a quarter of the bound went by since the last
// exchange (a statement it sent, one the caller tells of, or its making):
// a bound above 4/3 of the longest work between two calls is never reached
// by a working program. A program frozen past the bound finds its session
// ended by the server at its first call after: the call throws the
// connection's error (the transaction is lost with its locks), so that
// nothing goes on as if the transaction held. With no bound (zero) a call
// sends nothing.
class SigneDeVie {
 public:
  SigneDeVie(bd::Sgbd const& base, std::chrono::milliseconds borne);
  // Under the bound of the file under way (FichierEnCours::courant); none
  // without one.
  explicit SigneDeVie(bd::Sgbd const& base);

  void operator()();
  // A statement now, whatever time went by or bound: the transaction is
  // known to hold before work that cannot be undone (a print job handed to
  // the printer).
  void maintenant();
  // The caller has just exchanged with the server.
  void echange() { dernier_ = std::chrono::steady_clock::now(); }
  // The follower of a report printed in the transaction
  // (etats::etat::setSuivi): a call before each page, a statement now
  // before the job goes to the printer. It refers to this object, which
  // outlives the printing.
  std::function<void(etats::EtapeImpression)> suiviImpression();

 private:
  bd::Sgbd const& base_;
  std::chrono::milliseconds periode_;
  std::chrono::steady_clock::time_point dernier_;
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

// ---------------------------------------------------------------------------
// Imports that send their rows in batches.
//
// Over a network a row that waits for each of its statements' answers costs
// as many round trips; a batch of rows sent at once (Sgbd::ExecLot) costs
// about one. What a row needs to know before it can be written (the key of
// its sender, of its frozen addresses, of its note) is kept for the run, so
// that most rows are written without asking anything first.

// What an import keeps for the run on one connection: one T per connection
// and type, made on first use, dropped with the connection.
std::shared_ptr<void>& emplacementDuRun(boost::shared_ptr<bd::Sgbd> const& base, std::type_index type);
template <class T>
T& memoireDuRun(boost::shared_ptr<bd::Sgbd> const& base) {
  auto& emplacement = emplacementDuRun(base, std::type_index(typeid(T)));
  if (!emplacement) emplacement = std::make_shared<T>();
  return *static_cast<T*>(emplacement.get());
}

// Whether the connection holds a transaction; Sgbd::ALaFinDeTransaction.
bool enTransaction(bd::Sgbd const& base);
void aLaFin(bd::Sgbd const& base, std::function<void(bool validee)> fin);

// Keys of rows that cannot change once written (frozen addresses, flows,
// senders by reference), found by what identifies them. What a file's
// transaction made stays provisional until that transaction ends: kept
// when it is committed, forgotten when it is rolled back, so that no key
// of a rolled-back row is ever used again.
template <class Cle, class Valeur, class Hachage = std::hash<Cle>>
class MemoireDesCles {
 public:
  Valeur const* trouve(Cle const& cle) const {
    if (auto const i = provisoires_.find(cle); i != provisoires_.end()) return &i->second;
    if (auto const i = sures_.find(cle); i != sures_.end()) return &i->second;
    return nullptr;
  }
  // A row written inside the open transaction (if any) made or found it,
  // and that row is released.
  void retient(bd::Sgbd const& base, Cle const& cle, Valeur valeur);
  void oublie() {
    sures_.clear();
    provisoires_.clear();
  }

 private:
  std::unordered_map<Cle, Valeur, Hachage> sures_;
  std::unordered_map<Cle, Valeur, Hachage> provisoires_;
  std::shared_ptr<bool> inscrite_;
};

// What a row of a walk in batches found or made that the run keeps: kept
// once the row is stored (LignesEnLot::liberee), forgotten when the row is
// undone (LignesEnLot::annulee).
class ARetenir {
 public:
  void ajoute(std::function<void()> retient) { attente_.push_back(std::move(retient)); }
  void retiens() {
    for (auto const& retient : attente_) retient();
    attente_.clear();
  }
  void oublie() { attente_.clear(); }

 private:
  std::vector<std::function<void()>> attente_;
};

// Sends the statements of a row that runs alone (LignesEnLot::execute) and
// throws the failure of the first that failed, as ExecPrepare would.
void envoieSeule(bd::Sgbd const& base, bd::Lot& lot);

// The view of a walk in batches on its rows: it reads a row into a slot,
// adds the row's statements to a batch when it can, or runs the row alone.
class LignesEnLot {
 public:
  virtual ~LignesEnLot() = default;
  // Reads the current row of the view into the slot (from 0, one per row
  // of the batch under way): its checks and cells. Throws to reject the
  // row; nothing is sent.
  virtual void lit(std::size_t slot) = 0;
  // Adds the row's statements to the batch and returns true; or adds
  // nothing and returns false when the row needs answers first (what the
  // run has not kept yet): it then runs alone (execute). What the row
  // counts on (a place on a note) is reserved here, until liberee or
  // annulee.
  virtual bool ajoute(std::size_t slot, bd::Lot& lot) = 0;
  // Runs the row alone on the connection (isolated by the walk); throws to
  // reject it.
  virtual void execute(std::size_t slot) = 0;
  // The row is stored: what it made enters the run's memory.
  virtual void liberee(std::size_t slot) = 0;
  // What ajoute or execute reserved or made for the row is undone (the row
  // failed, or it was skipped and will be added again).
  virtual void annulee(std::size_t slot) = 0;
};

// Rows per batch of parcourtEnLot: about one round trip each, and a stop
// asked between rows comes within that many rows.
constexpr std::size_t LignesParLot = 100;

// Whether imports send their rows in batches when the connection holds a
// transaction (on by default); off, every import walks its rows one by one
// (parcourt). For comparisons and as a fall-back.
bool envoiEnLot();
void changeEnvoiEnLot(bool actif);

// The rows of an import walked as parcourt does, with the same outcomes,
// counts, log lines, copies and progress, but sent in batches: the rows of
// a batch are read first (LignesEnLot::lit), then each is framed by a
// savepoint and its release and the batch is sent at once. After a failed
// row the transaction is rolled back to that row's savepoint, the row is
// rejected with the server's reason, and the rows after it (which the
// server skipped) are added again and sent. A row that needs answers first
// runs alone between batches. A lock conflict makes the row run again, as
// in parcourt. A stop asked by the file loop is seen before each row is
// read and before each row's outcome is given (ArretDemande): the file is
// rolled back. Only inside a transaction.
void parcourtEnLot(bd::Sgbd const& base, bd::VueCSV const& vue, Parcours const& parcours, LignesEnLot& lignes,
                   int& nbReussites, int& nbEchecs, std::wostream* fluxReussites, std::wostream& fluxEchecs,
                   observateur* obs);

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
  // In batches (parcourtEnLot) when the connection holds a transaction and
  // batches are on, else row by row (parcourt) with parcours.ligne.
  void parcourt(Parcours const& parcours, LignesEnLot& lignes, int& nbReussites, int& nbEchecs,
                std::wostream* fluxReussites, std::wostream& fluxEchecs, observateur* obs) const;

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  bd::VueCSV const& vue_;
  Largeurs largeurs_;
};

template <class Cle, class Valeur, class Hachage>
void MemoireDesCles<Cle, Valeur, Hachage>::retient(bd::Sgbd const& base, Cle const& cle, Valeur valeur) {
  if (!enTransaction(base)) {
    sures_.insert_or_assign(cle, std::move(valeur));
    return;
  }
  provisoires_.insert_or_assign(cle, std::move(valeur));
  if (inscrite_) return;
  inscrite_ = std::make_shared<bool>(true);
  std::weak_ptr<bool> const vivante = inscrite_;
  aLaFin(base, [this, vivante](bool validee) {
    if (vivante.expired()) return;
    if (validee) {
      for (auto& [c, v] : provisoires_) sures_.insert_or_assign(c, std::move(v));
    }
    provisoires_.clear();
    inscrite_.reset();
  });
}

}  // namespace zyl::importcsv
