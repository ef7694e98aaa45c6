// The depot library and this one each export a class named
// zyl::dossan::lignefacture; their symbols must differ, or one library's
// definitions would silently stand for the other's in a program loading
// both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

// The mangled names of the dynamic symbols the library defines that belong
// to a class named lignefacture.
std::set<std::string> symbolesLigneFacture(std::string const& bibliotheque) {
  char const* dossier = std::getenv("ZYL_BIN_DIR");
  if (dossier == nullptr) throw std::runtime_error("ZYL_BIN_DIR is not set");
  int code = 0;
  std::string const sortie = lance({"nm", "-D", "--defined-only", std::string(dossier) + "/" + bibliotheque}, &code);
  EXPECT_EQ(code, 0) << bibliotheque;
  std::set<std::string> noms;
  std::istringstream lignes(sortie);
  for (std::string ligne; std::getline(lignes, ligne);) {
    std::string const nom = ligne.substr(ligne.rfind(' ') + 1);
    if (nom.find("12lignefacture") != std::string::npos) noms.insert(nom);
  }
  return noms;
}

TEST(LigneFactureSymboles, AucunNomEnCommunAvecLaBibliothequeDuDepot) {
  if (!programmeDisponible("nm")) GTEST_SKIP() << "nm is not installed";
  std::set<std::string> const facturation = symbolesLigneFacture("libcobrel.so");
  std::set<std::string> const depot = symbolesLigneFacture("libdossan.so");
  ASSERT_FALSE(facturation.empty());
  for (std::string const& nom : facturation) {
    EXPECT_EQ(depot.count(nom), 0u) << nom;
    EXPECT_NE(nom.find("11facturation"), std::string::npos) << nom;
  }
}

}  // namespace
}  // namespace zyl::test
