// Opening a document, folder or address with the desktop's opener.
//
// The opener (xdg-open, or the program named by ZYL_OPENER, which tests use
// to record what is opened) runs detached in a session of its own, with the
// target as its one argument: no shell ever reads the target. An address
// ("https://…", "mailto:…") is passed as it is, a file path through
// nativePath.
#pragma once

#include <cstdint>
#include <string>

#include "zylwin/types.h"

namespace zylwin {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWDEFAULT = 10;
// ShellExecuteW results at or below this value are errors.
inline constexpr std::intptr_t SE_ERR_MAX = 32;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// Starts the opener on the target and returns without waiting for it; the
// opener's end is collected in the background. False (last error = errno)
// when the opener could not be started.
bool OuvreDocument(const std::wstring& cible);

// The Windows form, for the verb "open" (or none): opens fichier as
// OuvreDocument does, in the folder dossier when one is given; parameters
// and show state are not used, nor the window. Returns a value above
// SE_ERR_MAX when the opener started, SE_ERR_NOASSOC for another verb,
// ERROR_FILE_NOT_FOUND (2) when the opener program is missing and 0 for any
// other failure (the last error then holds the errno value).
std::intptr_t ShellExecuteW(void* fenetre, const wchar_t* operation, const wchar_t* fichier,
                            const wchar_t* parametres, const wchar_t* dossier, int affichage);

}  // namespace zylwin
