// Colours the shapes of a report fall back on, as Windows colour values
// (0x00BBGGRR), the form stored in report definitions.
#pragma once

namespace zyl::etats::detail {

inline constexpr unsigned kBlanc = 0xFFFFFF;

}  // namespace zyl::etats::detail
