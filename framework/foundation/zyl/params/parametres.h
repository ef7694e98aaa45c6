// The one parameter file a program has open, shared by all its code.
//
// get opens a file (or gives back the one already open), release writes it
// back and closes it, and opening another file first releases the previous
// one. So nobody keeps the param* across a call that may open another file:
// fetch it again for each piece of work. The open file is written back when
// the program ends. Writing it back writes only what this program changed,
// over what other programs wrote meanwhile (ParamXml::Save): two programs
// holding one file never undo each other's changes.
#pragma once

#include <string>

namespace zyl {
class observateur;
}

namespace zyl::params {

class param;

class Parametres {
 public:
  Parametres() = delete;

  // The open set of that file, with the position at the top. The same file
  // (paths compared once their separators are normalised) is given back as
  // it is in memory, without reading the file again. Another file: the open
  // one is released, then the back-end of the file's extension (Fabrique) is
  // made and loaded. A failure there (an unknown extension, an unreadable or
  // malformed file) passes out and leaves no file open. A non-null observer
  // is subscribed to the set, once.
  static param* get(std::wstring const& fichier, observateur* obs = nullptr);
  // Writes the open set to its file and closes it; nothing when none is
  // open. The set is closed even when writing fails (the error passes out).
  static void release();
  // Writes the open set to its file. Throws except::ZYLException when no
  // file is open.
  static void save();
  // The open file's name. Throws except::ZYLException when no file is open.
  static std::wstring file();

  // Tests only: closes the open set without writing it.
  static void reinitialisePourTest();
};

}  // namespace zyl::params
