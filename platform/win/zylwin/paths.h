// Windows-style paths and names turned into Linux ones.
//
// The suite builds paths by joining folders and names with '\'; every file
// operation of this library passes its path through nativePath first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zylwin {

// '\' becomes '/' and a run of separators counts as one ("a\\\b//c" gives
// "a/b/c"; a trailing separator stays). A drive-letter path ("C:\x") or a
// UNC path ("\\serveur\partage") is returned unchanged: it has no meaning
// here and is never mapped.
std::wstring nativePath(std::wstring_view chemin);

// nativePath as the bytes given to the system calls (see nomSystemeVersWide).
std::string nativePathUtf8(std::wstring_view chemin);

// A folder and a name joined by one '/', through nativePath. An empty folder
// gives the name alone.
std::wstring joinPath(std::wstring_view dossier, std::wstring_view nom);

enum class SorteModule {
  Bibliotheque,  // a library programs link: "X.dll" is "libx.so"
  Greffon,       // a plug-in loaded by name: "X.dll" is "X.so"
};

// The Linux file of a file named the Windows way; the folder part, if any,
// goes through nativePath and the name is mapped (extensions compared
// ignoring case):
//   "X.exe"            -> "x" (the program, lower case)
//   "X.dll"            -> "libx.so" (Bibliotheque) or "X.so" (Greffon)
//   "zyl3_metier.dll"  -> "libmellune.so" (the business library, any case)
//   anything else      -> unchanged
// So the pattern "*.dll" of a plug-in folder becomes "*.so".
std::wstring nomFichierLinux(std::wstring_view nomWindows,
                             SorteModule sorte = SorteModule::Bibliotheque);

// Whether a name taken from data or settings stays in its folder: not
// empty, no '/', no '\', no NUL, and neither "." nor "..".
bool estNomSimple(std::wstring_view nom);

// The file `nom` of `dossier` as a case-insensitive system would find it:
// the exact name if it is a file, else the lower-case name, else the one
// file of the folder whose name equals it ignoring case. Only a regular
// file (a link to one included) counts: a folder, or a link to nothing, at
// a candidate's name is missing and the lookup goes on. Gives the joined
// path, or nothing when none or several match, or when `nom` is not a plain
// name (estNomSimple).
std::optional<std::wstring> trouveFichier(std::wstring_view dossier, std::wstring_view nom);

}  // namespace zylwin
