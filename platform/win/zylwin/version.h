// Version information of files, and the running system's kernel.
//
// Every program, library and plug-in of the suite carries its version record
// in the ELF section "zyl_version" (written by the build). The record is read
// from the file, which is never loaded; any other file has no version
// information. The Windows calls below work over a block built from the
// record, so code written for version resources runs unchanged:
//   "\VarFileInfo\Translation"            array of LANGANDCODEPAGE
//   "\StringFileInfo\040904e4\FileVersion" (and the other string entries)
//                                         wide text (narrow for VerQueryValueA)
//   "\"                                   VS_FIXEDFILEINFO
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zylwin/types.h"

namespace zylwin {

struct LANGANDCODEPAGE {
  WORD wLanguage;
  WORD wCodePage;
};

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;      // 0xFEEF04BD
  DWORD dwStrucVersion;   // 0x00010000
  DWORD dwFileVersionMS;  // first number << 16 | second
  DWORD dwFileVersionLS;  // third number << 16 | fourth
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// Paths go to the system through nativePath.

// The size of the file's version block; 0 when the file has none, with the
// last error ERROR_FILE_NOT_FOUND (or another errno value) when it cannot be
// read, ERROR_BAD_EXE_FORMAT when it is not an ELF file, and
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has no record. handle, when given,
// is set to 0.
DWORD GetFileVersionInfoSizeW(const wchar_t* chemin, DWORD* handle = nullptr);

// Writes the file's version block into bloc (taille bytes, at least the size
// above). FALSE, with the last error set, when the file has none or the
// block is too small (ERROR_INSUFFICIENT_BUFFER).
BOOL GetFileVersionInfoW(const wchar_t* chemin, DWORD handle, DWORD taille, void* bloc);

// Looks a value up in a version block by its query path (case ignored).
// valeur points into the block; longueur is the number of characters with
// the terminating null for a text, the number of bytes otherwise. FALSE when
// the block has no such value.
BOOL VerQueryValueW(const void* bloc, const wchar_t* sousBloc, void** valeur, UINT* longueur);
// The same with narrow (UTF-8) query paths and texts.
BOOL VerQueryValueA(const void* bloc, const char* sousBloc, void** valeur, UINT* longueur);

// A version record: its values by query path, in the order written.
struct EnregistrementVersion {
  std::vector<std::pair<std::wstring, std::wstring>> valeurs;

  // The value of a query path (case ignored); null when there is none.
  const std::wstring* valeur(std::wstring_view chemin) const;
};

// The record of a file; empty when it has none (as GetFileVersionInfoSizeW,
// with the same last errors).
std::optional<EnregistrementVersion> LitEnregistrementVersion(const std::wstring& chemin);

// Reads a record from its bytes: "ZYLVERSION 1" and one "<query path>=<value>"
// line each (UTF-8, LF or CR LF), up to the first null byte. A path given
// twice keeps its last value; lines that are not "\…=…" are skipped. Empty
// when the bytes do not start with that first line.
std::optional<EnregistrementVersion> AnalyseEnregistrementVersion(std::string_view octets);

// The version block of a record, as GetFileVersionInfoW writes it. The
// translation value ("0409:04e4,040c:04e4") and the "\" value ("3.0.0.77")
// become binary; a malformed one is left out of the block.
std::vector<BYTE> BlocVersion(const EnregistrementVersion& enregistrement);

// The running kernel's release ("6.1.0-18-amd64") and machine ("x86_64"),
// from uname; empty when uname fails.
std::wstring VersionNoyau();
std::wstring TypeMachine();

}  // namespace zylwin
