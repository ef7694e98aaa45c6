#include "vcl/graphics/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

// The pixel before step i of a Bresenham walk along the major axis, on the
// minor axis: the offset k of the ideal line's rounding with the walk's
// tie-break (the error goes above half a pixel), in closed form so that a
// walk can start anywhere. grand > 0, petit <= grand, i < 2^33 (ends
// moved by an origin lie within ±2^32). 2 × petit × i reaches 2^67: the
// sum is made on 128 bits.
std::int64_t decalageMineur(std::int64_t grand, std::int64_t petit, std::int64_t i) {
  const Entier128 numerateur = Entier128{2} * petit * i + grand - 1;
  return static_cast<std::int64_t>(numerateur / (Entier128{2} * grand));
}

// The steps i in [0, n) whose major coordinate debut + pas × i lies in
// [bas, haut): an empty range gives premier >= dernier.
void pasDansLIntervalle(std::int64_t debut, int pas, std::int64_t n, std::int64_t bas, std::int64_t haut,
                        std::int64_t& premier, std::int64_t& dernier) {
  if (pas > 0) {
    premier = bas - debut;
    dernier = haut - debut;
  } else {
    premier = debut - (haut - 1);
    dernier = debut - bas + 1;
  }
  premier = std::max<std::int64_t>(premier, 0);
  dernier = std::min<std::int64_t>(dernier, n);
}

}  // namespace

void Rasteriseur::ligne(Point64 a, Point64 b, const Motif& motif) {
  // Ends up to 2^33 apart: their differences and the offsets of the walk
  // stay within 64 bits (the products within 128).
  const std::int64_t ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
  const std::int64_t dx = ax < bx ? bx - ax : ax - bx;
  const std::int64_t dy = ay < by ? by - ay : ay - by;
  const int sx = bx >= ax ? 1 : -1;
  const int sy = by >= ay ? 1 : -1;
  const std::int64_t n = std::max(dx, dy);
  if (n == 0) return;
  // Whole line outside the clip: nothing to do (cheap test on the box).
  if (std::max(ax, bx) < clip_.Left || std::min(ax, bx) >= clip_.Right || std::max(ay, by) < clip_.Top ||
      std::min(ay, by) >= clip_.Bottom)
    return;

  // Only the steps whose major coordinate lies in the clip are walked; the
  // minor one is checked per pixel. A line of 4 billion pixels costs the
  // width of the clip.
  const bool xMajeur = dx >= dy;
  std::int64_t premier = 0, dernier = 0;
  if (xMajeur)
    pasDansLIntervalle(ax, sx, n, clip_.Left, clip_.Right, premier, dernier);
  else
    pasDansLIntervalle(ay, sy, n, clip_.Top, clip_.Bottom, premier, dernier);
  if (premier >= dernier) return;

  // The pattern runs from the first pixel of the line, clipped or not.
  std::int64_t periode = 0;
  for (const int longueur : motif) periode += std::max(longueur, 0);
  const bool plein = motif.empty() || periode == 0;
  std::size_t segment = 0;
  std::int64_t resteSegment = plein ? 0 : std::max(motif[0], 0);
  auto allume = [&]() {
    if (plein) return true;
    while (resteSegment == 0) {
      segment = (segment + 1) % motif.size();
      resteSegment = std::max(motif[segment], 0);
    }
    --resteSegment;
    return segment % 2 == 0;
  };
  for (std::int64_t saut = plein ? 0 : premier % periode; saut > 0; --saut) allume();

  const std::int64_t grand = xMajeur ? dx : dy;
  const std::int64_t petit = xMajeur ? dy : dx;
  Ligne courant;
  for (std::int64_t i = premier; i < dernier; ++i) {
    const bool allumee = allume();
    const std::int64_t majeur = (xMajeur ? ax : ay) + (xMajeur ? sx : sy) * i;
    const std::int64_t mineur = (xMajeur ? ay : ax) + (xMajeur ? sy : sx) * decalageMineur(grand, petit, i);
    const std::int64_t x = xMajeur ? majeur : mineur;
    const std::int64_t y = xMajeur ? mineur : majeur;
    if (!allumee || y < clip_.Top || y >= clip_.Bottom || x < clip_.Left || x >= clip_.Right) continue;
    accumule(courant, static_cast<int>(x), static_cast<int>(y));
  }
  vide(courant);
}

void Rasteriseur::polygone(const Point64* points, int n, bool enroulement) {
  if (n < 3) return;
  std::int64_t premiere = points[0].Y, derniere = points[0].Y;
  std::int64_t gauche = points[0].X, droite = points[0].X;
  for (int i = 1; i < n; ++i) {
    premiere = std::min(premiere, points[i].Y);
    derniere = std::max(derniere, points[i].Y);
    gauche = std::min(gauche, points[i].X);
    droite = std::max(droite, points[i].X);
  }
  // The pixels inside lie in the columns gauche..droite-1: none of them in
  // the clip, no row is scanned.
  if (droite <= clip_.Left || gauche >= clip_.Right) return;
  // Only the rows of the clip are scanned, bounded in 64 bits before they
  // are narrowed: a polygon wholly above or below the clip, beyond ±2^31
  // once an origin applies, is no scan of 2^31 wrapped rows but nothing.
  const std::int64_t premiereVue = std::max<std::int64_t>(premiere, clip_.Top);
  const std::int64_t derniereVue = std::min<std::int64_t>(derniere, std::int64_t{clip_.Bottom} - 1);
  if (premiereVue > derniereVue) return;
  const int haut = static_cast<int>(premiereVue);
  const int bas = static_cast<int>(derniereVue);

  struct Croisement {
    double x;
    int sens;
  };
  std::vector<Croisement> croisements;
  for (int y = haut; y <= bas; ++y) {
    croisements.clear();
    for (int i = 0; i < n; ++i) {
      const Point64& p = points[i];
      const Point64& q = points[(i + 1) % n];
      if (p.Y == q.Y) continue;
      // Half-open in y: the lower end of an edge does not count, so a
      // vertex between two edges is counted once.
      const bool descend = p.Y < q.Y;
      const std::int64_t y0 = descend ? p.Y : q.Y;
      const std::int64_t y1 = descend ? q.Y : p.Y;
      if (y < y0 || y >= y1) continue;
      // In double: exact for coordinates up to 2^53.
      const double x = static_cast<double>(p.X) + (static_cast<double>(y) - static_cast<double>(p.Y)) *
                                                      (static_cast<double>(q.X) - static_cast<double>(p.X)) /
                                                      (static_cast<double>(q.Y) - static_cast<double>(p.Y));
      croisements.push_back({x, descend ? 1 : -1});
    }
    std::sort(croisements.begin(), croisements.end(),
              [](const Croisement& a, const Croisement& b) { return a.x < b.x; });
    // Pixel x is inside when its centre x lies in [entree, sortie); the
    // columns are bounded to the clip before they are narrowed.
    auto debut = [this](double v) {
      return static_cast<int>(std::clamp(std::ceil(v), double(clip_.Left), double(clip_.Right)));
    };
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
