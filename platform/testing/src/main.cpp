// The main of every test program of the suite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <iostream>

#include "zyltest/Environnement.h"
#include "zyltest/Selection.h"

int main(int argc, char** argv) {
  std::optional<zyl::test::SelectionSources> selection;
  try {
    // This runs before InitGoogleMock so that GoogleTest never sees the --zyl_ options. An
    // incomplete set of options exits with 2.
    selection = zyl::test::litSelection(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }
  ::testing::InitGoogleMock(&argc, argv);
  // The selection must come after initialisation, because it reads the registered tests and the
  // filter GoogleTest has already parsed.
  if (!zyl::test::appliqueSelection(selection)) return 1;
  zyl::test::installeEnvironnement();
  return RUN_ALL_TESTS();
}
