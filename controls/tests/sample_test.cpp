// A sample form of the package's controls, rendered offscreen to PNG.
// ZYL_ECHANTILLON_PNG names a file that also receives the picture, to look
// at it.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/checkablelabel.h"
#include "hurnet/checkbox.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/edging.h"
#include "hurnet/groupbox.h"
#include "hurnet/hbox.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/panel.h"
#include "hurnet/progressbar.h"
#include "hurnet/radiobutton.h"
#include "hurnet/radiogroup.h"
#include "hurnet/rhombusradio.h"
#include "hurnet/roundbutton.h"
#include "hurnet/spinbutton.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using namespace vcl;

// A printer drawn on a key-coloured strip of three frames (normal, disabled,
// hovered).
void imprimante(TBitmap& b, int cadres) {
  // Each frame is a 16-pixel square, so one frame gives a 16x16 image and three give a 48x16
  // strip; frame i takes couleurs[i] and its shapes are offset by i * 16.
  b.SetSize(16 * cadres, 16);
  TCanvas* c = b.Canvas();
  // The whole strip is filled with the key colour first, so every pixel that the printer shapes
  // leave uncovered stays background.
  c->Brush()->SetColor(16711935);
  c->FillRect({0, 0, 16 * cadres, 16});
  const TColor couleurs[] = {RGB(51, 73, 94), clGray, RGB(255, 128, 0)};
  for (int i = 0; i < cadres; ++i) {
    c->Brush()->SetColor(couleurs[i]);
    c->Pen()->SetColor(couleurs[i]);
    // The tray top covers x+4..x+12 in rows 1..5 and meets the outlined body, which starts at row
    // 5 and ends at row 12.
    c->FillRect({i * 16 + 4, 1, i * 16 + 12, 5});
    c->Rectangle(i * 16 + 1, 5, i * 16 + 15, 12);
    // The white sheet is drawn after the body, so it covers the body's lower rows from row 10 down
    // to row 15.
    c->Brush()->SetColor(clWhite);
    c->FillRect({i * 16 + 4, 10, i * 16 + 12, 15});
  }
}

// Builds a 640x400 borderless white form holding the package's controls. The test below saves it
// to PNG and reads a few known pixels.
class Echantillon : public TForm {
 public:
  explicit Echantillon(TComponent* owner) : TForm(owner) {
    SetName(L"Echantillon");
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetBounds(0, 0, 640, 400);

    // The edging gets no bounds here; the test expects its start colour at x = 0, so it sits on
    // the form's left edge.
    auto* bord = new SEdging(this);
    bord->SetParent(this);

    // With alTop and a height of 32, the title covers rows 0..31 across the full width, which the
    // pixel checks at rows 0 and 31 depend on.
    titre = new SPanel(this);
    titre->SetAlign(alTop);
    titre->SetHeight(32);
    titre->SetCaption(L"Transports ZYL - Paramètres de l'expéditeur");
    titre->SetFontStyles({fsBold});
    titre->SetFontColor(RGB(51, 73, 94));
    titre->SetBorder(true);
    titre->SetTopRoundCorner(true);
    titre->SetParent(this);

    // Shipping options.
    auto* expedition = place(new SGroupBox(this), 30, 44, 280, 180);
    expedition->SetCaption(L"Expédition");
    auto* crbt = place(new SCheckBox(this), 12, 24, 200, 21, expedition);
    crbt->SetCaption(L"Contre-remboursement");
    crbt->SetChecked(true);
    place(new SCheckBox(this), 12, 48, 200, 21, expedition)->SetCaption(L"Livraison le samedi");
    auto* messagerie = place(new SRadioButton(this), 12, 76, 120, 21, expedition);
    messagerie->SetCaption(L"Messagerie");
    messagerie->SetChecked(true);
    place(new SRadioButton(this), 140, 76, 120, 21, expedition)->SetCaption(L"Express");
    place(new SRhombusRadio(this), 12, 100, 120, 21, expedition)->SetCaption(L"Affrètement");
    auto* poids = place(new SButton(this), 150, 140, 110, 21, expedition);
    poids->SetCaption(L"Peser");
    auto* libelle = place(new SLabel(this), 0, 0, 80, 14, expedition);
    libelle->SetCaption(L"Poids total :");
    libelle->SetBuddy(poids);

    // Period, in two columns.
    auto* periode = place(new SRadioGroup(this), 330, 44, 290, 100);
    periode->SetCaption(L"Période");
    periode->SetColumns(2);
    TStringList lignes;
    for (const wchar_t* l : {L"Jour", L"Semaine", L"Mois", L"Trimestre", L"Année"}) lignes.Add(l);
    periode->SetItems(&lignes);
    // The index is zero-based, so "Semaine", the second item, is selected.
    periode->SetItemIndex(1);

    // A short list of rows.
    auto* liste = place(new SPanel(this), 330, 152, 290, 72);
    liste->SetBorder(true);
    const wchar_t* rangs[] = {L"Lyon - Marseille", L"Lyon - Grenoble", L"Lyon - Annecy"};
    // Rows are 21 pixels apart: their tops fall at 4, 25 and 46, and each is 20 high, so the last
    // one ends at 66 inside the 72-high panel.
    for (int i = 0; i < 3; ++i) {
      auto* r = place(new SCheckableLabel(this), 4, 4 + i * 21, 282, 20, liste);
      r->SetFontName(L"tahoma");
      r->SetFontSize(8);
      r->SetCaption(rangs[i]);
      r->SetCheckable(true);
      // Only the middle row, "Lyon - Grenoble", is both checked and selected.
      if (i == 1) {
        r->SetChecked(true);
        r->SetSelected(true);
      }
    }

    // Progress, small buttons and links.
    auto* avancement = place(new SLabel(this), 30, 234, 200, 14);
    avancement->SetCaption(L"Préparation de l'envoi : 60 %");
    barre = place(new SProgressBar(this), 30, 250, 280, 17);
    barre->SetPosition(60);
    place(new SSpinButton(this), 330, 236, 21, 21);
    const SWay sens[] = {wTop, wBottom, wLeft, wRight};
    // The four arrows sit at x = 360, 380, 400 and 420, each 17 wide, so the last ends at 437,
    // before the glyph button at 448.
    for (int i = 0; i < 4; ++i) place(new SArrowSpeedButton(this), 360 + i * 20, 238, 17, 17)->SetWay(sens[i]);
    TBitmap image;
    imprimante(image, 1);
    auto* icone = place(new SButtonGlyph(this), 448, 236, 20, 20);
    icone->SetGlyph(&image);
    TBitmap bande;
    // A three-frame strip, one frame per state, while the glyph button above gets a single frame.
    imprimante(bande, 3);
    auto* imprimer = place(new SLightClickableLabel(this), 480, 238, 105, 17);
    imprimer->SetFontName(L"tahoma");
    imprimer->SetGlyph(&bande);
    imprimer->SetCaption(L"Imprimer");
    imprimer->SetAutoSize(true);
    auto* details = place(new SClickableLabel(this), 330, 270, 80, 19);
    details->SetFontName(L"tahoma");
    details->SetFontColor(RGB(0, 64, 128));
    details->SetCaption(L"Détails...");
    auto* supprimer = place(new SButton(this), 30, 290, 100, 21);
    supprimer->SetCaption(L"Supprimer");
    supprimer->SetEnabled(false);

    // The buttons' row.
    auto* rangee = place(new SHBox(this), 330, 330, 290, 40);
    // Kept as a member so the test can focus it before the capture; all three row buttons are
    // given the same 0,0 origin inside rangee.
    valider = place(new SButton(this), 0, 0, 75, 25, rangee);
    valider->SetCaption(L"Valider");
    place(new SButton(this), 0, 0, 75, 25, rangee)->SetCaption(L"Annuler");
    auto* aide = place(new SRoundButton(this), 0, 0, 75, 25, rangee);
    aide->SetCaption(L"Aide");
    aide->SetBorderColor(12164479);
  }

  // Sets the bounds, then the parent, which defaults to the form itself. It returns the same
  // pointer as T*, so a setter can be chained onto the call.
  template <class T>
  T* place(T* c, int l, int t, int w, int h, TWinControl* parent = nullptr) {
    c->SetBounds(l, t, w, h);
    c->SetParent(parent != nullptr ? parent : this);
    return c;
  }

  SPanel* titre = nullptr;
  SProgressBar* barre = nullptr;
  SButton* valider = nullptr;
};

class Echantillons : public test::TestVcl {};

TEST_F(Echantillons, ASampleFormOfTheControlsRendersToPng) {
  // The form has no owner and lives on the stack, so it is destroyed when the test ends.
  Echantillon fiche(nullptr);
  fiche.Show();
  fiche.valider->SetFocus();
  zyl::test::DossierTemporaire dossier;
  const std::filesystem::path png = dossier.chemin() / "controles.png";
  // Always saved in the temporary folder, and also copied when the variable is set; the checks
  // below read only the temporary file.
  test::EnregistrePng(&fiche, png);
  if (const char* copie = std::getenv("ZYL_ECHANTILLON_PNG")) test::EnregistrePng(&fiche, copie);

  QImage image;
  // ASSERT rather than EXPECT: if the PNG cannot be loaded, the pixel reads below are skipped.
  ASSERT_TRUE(image.load(QString::fromStdString(png.string()), "PNG"));
  ASSERT_EQ(image.size(), QSize(640, 400));
  // The edging on the left, from its own colour.
  EXPECT_EQ(test::Pixel(image, 0, 200), 16766378);
  // The title panel: its border, but the form where its top corners are
  // cut away.
  EXPECT_EQ(test::Pixel(image, 320, 0), 12164479);
  // Row 31 is the title panel's last row (height 32 minus 1), so this reads its lower border.
  EXPECT_EQ(test::Pixel(image, 1, 31), 12164479);
  EXPECT_EQ(test::Pixel(image, 1, 0), clWhite);
  EXPECT_EQ(test::Pixel(image, 638, 0), clWhite);
  // The progress bar at 60 %: its fade in the first columns, white after.
  EXPECT_EQ(test::Pixel(image, 31, 251), 16771797);
  EXPECT_EQ(test::Pixel(image, 300, 255), clWhite);
  // The checked box's mark.
  EXPECT_EQ(test::Pixel(image, 30 + 12 + 8, 44 + 24 + 10), 32768);
}

}  // namespace
