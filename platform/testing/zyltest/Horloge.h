// The suite's clock held at a chosen local time, and the process's time
// zone, for the life of an object.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace zyl::test {

class HorlogeFixe {
 public:
  // Local time (time zone of the process) as "YYYY-MM-DD HH:MM:SS[.mmm]".
  explicit HorlogeFixe(const std::string& heureLocale);
  ~HorlogeFixe();

  HorlogeFixe(const HorlogeFixe&) = delete;
  HorlogeFixe& operator=(const HorlogeFixe&) = delete;

  void avance(std::chrono::milliseconds duree);
};

// Puts the process (and the programs it starts) in a time zone for the
// life of the object: TZ set, then the one before given back.
class FuseauDeTest {
 public:
  explicit FuseauDeTest(const std::string& zone);
  ~FuseauDeTest();

  FuseauDeTest(const FuseauDeTest&) = delete;
  FuseauDeTest& operator=(const FuseauDeTest&) = delete;

 private:
  std::optional<std::string> avant_;
};

// The instant of a local time written "YYYY-MM-DD HH:MM:SS[.mmm]"; throws
// std::invalid_argument on any other text.
std::chrono::system_clock::time_point instantLocal(const std::string& heureLocale);

}  // namespace zyl::test
