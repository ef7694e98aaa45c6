// Test support of the framework: wide paths, and the resets of the
// process-wide registries between tests.
#pragma once

#include <filesystem>
#include <fstream>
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

// A settings file of the "config" folder, `nom` (as "solmek.xml"), holding
// `contenu` under its root; the open parameter files are forgotten first so
// that the next read sees it.
inline void ecritConfiguration(std::string const& nom, std::string const& contenu) {
  params::Parametres::reinitialisePourTest();
  std::filesystem::path const fichier(zylwin::wideVersUtf8(chemins::fichierConfiguration(zylwin::utf8VersWide(nom))));
  std::filesystem::create_directories(fichier.parent_path());
  std::ofstream(fichier, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << nom << ">" << contenu << "</" << nom << ">\n";
}

}  // namespace zyl::test
