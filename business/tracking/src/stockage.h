// The storing of a tracking file's events as the readers hand them over,
// batch after batch, in one transaction per file; not part of the
// library's contract.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>

#include <boost/shared_ptr.hpp>

#include "zyl/govane/evenementfichier.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::govane::stockage {

enum class Table { Trace, TraceReport };

// Stores the batches of one file: the rows the bulk inserts of trace and
// tracereport store for the objects the readers build (the same columns,
// parcel or note found by number, actors by name, the tracer of this
// program), with one statement per batch. The tracer and the actors are
// asked of the server once per file. The file's new actors are added
// before its first batch, all in the order of their names (prevoit, then
// ajoutePrevus): two files that name the same new actors, in whatever
// batches, then take their locks in one order and never wait on each other
// in a circle. An actor a batch names that was not foreseen is added with
// that batch.
class Ecrivain {
 public:
  // `lot`: the file's lot, when its events carry one.
  Ecrivain(bd::Sgbd& base, Table table, std::optional<std::wstring> lot);

  // A note report without reference throws except::ZYLException ("Erreur",
  // "Une tracereport doit avoir un idlv ou une référence non vide.").
  void ecrit(std::span<EvenementFichier const> paquet);

  // Notes the actors a batch names, for ajoutePrevus; writes nothing.
  void prevoit(std::span<EvenementFichier const> paquet);
  // Finds or adds the actors noted by prevoit, in the order of their
  // names, in one statement.
  void ajoutePrevus();

 private:
  void resoutActeurs(std::span<EvenementFichier const> paquet);
  void resout(std::set<std::wstring> const& nouveaux);
  int traceur();

  bd::Sgbd& base_;
  Table table_;
  std::optional<std::wstring> lot_;
  int largeurNote_;
  int largeurNom_;
  std::optional<int> traceur_;
  std::unordered_map<std::wstring, int> acteurs_;  // cut names
  std::set<std::wstring> prevus_;                  // cut names not known yet
  std::wstring sql_;
  std::wstring nom_;
};

// One reading of the file, its batches handed to `recoit`; `journalise`
// false reads it without logging what it leaves out (a first look).
using Lecture = std::function<BilanLecture(RecoitEvenements const& recoit, bool journalise)>;

// Runs `lecture` twice, inside one transaction: its own, committed at the
// end, or when the caller has one open, a savepoint of it. The first
// reading, silent, only notes the file's actors, which are then added;
// the second hands its batches to the Ecrivain. On any failure what the
// file stored is rolled back and the failure raised again.
BilanLecture stocke(boost::shared_ptr<bd::Sgbd> const& base, Table table, std::optional<std::wstring> const& lot,
                    Lecture const& lecture);

}  // namespace zyl::govane::stockage
