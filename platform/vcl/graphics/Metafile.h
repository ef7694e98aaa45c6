// TMetafile and TMetafileCanvas: a recorded drawing, written as SVG.
//
// A TMetafileCanvas records everything drawn on it at 96 pixels per inch,
// as the printer's canvas draws (bars and shapes as the pixel areas a
// bitmap would get, texts as texts). Freeing the canvas closes the
// recording into its metafile. SaveToFile writes an SVG document whose
// width and height are MMWidth x MMHeight (hundredths of a millimetre),
// whose title is the creator's name and whose description is the
// recording's description.
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Graphic.h"

class QPicture;

namespace vcl {

class TMetafile : public TGraphic {
 public:
  TMetafile();
  ~TMetafile() override;

  // Size in hundredths of a millimetre.
  int MMWidth() const { return mmWidth_; }
  int MMHeight() const { return mmHeight_; }
  void SetMMWidth(int hundredths);
  void SetMMHeight(int hundredths);

  // Size in pixels at 96 per inch.
  int Width() const override;
  int Height() const override;
  void SetSize(int width, int height) override;

  bool Enhanced() const { return true; }
  void SetEnhanced(bool) {}
  const std::wstring& CreatedBy() const { return createdBy_; }
  const std::wstring& Description() const { return description_; }

  // Forgets the recording (the size stays).
  void Clear();

  // Writes the recording as SVG, whatever the file's extension.
  void SaveToFile(const std::wstring& fileName) const override;
  // Reads an SVG document as the recording.
  void LoadFromFile(const std::wstring& fileName) override;

  void Assign(TPersistent* source) override;

 protected:
  void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) override;

 private:
  friend class TMetafileCanvas;
  std::unique_ptr<QPicture> enregistrement_;
  int mmWidth_ = 0;
  int mmHeight_ = 0;
  std::wstring createdBy_;
  std::wstring description_;
};

class TMetafileCanvas : public TCanvas {
 public:
  // The reference device is accepted for the original's signature: the
  // recording is always at 96 pixels per inch.
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice);
  TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const std::wstring& createdBy,
                  const std::wstring& description);
  // Closes the recording into the metafile.
  ~TMetafileCanvas() override;

 private:
  struct Enregistreur;
  TMetafile* metafile_;
  std::wstring createdBy_;
  std::wstring description_;
  std::unique_ptr<Enregistreur> enregistreur_;
};

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TMetafile = vcl::TMetafile;
using TMetafileCanvas = vcl::TMetafileCanvas;
}  // namespace Graphics
}  // namespace Vcl
