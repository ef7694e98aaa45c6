// A copy that never writes through a link and is never seen half written.
#pragma once

#include <string>

namespace zyl::importfichiers {

// Copies the regular file source (never read through a link) to cible: to a
// name of its own beside cible first, on the disk, then renamed over it, so
// that whatever stands at cible (a link included) is replaced and never
// written through. Whether it went through; on failure cible is left as it
// was.
bool remplaceParCopie(std::wstring const& source, std::wstring const& cible);

}  // namespace zyl::importfichiers
