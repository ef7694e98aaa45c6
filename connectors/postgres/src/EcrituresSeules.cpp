/*
 * When the ZYL_ECRITURES_SEULES variable names a folder, each call to NoteEcritureSeule appends
 * one JSON line to a file in it named after the process id. The line holds the kind of write, the
 * program's path, the statement's start with secrets masked, and the call stack. Each stack frame
 * is written as a pair of a module path and a hexadecimal offset within that module. When the
 * variable is unset or empty, every call returns at once.
 */
#include "zyl/bd/EcrituresSeules.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "zyl/bd/Sgbd.h"
#include "zyl/textes.h"

namespace zyl::bd {

namespace {

std::string const& dossier() {
  // The variable is read once, at the first call, so later changes to the environment are ignored.
  static std::string const chemin = [] {
    char const* valeur = std::getenv("ZYL_ECRITURES_SEULES");
    return std::string(valeur != nullptr ? valeur : "");
  }();
  return chemin;
}

// The text as a JSON string, quotes included.
std::string chaineJson(std::string const& texte) {
  std::string json = "\"";
  for (char const c : texte) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      json += code;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The statement's beginning, on one line.
std::string apercu(std::wstring const& sql) {
  std::wstring court;
  for (wchar_t const c : MasqueSecrets(sql)) {
    bool const blanc = c == L' ' || c == L'\n' || c == L'\r' || c == L'\t';
    // Leading blanks are dropped and each run of blanks becomes one space, so "  SELECT\n\t1"
    // becomes "SELECT 1".
    if (blanc && (court.empty() || court.back() == L' ')) continue;
    court += blanc ? L' ' : c;
    if (court.size() >= 200) break;
  }
  return toUtf8(court);
}

}  // namespace

bool EcrituresSeulesNotees() { return !dossier().empty(); }

void NoteEcritureSeule(EcritureSeule sorte, std::wstring const& sql) {
  if (!EcrituresSeulesNotees()) return;
  void* adresses[48];
  int const n = ::backtrace(adresses, 48);
  std::string pile;
  for (int i = 0; i < n; ++i) {
    Dl_info info{};
    // Frames whose module cannot be found are left out.
    if (::dladdr(adresses[i], &info) == 0 || info.dli_fname == nullptr) continue;
    // The call itself: the instruction before the return address.
    auto const decalage = reinterpret_cast<std::uintptr_t>(adresses[i]) -
                          reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
    char hexa[24];
    std::snprintf(hexa, sizeof hexa, "0x%jx", static_cast<std::uintmax_t>(decalage));
    if (!pile.empty()) pile += ',';
    pile += '[';
    pile += chaineJson(info.dli_fname);
    pile += ",\"";
    pile += hexa;
    pile += "\"]";
  }
  std::error_code erreur;
  // If the link cannot be read, the error code is set and the path is empty.
  std::string const programme = std::filesystem::read_symlink("/proc/self/exe", erreur).string();
  std::string const ligne = std::string("{\"sorte\":") + (sorte == EcritureSeule::Reglee ? "\"reglee\"" : "\"seule\"") +
                            ",\"programme\":" + chaineJson(programme) + ",\"instruction\":" + chaineJson(apercu(sql)) +
                            ",\"pile\":[" + pile + "]}\n";
  std::string const fichier = dossier() + "/" + std::to_string(::getpid()) + ".jsonl";
  int const fd = ::open(fichier.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // If the file cannot be opened, the note is dropped without a word.
  if (fd < 0) return;
  // One write per line: lines of several threads never mix.
  [[maybe_unused]] ssize_t const ecrits = ::write(fd, ligne.data(), ligne.size());
  ::close(fd);
}

}  // namespace zyl::bd
