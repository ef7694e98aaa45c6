// The bitmap device: each page of a report drawn into a bitmap of its own,
// for the print preview (which zooms the pages and saves one as a picture)
// and for the rows of the painted lists (which lend their own bitmaps).
//
// A page bitmap is the page size in pixels of the screen (96 dpi) times the
// zoom, truncated: 210 x 297 mm is 793 x 1122 pixels. The device frees the
// bitmaps it made; a bitmap lent with setBMP stays its owner's.
//
// Errors: a page that cannot be made, of more than 2^28 pixels or more
// than the memory holds (except::ZYLException "Erreur" / "Impossible de
// créer une page de L x H pixels"; the device keeps its pages and surface);
// a page index that is not a page holding a bitmap (except::ZYLException
// "Erreur" / "Page inexistante"); a file name whose extension is not jpg,
// jpeg or bmp (except::MauvaisFormat "Type"); a page that cannot be written
// (except::ZYLException "Erreur" naming the file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/system/System.h"
#include "zyl/etats/ecran_VCL.h"

namespace vcl {
class TBitmap;
}

namespace zyl::etats {

class EcranBMP : public ecran_VCL {
 public:
  // One page of that size, made by the device (the screen's resolution is
  // read and logged).
  EcranBMP(double largeurMM, double hauteurMM);
  // One page: the bitmap, lent; one pixel counts as one millimetre of page
  // size, and the pixel ratios stay 0/1 until the caller sets them.
  explicit EcranBMP(vcl::TBitmap* bitmap);
  ~EcranBMP() override;

  // A new bitmap page after the others, made current.
  void NouvellePage() override;
  // Frees the pages the device made and starts again from one empty page.
  void Efface() override;

  // Lends a caller's bitmap as the current page (freeing the page's own
  // bitmap when the device made it); its canvas is drawn on without reading
  // its resolution again.
  void setBMP(vcl::TBitmap* bitmap);
  // The bitmap of a page; null once Libere(index) freed it.
  vcl::TBitmap* getBMP(unsigned long long index) const;
  unsigned long long NbrBMP() const { return pages.size(); }
  int getPageCourante() const { return pageCourante; }
  // Resizes every page to the current page size and zoom.
  void DimsChanged();
  // Frees the bitmap of one page (when the device made it); the page stays,
  // without a bitmap.
  void Libere(unsigned long long index);
  // Frees every page: the device has none until Efface.
  void Libere();
  // Writes a page to a file in the format its extension names: the first
  // four characters after the path's last "." (or of the whole path without
  // one), in lower case: "jpg" and "jpeg" as JPEG, "bmp" as Windows bitmap.
  void Sauve(System::UnicodeString const& fichier, int page) const;
  // Writes the current page as JPEG, whatever the extension.
  void SauveJPEG(System::UnicodeString const& fichier) const;

 private:
  struct Page {
    vcl::TBitmap* bitmap = nullptr;
    // Its canvas, known without touching a lent bitmap its owner may have
    // freed since.
    vcl::TCanvas* toile = nullptr;
    std::unique_ptr<vcl::TBitmap> possedee;  // set when the device made it
  };
  Page const& page(unsigned long long index) const;
  // Throws when the page size and zoom give more pixels than a page may
  // hold.
  void verifieTaille() const;
  void dimensionne(vcl::TBitmap& bitmap) const;
  // A new page made by the device, its canvas the surface's.
  void ajoutePage();
  static Page nouvelle(vcl::TBitmap* lent);
  // Forgets the canvas when it is that page's.
  void lache(Page const& p);
  static void ecrit(vcl::TBitmap& bitmap, std::wstring const& fichier, bool jpeg);

  std::vector<Page> pages;
  int pageCourante = 0;
};

}  // namespace zyl::etats
