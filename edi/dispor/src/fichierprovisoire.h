// A file written under a provisional name beside its target, hidden from
// listings and patterns ('.' + the target's name + six random characters +
// ".tmp"), and put in the
// target's place only once complete: whoever picks up the target meets the
// old file or the whole new one, never a part. Two writers of one target
// (two closings in the same second) never share the provisional file.
//
// A file that must never be put twice goes through a claim first: the
// whole file moves to the claim of a free name (reservation(name), hidden
// beside it), which only one writer can make and which stands, holding the
// file, until the file is put under a name. Whoever records the name in
// between learns from the claim, later, whether the file was put in place:
// the claim is gone exactly when it was (publieReservationLaissee).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zyl::dispor {

// The names a file may go under, the first one first: the name of number
// 0, 1, 2...
using Noms = std::function<std::string(int)>;

// The claim of a name: '.' + its file name + ".reserve", beside it.
std::string reservation(std::string const& cible);

// The file claimed as reservation(noms(0)) and left so by a writer that
// stopped before putting it in place, put under noms(0) now, or under the
// first of the next names (at most `essais` in all) that nothing holds or
// claims. Returns the number of the name used; nothing when there is no
// such claim: the file was put in place (or never claimed). A claim that
// is a second link to its file (a writer stopped between linking the file
// under its name and removing the claim) is only removed: nothing. Throws
// std::system_error naming the file, the claim then left as it was; a
// folder that cannot be read is such a failure, never taken for a file
// put in place.
std::optional<int> publieReservationLaissee(Noms const& noms, int essais);

// The hidden file in which a folder keeps its identity.
inline constexpr char const* kIdentiteDossier = ".dispor.dossier";

// The identity of the folder: the random id (32 hexadecimal digits) its
// hidden file kIdentiteDossier holds, made when it has none. Made once:
// the file is written whole under a provisional name and put under its
// name the way a file goes under a free name (FichierProvisoire::reserve),
// so that two writers making it at once both get the one that stands, and
// nobody ever reads it half written. Throws std::system_error naming the
// file (a file that holds no identity included). A record that names a
// file with the identity of its folder tells, on any machine, whether the
// folder reached there by that path is the same one: another machine's
// own folder of that path has an identity of its own, or none (a copy of
// the folder with its hidden file would pass for it). The file is
// readable by all whom the umask lets read a DISPOR file: clerks of other
// accounts write into a shared folder. `voulue`, when given (32
// hexadecimal digits, or it throws EINVAL), is the identity made: one
// recorded before, put back in a folder that lost its file.
std::string etablitIdentite(std::string const& dossier, std::string const& voulue = {});
// The identity the folder holds; nothing when it holds none or cannot be
// read (a folder this machine does not see): nothing is made.
std::optional<std::string> identiteLue(std::string const& dossier);

// Whether the folder can be read and holds no identity file at all.
bool sansIdentite(std::string const& dossier);
// Whether the claim of that name (reservation) stands, as a file; false
// when it cannot be seen.
bool reservationPresente(std::string const& cible);

class FichierProvisoire {
 public:
  // Creates ".<name>.XXXXXX.tmp" beside it, a name nobody else holds (mode
  // 0666 less the umask); the file is always created afresh, so a link
  // planted beside the target is never written through. Throws
  // std::system_error naming the file.
  explicit FichierProvisoire(std::wstring const& cible);
  // Removes the provisional file, or its claim, unless it was published or
  // kept (garde).
  ~FichierProvisoire();
  FichierProvisoire(FichierProvisoire const&) = delete;
  FichierProvisoire& operator=(FichierProvisoire const&) = delete;

  // Buffered; throws std::system_error when the system refuses the bytes.
  void ecrit(std::string_view octets);
  // Writes what is buffered, syncs, closes and renames the file onto the
  // target, which it replaces (a link there is replaced, not followed).
  // Throws std::system_error; the provisional file then goes with the
  // object.
  void publie();

  // Writes what is buffered, syncs and closes the file, then claims the
  // first name of noms(depuis), noms(depuis + 1)... (below `essais`) that
  // neither a file nor a claim holds: the file moves to reservation(name),
  // never over anything, and the folder's entries are put on the disk.
  // Called again, the claimed file moves on the same way to the claim of
  // a later name, and its former claim is gone. Returns the number of the
  // name claimed. Throws std::system_error naming the file (EEXIST when
  // every name was taken); the provisional file (or the claim held) then
  // goes with the object.
  //
  // A file moves under a name that must be free by a rename that refuses a
  // taken name; where the file system has none, by a second link, the
  // first name then removed; where it has neither, a hidden name is
  // created exclusively and the file renamed onto it, and a visible name
  // is claimed first (its reservation created exclusively), then the file
  // renamed onto it and the claim removed.
  //
  // Test builds: the fault point "dispor-sans-renommage-exclusif" stands
  // for a file system whose renames cannot refuse a taken name,
  // "dispor-sans-lien" for one without links.
  int reserve(Noms const& noms, int essais, int depuis = 0);
  // Puts the claimed file under the name claimed, or, should a writer that
  // claims nothing have taken it since, under the first of the next names
  // that nothing holds or claims. Returns the number of the name used.
  // Throws std::system_error naming the file; the claim then goes with
  // the object, unless kept.
  int publieReservation(Noms const& noms, int essais);
  // Leaves the claim (or the provisional file) in the folder when the
  // object goes: a record names it, and publieReservationLaissee puts it
  // in place.
  void garde() { garde_ = true; }

 private:
  void vide();
  // Writes, syncs and closes the file.
  void termine();

  std::string cible_;
  std::string nom_;
  int fd_ = -1;
  bool publie_ = false;
  bool garde_ = false;
  // The claim held: the number of its name.
  std::optional<int> reserve_;
  // The way the folder's file system lets a file go under a free name.
  std::size_t maniere_ = 0;
  std::string tampon_;
};

}  // namespace zyl::dispor
