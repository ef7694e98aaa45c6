// The settings of the programs' allocator, made before main.
#include <mimalloc.h>

namespace {

// Memory that a freed list or result gives back stays with the process for
// a second before it returns to the system: the next list, often loaded at
// once, reuses it instead of faulting every page in again (mimalloc's own
// delay, a few milliseconds, made a list of 100,000 rows fault a hundred
// thousand pages).
struct Reglages {
  Reglages() { mi_option_set(mi_option_decommit_delay, 1000); }
};

Reglages const reglages;

}  // namespace
