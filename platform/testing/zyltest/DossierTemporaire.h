// A temporary folder that lives as long as the object and is removed with
// everything in it.
#pragma once

#include <filesystem>
#include <string>

namespace zyl::test {

class DossierTemporaire {
 public:
  // Creates a fresh folder named prefix + 6 random characters under the
  // temporary folder ($TMPDIR, else /tmp).
  explicit DossierTemporaire(const std::string& prefixe = "zyltest");
  ~DossierTemporaire();

  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }

  // Writes a file below the folder (creating its parent folders) and returns
  // its path.
  std::filesystem::path ecrit(const std::filesystem::path& relatif, const std::string& contenu) const;

 private:
  std::filesystem::path chemin_;
};

// Reads a whole file as bytes; throws std::runtime_error naming the file when
// it cannot be read.
std::string litFichier(const std::filesystem::path& chemin);

}  // namespace zyl::test
