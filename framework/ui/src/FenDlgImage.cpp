/*
 * Shows a picture in a resizable dialog with zoom buttons and a save-as-JPEG action. setPicture
 * copies the picture into the image control, fits the zoom to the scroll box, then sizes the image
 * to the picture size times zoom_. The zoom and maximise buttons change zoom_ and resize the image
 * again. The image stretches proportionally, so its bounds alone set the displayed scale.
 */
#include "zyl/ihm/FenDlgImage.h"

#include <algorithm>
#include <memory>

#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/panel.h"
#include "vcl/controls/Messages.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Picture.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/log.h"
#include "zylwin/except.h"

#include "Construction.h"

namespace {

// Builds a left-aligned toolbar button with a fixed width and 2-pixel margins, so successive
// buttons line up side by side.
SButton* boutonOutil(vcl::TComponent* owner, vcl::TWinControl* parent, std::wstring const& nom,
                     std::wstring const& libelle, int largeur) {
  SButton* b = zyl::ihm::construction::bouton(owner, parent, nom, libelle, vcl::alLeft);
  b->SetWidth(largeur);
  b->SetAlignWithMargins(true);
  b->Margins()->SetBounds(2, 2, 2, 2);
  return b;
}

}  // namespace

TFImage::TFImage() : TFZYLDialog(nullptr, L"FImage") {
  SetClientWidth(1000);
  SetClientHeight(740);

  Maximiser = zyl::ihm::construction::boutonMaximiser(this, Titre, BnClose);
  Maximiser->OnClick = vcl::TNotifyEvent(this, &TFImage::MaximiserClick);

  SPanel1 = zyl::ihm::construction::panneauBlanc(this, this, L"SPanel1", vcl::alTop, 30);
  SPanel1->SetTop(Titre->Height());
  ZoomIn = boutonOutil(this, SPanel1, L"ZoomIn", L"+", 30);
  ZoomOut = boutonOutil(this, SPanel1, L"ZoomOut", L"-", 30);
  Enregistrer = boutonOutil(this, SPanel1, L"Enregistrer", L"Enregistrer", 90);
  ZoomIn->OnClick = vcl::TNotifyEvent(this, &TFImage::ZoomInClick);
  ZoomOut->OnClick = vcl::TNotifyEvent(this, &TFImage::ZoomOutClick);
  Enregistrer->OnClick = vcl::TNotifyEvent(this, &TFImage::EnregistrerClick);

  ScrollBox1 = new vcl::TScrollBox(this);
  ScrollBox1->SetName(L"ScrollBox1");
  ScrollBox1->SetBorderStyle(vcl::bsNone);
  ScrollBox1->SetAlign(vcl::alClient);
  ScrollBox1->SetAlignWithMargins(true);
  ScrollBox1->Margins()->SetBounds(1, 0, 1, 1);
  ScrollBox1->SetParent(this);
  Image = new vcl::TImage(this);
  Image->SetName(L"Image");
  Image->SetProportional(true);
  Image->SetStretch(true);
  Image->SetParent(ScrollBox1);
}

TFImage::~TFImage() = default;

void TFImage::setPicture(vcl::TPicture* picture) {
  Image->Picture()->Assign(picture);
  optimalZoom();
  imageResize();
}

void TFImage::optimalZoom() {
  int const largeur = Image->Picture()->Width();
  int const hauteur = Image->Picture()->Height();
  // An empty picture keeps the zoom: there is nothing to fit.
  if (largeur <= 0 || hauteur <= 0) return;
  vcl::TRect const zone = ScrollBox1->ClientRect();
  // Fits the whole picture: a 980x700 client area and a 2000x1000 picture give ratios 0.49 and
  // 0.7, and the smaller one, 0.49, is kept.
  zoom_ = std::min(static_cast<double>(zone.Width()) / largeur, static_cast<double>(zone.Height()) / hauteur);
}

void TFImage::imageResize() {
  Image->SetBounds(Image->Left(), Image->Top(), static_cast<int>(Image->Picture()->Width() * zoom_),
                   static_cast<int>(Image->Picture()->Height() * zoom_));
}

void TFImage::ZoomInClick(vcl::TObject*) {
  // Growth stops once zoom_ reaches 10, but one step from just below can pass it; for example, 9
  // becomes 12.
  if (zoom_ >= 10.0) return;
  zoom_ *= 4.0 / 3.0;
  imageResize();
}

void TFImage::ZoomOutClick(vcl::TObject*) {
  // Each step scales by 0.75, the inverse of the zoom-in step, so alternating clicks return to the
  // same zoom.
  if (zoom_ <= 0.01) return;
  zoom_ *= 0.75;
  imageResize();
}

void TFImage::MaximiserClick(vcl::TObject*) {
  // Toggles between maximised and restored, then refits the picture to the new client area.
  Perform(zylwin::WM_SYSCOMMAND, WindowState() == vcl::wsMaximized ? zylwin::SC_RESTORE : zylwin::SC_MAXIMIZE);
  optimalZoom();
  imageResize();
}

void TFImage::EnregistrerClick(vcl::TObject*) {
  zyl::ihm::ChoisisFichier(this, L"Enregistrer l'émargé", zyl::ihm::Enregistrement, {{L"Fichiers JPEG", L"*.jpg"}},
                           zyl::ihm::RappelChemin(this, &TFImage::SaveEmarge), L"", L"", 0);
}

void TFImage::SaveEmarge(std::wstring const& fichier) {
  try {
    // The graphic type is chosen from the file name, and the picture's graphic is assigned into it
    // before writing.
    std::unique_ptr<vcl::TGraphic> const sortie = vcl::GraphicForFile(fichier);
    sortie->Assign(Image->Picture()->Graphic());
    sortie->SaveToFile(fichier);
  } catch (vcl::Exception const& e) {
    zyl::log::error(L"Enregistrement de l'image impossible : " + e.Message);
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Enregistrement de l'image impossible : " + e.Message,
                                 vcl::TNotifyEvent());
  }
}

namespace zyl::ihm::dialogues {

bool image(std::wstring const& titre, vcl::TPicture* picture) {
  auto* fiche = new TFImage();
  fiche->SetCaption(titre);
  fiche->setPicture(picture);
  // Returns true only when the dialog closes with mrOk.
  return fiche->ShowModal() == vcl::mrOk;
}

}  // namespace zyl::ihm::dialogues
