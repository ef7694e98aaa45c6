// Test support of the two CSV imports: the framework's import fixtures
// (ZYL3 files, city files, a recording observer) next to the multi-carrier
// database.
#pragma once

#include "zyl/test/Expedition.h"
#include "zyl/test/ImportCSV.h"

namespace zyl::quirel::test {

using zyl::test::ecritVilles;
using zyl::test::enTeteZYL3;
using zyl::test::fichierCSV;
using zyl::test::ObservateurDeTest;

}  // namespace zyl::quirel::test
