// The storing of a tracking file's events as the readers hand them over,
// batch after batch, in one transaction per file; not part of the
// library's contract.
#pragma once

#include <functional>
#include <optional>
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
// asked of the server once per file; a batch's new actors are added before
// its events, in the order of their names.
class Ecrivain {
 public:
  // `lot`: the file's lot, when its events carry one.
  Ecrivain(bd::Sgbd& base, Table table, std::optional<std::wstring> lot);

  // A note report without reference throws except::ZYLException ("Erreur",
  // "Une tracereport doit avoir un idlv ou une référence non vide.").
  void ecrit(std::span<EvenementFichier const> paquet);

 private:
  void resoutActeurs(std::span<EvenementFichier const> paquet);
  int traceur();

  bd::Sgbd& base_;
  Table table_;
  std::optional<std::wstring> lot_;
  int largeurNote_;
  int largeurNom_;
  std::optional<int> traceur_;
  std::unordered_map<std::wstring, int> acteurs_;  // cut names
  std::wstring sql_;
  std::wstring nom_;
};

// Runs `lecture`, handing its batches to an Ecrivain, inside one
// transaction: its own, committed at the end, or when the caller has one
// open, a savepoint of it. On any failure what the file stored is rolled
// back and the failure raised again.
BilanLecture stocke(boost::shared_ptr<bd::Sgbd> const& base, Table table, std::optional<std::wstring> const& lot,
                    std::function<BilanLecture(RecoitEvenements const&)> const& lecture);

}  // namespace zyl::govane::stockage
