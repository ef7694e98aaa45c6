// Test support: the cells that Python's csv module reads from a file written
// by the suite (delimiter ";", the rest of its defaults).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zylwin/process.h"
#include "zylwin/text.h"

namespace zyl::test {

using Cellules = std::vector<std::vector<std::wstring>>;

// Runs framework/testing/lit_csv.py on the file, skipping its first
// lignesEnTete lines; throws std::runtime_error when Python fails.
inline Cellules cellulesLuesParPython(std::filesystem::path const& fichier, int lignesEnTete) {
  char const* source = std::getenv("ZYL_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  std::filesystem::path const script = std::filesystem::path(source) / "framework/testing/lit_csv.py";
  zylwin::Processus python({L"python3", zylwin::utf8VersWide(script.string()),
                            zylwin::utf8VersWide(fichier.string()), std::to_wstring(lignesEnTete)});
  if (!python.demarre() || python.attends() != zylwin::Attente::Terminee || python.codeSortie() != 0)
    throw std::runtime_error("python3 lit_csv.py failed: " + python.litErreurs());
  Cellules cellules;
  for (auto const& ligne : nlohmann::json::parse(python.litSortie())) {
    cellules.emplace_back();
    for (auto const& cellule : ligne) cellules.back().push_back(zylwin::utf8VersWide(cellule.get<std::string>()));
  }
  return cellules;
}

}  // namespace zyl::test
