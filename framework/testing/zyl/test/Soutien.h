// Test support of the framework: wide paths, and the resets of the
// process-wide registries between tests.
#pragma once

#include <filesystem>
#include <string>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/chemins.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

inline std::wstring versWide(std::filesystem::path const& chemin) { return zylwin::utf8VersWide(chemin.string()); }

// Forgets the connections, the connectors, the open parameter file and the
// named folders.
inline void reinitialiseDonnees() {
  bd::Bdd::reinitialisePourTest();
  bd::FabriqueSGBD::Libere();
  params::Parametres::reinitialisePourTest();
  chemins::reinitialisePourTest();
}

}  // namespace zyl::test
