// The fonts installed on the machine, from fontconfig (no GUI library).
#pragma once

#include <string>
#include <vector>

namespace zylwin {

// The family names of the installed fonts, in the order fontconfig reports
// them, each once (a font with several family names gives each of them).
// Empty when fontconfig cannot be set up.
std::vector<std::wstring> FamillesPolices();

}  // namespace zylwin
