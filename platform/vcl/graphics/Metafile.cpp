/*
 * Keeps a recorded drawing as a QPicture plus a size in hundredths of a millimetre, and converts
 * it to and from SVG. Width and Height are derived from that size at 96 pixels per inch, so
 * SetSize and the millimetre setters share one stored value. TMetafileCanvas owns a painter that
 * records into its own QPicture. Destroying the canvas moves the recording, creator and
 * description into the target metafile and fires its change. Drawing replays the recording, scaled
 * into the target box.
 */
#include "vcl/graphics/Metafile.h"

#include <QBuffer>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

namespace {

// Hundredths of a millimetre to pixels at 96 per inch, and back.
int pixels(int centiemes) { return MulDiv(centiemes, 96, 2540); }
// The two conversions mirror each other: 96 pixels are 2540 hundredths, one inch.
int centiemes(int pixels) { return MulDiv(pixels, 2540, 96); }

}  // namespace

TMetafile::TMetafile() : enregistrement_(std::make_unique<QPicture>()) {}
TMetafile::~TMetafile() = default;

void TMetafile::SetMMWidth(int hundredths) {
  // Negative sizes are clamped to zero, and Changed fires even when the value is unchanged.
  mmWidth_ = std::max(hundredths, 0);
  Changed();
}

void TMetafile::SetMMHeight(int hundredths) {
  mmHeight_ = std::max(hundredths, 0);
  Changed();
}

int TMetafile::Width() const { return pixels(mmWidth_); }
int TMetafile::Height() const { return pixels(mmHeight_); }

void TMetafile::SetSize(int width, int height) {
  mmWidth_ = centiemes(std::max(width, 0));
  mmHeight_ = centiemes(std::max(height, 0));
  Changed();
}

// The size is kept, so Width and Height stay as they were.
void TMetafile::Clear() {
  *enregistrement_ = QPicture();
  createdBy_.clear();
  description_.clear();
  Changed();
}

void TMetafile::SaveToFile(const std::wstring& fileName) const {
  // The SVG generator and painter need the Qt application, which is created here if missing.
  AssureGui();
  QByteArray octets;
  {
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&tampon);
    // At 2540 "dots" per inch one unit is a hundredth of a millimetre: the
    // document's width and height come out exactly in millimetres, and the
    // recording (96 per inch) is scaled into those units as it plays.
    svg.setResolution(2540);
    svg.setSize(QSize(mmWidth_, mmHeight_));
    svg.setViewBox(QRectF(0, 0, mmWidth_, mmHeight_));
    svg.setTitle(QString::fromStdWString(createdBy_));
    svg.setDescription(QString::fromStdWString(description_));
    QPainter p;
    // A painter that cannot start on the generator is reported as a file that cannot be created.
    if (!p.begin(&svg)) throw EFCreateError(L"Impossible de créer le fichier \"" + fileName + L"\"");
    enregistrement_->play(&p);
    p.end();
  }
  detail::ecritFichier(fileName, octets);
}

void TMetafile::LoadFromFile(const std::wstring& fileName) {
  // The file is checked for reading before Qt parses it.
  detail::verifieLecture(fileName);
  AssureGui();
  QSvgRenderer lecteur(detail::cheminQt(fileName));
  if (!lecteur.isValid()) throw EInvalidGraphic(L"Métafichier incorrect : " + fileName);
  const QRectF vue = lecteur.viewBoxF();
  QPicture image;
  QPainter p(&image);
  // The whole viewbox is replayed into a fresh recording.
  lecteur.render(&p, vue);
  p.end();
  *enregistrement_ = image;
  // The viewbox is taken as 96-per-inch pixels and converted to hundredths with rounding; for
  // example, a 96-wide viewbox gives 2540.
  mmWidth_ = static_cast<int>(vue.width() * 2540.0 / 96.0 + 0.5);
  mmHeight_ = static_cast<int>(vue.height() * 2540.0 / 96.0 + 0.5);
  Changed();
}

void TMetafile::Assign(TPersistent* source) {
  if (auto* m = dynamic_cast<TMetafile*>(source)) {
    // Assigning a metafile to itself is skipped.
    if (m == this) return;
    *enregistrement_ = *m->enregistrement_;
    mmWidth_ = m->mmWidth_;
    mmHeight_ = m->mmHeight_;
    createdBy_ = m->createdBy_;
    description_ = m->description_;
    Changed();
    return;
  }
  // Null empties the recording and texts through Clear, keeping the size.
  if (source == nullptr) {
    Clear();
    return;
  }
  TGraphic::Assign(source);
}

void TMetafile::Draw(TCanvas* canvas, const detail::Boite& boite, bool) {
  // Empty also guards the scale below against a zero width or height.
  if (Empty()) return;
  detail::Surface* s = detail::CanvasInterne::surface(*canvas);
  if (s == nullptr) return;
  const TRect clip = detail::CanvasInterne::clipDevice(*canvas);
  // Nothing is drawn when the box is empty or lies wholly outside the clip rectangle; all values
  // are in device pixels.
  if (boite.vide() || boite.droite <= clip.Left || boite.gauche >= clip.Right || boite.bas <= clip.Top ||
      boite.haut >= clip.Bottom)
    return;
  detail::Peintre p(*s);
  p->setClipRect(detail::qrect(clip));
  // Translating and then scaling maps the recording's 96-per-inch coordinates onto the box: a
  // 200-pixel-wide metafile drawn into a 100-pixel-wide box is halved.
  p->translate(static_cast<double>(boite.gauche), static_cast<double>(boite.haut));
  p->scale(static_cast<double>(boite.largeur()) / Width(), static_cast<double>(boite.hauteur()) / Height());
  enregistrement_->play(&*p);
}

// The recording target and its painter, owned by the canvas. The painter records into image for as
// long as the canvas lives.
struct TMetafileCanvas::Enregistreur {
  QPicture image;
  QPainter peintre;
};

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice)
    : TMetafileCanvas(metafile, referenceDevice, std::wstring(), std::wstring()) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC, const std::wstring& createdBy,
                                 const std::wstring& description)
    : metafile_(metafile),
      createdBy_(createdBy),
      description_(description),
      enregistreur_(std::make_unique<Enregistreur>()) {
  AssureGui();
  // Recording starts at construction; everything drawn through the canvas surface lands in image.
  enregistreur_->peintre.begin(&enregistreur_->image);
  detail::Caracteristiques c;
  // The surface reports itself as a metafile device to code that queries the canvas's
  // capabilities.
  c.technologie = DT_METAFILE;
  // The page; without a size yet, room for anything.
  c.largeur = metafile != nullptr && metafile->Width() > 0 ? metafile->Width() : 32767;
  c.hauteur = metafile != nullptr && metafile->Height() > 0 ? metafile->Height() : 32767;
  detail::CanvasInterne::fixeSurface(*this, std::make_unique<detail::SurfaceVecteur>(&enregistreur_->peintre, c));
}

TMetafileCanvas::~TMetafileCanvas() {
  // The surface is removed before the painter ends, so it no longer refers to a painter being
  // closed.
  detail::CanvasInterne::fixeSurface(*this, nullptr);
  enregistreur_->peintre.end();
  // With a null metafile the recording is dropped.
  if (metafile_ != nullptr) {
    *metafile_->enregistrement_ = enregistreur_->image;
    metafile_->createdBy_ = createdBy_;
    metafile_->description_ = description_;
    metafile_->Changed();
  }
}

}  // namespace vcl
