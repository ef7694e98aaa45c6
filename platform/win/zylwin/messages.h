// Registered window messages: one table per process.
#pragma once

#include <string_view>

#include "zylwin/types.h"

namespace zylwin {

// The message id registered under a name: the same name (case ignored, as
// Windows compares them) always gives the same id, ids are given from 0xC000
// upwards. 0 for an empty name or when the 0x4000 ids are used up. Ids are
// not shared with other processes. Thread-safe.
UINT RegisterWindowMessageW(std::wstring_view nom);

}  // namespace zylwin
