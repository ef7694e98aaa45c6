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
// they are not valid UTF-8.
#pragma once

#include <cstdint>
#include <string>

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

  // One new report (on the default connection) per 46-character line, in
  // file order; lines of other lengths are skipped. A path that is not a
  // readable regular file gives none; a file over the limit throws
  // except::ZYLException.
  metier::ListeObjets traces() const;

 private:
  std::wstring chemin_;
};

}  // namespace zyl
