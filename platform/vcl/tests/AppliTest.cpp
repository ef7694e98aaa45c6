#include "AppliTest.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Gui.h"
#include "zylwin/process.h"
#include "zylwin/text.h"

namespace vcl::test {

namespace {

class EnvironnementQt : public ::testing::Environment {
 public:
  void SetUp() override { vcl::AssureGui(); }
};

// Registered before main runs; its SetUp runs inside RUN_ALL_TESTS, after
// the test main has given the run its private home.
const auto* const inscription = ::testing::AddGlobalTestEnvironment(new EnvironnementQt);

}  // namespace

std::string motif(TCanvas* canvas, int left, int top, int right, int bottom, TColor colour) {
  std::string texte;
  for (int y = top; y < bottom; ++y) {
    if (y > top) texte += '\n';
    for (int x = left; x < right; ++x) texte += canvas->Pixels(x, y) == colour ? '#' : '.';
  }
  return texte;
}

Boite boiteEncre(TCanvas* canvas, TColor fond) {
  Boite b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  const TRect r = canvas->ClipRect();
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      if (canvas->Pixels(x, y) != fond) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
    }
  }
  if (b.right < b.left) return {};
  return b;
}

std::string lance(const std::vector<std::string>& arguments, int* code) {
  std::vector<std::wstring> args;
  for (const auto& a : arguments) args.push_back(zylwin::utf8VersWide(a));
  zylwin::Processus p(args);
  if (!p.demarre()) {
    if (code != nullptr) *code = -1;
    return {};
  }
  std::string sortie;
  while (p.attends(std::chrono::milliseconds(50)) == zylwin::Attente::DelaiEcoule) sortie += p.litSortie();
  sortie += p.litSortie();
  if (code != nullptr) *code = p.codeSortie().value_or(-1);
  return sortie;
}

bool programmeDisponible(const std::string& nom) {
  const char* chemin = std::getenv("PATH");
  std::istringstream dossiers(chemin != nullptr ? chemin : "/usr/bin:/bin");
  std::string dossier;
  while (std::getline(dossiers, dossier, ':')) {
    if (!dossier.empty() && ::access((dossier + "/" + nom).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace vcl::test
