// Fuzz targets of the suite's readers, shared by the libFuzzer programs
// (clang, scripts/fuzz) and by the CTest replay of their seeds and
// regressions (this compiler's build).
//
// A folder that holds readers lists its targets in fuzz/cibles, one a line:
//   <name> <dictionary in fuzz/, or -> <seed files, globs relative to the folder>...
// and defines each in fuzz/cible_<name>.cpp with ZYL_FUZZ_CIBLE(<name>).
// Besides the globs, fuzz/semences/<name>/ holds the target's minimised
// seed corpus and fuzz/regressions/<name>/ every input a run found at
// fault, kept once the reader is fixed. zyl_fuzz (cmake) builds both kinds
// of program from that list.
//
// A target runs the reader on the bytes. The system's own refusals (its
// exceptions) are the expected answers to bad input and are caught by the
// target; anything else escapes: another exception, a sanitizer report, or
// a broken promise of the reader (exige, which aborts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zyl::fuzz {

using Essai = void (*)(std::uint8_t const* octets, std::size_t taille);

// Registers a target under its name; true (for a static initialiser).
bool inscrit(char const* nom, Essai essai);
// The target of that name; null when none is registered.
Essai trouve(std::string_view nom);
// The names of the registered targets, sorted.
std::vector<std::string> noms();

// A promise of a reader that does not hold: stops like a crash (message on
// the error stream, abort), so that the fuzzer keeps the input.
void exige(bool condition, char const* promesse);

// The bytes as text, one character a byte (Latin-1): every input is some
// text.
std::wstring texte(std::uint8_t const* octets, std::size_t taille);

// One temporary file for the whole process, named with a suffix (readers
// choose their back-end by extension), removed at its end.
class Fichier {
 public:
  explicit Fichier(char const* suffixe);
  ~Fichier();
  Fichier(Fichier const&) = delete;
  Fichier& operator=(Fichier const&) = delete;

  // Replaces the file's content with the bytes; its wide name.
  std::wstring const& ecrit(std::uint8_t const* octets, std::size_t taille) const;
  std::string const& chemin() const { return chemin_; }
  std::wstring const& large() const { return large_; }

 private:
  std::string chemin_;
  std::wstring large_;
};

// Once per process: a log that writes only fatal lines (the refusals stay
// out of it), in the temporary folder.
void logDiscret();

}  // namespace zyl::fuzz

// Defines the target <nom>: the body that follows receives
// (std::uint8_t const* octets, std::size_t taille).
#define ZYL_FUZZ_CIBLE(nom)                                                                  \
  static void zylFuzzEssai_##nom(std::uint8_t const* octets, std::size_t taille);           \
  [[maybe_unused]] static bool const zylFuzzInscrite_##nom =                                 \
      ::zyl::fuzz::inscrit(#nom, &zylFuzzEssai_##nom);                                       \
  static void zylFuzzEssai_##nom(std::uint8_t const* octets, std::size_t taille)
