// What the layer's test programs share: the Qt application the graphics
// need (created once the test main has installed the private environment),
// and small helpers to look at pixels and files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vcl/graphics/Color.h"
#include "zyltest/Outils.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

namespace vcl::test {

// The rows of a bitmap region as text, one character a pixel: '#' where the
// pixel has the given colour, '.' elsewhere. Rows are joined with '\n'.
std::string motif(TCanvas* canvas, int left, int top, int right, int bottom, TColor colour);

// The bounding box (right and bottom excluded) of the pixels that differ
// from `fond`; empty when none does.
struct Boite {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool vide() const { return right <= left || bottom <= top; }
};
Boite boiteEncre(TCanvas* canvas, TColor fond);

// Running tools (pdfinfo, zbarimg...) is the shared test support's.
using zyl::test::lance;
using zyl::test::programmeDisponible;

}  // namespace vcl::test
