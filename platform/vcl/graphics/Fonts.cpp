#include "vcl/graphics/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <mutex>

#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

namespace {

struct Correspondance {
  const wchar_t* nom;
  const wchar_t* face;
};

// The names forms and layouts use, and the metric-compatible faces of
// fonts-liberation2 that stand for them.
constexpr Correspondance tableDesFaces[] = {
    {L"Tahoma", L"Liberation Sans"},          {L"MS Sans Serif", L"Liberation Sans"},
    {L"Arial", L"Liberation Sans"},           {L"Times", L"Liberation Serif"},
    {L"Times New Roman", L"Liberation Serif"}, {L"Courier New", L"Liberation Mono"},
};

int ppiEcran = 96;

// Qt draws a face at 65535 pixels at the most: beyond, every character is
// an empty box.
constexpr int kPixelsMax = 0xFFFF;
// Below this size no face's metrics reach Qt's limit (see tailleMaximale):
// they are 16-bit numbers of font units.
constexpr int kPixelsSansRisque = 512;

QString qtexte(const std::wstring& t) { return QString::fromStdWString(t); }

// Height from a size in points and back (Windows' MulDiv rounding), negated
// in 64 bits: the opposite of INT_MIN is held at INT_MAX.
int hauteurDeTaille(int size, int ppi) { return detail::borneInt(-std::int64_t{MulDiv(size, ppi, 72)}); }
int tailleDeHauteur(int height, int ppi) { return detail::borneInt(-std::int64_t{MulDiv(height, 72, ppi)}); }

}  // namespace

std::wstring FaceForName(const std::wstring& name) {
  // A control that never set its font name draws in the face every form
  // uses, not in whatever the font system makes of no name.
  if (name.empty()) return FaceForName(L"Tahoma");
  for (const auto& c : tableDesFaces) {
    if (SameText(name, c.nom)) return c.face;
  }
  return name;
}

int ScreenPixelsPerInch() { return ppiEcran; }
void SetScreenPixelsPerInch(int ppi) { ppiEcran = ppi > 0 ? ppi : 96; }

TFont::TFont() : pixelsPerInch_(ppiEcran) {}
TFont::~TFont() = default;

void TFont::Changed() { OnChange(this); }

void TFont::SetName(const std::wstring& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

int TFont::Size() const { return tailleDeHauteur(height_, pixelsPerInch_); }

void TFont::SetSize(int size) { SetHeight(hauteurDeTaille(size, pixelsPerInch_)); }

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetOrientation(int tenths) {
  if (tenths == orientation_) return;
  orientation_ = tenths;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == pitch_) return;
  pitch_ = pitch;
  Changed();
}

void TFont::SetCharset(int charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

void TFont::Assign(TPersistent* source) {
  if (auto* f = dynamic_cast<TFont*>(source)) {
    if (f == this) return;
    name_ = f->name_;
    height_ = pixelsPerInch_ == f->pixelsPerInch_ ? f->height_ : hauteurDeTaille(f->Size(), pixelsPerInch_);
    color_ = f->color_;
    style_ = f->style_;
    orientation_ = f->orientation_;
    pitch_ = f->pitch_;
    charset_ = f->charset_;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

namespace detail {

void appliqueTableDesFaces() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    for (const auto& c : tableDesFaces) QFont::insertSubstitution(qtexte(c.nom), qtexte(c.face));
  });
}

namespace {

QString cleDeFace(const QFont& f) {
  return f.family() + QLatin1Char('/') + QString::number(f.bold()) + QString::number(f.italic());
}

// The largest pixel size whose metrics Qt works out, per face and style:
// Qt 6.4 scales a face's vertical metrics, in font units, on 32 bits of
// 26.6 fixed point, which wrap once units x pixels reaches 2^25 (Liberation
// Sans, 1854 units high, measures -2496 pixels high at 65535 pixels). The
// largest of the metrics it reads bounds the size, as later Qt versions do.
int tailleMaximale(const QFont& base) {
  static QHash<QString, int> cache;
  const QString cle = cleDeFace(base);
  const auto it = cache.constFind(cle);
  if (it != cache.constEnd()) return *it;
  QFont f(base);
  f.setPixelSize(kPixelsSansRisque);
  const QRawFont brute = QRawFont::fromFont(f);
  int unites = 1;
  // Big-endian 16-bit values of a table at the given offsets.
  const auto lit = [&unites](const QByteArray& table, std::initializer_list<int> positions, bool signe) {
    for (const int p : positions) {
      if (table.size() < p + 2) continue;
      const auto octet = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(table[p + i])); };
      const unsigned v = (octet(0) << 8) | octet(1);
      unites = std::max(unites, signe ? std::abs(static_cast<int>(static_cast<std::int16_t>(v))) : static_cast<int>(v));
    }
  };
  // hhea: ascender, descender, line gap; OS/2: typographic ascender,
  // descender and line gap, then the Windows ascent and descent; post:
  // underline position and thickness.
  lit(brute.fontTable("hhea"), {4, 6, 8}, true);
  const QByteArray os2 = brute.fontTable("OS/2");
  lit(os2, {68, 70, 72}, true);
  lit(os2, {74, 76}, false);
  lit(brute.fontTable("post"), {8, 10}, true);
  const int taille = std::clamp(std::numeric_limits<int>::max() / 64 / unites, 1, kPixelsMax);
  cache.insert(cle, taille);
  return taille;
}

// A pixel size held to what Qt draws of the face.
int tailleBornee(const QFont& base, std::int64_t pixels) {
  if (pixels <= kPixelsSansRisque) return static_cast<int>(std::max<std::int64_t>(pixels, 1));
  return static_cast<int>(std::min<std::int64_t>(pixels, tailleMaximale(base)));
}

// The pixel size whose cell (ascent + descent) is `cellule` pixels, or the
// nearest one, per face and style; never beyond the sizes Qt draws.
int taillePourCellule(const QFont& base, int cellule) {
  cellule = std::clamp(cellule, 1, kPixelsMax);
  static QHash<QString, int> cache;
  const QString cle = cleDeFace(base) + QLatin1Char('/') + QString::number(cellule);
  const auto it = cache.constFind(cle);
  if (it != cache.constEnd()) return *it;
  auto celluleDe = [&base](int pixels) {
    QFont f(base);
    f.setPixelSize(pixels);
    const QFontMetrics m(f);
    return m.ascent() + m.descent();
  };
  // First guess from the face's proportions, then the nearest whole size.
  QFont grand(base);
  grand.setPixelSize(1000);
  const QFontMetricsF mf(grand);
  const double ratio = mf.ascent() + mf.descent() > 0 ? 1000.0 / (mf.ascent() + mf.descent()) : 1.0;
  int meilleure = tailleBornee(base, std::llround(std::min(cellule * ratio, double(kPixelsMax))));
  const int plafond = tailleBornee(base, std::int64_t{meilleure} + 2);
  int ecart = std::abs(celluleDe(meilleure) - cellule);
  for (int essai = std::max(1, meilleure - 2); essai <= plafond && ecart != 0; ++essai) {
    const int e = std::abs(celluleDe(essai) - cellule);
    if (e < ecart) {
      ecart = e;
      meilleure = essai;
    }
  }
  cache.insert(cle, meilleure);
  return meilleure;
}

}  // namespace

QFont qfont(const TFont& font) {
  AssureGui();
  QFont f(qtexte(FaceForName(font.Name())));
  f.setBold(font.Style().Contains(fsBold));
  f.setItalic(font.Style().Contains(fsItalic));
  f.setUnderline(font.Style().Contains(fsUnderline));
  f.setStrikeOut(font.Style().Contains(fsStrikeOut));
  f.setKerning(false);
  f.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  if (font.Pitch() == fpFixed) f.setFixedPitch(true);
  // In 64 bits (INT_MIN has no opposite int), then held to the sizes Qt
  // draws of the face: a height at the ends of int, or a default height at
  // a resolution of INT_MAX, draws at the largest one.
  const std::int64_t hauteur = font.Height();
  std::int64_t pixels = 0;
  if (hauteur < 0) {
    pixels = -hauteur;
  } else if (hauteur > 0) {
    pixels = taillePourCellule(f, font.Height());
  } else {
    pixels = MulDiv(8, font.PixelsPerInch(), 72);  // the default height
  }
  f.setPixelSize(tailleBornee(f, pixels));
  return f;
}

}  // namespace detail
}  // namespace vcl
