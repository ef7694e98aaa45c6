/*
 * Gives a windowless control a canvas that draws into its parent's back buffer. Each time bounds
 * are applied, prepareCanevas points the canvas at the parent's buffer, moves the origin to the
 * control's top-left corner and clips to the control's size. Without a parent the canvas gets no
 * surface. A canvas change made while the parent is not painting asks the parent's widget to
 * update.
 */
#include "vcl/controls/GraphicControl.h"

#include "vcl/controls/QtBridge.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Surface.h"

namespace vcl {

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canevas_(std::make_unique<TCanvas>()) {
  canevas_->OnChange = TNotifyEvent::Of([this](TObject*) {
    // Drawing outside the parent's painting shows at once.
    TWinControl* p = Parent();
    if (p != nullptr && !detail::ControleInterne::enPeinture(p)) detail::ControleInterne::widget(p)->update();
  });
}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() { return canevas_.get(); }

void TGraphicControl::Paint() {}

void TGraphicControl::appliqueBornes(bool deplace, bool redimensionne) {
  TControl::appliqueBornes(deplace, redimensionne);
  // Redone after every bounds change, so the origin and clip follow moves and resizes.
  prepareCanevas();
}

void TGraphicControl::prepareCanevas() {
  TWinControl* p = Parent();
  if (p == nullptr) {
    detail::CanvasInterne::fixeSurface(*canevas_, nullptr);
    return;
  }
  detail::CanvasInterne::fixeSurface(*canevas_,
                                     std::make_unique<detail::SurfaceRaster>(detail::ControleInterne::tampon(p)));
  // A control at Left 10, Top 20 draws its (0,0) at buffer pixel (10,20), and the clip keeps it
  // inside Width × Height.
  canevas_->SetOrigin({Left(), Top()});
  canevas_->IntersectClipRect({0, 0, Width(), Height()});
}

}  // namespace vcl
