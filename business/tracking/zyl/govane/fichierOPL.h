// Reader of the delivery files: plain text, one delivery per line of
// exactly 46 characters (bytes; a carriage return before the line feed is
// dropped), positions from 0:
//   0-5   code of the actor who delivered (blanks around dropped)
//   6     ";"
//   7-9   not read
//   10    ";"
//   11-25 number of the consignment note (blanks around dropped)
//   26    ";"
//   27-36 date of delivery
//   37    ";"
//   38-45 time of delivery
// Each line gives a note report LIV / CFM with the actor, the note number
// as reference, the date and time as text, and the file's lot (its name
// without folder and last extension). Texts are UTF-8, or Latin-1 where
// they are not valid UTF-8. A line without a note number would name no
// note: it is left out and logged at ERREUR ("Ligne <n> sans numéro de
// lettre de voiture dans le fichier <file>", n counting every line of the
// file from 1), and the other lines are read.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/govane/evenementfichier.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl {

class fichierOPL {
 public:
  // Files larger than this are refused.
  static constexpr std::uintmax_t tailleMax = 64u * 1024u * 1024u;

  // Bound to the path; nothing is opened.
  explicit fichierOPL(std::wstring const& chemin);

  // Whether the file holds delivery lines and nothing else: empty lines are
  // skipped; any line of another length answers false; a 46-character line
  // counts when its four separators are in place, answers false when they
  // are not and its first six characters hold no ";", and is passed over
  // otherwise. At least one delivery line is needed. A path that is not a
  // readable regular file (or is too large) answers false. Never throws.
  static bool EstUnFichierOPL(std::wstring const& chemin);

  // One new report (on the default connection) per 46-character line with
  // a note number, in file order; lines of other lengths are skipped. A
  // path that is not a readable regular file gives none; a file over the
  // limit throws except::ZYLException.
  metier::ListeObjets traces() const;

  // The same reports as flat records, handed to `recoit` in batches of at
  // most taillePaquet as the file is read; the count of lines left out in
  // the result. Raises what traces() raises, possibly after batches were
  // handed over: what the caller made of those is to be undone.
  govane::BilanLecture lit(govane::RecoitEvenements const& recoit) const;

  // Reads the file and stores its reports in "tracereport" (with the
  // file's lot) as the bulk insert stores what traces() gives, batch after
  // batch, in one transaction on the connection (a savepoint of the
  // caller's when one is open): a file that fails stores nothing and the
  // failure is raised. Gives the count of reports stored and of lines left
  // out.
  govane::BilanLecture stocke(boost::shared_ptr<bd::Sgbd> const& base) const;

 private:
  // lit, with the lines left out logged or not (a first look).
  govane::BilanLecture lit(govane::RecoitEvenements const& recoit, bool journalise) const;

  std::wstring chemin_;
};

}  // namespace zyl
