// Pictures of windows as they show on screen (children included).
#pragma once

#include <QImage>

#include <filesystem>
#include <string>

#include "vcl/graphics/Color.h"
#include "vcl/system/System.h"

namespace vcl {
class TWinControl;
}  // namespace vcl

namespace vcl::test {

// The window as rendered now (its pending repaints done), transparent
// outside its region.
QImage Capture(TWinControl* control);
// The colour of a pixel of a capture (TColor, 0x00BBGGRR); -1 outside the
// picture or the window's region.
TColor Pixel(const QImage& image, int x, int y);
// Rows of a region of a capture: '#' where the pixel has the colour, '.'
// elsewhere, rows joined with '\n'.
std::string Motif(const QImage& image, const TRect& zone, TColor couleur);
// Writes the capture as a PNG file.
void EnregistrePng(TWinControl* control, const std::filesystem::path& chemin);

}  // namespace vcl::test
