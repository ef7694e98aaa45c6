// How long a clerk's work waits for rows another session holds, and what
// the clerk is told past that.
//
// A clerk's window runs its work on its own thread: a save, a deletion or a
// print that waits for a note another session holds (an import of this
// sender's file that groups onto the sender's open notes until its commit,
// a workstation whose link was cut in the middle of its transaction, which
// the server keeps until its idle bound ends it) would freeze the window
// without a word. Every lock wait of such work lasts at most the server or
// database setting "zyl.attente_verrous" (10 seconds when unset; a number
// without a unit is milliseconds, as for the server's lock_timeout); the
// closing has its own, "zyl.attente_cloture" (lv.h). Past it the work
// stops, nothing of it is kept (the caller's transaction is rolled back, as
// for any failure), and the clerk reads who held what it waited for, asked
// of the server at that moment: the sessions whose transactions hold the
// row the server names in its refusal (its locker, or each of its lockers),
// or for a value another session is inserting, the sessions writing to that
// table; when the refusal names no row, for a work queued behind another
// session waiting for the same row, the lockers of the rows other sessions
// wait for first, else, for a lock of the imports' new addresses and flows,
// the sessions holding such locks. A session is told by its name: an import of
// this sender's file (annonceImport), of another sender's, of the depot's
// (kaldun), another program of the suite, else another workstation; when
// none is found (it let go meanwhile) the clerk is told that too.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/except.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin::attente {

// The setting and its value when unset, as an SQL text expression:
// COALESCE(NULLIF(current_setting('<reglage>', true), ''), '<parDefaut>').
std::wstring sqlDelai(std::wstring const& reglage, std::wstring const& parDefaut);

// Marks this session, until its open transaction ends, as importing a file
// of the logged-in sender: its application name becomes "import expediteur
// <id>" followed by its own name between brackets, and comes back at the
// commit or rollback. Without an open transaction it does nothing.
void annonceImport(bd::Sgbd const& base);

// Whether the failure is a lock wait that ran past its bound (the server's
// SQLSTATE 55P03).
bool depassee(except::ZYLException const& e);

// PL/pgSQL statements, for the body of a block, that give the block's
// setting "zyl.attente_detenteurs" (local to the transaction) the sessions
// whose transactions hold the rows `xmax` names (a query of one column of
// type xid: the rows' xmax): the transaction, or one of its savepoints,
// whose id is that xmax, or else each locker that xmax stands for when it
// names several. The setting lists each session once, as detenteurs reads
// it; empty when none holds them.
std::wstring plDetenteurs(std::wstring const& xmax);

// The sessions the setting "zyl.attente_detenteurs" lists, each as its
// application name preceded by "1" when it imports a file of the logged-in
// sender, else "0".
std::vector<std::wstring> detenteurs(std::wstring const& liste);

// The clerk's sentence: who holds `objet` ("des lettres de voiture que
// cette opération attend"), then " : " and suite(quand), quand being "une
// fois l'import terminé" when only imports hold it, else "dans quelques
// minutes". Without a session: that one could not be told.
std::wstring phrase(std::vector<std::wstring> const& detenteurs, std::wstring const& objet,
                    std::function<std::wstring(std::wstring const& quand)> const& suite);

// Bounds every lock wait of the session by "zyl.attente_verrous" while the
// object lives: inside an open transaction up to its end, outside one
// until the destructor puts the session's own bound back, a link the
// connector renews meanwhile getting the bound too (Sgbd::RetientReglage).
// Inside a transaction, the work that follows runs after a savepoint, so
// that past the bound the server can still be asked who held what it
// waited for.
class Bornee {
 public:
  explicit Bornee(boost::shared_ptr<bd::Sgbd> base);
  ~Bornee();
  Bornee(Bornee const&) = delete;
  Bornee& operator=(Bornee const&) = delete;

  // The clerk's message for the wait past the bound `e` ("Attente
  // dépassée"): who held what the work waited for, asked of the server now
  // (the work's statements inside the transaction undone to the savepoint
  // first), then what the work left undone (`rien`: "rien n'a été
  // enregistré") and when to try again.
  except::ZYLException explication(except::ZYLException const& e, std::wstring const& rien) const;

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  // The session's own bound, put back at the end; empty inside a
  // transaction, whose end puts it back.
  std::wstring avant_;
  bool remettre_ = false;
  bool sauvegarde_ = false;
};

// Runs the clerk's work under a Bornee: a wait past the bound throws the
// clerk's message (Bornee::explication with `rien`); any other failure
// passes as it is. The work's own transaction, if it opens one, ends
// before the failure leaves it.
template <class Travail>
decltype(auto) borne(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& rien, Travail&& travail) {
  Bornee const bornee(base);
  try {
    return std::forward<Travail>(travail)();
  } catch (except::ZYLException const& e) {
    if (!depassee(e)) throw;
    throw bornee.explication(e, rien);
  }
}

}  // namespace zyl::bavrin::attente
