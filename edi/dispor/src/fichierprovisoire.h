// A file written under a provisional name beside its target, the target's
// name followed by six random characters and ".tmp", and put in the
// target's place only once complete: whoever picks up the target meets the
// old file or the whole new one, never a part. Two writers of one target
// (two closings in the same second) never share the provisional file.
#pragma once

#include <string>
#include <string_view>

namespace zyl::dispor {

class FichierProvisoire {
 public:
  // Creates "<cible>.XXXXXX.tmp" under a name nobody else holds (mode
  // 0666 less the umask); the file is always created afresh, so a link
  // planted beside the target is never written through. Throws
  // std::system_error naming the file.
  explicit FichierProvisoire(std::wstring const& cible);
  // Removes the provisional file unless it was published.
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

 private:
  void vide();

  std::string cible_;
  std::string nom_;
  int fd_ = -1;
  bool publie_ = false;
  std::string tampon_;
};

}  // namespace zyl::dispor
