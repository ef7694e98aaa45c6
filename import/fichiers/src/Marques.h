// The marks a run leaves beside a file it works on in "EnCours": hidden
// files (marqueDeTravail, Passe.h), on the disk before the work starts, one
// per run and rank, the first run's and the second's. A run that dies on
// the file (a conversion plug-in that ends the program, a kill, a reboot)
// leaves its mark there, so that the run that takes the file back knows how
// many runs died on it. The marks go as soon as the file leaves "EnCours".
//
// Test builds: the fault point "marque" refuses the making of a mark with
// ENOSPC, as a file system without a free inode does.
#pragma once

#include <string>

namespace zyl::importfichiers {

class Marques {
 public:
  // The ranks kept: a run that finds both taken leaves none of its own.
  static constexpr int Retenues = 2;

  // The marks of the claimed file (its path in "EnCours").
  explicit Marques(std::wstring reclame);

  // How many runs left their mark.
  int laissees() const;
  // Makes this run's mark at the first free rank (none when all are taken)
  // and puts it and its folder's entry on the disk: 0, or the system's
  // reason (errno) when it could not be made.
  int pose();
  // Takes back this run's mark.
  void retireLaMienne();
  // Removes every mark of the file.
  void efface() const;

 private:
  std::wstring reclame_;
  std::wstring mienne_;  // this run's mark, when it made one
};

}  // namespace zyl::importfichiers
