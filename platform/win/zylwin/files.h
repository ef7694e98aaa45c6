// Files and folders the Windows way: wildcard patterns, folder listings with
// attribute bits and packed time stamps, deletion, move, copy, and private
// temporary files.
//
// Every path goes through nativePath. The functions named after the Windows
// calls answer as those do (BOOL, INVALID_FILE_ATTRIBUTES) and leave the
// reason (an errno value) in GetLastError; the others throw vcl::Exception
// naming the path and the reason.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zylwin/types.h"

namespace zylwin {

// Attribute bits: folder or archive; hidden for a leading dot; read-only when
// the permission bits that apply to this process's user (owner, group or
// others) grant no write. Root's power to write anyway is not counted, as
// Windows' read-only flag is a property of the file.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;     // name with a leading dot
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;     // never set here
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;    // every entry that is not a folder
// A symbolic link, besides the bits of what it points to (as Windows marks
// its links): whoever walks or deletes a tree must not go through it.
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Whether a name matches a Windows wildcard pattern, case ignored: '*' is any
// run of characters (even none), '?' exactly one character. A pattern ending
// in ".*" also matches the names that match it without those two characters,
// so "*.*" matches every name, even "LISEZMOI", and "x.*" matches "x".
bool correspondMotif(std::wstring_view nom, std::wstring_view motif);

// One entry of a folder.
struct EntreeDossier {
  std::wstring nom;          // the name alone, as stored
  DWORD attributs = 0;       // FILE_ATTRIBUTE_* bits
  std::uint64_t taille = 0;  // bytes; 0 for a folder
  // Last write, in seconds since the epoch, cut down to an even second.
  std::int64_t ecriture = 0;
  // The same instant in local time, packed as a FAT directory entry:
  // date bits 0-4 day, 5-8 month, 9-15 years since 1980;
  // time bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours.
  // Instants before 1980 or after 2107 are held at those bounds.
  WORD dateFat = 0;
  WORD heureFat = 0;

  bool estDossier() const { return (attributs & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool estLien() const { return (attributs & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// The entries of `dossier` whose names match `motif`, sorted by name
// ignoring case (then by exact name). "." and ".." are never listed; hidden
// entries are. Links are described by what they point to, with
// FILE_ATTRIBUTE_REPARSE_POINT added (a dangling link as itself). A folder that
// cannot be read gives an empty list, as a search that finds nothing.
std::vector<EntreeDossier> listeDossier(std::wstring_view dossier, std::wstring_view motif);

// The same over one path whose last part is the pattern ("logs\*.log"). A
// path without a separator is a pattern in the current folder.
std::vector<EntreeDossier> listeMotif(std::wstring_view cheminEtMotif);

// What is at exactly that path (no wildcard), or nothing.
std::optional<EntreeDossier> infosEntree(std::wstring_view chemin);

// The attribute bits of what is at the path; INVALID_FILE_ATTRIBUTES when
// nothing is there.
DWORD GetFileAttributesW(std::wstring_view chemin);

// Deletes a file (or a link); fails on a folder and when nothing is there.
BOOL DeleteFileW(std::wstring_view chemin);

// Renames a file or folder; fails when the destination exists. Across
// devices a file is copied (times kept) and the source deleted; if the
// source cannot be deleted, the copy is removed and the call fails.
BOOL MoveFileW(std::wstring_view source, std::wstring_view destination);

// Copies a file's bytes, permission bits and last-write time. With
// failIfExists the call fails when the destination exists; otherwise the
// destination is replaced at once, only after the whole copy was written.
// Fails on a folder and when source and destination are the same file. A
// failed call leaves no partial destination.
BOOL CopyFileW(std::wstring_view source, std::wstring_view destination, BOOL failIfExists);

// The temporary folder: $TMPDIR when set, else "/tmp"; it ends with '/'.
std::wstring GetTempPathW();

// Creates a new empty file "zyl" + 6 random characters + suffixe (".csv")
// in `dossier` (the temporary folder when empty), mode 0600, atomically
// (no other process can hold the name), and returns its full path. The
// caller owns the file. Throws on failure, leaving no file; a suffix that
// holds a separator is refused.
std::wstring creeFichierTemporaire(std::wstring_view suffixe, std::wstring_view dossier = {});

// Replaces the contents of a file at once: the bytes go to a new file of the
// same folder, which is synced and then renamed over the path, so a reader
// sees the old contents or the new, never a part. An existing file keeps its
// permission bits; a new one gets `modeNouveau` less the umask. A link is
// followed and its target replaced. Throws on failure, leaving the file as
// it was and no temporary behind.
void ecritAtomiquement(std::wstring_view chemin, std::string_view octets,
                       unsigned modeNouveau = 0666);

// An exclusive lock between processes on a file replaced whole
// (ecritAtomiquement), held for a read, change and write that nobody else
// may come between. Replacing the file changes what its path names, so the
// lock is taken on a hidden file beside the one written to (the target of
// a link): "." + its name + ".lock", made when missing and never removed
// (a removed lock file would let a waiter and a newcomer in together).
// Another holder is waited for at most `attente`; then, or when the lock
// file cannot be made or opened, vcl::Exception names the file and why.
class VerrouFichier {
 public:
  VerrouFichier(std::wstring_view chemin, std::chrono::milliseconds attente);
  ~VerrouFichier();
  VerrouFichier(const VerrouFichier&) = delete;
  VerrouFichier& operator=(const VerrouFichier&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace zylwin
