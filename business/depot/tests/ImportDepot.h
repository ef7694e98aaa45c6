// Test support of the depot imports, over the shared CSV helpers: rows
// built from a column line and defaults, depot_import.xml written, an
// observer that can act after a given row, and the two result streams as
// files read back by Python's csv module.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/Contenu.h"
#include "zyl/test/Depot.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"
#include "zyl/test/RelaisPostgres.h"

namespace zyl::test {

// A row of those columns (";"-separated): each cell from valeurs, else from
// defauts, else empty.
std::string ligneCSV(std::string const& colonnes, std::map<std::string, std::string> const& defauts,
                     std::map<std::string, std::string> const& valeurs);

// Writes depot_import.xml of the configuration folder with that text as
// the value of utiliseBAN; without a value, a file without the key.
void ecritReglages(std::optional<std::string> const& utiliseBAN);

// An observer that also runs apres, when set, after each row's progress
// with the row's position (from 1).
class ObservateurActif : public ObservateurDeTest {
 public:
  void Avancement(int avancement) override {
    ObservateurDeTest::Avancement(avancement);
    if (apres) apres(static_cast<int>(avancements.size()));
  }
  std::function<void(int)> apres;
};

// The log lines that begin with that text.
int lignesCommencant(JournalDeTest const& journal, std::wstring const& debut);

}  // namespace zyl::test
