/*
 * Draws a report on a VCL canvas. Positions in millimetres, taken from the margin and the current
 * origin, become device pixels through exact ratios: dpi×10/254 pixels per millimetre, times the
 * zoom. These ratios are multiplied in 128 bits, clamped to int, and reduced by the printable
 * area's physical offset. fixeCanvas has to come before any drawing: it stores the canvas and
 * reads its resolution and offsets, and drawing without a canvas throws through toile(). Shapes,
 * image files, text, Code 39 and Code 128 barcodes and QR codes are drawn on the canvas. The
 * colour and font setters change the pen, brush and font that later drawing uses.
 */
#include "zyl/etats/ecran_VCL.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/wingui/gdi.h"
#include "zyl/Image.h"
#include "zyl/etats/code128.h"
#include "zyl/etats/code39.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/textes.h"

namespace zyl::etats {

namespace {

// Holds the canvas locked for one drawing operation.
class Verrou {
 public:
  // Locks in the constructor and unlocks in the destructor, so an exception thrown while drawing
  // still unlocks. Copying is forbidden so the unlock happens exactly once.
  explicit Verrou(vcl::TCanvas& c) : c_(c) { c_.Lock(); }
  ~Verrou() { c_.Unlock(); }
  Verrou(Verrou const&) = delete;
  Verrou& operator=(Verrou const&) = delete;

 private:
  vcl::TCanvas& c_;
};

int borne32(long long v) {
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// NaN gives 0, the value is truncated toward zero (-3.7 gives -3), and 1e12 gives INT_MAX.
int borne32(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

// valeur / unite x zoom x pixels per mm, truncated toward zero. The terms are
// multiplied in 128 bits: the product of the reduced fractions of the ratio
// arithmetic, without its overflow.
__extension__ typedef __int128 Entier128;

// For 25 mm (2500 hundredths, unit 100) at 300 dpi and zoom 1: 2500×3000 / (100×254) = 295.27, so
// 295 pixels. A zero denominator gives 0.
long long echelle(long long valeur, long long unite, ratio const& zoom, ratio const& ppmm) {
  Entier128 const num = static_cast<Entier128>(valeur) * zoom.getNum() * ppmm.getNum();
  Entier128 const den = static_cast<Entier128>(unite) * zoom.getDen() * ppmm.getDen();
  if (den == 0) return 0;
  Entier128 const q = num / den;
  if (q > std::numeric_limits<long long>::max()) return std::numeric_limits<long long>::max();
  if (q < std::numeric_limits<long long>::min()) return std::numeric_limits<long long>::min();
  return static_cast<long long>(q);
}

// There are 25.4 mm per inch: 300 dpi gives 3000/254, about 11.8 pixels per millimetre.
ratio parMM(int dpi) { return ratio(dpi * 10, 254); }

// A null canvas reads 0 for every capability, which makes pixels per millimetre and sizes 0.
int caps(vcl::TCanvas* c, int index) { return c == nullptr ? 0 : zylwin::GetDeviceCaps(c, index); }

// 2480 pixels at 300 dpi give 2480×254/3000, about 209.97 mm. A dpi of 0 or less gives 0.
double enMM(int pixels, int dpi) {
  if (dpi <= 0) return 0;
  return static_cast<double>(pixels) * 254.0 / (static_cast<double>(dpi) * 10.0);
}

// Drawing flags of a text by its alignment and the surface's orientation.
unsigned drapeauxTexte(AligneTexte alignement, int orientation, bool retourALaLigne) {
  // Any angle other than 0, 90, 180 or 270 keeps plain left alignment whatever alignment is asked
  // for.
  bool const vertical = orientation == 90 || orientation == 270;
  bool const connue = orientation == 0 || orientation == 180 || vertical;
  unsigned f = vcl::DT_LEFT;
  if (connue) {
    switch (alignement) {
      case AligneCentre:
        f = vertical ? vcl::DT_SINGLELINE | vcl::DT_VCENTER : vcl::DT_CENTER;
        break;
      case AligneDroite:
        // Right alignment is not applied upside down.
        f = vertical ? vcl::DT_SINGLELINE | vcl::DT_BOTTOM : (orientation == 0 ? vcl::DT_RIGHT : vcl::DT_LEFT);
        break;
      case AligneGauche:
        f = vertical ? vcl::DT_SINGLELINE : vcl::DT_LEFT;
        break;
      default:
        break;
    }
  }
  if (retourALaLigne) f |= vcl::DT_WORDBREAK;
  // Turned text is not clipped to its box; DT_NOPREFIX always prints "&" as it is.
  if (orientation != 0) f |= vcl::DT_NOCLIP;
  return f | vcl::DT_NOPREFIX;
}

bool angleDeCodeBarre(int orientation) {
  // Only right angles can be drawn; any other angle is logged, and the barcode functions then draw
  // nothing.
  if (orientation == 0 || orientation == 90 || orientation == 180 || orientation == 270) return true;
  log::error(L"L'angle donné en paramètre pour l'orientation du code barre est incorrect.");
  return false;
}

// Whether the pen paints what the brush paints, so that touching shapes
// can be drawn as one.
bool unie(vcl::TCanvas& c) {
  return c.Brush()->Style() == vcl::bsSolid && c.Pen()->Style() == vcl::psSolid && c.Pen()->Width() == 1 &&
         c.Pen()->Mode() == vcl::pmCopy && c.Pen()->Color() == c.Brush()->Color();
}

// Deleter that lets unique_ptr release the libqrencode result on every exit, the throws included.
struct LibereQr {
  void operator()(QRcode* q) const { QRcode_free(q); }
};

}  // namespace

ecran_VCL::ecran_VCL(double largeurMM, double hauteurMM)
    : ecran(largeurMM, hauteurMM), pixelsParMM_H(0, 1), pixelsParMM_V(0, 1) {}

ecran_VCL::~ecran_VCL() = default;

vcl::TCanvas& ecran_VCL::toile() const {
  if (canvas == nullptr)
    throw except::ZYLException(L"Erreur", L"Aucune surface de dessin n'est attachée au périphérique de l'état", L"");
  return *canvas;
}

void ecran_VCL::fixeCanvas(vcl::TCanvas* c) {
  canvas = c;
  ChangeResolution();
}

void ecran_VCL::ChangeResolution() {
  // Without a canvas the previous resolution and offsets are kept.
  if (canvas == nullptr) return;
  Verrou v(*canvas);
  int const dpiX = caps(canvas, vcl::LOGPIXELSX);
  int const dpiY = caps(canvas, vcl::LOGPIXELSY);
  pixelsParMM_H = parMM(dpiX);
  pixelsParMM_V = parMM(dpiY);
  offsetX = caps(canvas, vcl::PHYSICALOFFSETX);
  offsetY = caps(canvas, vcl::PHYSICALOFFSETY);
  int const largeurPx = caps(canvas, vcl::PHYSICALWIDTH);
  int const hauteurPx = caps(canvas, vcl::PHYSICALHEIGHT);
  std::wostringstream ligne;
  ligne << L"Caractéristiques du périphérique de rendu de l'état : Technologie = " << GetTechnology()
        << L", résolution horizontale = " << dpiX << L" dpi, résolution verticale = " << dpiY
        << L" dpi, offsetX = " << offsetX << L", offsetY = " << offsetY << L", hauteur de la page en px = "
        << hauteurPx << L", largeur de la page en px = " << largeurPx
        << L", hauteur de la zone d'impression en px = " << caps(canvas, vcl::VERTRES)
        << L", largeur de la zone d'impression en px = " << caps(canvas, vcl::HORZRES)
        << L", hauteur en mm = " << enMM(hauteurPx, dpiY) << L", largeur en mm = " << enMM(largeurPx, dpiX)
        << L", SHADEBLENDCAPS = " << GetSHADEBLENDCAPS() << L", RASTERCAPS = " << GetRasterCaps();
  log::info(ligne.str());
}

vcl::TPoint ecran_VCL::PointPhysique(double x, double y) const {
  // Hundredths of a millimetre from the page's edges.
  int const h = borne32((static_cast<double>(margeGauche) + 10.0 * x) * 10.0);
  int const v = borne32((static_cast<double>(origine) + 10.0 * y) * 10.0);
  return {borne32(echelle(h, 100, zoom, pixelsParMM_H) - offsetX),
          borne32(echelle(v, 100, zoom, pixelsParMM_V) - offsetY)};
}

vcl::TRect ecran_VCL::RectPhysique(double x1, double y1, double x2, double y2) const {
  // Normalized puts left before right and top before bottom whatever the order of the two corners.
  return vcl::TRect(PointPhysique(x1, y1), PointPhysique(x2, y2)).Normalized();
}

namespace {

unsigned long long pixels(double dixiemes, ratio const& zoom, ratio const& ppmm) {
  // Tenths become hundredths for echelle: 250 tenths at 300 dpi give 295 pixels. A negative result
  // is reported as 0.
  long long const p = echelle(borne32(dixiemes * 10.0), 100, zoom, ppmm);
  return p < 0 ? 0 : static_cast<unsigned long long>(p);
}

double dixiemesDe(unsigned long long px, ratio const& zoom, ratio const& ppmm) {
  double const den = static_cast<double>(zoom.getNum()) * ppmm.getNum();
  if (den == 0) return 0;
  // The inverse, in floating point: 295 pixels at 300 dpi give 10×295×254/3000, about 249.77
  // tenths, so a round trip loses the truncated part.
  return 10.0 * static_cast<double>(px) * zoom.getDen() * ppmm.getDen() / den;
}

}  // namespace

unsigned long long ecran_VCL::ConvertDixiemesDeMMToPixel_H(double d) const { return pixels(d, zoom, pixelsParMM_H); }
unsigned long long ecran_VCL::ConvertDixiemesDeMMToPixel_V(double d) const { return pixels(d, zoom, pixelsParMM_V); }
double ecran_VCL::ConvertPixelToDixiemesDeMM_H(unsigned long long p) const {
  return dixiemesDe(p, zoom, pixelsParMM_H);
}
double ecran_VCL::ConvertPixelToDixiemesDeMM_V(unsigned long long p) const {
  return dixiemesDe(p, zoom, pixelsParMM_V);
}

unsigned long long ecran_VCL::LargeurEnDixiemeDeMM() const {
  long long const v = echelle(largeur, 1, zoom, parMM(caps(canvas, vcl::LOGPIXELSX)));
  return v < 0 ? 0 : static_cast<unsigned long long>(v);
}

unsigned long long ecran_VCL::HauteurEnDixiemeDeMM() const {
  long long const v = echelle(hauteur, 1, zoom, parMM(caps(canvas, vcl::LOGPIXELSY)));
  return v < 0 ? 0 : static_cast<unsigned long long>(v);
}

double ecran_VCL::LargeurEnMM() const { return static_cast<double>(LargeurEnDixiemeDeMM()) / 10.0; }
double ecran_VCL::HauteurEnMM() const { return static_cast<double>(HauteurEnDixiemeDeMM()) / 10.0; }

// These static helpers query any canvas, not the attached one, and a null canvas gives 0.
ratio ecran_VCL::GetPixelsPerMM_H(vcl::TCanvas* c) { return parMM(caps(c, vcl::LOGPIXELSX)); }
ratio ecran_VCL::GetPixelsPerMM_V(vcl::TCanvas* c) { return parMM(caps(c, vcl::LOGPIXELSY)); }
int ecran_VCL::GetOffsetX(vcl::TCanvas* c) { return caps(c, vcl::PHYSICALOFFSETX); }
int ecran_VCL::GetOffsetY(vcl::TCanvas* c) { return caps(c, vcl::PHYSICALOFFSETY); }
double ecran_VCL::getLargeurEnMM(vcl::TCanvas* c) {
  return enMM(caps(c, vcl::PHYSICALWIDTH), caps(c, vcl::LOGPIXELSX));
}
double ecran_VCL::getHauteurEnMM(vcl::TCanvas* c) {
  return enMM(caps(c, vcl::PHYSICALHEIGHT), caps(c, vcl::LOGPIXELSY));
}

int ecran_VCL::getPixelsParMM_H() const {
  // Integer part of the ratio: 3000/254 gives 11. A zero denominator gives 0.
  return pixelsParMM_H.getDen() == 0 ? 0 : pixelsParMM_H.getNum() / pixelsParMM_H.getDen();
}
int ecran_VCL::getPixelsParMM_V() const {
  return pixelsParMM_V.getDen() == 0 ? 0 : pixelsParMM_V.getNum() / pixelsParMM_V.getDen();
}
// Sets whole pixels per millimetre, replacing what ChangeResolution read, until fixeCanvas is
// called again.
void ecran_VCL::setPixelsParMM_H(int n) { pixelsParMM_H = ratio(n, 1); }
void ecran_VCL::setPixelsParMM_V(int n) { pixelsParMM_V = ratio(n, 1); }

std::wstring ecran_VCL::NomTechnologie(int t) {
  static wchar_t const* const noms[] = {L"DT_PLOTTER",   L"DT_RASDISPLAY", L"DT_RASPRINTER", L"DT_RASCAMERA",
                                        L"DT_CHARSTREAM", L"DT_METAFILE",   L"DT_DISPFILE"};
  // Indexed by the TECHNOLOGY value; anything outside 0..6 gives an empty name.
  return t >= 0 && t < 7 ? noms[t] : L"";
}

std::wstring ecran_VCL::NomShadeBlendCaps(int v) {
  // Only single flags have a name: a combination such as 3 gives an empty string.
  switch (v) {
    case 0: return L"SB_NONE";
    case 1: return L"SB_CONST_ALPHA";
    case 2: return L"SB_PIXEL_ALPHA";
    case 4: return L"SB_PREMULT_ALPHA";
    case 16: return L"SB_GRAD_RECT";
    case 32: return L"SB_GRAD_TRI";
    default: return L"";
  }
}

std::wstring ecran_VCL::NomsRasterCaps(int drapeaux) {
  static std::pair<int, wchar_t const*> const noms[] = {
      {vcl::RC_BITBLT, L"RC_BITBLT"},         {vcl::RC_BANDING, L"RC_BANDING"},
      {vcl::RC_SCALING, L"RC_SCALING"},       {vcl::RC_BITMAP64, L"RC_BITMAP64"},
      {vcl::RC_DI_BITMAP, L"RC_DI_BITMAP"},   {vcl::RC_PALETTE, L"RC_PALETTE"},
      {vcl::RC_DIBTODEV, L"RC_DIBTODEV"},     {vcl::RC_STRETCHBLT, L"RC_STRETCHBLT"},
      {vcl::RC_FLOODFILL, L"RC_FLOODFILL"},   {vcl::RC_STRETCHDIB, L"RC_STRETCHDIB"}};
  std::vector<std::wstring> presents;
  // Every set bit is named, the names are sorted and joined with "|": RC_SCALING and RC_BITBLT
  // give "RC_BITBLT|RC_SCALING". No bits give an empty string.
  for (auto const& [bit, nom] : noms)
    if ((drapeaux & bit) != 0) presents.emplace_back(nom);
  std::sort(presents.begin(), presents.end());
  std::wstring texte;
  for (auto const& n : presents) texte += (texte.empty() ? L"" : L"|") + n;
  return texte;
}

std::wstring ecran_VCL::GetTechnology() const { return NomTechnologie(caps(canvas, vcl::TECHNOLOGY)); }
std::wstring ecran_VCL::GetSHADEBLENDCAPS() const { return NomShadeBlendCaps(caps(canvas, vcl::SHADEBLENDCAPS)); }
std::wstring ecran_VCL::GetRasterCaps() const { return NomsRasterCaps(caps(canvas, vcl::RASTERCAPS)); }

void ecran_VCL::RectangleEnMM(double x1, double y1, double x2, double y2) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  c.Rectangle(RectPhysique(x1, y1, x2, y2));
}

void ecran_VCL::EllipseEnMM(double x1, double y1, double x2, double y2) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  c.Ellipse(RectPhysique(x1, y1, x2, y2));
}

void ecran_VCL::LigneEnMM(double x1, double y1, double x2, double y2) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  vcl::TPoint const a = PointPhysique(x1, y1);
  vcl::TPoint const b = PointPhysique(x2, y2);
  c.MoveTo(a.X, a.Y);
  c.LineTo(b.X, b.Y);
}

void ecran_VCL::TraceImageFileEnMM(double x, double y, double largeurMM, double hauteurMM,
                                   std::wstring const& fichier) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  // The file is loaded on every call and made into a bitmap, so any supported format works. It is
  // stretched to the box without keeping its ratio.
  std::unique_ptr<zyl::Image> const image = zyl::Image::load(fichier);
  std::unique_ptr<vcl::TBitmap> const bitmap = image->asBitmap();
  c.StretchDraw(RectPhysique(x, y, x + largeurMM, y + hauteurMM), bitmap.get());
}

void ecran_VCL::TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                               AligneTexte alignement, bool retourALaLigne) {
  vcl::TCanvas& c = toile();
  // Font orientation is in tenths of a degree: 90 becomes 900.
  c.Font()->SetOrientation(orientation * 10);
  zylwin::SetBkMode(&c, vcl::TRANSPARENT);
  vcl::TRect boite = RectPhysique(x, y, x + largeurMM, y + hauteurMM);
  unsigned const drapeaux = drapeauxTexte(alignement, orientation, retourALaLigne);
  Verrou v(c);
  // The font and background settings above stay in effect even when there is no text to draw.
  if (texte.empty()) return;
  // A box without width or height takes the size of the text, from its
  // top-left corner. It is measured as it is drawn, ampersands included:
  // measured as prefixes, "Dupont & Fils" would be clipped.
  if (largeurMM == 0 || hauteurMM == 0) zylwin::DrawTextW(&c, texte, -1, &boite, vcl::DT_CALCRECT | vcl::DT_NOPREFIX);
  zylwin::DrawTextW(&c, texte, -1, &boite, drapeaux);
}

void ecran_VCL::CodeBarreEnMM(double x1, double y1, double x2, double y2, std::wstring const& donnees, bool legende,
                              std::wstring const& type) {
  // The box is converted to pixels once, and each symbol then works in pixels.
  vcl::TRect const r = RectPhysique(x1, y1, x2, y2);
  if (type == L"39") {
    CodeBarre39EnPx(r.Left, r.Top, r.Right, r.Bottom, donnees);
  } else if (type == L"128") {
    CodeBarre128EnPx(r.Left, r.Top, r.Right, r.Bottom, donnees);
  } else if (type == L"qr") {
    QrCodeEnPx(r.Left, r.Top, r.Right, r.Bottom, donnees);
    // A QR code has no caption, so it returns before the caption code below.
    return;
  } else {
    throw except::ZYLException(L"Code barre", L"Impossible de générer le code barre car le type est incorrect",
                               L"Le type de code barre doit être 39 ou 128.");
  }
  if (!legende) return;
  // The caption follows the symbol: under it upright, above it upside down,
  // one line beside it when turned a quarter.
  switch (orientation) {
    case 0: TraceTexteEnMM(x1, y2, x2 - x1, y2, donnees, AligneCentre, false); break;
    case 90: TraceTexteEnMM(x2, y2, x2, y1 - y2, donnees, AligneGauche, false); break;
    case 180: TraceTexteEnMM(x2, y1, x1 - x2, y1, donnees, AligneCentre, false); break;
    case 270: TraceTexteEnMM(x1, y1, x1, y2 - y1, donnees, AligneGauche, false); break;
    default: break;
  }
}

template <class Largeurs>
void ecran_VCL::traceBarres(int gauche, int haut, int droite, int bas, int marge, Largeurs const& elements) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  // The position runs along the symbol; an element takes the pixels just
  // after it going forward, just before it going backward, so that 180 is
  // the mirror of 0 and 270 of 90.
  int pos = 0;
  int sens = 1;
  switch (orientation) {
    case 0: pos = gauche + marge; break;
    case 90: pos = haut + marge; break;
    case 180: pos = droite - marge; sens = -1; break;
    default: pos = bas - marge; sens = -1; break;
  }
  bool const horizontal = orientation == 0 || orientation == 180;
  auto barre = [&](int debut, int fin) {
    if (horizontal) {
      c.Rectangle(debut, haut, fin, bas);
    } else {
      c.Rectangle(gauche, debut, droite, fin);
    }
  };
  // With the pen the colour of the brush, touching bars paint the same
  // pixels as one: they are drawn as one (a printed page gets a path per
  // bar, not per module).
  bool const fusion = unie(c);
  int debutBarre = 0;
  int finBarre = 0;
  bool enCours = false;
  for (auto const& [largeurElement, estBarre] : elements) {
    int const debut = sens > 0 ? pos : pos - largeurElement;
    int const fin = debut + largeurElement;
    pos += sens * largeurElement;
    if (!estBarre) {
      // A space closes the pending run of bars before the position moves on.
      if (enCours) barre(debutBarre, finBarre);
      enCours = false;
      continue;
    }
    if (!fusion) {
      barre(debut, fin);
    } else if (!enCours) {
      debutBarre = debut;
      finBarre = fin;
      enCours = true;
    } else {
      // min and max extend the run whichever way the position moves.
      debutBarre = std::min(debutBarre, debut);
      finBarre = std::max(finBarre, fin);
    }
  }
  // The last run is drawn once the loop ends, because no space follows it.
  if (enCours) barre(debutBarre, finBarre);
}

void ecran_VCL::CodeBarre39EnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees) {
  if (!angleDeCodeBarre(orientation)) return;
  // The length available to the symbol: the width when upright or upside down, the height when
  // turned.
  int const longueur = orientation == 0 || orientation == 180 ? droite - gauche : bas - haut;
  std::vector<barre39> const symbole = code39::Dictionnaire().transcode(donnees);
  int module = 0;
  int large = 0;
  int marge = 0;
  // Fills module, large and marge, which then give each element its width and the symbol its start
  // offset.
  code39::calculeLargeurs(longueur, symbole, module, large, marge);
  std::vector<std::pair<int, bool>> elements;
  elements.reserve(symbole.size());
  for (barre39 e : symbole)
    elements.emplace_back(e == BarreLarge || e == EspaceLarge ? large : module, e == BarreEtroite || e == BarreLarge);
  traceBarres(gauche, haut, droite, bas, marge, elements);
}

void ecran_VCL::CodeBarre128EnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees) {
  if (!angleDeCodeBarre(orientation)) return;
  int const longueur = orientation == 0 || orientation == 180 ? droite - gauche : bas - haut;
  std::vector<barre128> const symbole = code128::Dictionnaire().transcode(donnees);
  int module = 0;
  int marge = 0;
  code128::calculeModule(longueur, symbole, module, marge);
  std::vector<std::pair<int, bool>> elements;
  elements.reserve(symbole.size());
  // Every element is one module wide, and only Barre128 is painted.
  for (barre128 e : symbole) elements.emplace_back(module, e == Barre128);
  traceBarres(gauche, haut, droite, bas, marge, elements);
}

void ecran_VCL::QrCodeEnPx(int gauche, int haut, int droite, int bas, std::wstring const& donnees) {
  std::string const octets = toUtf8(donnees);
  // Eight-bit mode on the exact bytes, level L, the smallest version.
  // (No symbol holds more than 2953 bytes: longer data is not even tried.)
  std::unique_ptr<QRcode, LibereQr> const qr(
      octets.empty() || octets.size() > 4096
          ? nullptr
          : QRcode_encodeData(static_cast<int>(octets.size()), reinterpret_cast<unsigned char const*>(octets.data()),
                              0, QR_ECLEVEL_L));
  if (!qr) throw except::ZYLException(L"Erreur", L"Erreur lors du dessin d'un QRcode", L"");
  int const n = qr->width;
  int const largeurBoite = droite - gauche;
  int const hauteurBoite = bas - haut;
  // Modules are whole pixels on each axis. A 21-module symbol in a 100-pixel box gets 4-pixel
  // modules, 84 pixels in all, centred with 8 pixels on each side.
  int const moduleX = largeurBoite / n;
  int const moduleY = hauteurBoite / n;
  if (moduleX <= 0 || moduleY <= 0) {
    throw except::ZYLException(
        L"Erreur", L"Dessin d'un QRcode : Impossible de dessiner avec un module égal à 0. Il faut augmenter la taille du code.",
        L"boîte de " + std::to_wstring(largeurBoite) + L" x " + std::to_wstring(hauteurBoite) +
            L" px, symbole de " + std::to_wstring(n) + L" x " + std::to_wstring(n) + L" modules");
  }
  int const x0 = gauche + (largeurBoite - n * moduleX) / 2;
  int const y0 = haut + (hauteurBoite - n * moduleY) / 2;
  vcl::TCanvas& c = toile();
  // Runs of dark modules along a row are one rectangle when the pen has the
  // brush's colour: the same pixels, far fewer paths on a printed page.
  bool const fusion = unie(c);
  // The low bit of each libqrencode byte marks a dark module.
  auto sombre = [&](int r, int col) { return (qr->data[r * n + col] & 1) != 0; };
  for (int r = 0; r < n; ++r) {
    int const y = y0 + r * moduleY;
    for (int col = 0; col < n; ++col) {
      if (!sombre(r, col)) continue;
      int fin = col + 1;
      if (fusion)
        while (fin < n && sombre(r, fin)) ++fin;
      c.Rectangle(x0 + col * moduleX, y, x0 + fin * moduleX, y + moduleY);
      // Jumps to the end of the drawn run. Without merging, fin is col+1 and col does not move.
      col = fin - 1;
    }
  }
}

void ecran_VCL::ChangeCouleurFond(unsigned couleur) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  // clNone clears the brush so shapes are left unfilled, and DonneCouleurFond returns clNone for a
  // cleared brush.
  if (couleur == clNone) {
    c.Brush()->SetStyle(vcl::bsClear);
  } else {
    c.Brush()->SetColor(static_cast<vcl::TColor>(couleur));
    c.Brush()->SetStyle(vcl::bsSolid);
  }
}

void ecran_VCL::ChangeCouleurTrace(unsigned couleur) {
  vcl::TCanvas& c = toile();
  Verrou v(c);
  c.Pen()->SetColor(static_cast<vcl::TColor>(couleur));
}

unsigned ecran_VCL::DonneCouleurFond() const {
  vcl::TCanvas& c = toile();
  return c.Brush()->Style() == vcl::bsClear ? clNone : static_cast<unsigned>(c.Brush()->Color());
}

unsigned ecran_VCL::DonneCouleurTrace() const { return static_cast<unsigned>(toile().Pen()->Color()); }

void ecran_VCL::ChangePolice(police const& p) { Police2TFont(toile().Font(), p); }

// The size is scaled by the zoom and truncated: 10 pt at zoom 3/2 gives 15, and at zoom 1/3 gives
// 3. A zero denominator keeps the unscaled size.
void ecran_VCL::Police2TFont(vcl::TFont* font, police const& p) const {
  font->SetName(p.getNom());
  ratio taille(p.getTaille(), 1);
  taille *= zoom;
  font->SetSize(taille.getDen() == 0 ? p.getTaille() : taille.getNum() / taille.getDen());
  font->SetColor(static_cast<vcl::TColor>(p.getCouleur()));
  vcl::TFontStyles styles;
  if (p.Contient(police::Gras)) styles << vcl::fsBold;
  if (p.Contient(police::Souligne)) styles << vcl::fsUnderline;
  if (p.Contient(police::Italique)) styles << vcl::fsItalic;
  if (p.Contient(police::Barre)) styles << vcl::fsStrikeOut;
  font->SetStyle(styles);
}

}  // namespace zyl::etats
