// Internal to the note entry form's units: the keys its handlers test.
#pragma once

#include "zylwin/types.h"

inline constexpr wchar_t kEntreeLV = 13;
inline constexpr zylwin::WORD kRetourArriereLV = 8;
inline constexpr zylwin::WORD kSupprLV = 46;
