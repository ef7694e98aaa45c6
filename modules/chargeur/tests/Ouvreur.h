// The desktop's opener replaced, for the life of the object, by a script
// that appends its one argument as a line of a file: what the forms hand to
// the browser. The opener runs detached, so its lines are waited for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "zyltest/DossierTemporaire.h"
#include "zylwin/kernel.h"

namespace zyl::test {

class OuvreurEnregistreur {
 public:
  OuvreurEnregistreur() {
    std::filesystem::path const script =
        dossier_.ecrit("ouvreur", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recu().string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    zylwin::SetEnv(L"ZYL_OPENER", script.wstring());
  }
  ~OuvreurEnregistreur() { zylwin::SetEnv(L"ZYL_OPENER", std::nullopt); }
  OuvreurEnregistreur(OuvreurEnregistreur const &) = delete;
  OuvreurEnregistreur &operator=(OuvreurEnregistreur const &) = delete;

  // The addresses received, once there are at least `nombre` (or after a
  // few seconds, with what came).
  std::vector<std::string> recues(std::size_t nombre) const {
    std::vector<std::string> lignes;
    for (int essai = 0; essai < 200; ++essai) {
      lignes.clear();
      std::ifstream f(recu());
      for (std::string l; std::getline(f, l);) lignes.push_back(l);
      if (lignes.size() >= nombre) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return lignes;
  }

 private:
  std::filesystem::path recu() const { return dossier_.chemin() / "recu.txt"; }
  DossierTemporaire dossier_;
};

}  // namespace zyl::test
