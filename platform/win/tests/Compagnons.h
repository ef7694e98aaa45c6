// What several tests of the layer share: the paths of the companion files
// the build hands them (a plug-in, a child program, the library itself), a
// path as the layer's wide text, and a shell command's output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "zylwin/text.h"

namespace zylwin::test {

// The path a companion variable (ZYL_TEST_PLUGIN, ZYL_TEST_CHILD,
// ZYL_ZYLWIN_LIB) names; throws when the test's environment lacks it.
inline std::string compagnon(const char* variable) {
  const char* chemin = std::getenv(variable);
  if (chemin == nullptr) throw std::runtime_error(std::string(variable) + " is not set");
  return chemin;
}

// A file system path as the layer's wide text.
inline std::wstring w(const std::filesystem::path& p) { return nomSystemeVersWide(p.string()); }

// What a shell command writes on its standard output; throws when it cannot
// start.
inline std::string sortieDe(const std::string& commande) {
  const std::unique_ptr<FILE, int (*)(FILE*)> tube(::popen(commande.c_str(), "r"), &::pclose);
  if (!tube) throw std::runtime_error("popen " + commande);
  std::string sortie;
  char tampon[4096];
  while (const std::size_t n = std::fread(tampon, 1, sizeof tampon, tube.get())) sortie.append(tampon, n);
  return sortie;
}

}  // namespace zylwin::test
