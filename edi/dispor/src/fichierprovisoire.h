// A file written under a provisional name beside its target, hidden from
// listings and patterns ('.' + the target's name + six random characters +
// ".tmp"), and put in the
// target's place only once complete: whoever picks up the target meets the
// old file or the whole new one, never a part. Two writers of one target
// (two closings in the same second) never share the provisional file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zyl::dispor {

class FichierProvisoire {
 public:
  // Creates ".<name>.XXXXXX.tmp" beside it, a name nobody else holds (mode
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
  // Writes what is buffered, syncs and closes the file, then puts it under
  // the first name that `nom` gives for 0, 1, 2... (at most `essais`
  // names) that nothing holds, never over a file or a link: a second link
  // to it, the provisional name then removed; where the file system makes
  // no links, a rename that refuses a taken name; where it has neither,
  // a hidden claim created exclusively beside the name (".<name>.reserve",
  // which every writer of this kind claims before it looks whether the
  // name is free), then the file renamed onto the name. Returns the
  // number of the name used. Throws std::system_error naming the file
  // (EEXIST when every name was taken); the provisional file then goes with
  // the object.
  //
  // Test builds: the fault point "dispor-sans-lien" stands for a file
  // system without links, "dispor-sans-renommage-exclusif" for one whose
  // renames cannot refuse a taken name.
  int publieSansRemplacer(std::function<std::string(int)> const& nom, int essais);

 private:
  void vide();
  // Writes, syncs and closes the file.
  void termine();

  std::string cible_;
  std::string nom_;
  int fd_ = -1;
  bool publie_ = false;
  std::string tampon_;
};

}  // namespace zyl::dispor
