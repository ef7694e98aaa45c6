// The version of the suite's program and library files, and the name and
// bitness of the running system.
//
// Every program and library carries a version record written by the build;
// its file version is the four-number text passed on exactly as stored
// ("3.0.0.3479"). A file without a record (a text file, a missing file, a
// binary from elsewhere) has the empty version. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include "zylwin/types.h"

namespace zyl {

class version {
 public:
  // The full path of a loaded module's file; a null module gives the
  // program's own file. Empty when it cannot be told.
  static std::wstring getFileName(zylwin::HMODULE module);

  // Reads the file's version: every language and code page of the record in
  // turn, the last one with a FileVersion entry winning.
  explicit version(std::wstring const& chemin);

  std::wstring const& fileVersion() const { return versionFichier; }

  // The running kernel's release ("6.1.0-18-amd64"); "Error" when the
  // system does not tell.
  std::wstring VersionOS() const;
  // "64 bits " followed by the machine name ("64 bits x86_64") on a 64-bit
  // machine, "32 bits" on any other or when the system does not tell.
  std::wstring getWindowsBits() const;
  // The name of a Windows machine type: "IA64" (0x0200), "AMD64" (0x8664),
  // "ARM64" (0xAA64), empty for any other.
  std::wstring getImageFileMachineName(std::uint16_t const& machine) const;

 private:
  std::wstring versionFichier;
};

}  // namespace zyl
