// The steady clock behind one injectable reading, for elapsed times that
// must not jump with the local time (a task crossing midnight, a clock
// set back). Tests fix and move it beside the local clock of clock.h.
#pragma once

#include <chrono>

namespace zylwin::horloge {

using InstantMonotone = std::chrono::steady_clock::time_point;

// The steady clock's reading, unless a test fixed it.
InstantMonotone monotone();
// Freezes the reading; it stays there until moved or released.
void fixeMonotone(InstantMonotone instant);
// Moves a frozen reading (a running one is frozen first, at its value).
void avanceMonotone(std::chrono::milliseconds duree);
// Back to the steady clock.
void libereMonotone();

}  // namespace zylwin::horloge
