#include "vcl/graphics/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QString>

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

QString qtexte(const std::wstring& t) { return QString::fromStdWString(t); }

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

int TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetSize(int size) { SetHeight(-MulDiv(size, pixelsPerInch_, 72)); }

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
    height_ = pixelsPerInch_ == f->pixelsPerInch_ ? f->height_ : -MulDiv(f->Size(), pixelsPerInch_, 72);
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

// The pixel size whose cell (ascent + descent) is `cellule` pixels, or the
// nearest one, per face and style.
int taillePourCellule(const QFont& base, int cellule) {
  static QHash<QString, int> cache;
  const QString cle = base.family() + QLatin1Char('/') + QString::number(base.bold()) +
                      QString::number(base.italic()) + QLatin1Char('/') + QString::number(cellule);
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
  int meilleure = std::max(1, static_cast<int>(cellule * ratio + 0.5));
  int ecart = std::abs(celluleDe(meilleure) - cellule);
  for (int essai = std::max(1, meilleure - 2); essai <= meilleure + 2 && ecart != 0; ++essai) {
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
  int pixels = font.Height();
  if (pixels < 0) {
    pixels = -pixels;
  } else if (pixels > 0) {
    pixels = taillePourCellule(f, pixels);
  } else {
    pixels = MulDiv(8, font.PixelsPerInch(), 72);  // the default height
  }
  f.setPixelSize(std::max(1, pixels));
  return f;
}

}  // namespace detail
}  // namespace vcl
