// Holds the suite's clock at a chosen local time for the life of the object.
#pragma once

#include <chrono>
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

// The instant of a local time written "YYYY-MM-DD HH:MM:SS[.mmm]"; throws
// std::invalid_argument on any other text.
std::chrono::system_clock::time_point instantLocal(const std::string& heureLocale);

}  // namespace zyl::test
