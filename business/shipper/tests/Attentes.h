// Waiting for sessions of the test database to be stopped by a lock.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "zyltest/BaseDeTest.h"

namespace zyl::test {

// Whether `n` sessions of the test database wait for a lock (a row, an
// advisory lock) within about ten seconds, asked through `observatrice`.
inline bool attendent(Connexion& observatrice, int n) {
  for (int i = 0; i < 1000; ++i) {
    if (observatrice.valeur("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                            "datname = current_database()") == std::to_string(n))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace zyl::test
