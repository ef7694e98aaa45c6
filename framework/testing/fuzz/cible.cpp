/*
 * Keeps a process-wide registry of fuzz targets by name, filled by static initialisers and read by
 * the fuzzing entry point and the replay test. It also holds the helpers a target uses: a check
 * that aborts on a broken promise, a byte-to-wide-text widening, a temporary file rewritten for
 * each input, and a quiet log.
 */
#include "zyl/fuzz/cible.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "zyl/log.h"
#include "zylwin/text.h"

namespace zyl::fuzz {

namespace {

// The map is a function-local static, so registrations from other translation units' static
// initialisers find it built, whatever order those run in. std::less<> lets find take a
// string_view without building a string.
std::map<std::string, Essai, std::less<>>& registre() {
  static std::map<std::string, Essai, std::less<>> cibles;
  return cibles;
}

}  // namespace

bool inscrit(char const* nom, Essai essai) {
  // emplace leaves an existing entry in place and returns false in .second, so two targets with
  // one name abort at start-up.
  if (!registre().emplace(nom, essai).second) {
    std::fprintf(stderr, "cible de fuzzing définie deux fois : %s\n", nom);
    std::abort();
  }
  return true;
}

Essai trouve(std::string_view nom) {
  auto const i = registre().find(nom);
  return i == registre().end() ? nullptr : i->second;
}

std::vector<std::string> noms() {
  std::vector<std::string> resultat;
  for (auto const& [nom, essai] : registre()) resultat.push_back(nom);
  return resultat;
}

void exige(bool condition, char const* promesse) {
  if (condition) return;
  std::fprintf(stderr, "promesse non tenue : %s\n", promesse);
  std::abort();
}

std::wstring texte(std::uint8_t const* octets, std::size_t taille) {
  // Each byte becomes the wide character of the same code, so 0xE9 gives U+00E9 and no input fails
  // to convert.
  return std::wstring(octets, octets + taille);
}

Fichier::Fichier(char const* suffixe) {
  char const* tmp = std::getenv("TMPDIR");
  std::string modele = std::string(tmp && *tmp ? tmp : "/tmp") + "/zylfuzzXXXXXX" + suffixe;
  // mkstemps fills the six X that come before the suffix and keeps the suffix's strlen characters
  // at the end. The descriptor is closed because ecrit reopens the file by path.
  int const fd = ::mkstemps(modele.data(), static_cast<int>(std::strlen(suffixe)));
  if (fd < 0) std::abort();
  ::close(fd);
  chemin_ = modele;
  large_ = zylwin::utf8VersWide(chemin_);
}

Fichier::~Fichier() { std::remove(chemin_.c_str()); }

std::wstring const& Fichier::ecrit(std::uint8_t const* octets, std::size_t taille) const {
  std::FILE* f = std::fopen(chemin_.c_str(), "wb");
  if (f == nullptr) std::abort();
  // fwrite is skipped on empty input, where octets may be null; opening with "wb" has already
  // emptied the file.
  if (taille != 0 && std::fwrite(octets, 1, taille, f) != taille) std::abort();
  std::fclose(f);
  return large_;
}

void logDiscret() {
  // The lambda runs only on the first call, as for any function-local static, so the log is set up
  // once.
  static bool const fait = [] {
    log::init(zylwin::utf8VersWide(std::filesystem::temp_directory_path().string() + "/zylfuzz.log"),
              log::ErreurFatale, 0);
    return true;
  }();
  (void)fait;
}

}  // namespace zyl::fuzz
