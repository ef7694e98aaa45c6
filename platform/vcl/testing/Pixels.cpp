/*
 * Captures a windowed control's widget as ARGB32 after pending events, clears the pixels outside
 * its mask, and reads colours or '#' and '.' patterns from the capture.
 */
#include "vcl/testing/Pixels.h"

#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <stdexcept>

#include "vcl/controls/WinControl.h"
#include "vcl/testing/Fixture.h"

namespace vcl::test {

QImage Capture(TWinControl* control) {
  // Handling events first makes pending repaints appear in the grab.
  Traite();
  QWidget* w = Widget(control);
  QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // A window's region is its shape: nothing shows outside it.
  const QRegion forme = w->mask();
  // An empty mask means the window has no shape, and every pixel is kept.
  if (!forme.isEmpty()) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (!forme.contains(QPoint(x, y))) image.setPixel(x, y, qRgba(0, 0, 0, 0));
      }
    }
  }
  return image;
}

TColor Pixel(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return -1;
  const QRgb v = image.pixel(x, y);
  // A fully transparent pixel counts as outside, like a point off the picture.
  if (qAlpha(v) == 0) return -1;
  return RGB(qRed(v), qGreen(v), qBlue(v));
}

std::string Motif(const QImage& image, const TRect& zone, TColor couleur) {
  std::string texte;
  // Right and Bottom are exclusive: zone (0, 0, 2, 1) gives two characters and no newline.
  for (int y = zone.Top; y < zone.Bottom; ++y) {
    if (y > zone.Top) texte += '\n';
    for (int x = zone.Left; x < zone.Right; ++x) texte += Pixel(image, x, y) == couleur ? '#' : '.';
  }
  return texte;
}

void EnregistrePng(TWinControl* control, const std::filesystem::path& chemin) {
  // A failed write throws rather than returning.
  if (!Capture(control).save(QString::fromStdString(chemin.string()), "PNG")) {
    throw std::runtime_error("Impossible d'écrire " + chemin.string());
  }
}

}  // namespace vcl::test
