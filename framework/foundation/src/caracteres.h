// Character tests and streams the foundation's units share. The tests look
// at ASCII only, whatever the process's locale; the streams read and write
// numbers the C way ('.' and no grouping), whatever the user's locale.
#pragma once

#include <locale>
#include <sstream>
#include <string>

namespace zyl::detail {

inline bool estChiffre(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool estMinusculeAscii(wchar_t c) { return c >= L'a' && c <= L'z'; }
inline wchar_t majusculeAscii(wchar_t c) { return estMinusculeAscii(c) ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

inline std::wostringstream fluxClassique() {
  std::wostringstream flux;
  flux.imbue(std::locale::classic());
  return flux;
}

}  // namespace zyl::detail
