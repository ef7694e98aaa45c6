// The integer rasteriser that reproduces the Windows pixel rules: it turns
// lines, rectangles and polygons into the horizontal runs of pixels they
// cover, clipped to a rectangle, and hands them to a sink (a bitmap writes
// them; a vector device emits each run as a filled rectangle, merging runs
// that stack into one).
//
// Coordinates are device pixels; a pixel (x, y) is the unit square whose
// top-left corner is (x, y), and a polygon vertex stands for that pixel's
// centre. Points are given in 64 bits: canvas coordinates near the ends of
// int, moved by an origin, leave the range of int; only the clip rectangle
// and the runs handed to the sink are sure to lie within it.
#pragma once

#include <cstdint>
#include <vector>

#include "vcl/system/System.h"

namespace vcl::raster {

// A device point in 64 bits.
struct Point64 {
  std::int64_t X = 0;
  std::int64_t Y = 0;
  constexpr Point64() = default;
  constexpr Point64(std::int64_t x, std::int64_t y) : X(x), Y(y) {}
  constexpr Point64(TPoint p) : X(p.X), Y(p.Y) {}
};

// Products of two 64-bit coordinates or sizes.
__extension__ using Entier128 = __int128;

// Receives runs [x0, x1) of row y, already clipped and never empty.
class Puits {
 public:
  virtual ~Puits();
  virtual void run(int y, int x0, int x1) = 0;
};

// An on/off pattern for styled 1-pixel lines: lengths in pixels, starting
// with "on"; empty for a solid line.
using Motif = std::vector<int>;

class Rasteriseur {
 public:
  Rasteriseur(const TRect& clip, Puits& puits) : clip_(clip), puits_(puits) {}

  void pixel(int x, int y);
  // The pixels l..r-1 of row y.
  void run(int y, int x0, int x1);
  // Every pixel of the rectangle (right and bottom excluded; an inverted
  // rectangle is normalised first).
  void rectangle(TRect r);
  // A 1-pixel line from a to b: every pixel of the Bresenham path from a,
  // b itself excluded (a == b paints nothing). With a pattern, only the
  // "on" pixels are painted; the pattern starts again at each line.
  void ligne(Point64 a, Point64 b, const Motif& motif = {});
  // The inside of a closed polygon: the pixels whose centre lies inside
  // (even-odd rule, or non-zero winding), left and top edges included,
  // right and bottom ones excluded. Only the rows of the clip are scanned,
  // and none when the polygon's box misses the clip: a polygon far outside
  // costs one pass over its points.
  void polygone(const Point64* points, int n, bool enroulement = false);

  const TRect& clip() const { return clip_; }

 private:
  struct Ligne {
    int y = 0, x0 = 0, x1 = 0;
    bool active = false;
  };
  void accumule(Ligne& courant, int x, int y);
  void vide(Ligne& courant);

  TRect clip_;
  Puits& puits_;
};

// Sink that collects runs, then gives back the rectangles that cover them:
// runs with the same ends on consecutive rows are merged into one.
class CollecteurRectangles : public Puits {
 public:
  void run(int y, int x0, int x1) override;
  // The covering rectangles (right and bottom excluded); empties the sink.
  std::vector<TRect> rectangles();
  bool vide() const { return runs_.empty(); }

 private:
  struct Run {
    int y, x0, x1;
  };
  std::vector<Run> runs_;
};

// Windows raster operations on 0x00RRGGBB values (the high byte is kept
// from the destination).
// Binary (pen) operations, R2_* codes 1..16: the low 4 bits of code - 1
// are the truth table over pen (0b1100) and destination (0b1010).
std::uint32_t rop2(int code, std::uint32_t pen, std::uint32_t dest);
// Ternary operations: `rop` is the operation index (bits 16..23 of a
// ROP code such as SRCCOPY 0xCC0020), a truth table over pattern (0xF0),
// source (0xCC) and destination (0xAA).
std::uint32_t rop3(std::uint8_t rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest);

}  // namespace vcl::raster
