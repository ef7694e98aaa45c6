// Guard of a temporary file: the constructor creates a new private file
// (mode 0600, name "zyl" + random characters + suffix, in the temporary
// folder) without any window in which another process could take the name;
// the owner writes it, and the destructor deletes it.
#pragma once

#include <string>

namespace zyl {

class RAIIFichierTemporaire {
 public:
  // suffixe: the end of the name, such as ".csv". Throws vcl::Exception when
  // the file cannot be created.
  explicit RAIIFichierTemporaire(std::wstring const& suffixe);
  // Deletes the file; a failure is ignored.
  ~RAIIFichierTemporaire();

  RAIIFichierTemporaire(RAIIFichierTemporaire const&) = delete;
  RAIIFichierTemporaire& operator=(RAIIFichierTemporaire const&) = delete;

  // The full name of the file.
  std::wstring nom;
};

}  // namespace zyl
