/*
 * Implements the raster and vector surfaces. The raster surface opens its own QPainter on the
 * borrowed image in debut() and destroys it in fin(). The vector surface saves the device's
 * painter state and restores it. Both turn antialiasing off for shapes and keep it on for text.
 */
#include "vcl/graphics/Surface.h"

#include "vcl/graphics/DeviceCaps.h"

namespace vcl::detail {

Surface::~Surface() = default;

SurfaceRaster::~SurfaceRaster() = default;

Caracteristiques SurfaceRaster::caracteristiques() const {
  Caracteristiques c;
  c.technologie = DT_RASDISPLAY;
  c.largeur = image_->width();
  c.hauteur = image_->height();
  return c;
}

TRect SurfaceRaster::limites() const { return {0, 0, image_->width(), image_->height()}; }

QPainter* SurfaceRaster::debut() {
  peintre_ = std::make_unique<QPainter>(image_);
  peintre_->setRenderHint(QPainter::Antialiasing, false);
  peintre_->setRenderHint(QPainter::TextAntialiasing, true);
  return peintre_.get();
}

// Destroying the painter ends painting, so the image holds every drawn pixel once this returns.
void SurfaceRaster::fin() { peintre_.reset(); }

SurfaceVecteur::~SurfaceVecteur() = default;

QPainter* SurfaceVecteur::debut() {
  peintre_->save();
  peintre_->setRenderHint(QPainter::Antialiasing, false);
  peintre_->setRenderHint(QPainter::TextAntialiasing, true);
  return peintre_;
}

void SurfaceVecteur::fin() { peintre_->restore(); }

}  // namespace vcl::detail
