// The hold of a folder pass on one file: an exclusive lock (flock) on the
// regular file, taken at once or not at all and kept until the object goes,
// and what the pass asks of the held file through it: its state (size and
// modification time), its identity, a read lease, its bytes.
//
// The identity tells the held file from any other file a path may hold
// later: its device and inode, and, where the file system keeps them, its
// birth time (statx) or, without it, the inode's generation number
// (FS_IOC_GETVERSION): a file made on the inode of a removed one (ext4
// reuses an inode at once) has another birth time, or another generation.
// Where the file system gives neither, the identity cannot tell such a file
// from the earlier one (distincte() is false).
//
// Test builds: the fault points "sans-naissance" and "sans-generation"
// take the birth time and the generation away, as a file system that keeps
// neither would; "bail" refuses every lease as another file system would;
// "allocation-lecture" fails the allocation of the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace zyl::importfichiers {

// What tells a file that is still being written from a complete one.
struct EtatFichier {
  std::uintmax_t taille = 0;
  std::int64_t modification = 0;  // nanoseconds
  bool operator==(EtatFichier const&) const = default;
};

struct IdentiteFichier {
  std::uint64_t appareil = 0;
  std::uint64_t inode = 0;
  std::optional<std::int64_t> naissance;    // nanoseconds since 1970
  std::optional<std::uint32_t> generation;  // only where the birth time is missing
  // Whether it tells this file from a later file on the same inode.
  bool distincte() const { return naissance.has_value() || generation.has_value(); }
};

EtatFichier etatDe(struct stat const& s);
// The state of a regular file (not a link), when it is one.
std::optional<EtatFichier> etatDe(std::wstring const& chemin);

// What a read lease says of a file.
enum class Bail {
  Libre,         // granted (and given back): nobody writes into it
  EnEcriture,    // some process holds it open for writing
  Indisponible,  // refused for another reason: the settling delay alone decides
};

class Verrou {
 public:
  // Opens the regular file (never through a link) and locks it at once;
  // nothing held when either fails.
  explicit Verrou(std::wstring const& chemin);
  ~Verrou();
  Verrou(Verrou const&) = delete;
  Verrou& operator=(Verrou const&) = delete;

  bool tenu() const { return fd_ >= 0; }
  // Why the file could not be held, when the reason is worth a line: not
  // when it is gone, or locked by another run (0 then).
  int refus() const;
  // Whether the path still names the locked file.
  bool designe(std::wstring const& chemin) const;
  std::optional<IdentiteFichier> identite() const;
  // The held file's state now.
  std::optional<EtatFichier> etat() const;
  // Asks the file for a read lease and gives it back at once.
  Bail bail() const;
  // The first taille bytes of the locked file; fewer when it got shorter;
  // nothing when the read failed (errno holds the reason). A file too large
  // for the memory throws std::bad_alloc or std::length_error.
  std::optional<std::string> octets(std::uintmax_t taille) const;

 private:
  void libere();
  int fd_ = -1;
  int erreur_ = 0;
};

}  // namespace zyl::importfichiers
