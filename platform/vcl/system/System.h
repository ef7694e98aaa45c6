// Basic types shared by the whole layer: the string type, points, sizes and
// rectangles, and the namespace aliases the suite's code is written with.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

namespace vcl {

using UnicodeString = std::wstring;

namespace detail {
// The int nearest to v: sizes and moves of the layer's coordinates
// saturate at the ends of int instead of overflowing.
constexpr int borneInt(std::int64_t v) {
  constexpr int bas = std::numeric_limits<int>::min();
  constexpr int haut = std::numeric_limits<int>::max();
  return v < bas ? bas : v > haut ? haut : static_cast<int>(v);
}
}  // namespace detail

struct TPoint {
  int X = 0;
  int Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int x, int y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int w, int h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle whose right and bottom edges are excluded, as everywhere in
// the layer: (0, 0, 10, 5) covers columns 0..9 and rows 0..4. Its width,
// height and moves saturate at the ends of int: (INT_MIN, 0, INT_MAX, 1)
// is INT_MAX wide.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr TRect(TPoint topLeft, TPoint bottomRight)
      : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}

  constexpr int Width() const { return detail::borneInt(std::int64_t{Right} - Left); }
  constexpr int Height() const { return detail::borneInt(std::int64_t{Bottom} - Top); }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  // True when it covers no pixel.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(TPoint p) const {
    return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
  }
  // The same rectangle with left <= right and top <= bottom.
  constexpr TRect Normalized() const {
    return {Left < Right ? Left : Right, Top < Bottom ? Top : Bottom,
            Left < Right ? Right : Left, Top < Bottom ? Bottom : Top};
  }
  void Offset(int dx, int dy) {
    Left = detail::borneInt(std::int64_t{Left} + dx);
    Right = detail::borneInt(std::int64_t{Right} + dx);
    Top = detail::borneInt(std::int64_t{Top} + dy);
    Bottom = detail::borneInt(std::int64_t{Bottom} + dy);
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The common part of two rectangles; an empty rectangle when they do not
// overlap.
TRect IntersectRect(const TRect& a, const TRect& b);

// A set of enumerators (the Pascal "set of"): `styles << fsBold`,
// `styles.Contains(fsItalic)`. The enumerators must lie in 0..63.
template <class E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> elements) {
    for (E e : elements) bits_ |= bit(e);
  }
  constexpr Set& operator<<(E e) {
    bits_ |= bit(e);
    return *this;
  }
  constexpr Set& operator>>(E e) {
    bits_ &= ~bit(e);
    return *this;
  }
  constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Clear() { bits_ = 0; }
  constexpr std::uint64_t Bits() const { return bits_; }
  static constexpr Set FromBits(std::uint64_t bits) {
    Set s;
    s.bits_ = bits;
    return s;
  }
  friend constexpr Set operator+(Set a, Set b) { return FromBits(a.bits_ | b.bits_); }
  friend constexpr Set operator*(Set a, Set b) { return FromBits(a.bits_ & b.bits_); }
  friend constexpr Set operator-(Set a, Set b) { return FromBits(a.bits_ & ~b.bits_); }
  friend constexpr bool operator==(Set a, Set b) = default;

 private:
  static constexpr std::uint64_t bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  std::uint64_t bits_ = 0;
};

inline constexpr TPoint Point(int x, int y) { return {x, y}; }
inline constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }

// Windows' MulDiv: a * b / c computed on 64 bits and rounded half away from
// zero; -1 when c is 0.
int MulDiv(int a, int b, int c);

}  // namespace vcl

namespace System {
using UnicodeString = vcl::UnicodeString;
namespace Types {
using TPoint = vcl::TPoint;
using TRect = vcl::TRect;
using TSize = vcl::TSize;
}  // namespace Types
}  // namespace System
