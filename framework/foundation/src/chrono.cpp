#include "zyl/chrono.h"

#include "zyl/textes.h"
#include "zylwin/kernel.h"

namespace zyl::utils {

chrono::chrono(FonctionRapport rapport, std::wstring const& libelle)
    : debut(zylwin::GetTickCount()), libelle(libelle), rapport(rapport) {}

chrono::~chrono() {
  try {
    stop();
  } catch (...) {
    // A destructor must not throw; the time is simply not reported.
  }
}

void chrono::stop() const {
  if (rapport == nullptr) return;
  rapport(libelle + L" " + to_wstring<int>(static_cast<int>(elapsed())) + L" ms");
}

std::uint32_t chrono::elapsed() const {
  // Unsigned difference: right across the wrap of the counter.
  return static_cast<std::uint32_t>(zylwin::GetTickCount() - debut);
}

}  // namespace zyl::utils
