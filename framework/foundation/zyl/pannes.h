// The fault points of test builds (ZYL_POINTS_DE_PANNE): places where a
// program started by a test fails on purpose, to show what a failure or a
// signal at that very moment leaves behind. A test names the points in the
// environment variable ZYL_PANNE of the program it starts (names separated
// by commas). The programs a carrier runs are built without them: there no
// point is ever set, whatever the environment holds.
#pragma once

#include <string_view>

namespace zyl {

// Whether the fault point of that name is set. Always false in other
// builds.
bool panne(std::string_view point);

}  // namespace zyl
