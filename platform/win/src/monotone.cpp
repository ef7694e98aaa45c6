/*
 * Gives the current monotonic instant. A test can freeze it with fixeMonotone, move it forward
 * with avanceMonotone, and hand it back to steady_clock with libereMonotone; one mutex guards the
 * frozen value.
 */
#include "zylwin/monotone.h"

#include <mutex>
#include <optional>

namespace zylwin::horloge {

namespace {

std::mutex verrouMonotone;
std::optional<InstantMonotone> monotoneFixe;  // set while a test holds it

}  // namespace

InstantMonotone monotone() {
  std::lock_guard verrou(verrouMonotone);
  return monotoneFixe ? *monotoneFixe : std::chrono::steady_clock::now();
}

void fixeMonotone(InstantMonotone instant) {
  std::lock_guard verrou(verrouMonotone);
  monotoneFixe = instant;
}

void avanceMonotone(std::chrono::milliseconds duree) {
  std::lock_guard verrou(verrouMonotone);
  // Advancing a clock not yet frozen freezes it at now plus the duration.
  monotoneFixe = (monotoneFixe ? *monotoneFixe : std::chrono::steady_clock::now()) + duree;
}

void libereMonotone() {
  std::lock_guard verrou(verrouMonotone);
  monotoneFixe.reset();
}

}  // namespace zylwin::horloge
