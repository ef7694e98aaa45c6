// A small form built with the layer (title strip, labels, a picture, a
// painted control, buttons, a rounded window region), rendered offscreen
// to PNG. ZYL_ECHANTILLON_PNG names a file that also receives the picture,
// to look at it.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Form.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Picture.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "vcl/wingui/user.h"
#include "zyltest/DossierTemporaire.h"

namespace vcl {
namespace {

// The title strip's fill colour; the test reads it back at (5, 20), which lies inside the 28-pixel
// strip.
constexpr TColor kTitre = RGB(51, 73, 94);
constexpr TColor kBord = RGB(127, 157, 185);

// A progress bar painted with a vertical fade.
class Barre : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  // Percentage of the inner width to fill. With the bounds set below, (424 - 2) * 60 / 100 gives
  // 253 pixels after integer division.
  int Position = 60;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    const int w = (Width() - 2) * Position / 100;
    // Rows 0 and Height() - 1 are left to the frame drawn afterwards. Each row in between is a
    // single horizontal line from x = 1.
    for (int y = 1; y < Height() - 1; ++y) {
      // t falls as y grows, so the fade darkens downwards. With a height of 18, row 1 gives 250
      // and row 16 gives 167. Blue stays at 255 while red and green shrink.
      const int t = 255 - y * 100 / Height();
      c->Pen()->SetColor(RGB(t * 2 / 3, t * 5 / 6, 255));
      c->MoveTo(1, y);
      c->LineTo(1 + w, y);
    }
    // The frame is drawn last so that its one-pixel border lies over both ends of the lines.
    c->Brush()->SetColor(kBord);
    c->FrameRect(ClientRect());
  }
};

class Echantillon : public TForm {
 public:
  explicit Echantillon(TComponent* owner) : TForm(owner) {
    SetName(L"Echantillon");
    // With no border, the form's 480×300 bounds are exactly what the test checks as the picture's
    // size.
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetBounds(0, 0, 480, 300);
    Font()->SetName(L"tahoma");
    Font()->SetHeight(-11);

    titre = new TPanel(this);
    titre->SetName(L"Titre");
    titre->SetAlign(alTop);
    titre->SetHeight(28);
    titre->SetBevelOuter(bvNone);
    titre->SetColor(kTitre);
    titre->Font()->SetColor(clWhite);
    titre->Font()->SetStyle({fsBold});
    titre->Font()->SetHeight(-13);
    titre->SetCaption(L"Transports ZYL - Saisie d'une lettre de voiture");
    titre->SetParent(this);

    auto* corps = new TPanel(this);
    corps->SetAlign(alClient);
    // The margins place the body at x 12 to 468 and y 38 to 290, below the 28-pixel title. The
    // form's white shows only in that 12-pixel and 10-pixel surround, which the test samples at
    // (6, 200).
    corps->SetAlignWithMargins(true);
    corps->Margins()->SetBounds(12, 10, 12, 10);
    corps->SetBevelOuter(bvNone);
    corps->SetColor(RGB(244, 250, 255));
    corps->SetParent(this);

    auto* logo = new TImage(this);
    logo->SetName(L"Logo");
    TBitmap dessin;
    dessin.SetSize(64, 64);
    TCanvas* c = dessin.Canvas();
    // The bitmap's corners, outside the disc, take the body's colour so they blend into it.
    c->Brush()->SetColor(RGB(244, 250, 255));
    c->FillRect({0, 0, 64, 64});
    c->Brush()->SetColor(RGB(255, 128, 0));
    c->Pen()->SetColor(RGB(192, 96, 0));
    c->Ellipse(4, 4, 60, 60);
    c->Font()->SetName(L"tahoma");
    c->Font()->SetHeight(-22);
    c->Font()->SetStyle({fsBold});
    c->Font()->SetColor(clWhite);
    // The letter is drawn over the disc without filling its cell.
    c->SetBkMode(TRANSPARENT);
    TRect r(4, 4, 60, 60);
    c->DrawText(L"Z", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    logo->Picture()->SetGraphic(&dessin);
    // AutoSize makes the image 64×64 at (16, 16) in the body. The form pixel (38, 86) is therefore
    // bitmap pixel (10, 32), which lies inside the disc.
    logo->SetAutoSize(true);
    logo->SetLeft(16);
    logo->SetTop(16);
    logo->SetParent(corps);

    struct Ligne {
      const wchar_t* libelle;
      const wchar_t* valeur;
    };
    // The three rows sit at y 16, 40 and 64, with labels at x 100 and values at x 200, to the
    // right of the 64-pixel logo.
    int y = 16;
    for (const Ligne& l : {Ligne{L"Destinataire :", L"Établissements Martin"},
                           Ligne{L"Ville :", L"69007 Lyon"}, Ligne{L"Colis :", L"3 colis, 42,5 kg"}}) {
      auto* libelle = new TLabel(this);
      libelle->SetCaption(l.libelle);
      libelle->Font()->SetStyle({fsBold});
      libelle->SetLeft(100);
      libelle->SetTop(y);
      libelle->SetParent(corps);
      auto* valeur = new TLabel(this);
      valeur->SetCaption(l.valeur);
      valeur->SetLeft(200);
      valeur->SetTop(y);
      valeur->SetParent(corps);
      y += 24;
    }

    auto* avancement = new TLabel(this);
    avancement->SetCaption(L"Préparation de l'envoi : 60 %");
    avancement->SetLeft(16);
    avancement->SetTop(112);
    avancement->SetParent(corps);
    barre = new Barre(this);
    barre->SetBounds(16, 132, 424, 18);
    barre->SetParent(corps);

    auto* annuler = new TButton(this);
    annuler->SetName(L"Annuler");
    annuler->SetCaption(L"Annuler");
    annuler->SetModalResult(mrCancel);
    annuler->SetBounds(360, 196, 80, 25);
    // Only this button is anchored right and bottom. If the body is resized it keeps its distance
    // from those edges, while Valider stays where it was placed.
    annuler->SetAnchors({akRight, akBottom});
    annuler->SetParent(corps);
    valider = new TButton(this);
    valider->SetName(L"Valider");
    valider->SetCaption(L"Valider");
    valider->SetDefault(true);
    valider->SetModalResult(mrOk);
    valider->SetBounds(270, 196, 80, 25);
    valider->SetParent(corps);
  }

  TPanel* titre = nullptr;
  Barre* barre = nullptr;
  TButton* valider = nullptr;
};

class Echantillons : public test::TestVcl {};

TEST_F(Echantillons, ASampleFormRendersOffscreenToPng) {
  Echantillon fiche(nullptr);
  fiche.Show();
  // Rounded top corners, as the framework's sheets have.
  zylwin::HRGN forme = zylwin::CreateRoundRectRgn(0, 0, fiche.Width() + 1, fiche.Height(), 20, 20);
  // Adding this rectangle from y = 11 downward squares off the round rectangle's bottom corners,
  // so only the top two stay rounded.
  zylwin::HRGN bas = zylwin::CreateRectRgn(0, 11, fiche.Width(), fiche.Height());
  zylwin::CombineRgn(forme, forme, bas, zylwin::RGN_OR);
  zylwin::DeleteObject(bas);
  // A zero result is a failure, and the checks of corners (0, 0) and (479, 0) depend on the region
  // being applied.
  ASSERT_NE(zylwin::SetWindowRgn(fiche.Handle(), forme, zylwin::TRUE), 0);
  fiche.valider->SetFocus();

  zyl::test::DossierTemporaire dossier;
  const std::filesystem::path png = dossier.chemin() / "echantillon.png";
  test::EnregistrePng(&fiche, png);
  if (const char* copie = std::getenv("ZYL_ECHANTILLON_PNG")) test::EnregistrePng(&fiche, copie);

  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG"));
  ASSERT_EQ(image.size(), QSize(480, 300));
  EXPECT_EQ(test::Pixel(image, 5, 20), kTitre);             // the title strip
  // -1 is what Pixel yields for these corners removed by the window region.
  EXPECT_EQ(test::Pixel(image, 0, 0), -1);                  // cut by the region
  EXPECT_EQ(test::Pixel(image, 479, 0), -1);
  EXPECT_EQ(test::Pixel(image, 6, 200), clWhite);           // the form around the body
  EXPECT_EQ(test::Pixel(image, 20, 100), RGB(244, 250, 255));  // the body
  EXPECT_EQ(test::Pixel(image, 12 + 16 + 10, 38 + 16 + 32), RGB(255, 128, 0));  // the logo's disc
  // The title's text is drawn in white, somewhere in the middle.
  bool blanc = false;
  // Row 14 is the middle of the 28-pixel strip. The scan stops at the first white pixel it finds.
  for (int x = 100; x < 380 && !blanc; ++x) blanc = test::Pixel(image, x, 14) == clWhite;
  EXPECT_TRUE(blanc);
}

}  // namespace
}  // namespace vcl
