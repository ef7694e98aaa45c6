/*
 * Registers a global gtest environment that sets up the GUI, and reads pixel patterns and ink
 * bounds from a canvas.
 */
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

// Same layout as Motif, but the pixels are read from a canvas: right and bottom are exclusive, and
// rows are joined with '\n'.
std::string motif(TCanvas* canvas, int left, int top, int right, int bottom, TColor colour) {
  std::string texte;
  for (int y = top; y < bottom; ++y) {
    if (y > top) texte += '\n';
    for (int x = left; x < right; ++x) texte += canvas->Pixels(x, y) == colour ? '#' : '.';
  }
  return texte;
}

Boite boiteEncre(TCanvas* canvas, TColor fond) {
  // The box starts inverted so that the first ink pixel sets all four sides.
  Boite b{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  const TRect r = canvas->ClipRect();
  for (int y = r.Top; y < r.Bottom; ++y) {
    for (int x = r.Left; x < r.Right; ++x) {
      if (canvas->Pixels(x, y) != fond) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        // Right and bottom are exclusive: one ink pixel at (3, 5) gives left 3, top 5, right 4,
        // bottom 6.
        b.right = std::max(b.right, x + 1);
        b.bottom = std::max(b.bottom, y + 1);
      }
    }
  }
  // When the clip rectangle holds only background, the box stays inverted and an empty Boite is
  // returned.
  if (b.right < b.left) return {};
  return b;
}

}  // namespace vcl::test
