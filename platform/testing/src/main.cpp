// The main of every test program of the suite.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyltest/Environnement.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  zyl::test::installeEnvironnement();
  return RUN_ALL_TESTS();
}
