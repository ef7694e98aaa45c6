// The picture viewer: a picture fitted to the window, zoomed by steps of a
// third ("+" up to a zoom of 10, "-" down to 0.01) and saved to a file in
// the format its extension names (.jpg, .jpeg, .bmp, .png).
#pragma once

#include <string>

#include "zyl/ihm/FZYLDialog.h"

namespace vcl {
class TImage;
class TPicture;
class TScrollBox;
}  // namespace vcl

class SButton;

class TFImage : public TFZYLDialog {
 public:
  TFImage();
  ~TFImage() override;

  // Copies the picture, then fits it to the window.
  void setPicture(vcl::TPicture* picture);
  // The zoom that shows the whole picture in the scroll box.
  void optimalZoom();
  // Sizes the picture control to the picture times the zoom.
  void imageResize();
  // Writes the picture; a failure is shown in a message over the viewer.
  void SaveEmarge(std::wstring const& fichier);
  double Zoom() const { return zoom_; }

  void MaximiserClick(vcl::TObject* sender);
  void ZoomInClick(vcl::TObject* sender);
  void ZoomOutClick(vcl::TObject* sender);
  void EnregistrerClick(vcl::TObject* sender);

  SButtonGlyph* Maximiser = nullptr;
  SPanel* SPanel1 = nullptr;
  SButton* ZoomIn = nullptr;
  SButton* ZoomOut = nullptr;
  SButton* Enregistrer = nullptr;
  vcl::TScrollBox* ScrollBox1 = nullptr;
  vcl::TImage* Image = nullptr;

 protected:
  // Only the close glyph closes the viewer: with nobody to answer it
  // closes cancelled.
  bool AnnuleSansReponse() const override { return true; }

 private:
  double zoom_ = 1.0;
};

namespace zyl::ihm::dialogues {

// Modal; the viewer has no validating control, so it returns false once
// closed.
bool image(std::wstring const& titre, vcl::TPicture* picture);

}  // namespace zyl::ihm::dialogues
