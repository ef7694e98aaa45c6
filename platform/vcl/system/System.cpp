/*
 * Implements rectangle intersection and the rounded MulDiv declared in System.h.
 */
#include "vcl/system/System.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vcl {

TRect IntersectRect(const TRect& a, const TRect& b) {
  TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom));
  // Edges that only touch give an empty result, returned as all zeros.
  if (r.IsEmpty()) return {};
  return r;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long produit = static_cast<long long>(a) * b;
  long long q = produit / c;
  const long long reste = produit % c;
  // Round half away from zero.
  if (2 * std::llabs(reste) >= std::llabs(static_cast<long long>(c))) q += ((produit < 0) != (c < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

}  // namespace vcl
