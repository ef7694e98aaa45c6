// The file-system steps of the import programs' folder passes: renames that
// never replace a file, moves across file systems, digests, and the fault
// points of test builds.
#pragma once

#include <string>
#include <string_view>

namespace zyl::importfichiers::systeme {

// The path as the system calls take it.
std::string natif(std::wstring const& chemin);

// What a rename that must not replace a file gave.
enum class Renommage { Fait, CibleExiste, SourceAbsente, Echec };

// Renames source to cible, atomically, unless cible exists (then nothing
// moves). Both in one file system. After Echec, errno holds the system's
// reason.
Renommage renommeSansRemplacer(std::wstring const& source, std::wstring const& cible);

// The system's text for an errno value ("Read-only file system").
std::wstring raison(int erreur);

// Writes the bytes over the regular file chemin (never through a link).
// Whether it went through; errno holds the reason when not.
bool ecrit(std::wstring const& chemin, std::string_view octets);

// Puts a folder's entries on the disk (the native path of the folder).
// Whether it went through; errno holds the reason when not.
bool synchroniseDossier(std::string const& dossier);

// Moves a regular file to cible, which must not exist: a rename, or across
// file systems a copy (never read through a link) to a hidden name of its
// own in cible's folder, held locked while it is written, put on the disk,
// then renamed to cible, and only then the source removed: a run that dies
// meanwhile leaves the source whole and, at most, that hidden copy, never a
// part of the file under cible. 0 when it went through, else the system's
// reason (errno: ENOSPC for a full file system); the source then stays.
//
// Test builds: the fault point "deplacement-copie" moves by the copy as
// across file systems; "pause-copie" stops the process (pause) once the
// first block of the copy is written.
[[nodiscard]] int deplace(std::wstring const& source, std::wstring const& cible);

// Removes the hidden copies of moves (deplace) that a run which died left
// in the folder; a copy some live run holds is kept.
void retireCopiesAbandonnees(std::wstring const& dossier);

// A name made of the prefix, random letters and digits, and the suffix.
std::wstring nomAleatoire(std::wstring const& prefixe, std::wstring const& suffixe);

// The SHA-256 digest of the bytes, in lower-case hexadecimal (64 digits).
std::string sha256(std::string_view octets);

// Whether the fault point of that name is set (zyl::panne: test builds
// only).
bool panne(std::string_view point);

// Test builds only: when ZYL_PANNE names the point, the process stops itself
// (SIGSTOP) the first time it reaches it, so that a test may act on the files
// meanwhile; it goes on at SIGCONT. Nothing in other builds.
void pause(std::string_view point);

}  // namespace zyl::importfichiers::systeme
