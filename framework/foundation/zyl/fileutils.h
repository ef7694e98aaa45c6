// Text operations on paths, access tests, and the expansion of %NAME%
// environment variables in configured paths and command lines.
//
// Name operations take both '\' and '/' as separators.
#pragma once

#include <string>

namespace zyl {

class FileUtils {
 public:
  // C:\dir\f.txt gives f.txt; f.txt gives f.txt.
  static std::wstring Nom(std::wstring const& chemin);
  // Nom cut before its last '.': C:\dir\archive.tar.gz gives archive.tar.
  static std::wstring NomSansExtension(std::wstring const& chemin);
  // The text of Nom after its last '.', empty when there is none.
  static std::wstring Extension(std::wstring const& chemin);
  // The text before the last separator, empty when there is none.
  static std::wstring Chemin(std::wstring const& chemin);

  // The file can be opened for reading (an empty file counts; a folder
  // does not).
  static bool TesteAccesFichier(std::wstring const& chemin);
  // A regular file (links followed) that can be opened for reading; never
  // waits on a FIFO or a device, which are refused.
  static bool EstFichierLisible(std::wstring const& chemin);
  // Why a regular file (links followed) that is there cannot be opened for
  // reading: the system's text ("Permission denied"). Empty when it can,
  // and when no regular file is there (nothing, a folder, a FIFO, a link
  // to nothing), which is not a file that cannot be read but no file.
  static std::wstring RaisonIllisible(std::wstring const& chemin);
  // Something (file or folder) exists at the path.
  static bool TesteAccesDossier(std::wstring const& chemin);

  // The text holds a '%'.
  static bool PossedeVariables(std::wstring const& texte);
  // Each %NAME% replaced by the value of that environment variable (values
  // are not expanded again). Throws except::ZYLException "Chemin mal formé"
  // for an odd number of '%', "Chemin incorrect" for a variable that is not
  // defined (an empty name never is).
  static std::wstring EtendVariables(std::wstring const& texte);
  // After expansion: a leading '/', a colon followed by '\', or two '\' in a
  // row. Passes on the exceptions of EtendVariables.
  static bool EstCheminAbsolu(std::wstring const& chemin);
};

}  // namespace zyl
