// A stopwatch on the system's millisecond tick counter, reporting
// "<label> <n> ms" to a function (usually the debug-level logger).
#pragma once

#include <cstdint>
#include <string>

namespace zyl::utils {

class chrono {
 public:
  using FonctionRapport = void (*)(std::wstring const&);

  // Starts counting. rapport may be null: the stopwatch then only answers
  // elapsed().
  chrono(FonctionRapport rapport, std::wstring const& libelle);
  // Reports once more (stop()); a failing report is ignored here.
  ~chrono();
  chrono(chrono const&) = delete;
  chrono& operator=(chrono const&) = delete;

  // Reports label + " " + the milliseconds since construction + " ms".
  // Keeps no state: each call reports the time since construction.
  void stop() const;
  // Milliseconds since construction (the counter wraps after 49.7 days;
  // the difference stays right across the wrap).
  std::uint32_t elapsed() const;

 private:
  std::uint32_t debut;
  std::wstring libelle;
  FonctionRapport rapport;
};

}  // namespace zyl::utils
