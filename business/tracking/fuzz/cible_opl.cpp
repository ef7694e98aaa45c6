// libFuzzer entry of one reader.
#include <cstddef>
#include <cstdint>

#include "lecteurs.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* octets, std::size_t taille) {
  zyl::fuzz::essaie(zyl::fuzz::Cible::OPL, octets, taille);
  return 0;
}
