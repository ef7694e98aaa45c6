// Reader of the "ZYLTraceReport" 1.0 tracking files: note reports (zyl::govane::tracereport).
// The rules shared by the XML tracking files are in lecturexml.h.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/govane/evenementfichier.h"
#include "zyl/govane/lecturexml.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl {

class fichierZYLTraceReportV1 {
 public:
  // Bound to the path; nothing is opened.
  explicit fichierZYLTraceReportV1(std::wstring const& chemin);

  // Whether the file is a readable regular file whose section "format"
  // holds exactly "nom" ZYLTraceReport and "version" 1.0. Never throws and never
  // creates a file.
  static bool EstUnFichierZYLTraceReportV1(std::wstring const& chemin);

  // The events of the file in file order, as new objects on the default
  // connection; whatever its format section says. A path that is not a
  // readable regular file gives none.
  metier::ListeObjets traces() const;

  // The same events as flat records, handed to `recoit` in batches of at
  // most taillePaquet as the file is read, so that a large file never
  // stands whole in memory. Raises what traces() raises, possibly after
  // batches were handed over: what the caller made of those is to be
  // undone.
  govane::BilanLecture lit(govane::RecoitEvenements const& recoit) const;

  // Reads the file and stores its events in "tracereport" (without lot)
  // as the bulk insert stores what traces() gives, batch after batch, in
  // one transaction on the connection (a savepoint of the caller's when
  // one is open): a file that fails stores nothing and the failure is
  // raised. Gives the count of events stored.
  govane::BilanLecture stocke(boost::shared_ptr<bd::Sgbd> const& base) const;

 private:
  std::wstring chemin_;
};

}  // namespace zyl
