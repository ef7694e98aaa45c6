// What the package's window tests share: a borderless white form shown
// offscreen, to place controls on, and the pointer moved away from every
// window at the end.
#pragma once

#include <cstdlib>
#include <memory>

#include "vcl/forms/Form.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"

namespace hurnet::test {

// Whether some pixel of the zone is within `ecart` of the colour on each
// component: smoothed text reaches its own colour only here and there.
inline bool proche(const QImage& image, const vcl::TRect& zone, vcl::TColor couleur, int ecart = 48) {
  for (int y = zone.Top; y < zone.Bottom; ++y) {
    for (int x = zone.Left; x < zone.Right; ++x) {
      const vcl::TColor p = vcl::test::Pixel(image, x, y);
      if (p < 0) continue;
      if (std::abs(vcl::GetRValue(p) - vcl::GetRValue(couleur)) <= ecart &&
          std::abs(vcl::GetGValue(p) - vcl::GetGValue(couleur)) <= ecart &&
          std::abs(vcl::GetBValue(p) - vcl::GetBValue(couleur)) <= ecart) {
        return true;
      }
    }
  }
  return false;
}

class AvecFiche : public vcl::test::TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<vcl::TForm>(nullptr);
    fiche_->SetBorderStyle(vcl::bsNone);
    fiche_->SetColor(vcl::clWhite);
    fiche_->SetBounds(40, 40, 400, 300);
  }
  void TearDown() override {
    vcl::test::SortDesFenetres();
    fiche_.reset();
    vcl::test::TestVcl::TearDown();
  }
  // Places the control on the form (or on `parent`) at these bounds.
  template <class T>
  T* place(T* c, int left, int top, int width, int height, vcl::TWinControl* parent = nullptr) {
    c->SetBounds(left, top, width, height);
    c->SetParent(parent != nullptr ? parent : fiche_.get());
    return c;
  }
  // Shows the form and handles what follows.
  void montre() {
    fiche_->Show();
    vcl::test::Traite();
  }

  std::unique_ptr<vcl::TForm> fiche_;
};

}  // namespace hurnet::test
