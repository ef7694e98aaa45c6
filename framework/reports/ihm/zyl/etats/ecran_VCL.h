// The output surface drawn on a canvas of the window layer: millimetres
// turned into device pixels, rectangles, ellipses, lines, pictures, texts,
// Code 39 and Code 128 bars and QR codes drawn in whole pixels, report fonts
// mapped onto canvas fonts. The bitmap, metafile and printer devices derive
// from it and only say what their canvas and their pages are.
//
// Conversions are exact ratio arithmetic, truncated toward zero, never
// rounded: a point is first taken to the hundredth of a millimetre from the
// page's left edge (margin included) or top edge (origin included), then
// scaled by the zoom and the device's pixels per millimetre (dpi x 10 / 254),
// and the device's physical offset is subtracted. 10 mm at 96 dpi is pixel
// 37; 25.4 mm at 600 dpi is pixel 600.
//
// Errors:
//  - a bar code type other than "39", "128" and "qr" (compared exactly):
//    except::ZYLException "Code barre";
//  - a QR code that cannot be encoded (empty or too long for a symbol at
//    level L): except::ZYLException "Erreur" / "Erreur lors du dessin d'un
//    QRcode";
//  - a box too small for one pixel per QR module: except::ZYLException
//    "Erreur" / "Dessin d'un QRcode : Impossible de dessiner avec un module
//    égal à 0. Il faut augmenter la taille du code." with the sizes as debug
//    text (the band then logs the shape and skips it);
//  - a bar code turned by an angle other than 0, 90, 180 and 270 is not
//    drawn: an ERREUR line is logged and the page goes on;
//  - the symbologies' and the picture files' own errors pass through;
//  - drawing before the device gave a canvas: except::ZYLException "Erreur".
#pragma once

#include <string>

#include "vcl/system/System.h"
#include "zyl/etats/ecran.h"
#include "zyl/etats/police.h"
#include "zyl/ratio.h"

namespace vcl {
class TCanvas;
class TFont;
}  // namespace vcl

namespace zyl::etats {

class ecran_VCL : public ecran {
 public:
  ecran_VCL(double largeurMM, double hauteurMM);
  ~ecran_VCL() override;

  // Draws on that canvas from now on (not owned) and reads its device's
  // characteristics (ChangeResolution).
  void fixeCanvas(vcl::TCanvas* c);
  vcl::TCanvas* getCanvas() const { return canvas; }
  // Reads the resolution and the physical offsets of the canvas's device
  // and logs one INFO line naming them; nothing without a canvas.
  void ChangeResolution();

  // Device point of a point in mm from the left margin and the origin.
  vcl::TPoint PointPhysique(double x, double y) const;
  // Device rectangle between two corners, normalised.
  vcl::TRect RectPhysique(double x1, double y1, double x2, double y2) const;
  // A length in tenths of a millimetre as device pixels (zoom applied, no
  // margin, origin nor offset); a negative length gives 0.
  unsigned long long ConvertDixiemesDeMMToPixel_H(double dixiemes) const;
  unsigned long long ConvertDixiemesDeMMToPixel_V(double dixiemes) const;
  // Device pixels as tenths of a millimetre.
  double ConvertPixelToDixiemesDeMM_H(unsigned long long pixels) const;
  double ConvertPixelToDixiemesDeMM_V(unsigned long long pixels) const;
  // The page size in tenths of a device pixel at the device's current
  // resolution and the zoom; the EnMM forms divide by 10, which gives the
  // page size in device pixels.
  unsigned long long LargeurEnDixiemeDeMM() const;
  unsigned long long HauteurEnDixiemeDeMM() const;
  double LargeurEnMM() const;
  double HauteurEnMM() const;

  // A canvas's device: pixels per millimetre (dpi x 10 / 254), physical
  // offsets, physical page size in millimetres.
  static ratio GetPixelsPerMM_H(vcl::TCanvas* c);
  static ratio GetPixelsPerMM_V(vcl::TCanvas* c);
  static int GetOffsetX(vcl::TCanvas* c);
  static int GetOffsetY(vcl::TCanvas* c);
  static double getLargeurEnMM(vcl::TCanvas* c);
  static double getHauteurEnMM(vcl::TCanvas* c);
  // The same, of the device's own canvas.
  ratio GetPixelsPerMM_H() const { return GetPixelsPerMM_H(canvas); }
  ratio GetPixelsPerMM_V() const { return GetPixelsPerMM_V(canvas); }
  int GetOffsetX() const { return GetOffsetX(canvas); }
  int GetOffsetY() const { return GetOffsetY(canvas); }
  // The pixels per millimetre the conversions use, as whole numbers; the
  // setters make them n/1 (the list rows draw one pixel per millimetre).
  int getPixelsParMM_H() const;
  int getPixelsParMM_V() const;
  void setPixelsParMM_H(int n);
  void setPixelsParMM_V(int n);

  // Names of the device's capabilities, as logged.
  std::wstring GetTechnology() const;
  std::wstring GetSHADEBLENDCAPS() const;
  std::wstring GetRasterCaps() const;
  // The names of those values: a TECHNOLOGY value ("DT_RASDISPLAY"...,
  // empty for an unknown one); a SHADEBLENDCAPS value when it is exactly one
  // flag or SB_NONE (empty otherwise); the RASTERCAPS flags set, sorted by
  // character codes and joined by "|".
  static std::wstring NomTechnologie(int technologie);
  static std::wstring NomShadeBlendCaps(int valeur);
  static std::wstring NomsRasterCaps(int drapeaux);

  void RectangleEnMM(double x1, double y1, double x2, double y2) override;
  void TraceImageFileEnMM(double x, double y, double largeurMM, double hauteurMM,
                          std::wstring const& fichier) override;
  void TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                      AligneTexte alignement, bool retourALaLigne) override;
  void LigneEnMM(double x1, double y1, double x2, double y2) override;
  void EllipseEnMM(double x1, double y1, double x2, double y2) override;
  void CodeBarreEnMM(double x1, double y1, double x2, double y2, std::wstring const& donnees, bool legende,
                     std::wstring const& type) override;
  // clNone makes the brush clear (figures show their outline only); any
  // other colour a solid brush of it.
  void ChangeCouleurFond(unsigned couleur) override;
  void ChangeCouleurTrace(unsigned couleur) override;
  void ChangePolice(police const& p) override;
  unsigned DonneCouleurFond() const override;
  unsigned DonneCouleurTrace() const override;

  // Symbols in a device rectangle, in the pen and brush colours, laid along
  // the current orientation (the QR code always upright, modules centred,
  // no quiet zone).
  void CodeBarre39EnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees);
  void CodeBarre128EnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees);
  void QrCodeEnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees);

  // Copies a report font into a canvas font: name, size times the zoom
  // (truncated to whole points), colour and styles.
  void Police2TFont(vcl::TFont* font, police const& p) const;

 protected:
  // Draws on that canvas without reading its device (a lent bitmap keeps
  // the pixel ratios the caller set); null leaves the surface without one.
  void prendCanvas(vcl::TCanvas* c) { canvas = c; }
  // The canvas; throws except::ZYLException when there is none.
  vcl::TCanvas& toile() const;

  vcl::TCanvas* canvas = nullptr;
  int offsetX = 0;
  int offsetY = 0;
  ratio pixelsParMM_H;
  ratio pixelsParMM_V;

 private:
  // Lays the bars of a symbol: widths of its elements, which of them are
  // bars, from the start of the symbol's length.
  template <class Largeurs>
  void traceBarres(int gauche, int haut, int droite, int bas, int marge, Largeurs const& elements);
};

}  // namespace zyl::etats
