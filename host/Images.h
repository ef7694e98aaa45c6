// The host's pictures, drawn rather than shipped: the product picture of
// the splash and the about box, the program picture of the title bar, and
// the glyphs of the title-bar buttons (28 x 28 on fuchsia, the transparent
// colour).
#pragma once

#include <memory>

namespace vcl {
class TBitmap;
}  // namespace vcl

namespace pintral::images {

enum class Glyphe { Fermer, Maximiser, Reduire, APropos, Journal };

std::unique_ptr<vcl::TBitmap> produit(int largeur, int hauteur);
std::unique_ptr<vcl::TBitmap> programme(int cote);
std::unique_ptr<vcl::TBitmap> glyphe(Glyphe quoi);

}  // namespace pintral::images
