#include "zyltest/Environnement.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <utility>

#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

namespace {

std::unique_ptr<DossierTemporaire>& racine() {
  static std::unique_ptr<DossierTemporaire> r;
  return r;
}

void definit(const char* nom, const std::filesystem::path& valeur) {
  std::filesystem::create_directories(valeur);
  if (setenv(nom, valeur.c_str(), 1) != 0) throw std::runtime_error(std::string("setenv ") + nom);
}

}  // namespace

void installeEnvironnement() {
  if (racine()) return;
  racine() = std::make_unique<DossierTemporaire>("zylhome");
  const auto& r = racine()->chemin();
  definit("HOME", r / "home");
  definit("XDG_CONFIG_HOME", r / "home/.config");
  definit("XDG_DATA_HOME", r / "home/.local/share");
  definit("XDG_CACHE_HOME", r / "home/.cache");
  definit("XDG_STATE_HOME", r / "home/.local/state");
  definit("TMPDIR", r / "tmp");
  // Sockets and locks of named windows and single instances: private to the
  // run, so that tests running side by side never meet.
  definit("XDG_RUNTIME_DIR", r / "run");
  std::filesystem::permissions(r / "run", std::filesystem::perms::owner_all);
  for (const char* nom : {"APPDATA", "USERPROFILE", "TEMP", "TMP", "ZYL_REGISTRY"}) unsetenv(nom);
  setenv("TZ", "Europe/Paris", 1);
  tzset();
}

SansVariable::SansVariable(std::string nom) : nom_(std::move(nom)) {
  if (const char* v = std::getenv(nom_.c_str())) valeur_ = v;
  unsetenv(nom_.c_str());
}

SansVariable::~SansVariable() {
  if (valeur_) setenv(nom_.c_str(), valeur_->c_str(), 1);
}

const std::filesystem::path& racineDeTest() {
  if (!racine()) throw std::logic_error("installeEnvironnement() has not run");
  return racine()->chemin();
}

}  // namespace zyl::test
