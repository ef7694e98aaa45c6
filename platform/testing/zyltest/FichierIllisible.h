// A file the test's own user cannot read, even as root: for the life of the
// object the file's mode is 0 and the calling thread puts aside the
// capabilities that let root read any file (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH, from its effective set only, so that they come back).
// The file's mode and the capabilities are restored at the end.
#pragma once

#include <filesystem>

namespace zyl::test {

class FichierIllisible {
 public:
  explicit FichierIllisible(std::filesystem::path fichier);
  ~FichierIllisible();
  FichierIllisible(const FichierIllisible&) = delete;
  FichierIllisible& operator=(const FichierIllisible&) = delete;

 private:
  std::filesystem::path fichier_;
  std::filesystem::perms droits_;
  unsigned effectives_[2] = {0, 0};  // the thread's effective set before
};

}  // namespace zyl::test
