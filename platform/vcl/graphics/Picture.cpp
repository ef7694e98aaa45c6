/*
 * Holds one graphic, chooses its class from a file extension, and forwards the graphic's change
 * events to the picture's own OnChange. Each replacement goes through remplace, which takes
 * ownership, rewires the new graphic's OnChange and notifies. SetGraphic copies into a new object
 * of the same class instead of keeping the caller's pointer.
 */
#include "vcl/graphics/Picture.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Jpeg.h"
#include "vcl/graphics/Metafile.h"
#include "vcl/graphics/Png.h"
#include "vcl/system/SysUtils.h"
#include "zylwin/text.h"

namespace vcl {

namespace {

std::wstring extension(const std::wstring& fichier) {
  const auto separateur = fichier.find_last_of(L"/\\");
  const auto point = fichier.rfind(L'.');
  // A dot before the last path separator belongs to a folder name, so "dir.d/file" has no
  // extension. A trailing dot gives an empty one.
  if (point == std::wstring::npos || (separateur != std::wstring::npos && point < separateur)) return {};
  return fichier.substr(point + 1);
}

// A new graphic of the same class.
std::unique_ptr<TGraphic> memeClasse(const TGraphic& g) {
  if (dynamic_cast<const TBitmap*>(&g) != nullptr) return std::make_unique<TBitmap>();
  if (dynamic_cast<const TJPEGImage*>(&g) != nullptr) return std::make_unique<TJPEGImage>();
  if (dynamic_cast<const TPngImage*>(&g) != nullptr) return std::make_unique<TPngImage>();
  if (dynamic_cast<const TMetafile*>(&g) != nullptr) return std::make_unique<TMetafile>();
  // Graphic classes not listed fall back to a bitmap, which Assign then fills.
  return std::make_unique<TBitmap>();
}

}  // namespace

std::unique_ptr<TGraphic> GraphicForFile(const std::wstring& fileName) {
  const std::wstring ext = zylwin::minuscules(extension(fileName));
  if (ext == L"bmp") return std::make_unique<TBitmap>();
  if (ext == L"jpg" || ext == L"jpeg") return std::make_unique<TJPEGImage>();
  if (ext == L"png") return std::make_unique<TPngImage>();
  // The message shows the extension as written, not lowercased.
  throw EInvalidGraphic(L"Extension de fichier graphique inconnue (." + extension(fileName) + L")");
}

TPicture::TPicture() = default;
TPicture::~TPicture() {
  OnChange = nullptr;
}

void TPicture::changement(TObject*) { OnChange(this); }

void TPicture::remplace(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::changement);
  OnChange(this);
}

void TPicture::SetGraphic(TGraphic* graphic) {
  // Passing the graphic already held changes nothing and fires no event.
  if (graphic == graphic_.get()) return;
  if (graphic == nullptr) {
    remplace(nullptr);
    return;
  }
  std::unique_ptr<TGraphic> copie = memeClasse(*graphic);
  // The copy is made before the old graphic is dropped, so the source can be any graphic,
  // including one owned elsewhere.
  copie->Assign(graphic);
  remplace(std::move(copie));
}

TBitmap* TPicture::Bitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(graphic_.get())) return b;
  // A non-bitmap graphic, or none, is replaced by an empty bitmap, and OnChange fires.
  remplace(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(graphic_.get());
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::LoadFromFile(const std::wstring& fileName) {
  std::unique_ptr<TGraphic> g = GraphicForFile(fileName);
  // The file is read into the new graphic before it replaces the held one, so a failed load leaves
  // the picture as it was.
  g->LoadFromFile(fileName);
  remplace(std::move(g));
}

void TPicture::SaveToFile(const std::wstring& fileName) const {
  // A picture holding no graphic cannot be saved.
  if (!graphic_) throw EInvalidGraphic(L"Aucune image à enregistrer dans " + fileName);
  graphic_->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* source) {
  if (source == nullptr) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(source)) {
    // A picture assigned to itself is left as is.
    if (p != this) SetGraphic(p->Graphic());
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(source);
  }
}

}  // namespace vcl
