// The Windows scalar types that the suite's code is written with, so that
// stand-in signatures read as the calls they replace.
#pragma once

#include <cstdint>

namespace zylwin {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using HMODULE = void*;
using FARPROC = void (*)();

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

}  // namespace zylwin
