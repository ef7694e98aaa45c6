/*
 * Draws report pages onto bitmaps, one per entry of pages, where each Page either owns its bitmap
 * or points to one lent by the caller, along with that bitmap's canvas. The surface's canvas
 * follows the page being drawn: ajoutePage and setBMP install the new page's canvas, and lache
 * clears it before a page's canvas goes away. Sizes are checked against a pixel ceiling before any
 * bitmap is resized, and a page is saved as JPEG or BMP according to the file's extension.
 */
#include "zyl/etats/EcranBMP.h"

#include <cmath>
#include <utility>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Jpeg.h"
#include "zyl/except.h"
#include "zylwin/except.h"

namespace zyl::etats {

namespace {

// The four characters after the path's last ".", or its first four without
// one, in lower case.
std::wstring extension(std::wstring const& fichier) {
  // For "Page.JPEG" this gives "jpeg", for "a.jpg.bak" it gives "bak", and for "image" with no dot
  // it gives "imag".
  std::size_t const point = fichier.rfind(L'.');
  std::wstring ext = fichier.substr(point == std::wstring::npos ? 0 : point + 1, 4);
  for (wchar_t& c : ext)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return ext;
}

// Clamps to whole pixels: -3 gives 0, 12.9 gives 12, and anything from 1e9 up gives 1000000000.
int pixelsEntiers(double v) { return v <= 0 ? 0 : v >= 1e9 ? 1000000000 : static_cast<int>(std::trunc(v)); }

// Pages beyond this (1 GiB of pixels) are refused before any memory is
// asked for: a size typed in the wrong unit or a page of 100 m.
constexpr unsigned long long kPixelsMax = 1ULL << 28;

except::ZYLException pageImpossible(int largeur, int hauteur, std::wstring const& raison) {
  return except::ZYLException(L"Erreur",
                              L"Impossible de créer une page de " + std::to_wstring(largeur) + L" x " +
                                  std::to_wstring(hauteur) + L" pixels",
                              raison);
}

}  // namespace

// With no bitmap the page owns a new one; a lent bitmap is only pointed at.
EcranBMP::Page EcranBMP::nouvelle(vcl::TBitmap* lent) {
  Page p;
  if (lent == nullptr) {
    p.possedee = std::make_unique<vcl::TBitmap>();
    p.bitmap = p.possedee.get();
  } else {
    p.bitmap = lent;
  }
  p.toile = p.bitmap->Canvas();
  return p;
}

EcranBMP::EcranBMP(double largeurMM, double hauteurMM) : ecran_VCL(largeurMM, hauteurMM) { ajoutePage(); }

EcranBMP::EcranBMP(vcl::TBitmap* bitmap) : ecran_VCL(bitmap->Width(), bitmap->Height()) {
  Page p = nouvelle(bitmap);
  prendCanvas(p.toile);
  pages.push_back(std::move(p));
}

EcranBMP::~EcranBMP() = default;

void EcranBMP::verifieTaille() const {
  int const largeur = pixelsEntiers(LargeurEnMM());
  int const hauteur = pixelsEntiers(HauteurEnMM());
  // Both factors are at most 1e9, so the product fits in 64 bits; 16384 x 16384 is exactly the
  // ceiling and passes, while 16385 x 16384 is refused.
  if (static_cast<unsigned long long>(largeur) * static_cast<unsigned long long>(hauteur) > kPixelsMax)
    throw pageImpossible(largeur, hauteur, std::to_wstring(kPixelsMax) + L" pixels au plus");
}

void EcranBMP::dimensionne(vcl::TBitmap& bitmap) const {
  verifieTaille();
  int const largeur = pixelsEntiers(LargeurEnMM());
  int const hauteur = pixelsEntiers(HauteurEnMM());
  try {
    bitmap.SetSize(largeur, hauteur);
  } catch (vcl::Exception const& e) {
    throw pageImpossible(largeur, hauteur, e.Message);
  }
}

void EcranBMP::ajoutePage() {
  Page p = nouvelle(nullptr);
  vcl::TCanvas* const avant = canvas;
  fixeCanvas(p.toile);
  try {
    dimensionne(*p.bitmap);
  } catch (...) {
    // The page goes with its canvas: the surface keeps the one it had.
    prendCanvas(avant);
    throw;
  }
  pages.push_back(std::move(p));
}

void EcranBMP::lache(Page const& p) {
  // Clears the surface's canvas only when it is this page's canvas.
  if (p.toile != nullptr && canvas == p.toile) prendCanvas(nullptr);
}

void EcranBMP::NouvellePage() {
  ajoutePage();
  // The counter follows the page just added; Efface sets it to -1 first, so its new page is page
  // 0.
  ++pageCourante;
}

void EcranBMP::Efface() {
  Libere();
  pageCourante = -1;
  NouvellePage();
}

// A null bitmap stores an empty page with no canvas; otherwise the current page is replaced, or,
// when there is no valid current page, one is appended and becomes current.
void EcranBMP::setBMP(vcl::TBitmap* bitmap) {
  Page p;
  if (bitmap != nullptr) p = nouvelle(bitmap);
  vcl::TCanvas* const toile = p.toile;
  if (pageCourante >= 0 && static_cast<std::size_t>(pageCourante) < pages.size()) {
    lache(pages[pageCourante]);
    pages[pageCourante] = std::move(p);
  } else {
    pages.push_back(std::move(p));
    pageCourante = static_cast<int>(pages.size()) - 1;
  }
  prendCanvas(toile);
}

EcranBMP::Page const& EcranBMP::page(unsigned long long index) const {
  if (index >= pages.size()) throw except::ZYLException(L"Erreur", L"Page inexistante", std::to_wstring(index));
  return pages[index];
}

vcl::TBitmap* EcranBMP::getBMP(unsigned long long index) const { return page(index).bitmap; }

void EcranBMP::DimsChanged() {
  // Refused before any page changes.
  verifieTaille();
  // Lent pages are resized too; freed pages, which have no bitmap, are skipped.
  for (Page& p : pages)
    if (p.bitmap != nullptr) dimensionne(*p.bitmap);
}

void EcranBMP::Libere(unsigned long long index) {
  page(index);
  Page& p = pages[index];
  // Lent bitmaps are left in place: only an owned page is emptied, and its slot stays in the
  // vector.
  if (!p.possedee) return;
  lache(p);
  p.bitmap = nullptr;
  p.toile = nullptr;
  p.possedee.reset();
}

void EcranBMP::Libere() {
  // Every page is forgotten, lent ones included, after its canvas is let go.
  for (Page const& p : pages) lache(p);
  pages.clear();
}

void EcranBMP::ecrit(vcl::TBitmap& bitmap, std::wstring const& fichier, bool jpeg) {
  try {
    if (jpeg) {
      vcl::TJPEGImage image;
      image.Assign(&bitmap);
      image.SaveToFile(fichier);
    } else {
      bitmap.SaveToFile(fichier);
    }
  } catch (vcl::Exception const& e) {
    throw except::ZYLException(L"Erreur", L"Impossible d'écrire la page dans le fichier " + fichier, e.Message);
  }
}

void EcranBMP::Sauve(System::UnicodeString const& fichier, int numero) const {
  // A negative number is refused before the cast, where it would become a huge index.
  if (numero < 0) throw except::ZYLException(L"Erreur", L"Page inexistante", std::to_wstring(numero));
  vcl::TBitmap* const bitmap = page(static_cast<unsigned long long>(numero)).bitmap;
  if (bitmap == nullptr) throw except::ZYLException(L"Erreur", L"Page inexistante", std::to_wstring(numero));
  std::wstring const ext = extension(fichier);
  // The lower-cased extension picks the writer: jpg or jpeg give JPEG, bmp the bitmap's own
  // format, and anything else is refused.
  if (ext == L"jpg" || ext == L"jpeg") {
    ecrit(*bitmap, fichier, true);
  } else if (ext == L"bmp") {
    ecrit(*bitmap, fichier, false);
  } else {
    throw except::MauvaisFormat(L"Type", ext, L"image");
  }
}

void EcranBMP::SauveJPEG(System::UnicodeString const& fichier) const {
  if (pageCourante < 0) throw except::ZYLException(L"Erreur", L"Page inexistante", std::to_wstring(pageCourante));
  vcl::TBitmap* const bitmap = page(static_cast<unsigned long long>(pageCourante)).bitmap;
  if (bitmap == nullptr) throw except::ZYLException(L"Erreur", L"Page inexistante", std::to_wstring(pageCourante));
  ecrit(*bitmap, fichier, true);
}

}  // namespace zyl::etats
