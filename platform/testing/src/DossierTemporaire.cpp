#include "zyltest/DossierTemporaire.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace zyl::test {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire(const std::string& prefixe) {
  const char* tmp = std::getenv("TMPDIR");
  std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefixe + "XXXXXX";
  if (mkdtemp(modele.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + modele);
  }
  chemin_ = modele;
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ignore;
  fs::remove_all(chemin_, ignore);
}

fs::path DossierTemporaire::ecrit(const fs::path& relatif, const std::string& contenu) const {
  const fs::path cible = chemin_ / relatif;
  fs::create_directories(cible.parent_path());
  std::ofstream out(cible, std::ios::binary | std::ios::trunc);
  out << contenu;
  out.close();
  if (!out) throw std::runtime_error("cannot write test file " + cible.string());
  return cible;
}

std::string litFichier(const fs::path& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + chemin.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zyl::test
