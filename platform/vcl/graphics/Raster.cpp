#include "vcl/graphics/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vcl::raster {

Puits::~Puits() = default;

void Rasteriseur::pixel(int x, int y) { run(y, x, x + 1); }

void Rasteriseur::run(int y, int x0, int x1) {
  if (y < clip_.Top || y >= clip_.Bottom) return;
  x0 = std::max(x0, clip_.Left);
  x1 = std::min(x1, clip_.Right);
  if (x0 < x1) puits_.run(y, x0, x1);
}

void Rasteriseur::rectangle(TRect r) {
  r = IntersectRect(r.Normalized(), clip_);
  for (int y = r.Top; y < r.Bottom; ++y) puits_.run(y, r.Left, r.Right);
}

void Rasteriseur::accumule(Ligne& courant, int x, int y) {
  if (courant.active && courant.y == y && (courant.x1 == x || courant.x0 == x + 1)) {
    courant.x0 = std::min(courant.x0, x);
    courant.x1 = std::max(courant.x1, x + 1);
    return;
  }
  vide(courant);
  courant = {y, x, x + 1, true};
}

void Rasteriseur::vide(Ligne& courant) {
  if (courant.active) run(courant.y, courant.x0, courant.x1);
  courant.active = false;
}

void Rasteriseur::ligne(TPoint a, TPoint b, const Motif& motif) {
  const int dx = std::abs(b.X - a.X);
  const int dy = std::abs(b.Y - a.Y);
  const int sx = b.X >= a.X ? 1 : -1;
  const int sy = b.Y >= a.Y ? 1 : -1;
  const int n = std::max(dx, dy);
  // Whole line outside the clip: nothing to do (cheap test on the box).
  const int minX = std::min(a.X, b.X), maxX = std::max(a.X, b.X);
  const int minY = std::min(a.Y, b.Y), maxY = std::max(a.Y, b.Y);
  if (maxX < clip_.Left || minX >= clip_.Right || maxY < clip_.Top || minY >= clip_.Bottom) return;

  std::size_t segment = 0;
  int resteSegment = motif.empty() ? 0 : motif[0];
  auto allume = [&]() {
    if (motif.empty()) return true;
    while (resteSegment == 0) {
      segment = (segment + 1) % motif.size();
      resteSegment = motif[segment];
    }
    --resteSegment;
    return segment % 2 == 0;
  };

  Ligne courant;
  int x = a.X, y = a.Y;
  if (dx >= dy) {
    // x-major: one pixel per column; the row follows the rounded ideal.
    long erreur = 0;
    for (int i = 0; i < n; ++i) {
      if (allume()) accumule(courant, x, y);
      x += sx;
      erreur += 2L * dy;
      if (erreur > dx) {
        y += sy;
        erreur -= 2L * dx;
      }
    }
  } else {
    long erreur = 0;
    for (int i = 0; i < n; ++i) {
      if (allume()) accumule(courant, x, y);
      y += sy;
      erreur += 2L * dx;
      if (erreur > dy) {
        x += sx;
        erreur -= 2L * dy;
      }
    }
  }
  vide(courant);
}

void Rasteriseur::polygone(const TPoint* points, int n, bool enroulement) {
  if (n < 3) return;
  int haut = points[0].Y, bas = points[0].Y;
  for (int i = 1; i < n; ++i) {
    haut = std::min(haut, points[i].Y);
    bas = std::max(bas, points[i].Y);
  }
  haut = std::max(haut, clip_.Top);
  bas = std::min(bas, clip_.Bottom - 1);

  struct Croisement {
    double x;
    int sens;
  };
  std::vector<Croisement> croisements;
  for (int y = haut; y <= bas; ++y) {
    croisements.clear();
    for (int i = 0; i < n; ++i) {
      const TPoint& p = points[i];
      const TPoint& q = points[(i + 1) % n];
      if (p.Y == q.Y) continue;
      // Half-open in y: the lower end of an edge does not count, so a
      // vertex between two edges is counted once.
      const bool descend = p.Y < q.Y;
      const int y0 = descend ? p.Y : q.Y;
      const int y1 = descend ? q.Y : p.Y;
      if (y < y0 || y >= y1) continue;
      const double x = p.X + static_cast<double>(y - p.Y) * (q.X - p.X) / (q.Y - p.Y);
      croisements.push_back({x, descend ? 1 : -1});
    }
    std::sort(croisements.begin(), croisements.end(),
              [](const Croisement& a, const Croisement& b) { return a.x < b.x; });
    // Pixel x is inside when its centre x lies in [entree, sortie).
    auto debut = [](double v) { return static_cast<int>(std::ceil(v)); };
    if (!enroulement) {
      for (std::size_t i = 0; i + 1 < croisements.size(); i += 2) {
        run(y, debut(croisements[i].x), debut(croisements[i + 1].x));
      }
    } else {
      int compte = 0;
      for (std::size_t i = 0; i + 1 < croisements.size(); ++i) {
        compte += croisements[i].sens;
        if (compte != 0) run(y, debut(croisements[i].x), debut(croisements[i + 1].x));
      }
    }
  }
}

void CollecteurRectangles::run(int y, int x0, int x1) { runs_.push_back({y, x0, x1}); }

std::vector<TRect> CollecteurRectangles::rectangles() {
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
    if (a.x0 != b.x0) return a.x0 < b.x0;
    if (a.x1 != b.x1) return a.x1 < b.x1;
    return a.y < b.y;
  });
  std::vector<TRect> resultat;
  for (std::size_t i = 0; i < runs_.size();) {
    std::size_t j = i + 1;
    int bas = runs_[i].y + 1;
    while (j < runs_.size() && runs_[j].x0 == runs_[i].x0 && runs_[j].x1 == runs_[i].x1 && runs_[j].y <= bas) {
      bas = std::max(bas, runs_[j].y + 1);
      ++j;
    }
    resultat.push_back({runs_[i].x0, runs_[i].y, runs_[i].x1, bas});
    i = j;
  }
  runs_.clear();
  return resultat;
}

std::uint32_t rop2(int code, std::uint32_t pen, std::uint32_t dest) {
  const unsigned table = static_cast<unsigned>(code - 1) & 0xF;
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 4; ++i) {
    if ((table >> i) & 1) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
  }
  return (r & 0x00FFFFFF) | (dest & 0xFF000000);
}

std::uint32_t rop3(std::uint8_t rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t dest) {
  switch (rop) {  // the common ones without the general sum
    case 0xCC: return (source & 0x00FFFFFF) | (dest & 0xFF000000);
    case 0x88: return (source & dest & 0x00FFFFFF) | (dest & 0xFF000000);
    case 0xEE: return ((source | dest) & 0x00FFFFFF) | (dest & 0xFF000000);
    case 0x66: return ((source ^ dest) & 0x00FFFFFF) | (dest & 0xFF000000);
    default: break;
  }
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if ((rop >> i) & 1) {
      r |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
    }
  }
  return (r & 0x00FFFFFF) | (dest & 0xFF000000);
}

}  // namespace vcl::raster
