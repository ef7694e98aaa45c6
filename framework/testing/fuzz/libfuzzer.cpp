// libFuzzer's entry: a fuzz program holds one target.
#include <cstdio>
#include <cstdlib>

#include "zyl/fuzz/cible.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  // This runs on the first input only: the program must have exactly one registered target, or it
  // aborts with the count it found.
  static zyl::fuzz::Essai const essai = [] {
    auto const noms = zyl::fuzz::noms();
    if (noms.size() != 1) {
      std::fprintf(stderr, "un programme de fuzzing tient une cible, pas %zu\n", noms.size());
      std::abort();
    }
    return zyl::fuzz::trouve(noms.front());
  }();
  essai(octets, taille);
  return 0;
}
