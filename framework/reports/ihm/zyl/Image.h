// Pictures: read from and written to files whose format follows the
// extension (bmp, jpg, png: FabriqueImage), drawn on a canvas at their size
// or stretched into a rectangle, resized, converted to bitmaps, and read or
// written pixel by pixel.
//
// Errors:
//  - Image::load of a path that is missing, a folder, or anything but a
//    readable regular file: except::ZYLException "Accès fichier impossible"
//    with the path as message;
//  - an extension other than bmp, jpg and png (any case): "Extension
//    inconnue" (FabriqueImage);
//  - a damaged file or an unsupported variant of a format: the window
//    layer's own exceptions (vcl::EInvalidGraphic...), passed on;
//  - a picture that cannot be written: except::ZYLException "Erreur" naming
//    the file and the reason; the file that was there is left as it was;
//  - a pixel outside the picture: except::ZYLException "Erreur" / "Pixel
//    hors de l'image".
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Color.h"

namespace vcl {
class TBitmap;
class TCanvas;
class TGraphic;
}  // namespace vcl

namespace zyl {

class Image {
 public:
  explicit Image(std::wstring const& fichier);
  virtual ~Image();

  // Reads the picture from its own path.
  virtual void load() = 0;
  // Writes the picture to the path, in the format of the picture's class.
  virtual void save(std::wstring const& fichier) const = 0;
  // At its own size, top-left corner at (x, y).
  virtual void draw(vcl::TCanvas* canvas, int x, int y) const = 0;
  // Stretched into the rectangle; with garderRatio the size first goes
  // through keepRatio (the picture keeps its proportions, top-left aligned).
  virtual void draw(vcl::TCanvas* canvas, int x, int y, int largeur, int hauteur, bool garderRatio) const = 0;
  // A new bitmap holding a copy of the picture.
  virtual std::unique_ptr<vcl::TBitmap> asBitmap() const = 0;
  // Replaces the picture by a copy of the bitmap (null: an empty picture).
  virtual void fromBitmap(vcl::TBitmap* bitmap) = 0;
  virtual void fromImage(Image const* autre) = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  // Changes the picture to that size (how, each class says).
  virtual void resize(int largeur, int hauteur) = 0;

  // The picture of an existing file, read; its class follows the extension.
  static std::unique_ptr<Image> load(std::wstring const& fichier);
  // A picture for the path, of the class its extension names; nothing read.
  static std::unique_ptr<Image> create(std::wstring const& fichier);
  // Writes the picture to the path in the format the path's extension
  // names: converts between formats.
  static void saveAs(Image const* source, std::wstring const& fichier);

  std::wstring const& getFileName() const { return fichier_; }
  // save to the picture's own path.
  void save() const;
  // Reduces the rectangle so that the picture keeps its proportions inside
  // it (ratio width / height in single precision, results truncated): a
  // 200 x 100 picture in 50 x 50 gives 50 x 25. An empty picture leaves the
  // rectangle as it is.
  void keepRatio(int& largeur, int& hauteur) const;
  // With garderRatio, the size first goes through keepRatio.
  void resize(int largeur, int hauteur, bool garderRatio);

 protected:
  Image(Image const&) = default;
  Image& operator=(Image const&) = default;

 private:
  std::wstring fichier_;
};

// A picture held by one graphic of the window layer: copies go through
// bitmaps, and its pixels are read and written by column and row as colours
// (0x00BBGGRR), whatever the picture's own pixel format.
class ImageRaster : public Image {
 public:
  using Image::Image;
  using Image::load;
  using Image::resize;
  using Image::save;

  // The graphic's own file reading and writing, drawing, copies and size.
  void load() override;
  void save(std::wstring const& fichier) const override;
  void draw(vcl::TCanvas* canvas, int x, int y) const override;
  void draw(vcl::TCanvas* canvas, int x, int y, int largeur, int hauteur, bool garderRatio) const override;
  std::unique_ptr<vcl::TBitmap> asBitmap() const override;
  void fromBitmap(vcl::TBitmap* bitmap) override;
  int getWidth() const override;
  int getHeight() const override;
  // The other picture's bitmap, then fromBitmap.
  void fromImage(Image const* autre) override;
  // Releases the picture's pixels (it becomes empty); nothing here.
  virtual void freeImage();
  // Both throw except::ZYLException "Erreur" / "Pixel hors de l'image" for
  // a column or row outside the picture.
  virtual vcl::TColor getPixel(int x, int y) const = 0;
  virtual void setPixel(int x, int y, vcl::TColor couleur) = 0;

 protected:
  ImageRaster(ImageRaster const&) = default;
  ImageRaster& operator=(ImageRaster const&) = default;
  // The graphic the picture owns; never null.
  virtual vcl::TGraphic* graphique() const = 0;
  void verifiePixel(int x, int y) const;
};

}  // namespace zyl
