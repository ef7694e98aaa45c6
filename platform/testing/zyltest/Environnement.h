// The environment every test program runs in: a private home with its XDG
// folders and temporary folder, removed at the end of the run, and the Paris
// time zone. The test main installs it before the first test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zyl::test {

// Sets HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME,
// XDG_RUNTIME_DIR (mode 0700) and TMPDIR to folders under a fresh private root, clears APPDATA,
// USERPROFILE, TEMP, TMP and ZYL_REGISTRY so that the suite derives them from
// that root, and sets TZ=Europe/Paris. Idempotent.
void installeEnvironnement();

// The private root of this run (installeEnvironnement() must have run).
const std::filesystem::path& racineDeTest();

// Unsets an environment variable for its lifetime (the programs a test
// starts meanwhile run without it), then gives it back its value.
class SansVariable {
 public:
  explicit SansVariable(std::string nom);
  ~SansVariable();
  SansVariable(const SansVariable&) = delete;
  SansVariable& operator=(const SansVariable&) = delete;

 private:
  std::string nom_;
  std::optional<std::string> valeur_;
};

}  // namespace zyl::test
