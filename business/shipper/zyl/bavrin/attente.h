// How long a clerk's work waits for rows another session holds, and what
// the clerk is told past that.
//
// A clerk's window runs its work on its own thread: a save, a deletion or a
// print that waits for a note another session holds (an import of this
// sender's file that groups onto the sender's open notes until its commit,
// a workstation whose link was cut in the middle of its transaction, which
// the server keeps for as long as it takes to notice) would freeze the
// window without a word. Every lock wait of such work lasts at most the
// server or database setting "zyl.attente_verrous" (10 seconds when unset;
// a number without a unit is milliseconds, as for the server's
// lock_timeout); the closing has its own, "zyl.attente_cloture" (lv.h).
// Past it the work stops, nothing of it is kept (the caller's transaction
// is rolled back, as for any failure), and the clerk reads who holds the
// rows: an import of this sender's file when one is under way in another
// session, else another workstation.
//
// An import tells the clerks' windows that it runs by the name of its
// session (annonceImport), for the time of its file's transaction.
#pragma once

#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "zyl/except.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin::attente {

// The setting and its value when unset, as an SQL text expression:
// COALESCE(NULLIF(current_setting('<reglage>', true), ''), '<parDefaut>').
std::wstring sqlDelai(std::wstring const& reglage, std::wstring const& parDefaut);

// An SQL boolean expression: whether another session of the database is
// importing a file of the logged-in sender (annonceImport).
std::wstring sqlImportEnCours();

// Marks this session, until its open transaction ends, as importing a file
// of the logged-in sender: its application name becomes "import expediteur
// <id>" followed by its own name between brackets, and comes back at the
// commit or rollback. Without an open transaction it does nothing.
void annonceImport(bd::Sgbd const& base);

// Whether the failure is a lock wait that ran past its bound (the server's
// SQLSTATE 55P03).
bool depassee(except::ZYLException const& e);

// Bounds every lock wait of the session by "zyl.attente_verrous" while the
// object lives: inside an open transaction up to its end, outside one
// until the destructor puts the session's own bound back, a link the
// connector renews meanwhile getting the bound too (Sgbd::RetientReglage).
// Asks in the same statement whether an import of this sender is under
// way, for the clerk's message.
class Bornee {
 public:
  explicit Bornee(boost::shared_ptr<bd::Sgbd> base);
  ~Bornee();
  Bornee(Bornee const&) = delete;
  Bornee& operator=(Bornee const&) = delete;

  // The clerk's message for a wait past the bound ("Attente dépassée"),
  // naming its cause, then what the work left undone (`rien`: "rien n'a
  // été enregistré") and when to try again.
  except::ZYLException explication(std::wstring const& rien) const;

 private:
  boost::shared_ptr<bd::Sgbd> base_;
  // The session's own bound, put back at the end; empty inside a
  // transaction, whose end puts it back.
  std::wstring avant_;
  bool remettre_ = false;
  bool import_ = false;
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
    throw bornee.explication(rien);
  }
}

}  // namespace zyl::bavrin::attente
