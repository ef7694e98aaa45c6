// The table of registered window messages.
#include "zylwin/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using zylwin::RegisterWindowMessageW;
using zylwin::UINT;

// Identifiers lie between 0xC000 and 0xFFFF. The same name gives the same identifier whatever its
// case, and different names give different identifiers.
TEST(MessagesEnregistres, MemeNomMemeIdentifiantDepuis0xC000) {
  const UINT annule = RegisterWindowMessageW(L"PintralAnnule");
  EXPECT_GE(annule, 0xC000u);
  EXPECT_LE(annule, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(L"PintralAnnule"), annule);
  EXPECT_EQ(RegisterWindowMessageW(L"PINTRALANNULE"), annule);  // case ignored

  const UINT autre = RegisterWindowMessageW(L"TrayMessage");
  EXPECT_GE(autre, 0xC000u);
  EXPECT_NE(autre, annule);
  EXPECT_EQ(RegisterWindowMessageW(L"TrayMessage"), autre);
}

// An empty name gets no identifier: the call returns 0.
TEST(MessagesEnregistres, NomVideRefuse) { EXPECT_EQ(RegisterWindowMessageW(L""), 0u); }

// Eight threads register the same 100 names at the same time, and all get one identifier for
// "Concurrent42". The lower-case names then find those same entries, since case is ignored, and
// they must give 100 distinct identifiers.
TEST(MessagesEnregistres, UnSeulIdentifiantSousConcurrence) {
  std::vector<UINT> ids(8);
  std::vector<std::thread> fils;
  for (std::size_t i = 0; i < ids.size(); ++i)
    fils.emplace_back([&ids, i] {
      for (int k = 0; k < 100; ++k) RegisterWindowMessageW(L"Concurrent" + std::to_wstring(k));
      ids[i] = RegisterWindowMessageW(L"Concurrent42");
    });
  for (std::thread& t : fils) t.join();
  EXPECT_EQ(std::set<UINT>(ids.begin(), ids.end()).size(), 1u);
  std::set<UINT> distincts;
  for (int k = 0; k < 100; ++k) distincts.insert(RegisterWindowMessageW(L"concurrent" + std::to_wstring(k)));
  EXPECT_EQ(distincts.size(), 100u);
}

}  // namespace
