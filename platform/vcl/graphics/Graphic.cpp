/*
 * Keeps a graphic's transparency flag and raises OnChange only when that flag actually changes.
 */
#include "vcl/graphics/Graphic.h"

namespace vcl {

TGraphic::~TGraphic() = default;

void TGraphic::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  Changed();
}

void TGraphic::Changed() { OnChange(this); }

}  // namespace vcl
