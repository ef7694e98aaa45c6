// The picture formats a file can have, by extension: one creator and one
// description for each, in a registry built at first use and kept for the
// life of the process.
//   "bmp"  ImageBitmap  "Image bitmap windows"
//   "jpg"  ImageJPEG    "Image JPEG"
//   "png"  ImagePNG     "Portable Network Graphics"
// Extensions are compared in lower case; ".jpeg" is not one of them.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zyl {

class Image;

// Makes the pictures of one class for a path (nothing is read).
class CreateImage {
 public:
  virtual ~CreateImage();
  virtual std::unique_ptr<Image> Cree(std::wstring const& fichier) const = 0;
};

class CreateBitmap : public CreateImage {
 public:
  std::unique_ptr<Image> Cree(std::wstring const& fichier) const override;
};

class CreateJPEG : public CreateImage {
 public:
  std::unique_ptr<Image> Cree(std::wstring const& fichier) const override;
};

class CreatePNG : public CreateImage {
 public:
  std::unique_ptr<Image> Cree(std::wstring const& fichier) const override;
};

class FabriqueImage {
 public:
  FabriqueImage(FabriqueImage const&) = delete;
  FabriqueImage& operator=(FabriqueImage const&) = delete;

  // Builds the registry when it does not exist yet.
  static void ControleInstance();
  // A picture for the path, of the class its extension (after the last dot
  // of the file name, lower-cased) names. Any other extension, or none,
  // throws except::ZYLException "Extension inconnue" with the lower-cased
  // extension as message.
  static std::unique_ptr<Image> CreeImage(std::wstring const& fichier);
  // The description of an extension (any case); an unknown one throws
  // "Extension inconnue" with the extension as given.
  static std::wstring NomFormat(std::wstring const& extension);
  // The extensions, in ascending order: bmp, jpg, png.
  static std::vector<std::wstring> Extensions();
  // For each extension in that order: (description, "*." + extension), the
  // filters of a file dialog.
  static std::vector<std::pair<std::wstring, std::wstring>> Filtres();

 private:
  FabriqueImage();
  ~FabriqueImage();
  static FabriqueImage& instance();

  struct Format;
  std::vector<Format> formats_;
};

}  // namespace zyl
