// Kernel stand-ins: the calling thread's last error and its text, the
// environment, and the 32-bit millisecond tick counter.
//
// Error codes are errno values, except the few Windows codes the loader and
// the version reader give (below); FormatMessageW knows both.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "zylwin/types.h"

namespace zylwin {

// Windows codes given by the stand-ins where errno has no counterpart.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;  // == ENOENT
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

// The calling thread's last error code (0 until something fails).
DWORD GetLastError();
void SetLastError(DWORD code);

// The system's text for an error code: the Windows codes above have their
// own texts, every other code is read as an errno value (strerror_r, in the
// process locale). 122, 126 and 127 are also errno values (EDQUOT, ENOKEY,
// EKEYEXPIRED) that no stand-in gives; they read as the Windows codes.
// Unlike Windows, no line end follows the text.
std::wstring FormatMessageW(DWORD code);

// Environment in wide text; the process environment holds UTF-8.
// The first read makes sure the Windows variables exist (InitialiseEnvironnement).
std::optional<std::wstring> GetEnv(std::wstring_view nom);
// Sets a variable, or removes it when the value is std::nullopt.
// False (last error = errno) when the name is empty or holds '='.
bool SetEnv(std::wstring_view nom, const std::optional<std::wstring>& valeur);

// Gives the variables Windows code expects their Linux counterparts when
// they are missing: APPDATA the XDG data home ($XDG_DATA_HOME, else
// $HOME/.local/share), USERPROFILE $HOME, TEMP and TMP $TMPDIR (else /tmp).
// Variables already set are kept. Cheap and safe to call again.
void InitialiseEnvironnement();

// Milliseconds since an arbitrary fixed point (the steady clock of
// monotone.h, which tests may hold), modulo 2^32: it wraps after about 49.7
// days, so elapsed times are computed as unsigned differences.
DWORD GetTickCount();

// The tick value of a steady-clock reading: its milliseconds modulo 2^32.
DWORD TickDe(std::chrono::milliseconds depuisOrigine);

}  // namespace zylwin
