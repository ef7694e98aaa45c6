/*
 * Maps a file extension to an object that creates an empty Image of the matching format; nothing
 * is read from disk. A single instance, built on first use, holds the three formats (bmp, jpg,
 * png) sorted by extension. The static functions look them up without regard to case, and
 * Extensions and Filtres list them in that sorted order, for example to fill a file dialog.
 */
#include "zyl/FabriqueImage.h"

#include <algorithm>

#include "zyl/ImageBitmap.h"
#include "zyl/ImageJPEG.h"
#include "zyl/ImagePNG.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"
#include "zyl/stringutils.h"

namespace zyl {

// Each entry owns its creator, so the table can only be moved, not copied, and it lives as long as
// the singleton.
struct FabriqueImage::Format {
  std::wstring extension;
  std::unique_ptr<CreateImage> createur;
  std::wstring description;
};

CreateImage::~CreateImage() = default;

std::unique_ptr<Image> CreateBitmap::Cree(std::wstring const& fichier) const {
  return std::make_unique<ImageBitmap>(fichier);
}

std::unique_ptr<Image> CreateJPEG::Cree(std::wstring const& fichier) const {
  return std::make_unique<ImageJPEG>(fichier);
}

std::unique_ptr<Image> CreatePNG::Cree(std::wstring const& fichier) const {
  return std::make_unique<ImagePNG>(fichier);
}

FabriqueImage::FabriqueImage() {
  formats_.push_back({L"bmp", std::make_unique<CreateBitmap>(), L"Image bitmap windows"});
  formats_.push_back({L"jpg", std::make_unique<CreateJPEG>(), L"Image JPEG"});
  formats_.push_back({L"png", std::make_unique<CreatePNG>(), L"Portable Network Graphics"});
  // Keeps Extensions() and Filtres() in alphabetical order of extension whatever the order of the
  // push_back calls above.
  std::sort(formats_.begin(), formats_.end(),
            [](Format const& a, Format const& b) { return a.extension < b.extension; });
}

FabriqueImage::~FabriqueImage() = default;

FabriqueImage& FabriqueImage::instance() {
  // Function-local static: it is built on the first call, and ControleInstance can force that to
  // happen earlier.
  static FabriqueImage fabrique;
  return fabrique;
}

void FabriqueImage::ControleInstance() { instance(); }

namespace {

template <class Formats>
auto cherche(Formats const& formats, std::wstring const& extension) {
  // Lowering here lets NomFormat(L"PNG") and CreeImage on "photo.JPG" find the lowercase entries.
  // "jpeg" matches nothing.
  std::wstring const minuscules = StringUtils::LowerString(extension);
  return std::find_if(formats.begin(), formats.end(), [&](auto const& f) { return f.extension == minuscules; });
}

}  // namespace

std::unique_ptr<Image> FabriqueImage::CreeImage(std::wstring const& fichier) {
  std::vector<Format> const& formats = instance().formats_;
  std::wstring const extension = StringUtils::LowerString(FileUtils::Extension(fichier));
  auto const trouve = cherche(formats, extension);
  // An unknown extension throws instead of returning null, so callers always receive an image.
  if (trouve == formats.end()) throw except::ZYLException(L"Extension inconnue", extension, L"");
  return trouve->createur->Cree(fichier);
}

std::wstring FabriqueImage::NomFormat(std::wstring const& extension) {
  std::vector<Format> const& formats = instance().formats_;
  auto const trouve = cherche(formats, extension);
  if (trouve == formats.end()) throw except::ZYLException(L"Extension inconnue", extension, L"");
  return trouve->description;
}

std::vector<std::wstring> FabriqueImage::Extensions() {
  std::vector<std::wstring> extensions;
  for (Format const& f : instance().formats_) extensions.push_back(f.extension);
  return extensions;
}

std::vector<std::pair<std::wstring, std::wstring>> FabriqueImage::Filtres() {
  std::vector<std::pair<std::wstring, std::wstring>> filtres;
  // Each pair is (description, pattern), for example ("Image JPEG", "*.jpg").
  for (Format const& f : instance().formats_) filtres.emplace_back(f.description, L"*." + f.extension);
  return filtres;
}

}  // namespace zyl
