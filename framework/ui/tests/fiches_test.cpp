// The base forms: counted while they exist, titled after the default base,
// closed by validate and cancel with their callbacks, dragged by the title
// strip, framed and rounded.
#include <gmock/gmock.h>

#include "Banc.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/panel.h"
#include "zyl/ihm/FZYLDialog.h"
#include "zyl/ihm/FicheZYL.h"

namespace {

using zyl::ihm::VarGlobales;

// The tests below use the inherited journal, parent_ and helpers such as montreParent, clique,
// valide and annule.
class Fiches : public zyl::test::AvecFiches {};

// Both kinds of form raise the shared count as soon as they are built, before Show. cancel and
// validate close them, but the forms are only gone after an event pass, so the final count is read
// after Traite.
TEST_F(Fiches, CompteEtJournalDesFichesOuvertes) {
  auto* a = new TFicheZYL(nullptr);
  auto* b = new TFZYLDialog(nullptr);
  EXPECT_EQ(VarGlobales::NbFiches(), 2);
  a->Show();
  b->Show();
  vcl::test::Traite();
  a->cancel();
  b->validate();
  vcl::test::Traite();
  EXPECT_EQ(VarGlobales::NbFiches(), 0);
  std::vector<std::wstring> lignes;
  // Only the lines that mention "fiche" are kept, so other log lines written while the forms show
  // do not disturb the exact order checked below.
  for (auto const& l : journal.lignes()) {
    if (l.find(L"fiche") != std::wstring::npos) lignes.push_back(l);
  }
  // The count is logged before the form's own line, as the counter is
  // raised first.
  EXPECT_THAT(lignes, ::testing::ElementsAre(L"DEBUG 1 fiche ouverte", L"DEBUG Création de la fiche FicheZYL",
                                             L"DEBUG 2 fiches ouvertes", L"DEBUG Création de la fiche FZYLDialog",
                                             L"DEBUG Destruction de la fiche FicheZYL", L"DEBUG 1 fiche ouverte",
                                             L"DEBUG Destruction de la fiche FZYLDialog",
                                             L"DEBUG 0 fiche ouverte"));
}

// The plain form prefixes its caption with the default base ("Essai - ") from construction on. The
// dialog's title strip starts bare and only gains the prefix through SetCaption.
TEST_F(Fiches, TitreApresLaBaseParDefaut) {
  auto* fiche = new TFicheZYL(nullptr);
  EXPECT_EQ(fiche->GetCaption(), L"Essai - Titre");
  fiche->SetCaption(L"Clients");
  EXPECT_EQ(fiche->GetCaption(), L"Essai - Clients");
  auto* dialogue = new TFZYLDialog(nullptr);
  EXPECT_EQ(dialogue->Titre->Caption(), L"Titre");
  dialogue->SetCaption(L"Choix");
  EXPECT_EQ(dialogue->Titre->Caption(), L"Essai - Choix");
  // Release plus an event pass frees both forms without going through validate or cancel.
  fiche->Release();
  dialogue->Release();
  vcl::test::Traite();
}

// The window's own title is the title strip's once shown, and follows it.
TEST_F(Fiches, LaFenetrePorteLeTitreDuBandeau) {
  auto* fiche = new TFicheZYL(nullptr);
  fiche->SetCaption(L"Clients");
  auto* dialogue = new TFZYLDialog(nullptr);
  dialogue->Titre->SetCaption(L"Message");
  fiche->Show();
  dialogue->Show();
  vcl::test::Traite();
  // vcl::TForm::Caption is qualified to read the window's own title, not the strip's.
  EXPECT_EQ(fiche->vcl::TForm::Caption(), L"Essai - Clients");
  // The dialog's window takes the strip's text exactly as set, without the base prefix, because it
  // was set on Titre directly.
  EXPECT_EQ(dialogue->vcl::TForm::Caption(), L"Message");
  fiche->SetCaption(L"3 clients");
  dialogue->SetCaption(L"Choix");
  EXPECT_EQ(fiche->vcl::TForm::Caption(), L"Essai - 3 clients");
  EXPECT_EQ(dialogue->vcl::TForm::Caption(), L"Essai - Choix");
  fiche->cancel();
  dialogue->cancel();
  vcl::test::Traite();
}

// How a local-modal form is closed, over a parent or none.
enum class Fermeture { Validation, Annulation, Glyphe };

// Each case pairs a way of closing with whether a parent is given, and gives the expected number
// of callbacks. Only validation calls back.
TEST_F(Fiches, ProtocoleDeFermetureLocaleModale) {
  struct Cas {
    Fermeture fermeture;
    bool avecParent;
    int rappels;
  };
  montreParent();
  for (Cas c : {Cas{Fermeture::Validation, true, 1}, Cas{Fermeture::Annulation, true, 0},
                Cas{Fermeture::Glyphe, true, 0}, Cas{Fermeture::Validation, false, 1},
                Cas{Fermeture::Glyphe, false, 0}}) {
    for (bool dialogue : {false, true}) {
      // The trace encodes the case as ten times the closing kind, plus one with a parent, plus 100
      // for the dialog. For example, Glyphe with no parent on a dialog reads 120.
      SCOPED_TRACE(static_cast<int>(c.fermeture) * 10 + c.avecParent + (dialogue ? 100 : 0));
      zyl::ihm::CadreFiche* fiche = dialogue ? static_cast<zyl::ihm::CadreFiche*>(new TFZYLDialog(nullptr))
                                             : new TFicheZYL(nullptr);
      int rappels = 0;
      bool parentActifAuRappel = false;
      vcl::TObject* emetteur = nullptr;
      // The callback records the parent's state at call time, so the order of re-enabling and
      // calling back can be checked.
      fiche->ShowLocalModal(c.avecParent ? parent_.get() : nullptr, vcl::TNotifyEvent::Of([&](vcl::TObject* s) {
                              ++rappels;
                              emetteur = s;
                              parentActifAuRappel = parent_->Enabled();
                            }));
      vcl::test::Traite();
      // While the form is shown, a given parent is disabled. With no parent, parent_ stays
      // enabled.
      EXPECT_EQ(parent_->Enabled(), !c.avecParent);
      switch (c.fermeture) {
        case Fermeture::Validation: fiche->validate(); break;
        case Fermeture::Annulation: fiche->cancel(); break;
        // The close glyph behaves like cancel and runs no callback.
        case Fermeture::Glyphe: clique(fiche->BnClose); break;
      }
      EXPECT_EQ(rappels, c.rappels);
      if (c.rappels > 0) {
        EXPECT_TRUE(parentActifAuRappel) << "the parent is enabled before the callback";
        EXPECT_EQ(emetteur, fiche);
      }
      // Whatever the way of closing, the parent ends up enabled again.
      EXPECT_TRUE(parent_->Enabled());
      vcl::test::Traite();
      EXPECT_EQ(VarGlobales::NbFiches(), 0);
    }
  }
}

// A form shown with plain Show has no callback. validate still closes it, and the next pass frees
// it.
TEST_F(Fiches, ValidateApresUnShowSimpleFermeSansRappel) {
  auto* fiche = new TFicheZYL(nullptr);
  fiche->Show();
  vcl::test::Traite();
  fiche->validate();
  vcl::test::Traite();
  EXPECT_EQ(VarGlobales::NbFiches(), 0);
}

// The responder answers the three modal loops in turn. validate gives 1 and runs the callback,
// while cancel and the close glyph give 2 and skip it.
TEST_F(Fiches, ShowModalWithEventDonne1Ou2) {
  vcl::test::RepondeurFiches repondeur;
  repondeur.Puis(valide()).Puis(annule()).Puis(vcl::test::CliqueSur(L"BnClose"));
  for (int attendu : {1, 2, 2}) {
    auto* fiche = new TFicheZYL(nullptr);
    int rappels = 0;
    EXPECT_EQ(fiche->ShowModalWithEvent(vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++rappels; })), attendu);
    EXPECT_EQ(rappels, attendu == 1 ? 1 : 0);
    vcl::test::Traite();
  }
  // Epuise confirms that all three scripted answers were used.
  EXPECT_TRUE(repondeur.Epuise());
}

TEST_F(Fiches, GlisseParLeTitreSeulementBoutonEnfonce) {
  auto* fiche = new TFicheZYL(nullptr);
  fiche->SetPosition(vcl::poDesigned);
  fiche->SetBounds(100, 80, 483, 308);
  fiche->Show();
  vcl::test::Traite();
  // Moves with no button pressed must leave the form where it is.
  vcl::test::Deplace(fiche->Titre, 50, 8);
  vcl::test::Deplace(fiche->Titre, 90, 12);
  vcl::test::Traite();
  EXPECT_EQ(fiche->Left(), 100);
  EXPECT_EQ(fiche->Top(), 80);
  // Pressing at (50, 8) and moving to (70, 13) is a (20, 5) shift, so the form goes from (100, 80)
  // to (120, 85).
  vcl::test::Enfonce(fiche->Titre, 50, 8);
  vcl::test::Deplace(fiche->Titre, 70, 13);
  // The strip moved with the form: the pointer is back at (50, 8) on it.
  vcl::test::Relache(fiche->Titre, 50, 8);
  vcl::test::Traite();
  EXPECT_EQ(fiche->Left(), 120);
  EXPECT_EQ(fiche->Top(), 85);
  fiche->cancel();
  vcl::test::Traite();
}

// SetBordure frames the form in one colour. Before MakeRegion every edge, including the corner
// pixel and the bottom row, shows that colour.
TEST_F(Fiches, CadreEtRegionArrondieEnHaut) {
  auto* fiche = new TFicheZYL(nullptr);
  fiche->SetBordure(0x0000FF);
  fiche->Show();
  vcl::test::Traite();
  const int l = fiche->Width();
  const int h = fiche->Height();
  QImage avant = vcl::test::Capture(fiche);
  EXPECT_EQ(vcl::test::Pixel(avant, 0, 0), 0x0000FF) << "square until MakeRegion";
  EXPECT_EQ(vcl::test::Pixel(avant, l - 1, h / 2), 0x0000FF);
  EXPECT_EQ(vcl::test::Pixel(avant, 0, h / 2), 0x0000FF);
  EXPECT_EQ(vcl::test::Pixel(avant, l / 2, 0), 0x0000FF);
  EXPECT_EQ(vcl::test::Pixel(avant, l / 2, h - 1), 0x0000FF) << "the body keeps clear of the bottom edge";

  // MakeRegion rounds only the top corners.
  fiche->MakeRegion();
  vcl::test::Traite();
  QImage apres = vcl::test::Capture(fiche);
  vcl::test::EnregistrePng(fiche, ::testing::TempDir() + "fichezyl.png");
  // Both top corners read -1, and so does the pixel one step diagonally inside each, so the
  // rounding spans more than one pixel.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{l - 1, 0}, std::pair{1, 1}, std::pair{l - 2, 1}}) {
    EXPECT_EQ(vcl::test::Pixel(apres, x, y), -1) << x << "," << y << ": rounded top corner";
  }
  // The bottom corners and row 11 on both sides must not read -1, so the rounding ends above row
  // 11.
  for (auto [x, y] : {std::pair{0, h - 1}, std::pair{l - 1, h - 1}, std::pair{0, 11}, std::pair{l - 1, 11}}) {
    EXPECT_NE(vcl::test::Pixel(apres, x, y), -1) << x << "," << y << ": square bottom corner";
  }
  // The middle of the top edge is kept.
  EXPECT_NE(vcl::test::Pixel(apres, l / 2, 0), -1);
  fiche->cancel();
  vcl::test::Traite();
}

// The pixels of the four edges of a capture that are not of the colour.
int horsDuCadre(QImage const& image, vcl::TColor couleur) {
  // Each corner pixel is checked by both loops, so a wrong corner counts twice. The result is only
  // compared with zero.
  int n = 0;
  for (int x = 0; x < image.width(); ++x) {
    n += vcl::test::Pixel(image, x, 0) != couleur;
    n += vcl::test::Pixel(image, x, image.height() - 1) != couleur;
  }
  for (int y = 0; y < image.height(); ++y) {
    n += vcl::test::Pixel(image, 0, y) != couleur;
    n += vcl::test::Pixel(image, image.width() - 1, y) != couleur;
  }
  return n;
}

// The dialogs' fault: rows aligned to the edges covered the frame, which
// showed in pieces, its bottom edge and the sides of the rows missing.
TEST_F(Fiches, LeCadreEstEntierAutourDesRangees) {
  // Three white panels, aligned top, bottom and client, fill the dialog edge to edge, which is the
  // layout that would cover the frame.
  auto* dialogue = new TFZYLDialog(nullptr);
  for (auto [nom, align] : {std::pair{L"Haut", vcl::alTop}, std::pair{L"Bas", vcl::alBottom},
                            std::pair{L"Reste", vcl::alClient}}) {
    auto* p = new SPanel(dialogue);
    p->SetName(nom);
    p->SetCaption(L"");
    p->SetColor(vcl::clWhite);
    p->SetLeftColor(vcl::clWhite);
    p->SetRightColor(vcl::clWhite);
    p->SetAlign(align);
    p->SetParent(dialogue);
  }
  auto* fiche = new TFicheZYL(nullptr);
  fiche->SetBordure(0x0000FF);
  // Each form is shown and an event pass runs before the next form, so both are painted before
  // they are captured.
  for (vcl::TCustomForm* f : std::initializer_list<vcl::TCustomForm*>{dialogue, fiche}) {
    f->Show();
    vcl::test::Traite();
  }
  EXPECT_EQ(horsDuCadre(vcl::test::Capture(dialogue), 0xFF0000), 0) << "the dialog's blue frame, whole";
  EXPECT_EQ(horsDuCadre(vcl::test::Capture(fiche), 0x0000FF), 0) << "the sheet's frame, its bottom edge too";
  dialogue->cancel();
  fiche->cancel();
  vcl::test::Traite();
}

// This test double records what it receives. messages is mutable because Message is const.
class Observateur : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const& m) const override { messages.push_back(m.texte); }
  void Avancement(int a) override { avancements.push_back(a); }
  void Annule() override {}
  mutable std::vector<std::wstring> messages;
  std::vector<int> avancements;
};

// a is subscribed twice yet receives "bonjour" once. Unsubscribing an observer that was never
// subscribed has no effect.
TEST_F(Fiches, SujetDesObservateurs) {
  auto* fiche = new TFicheZYL(nullptr);
  Observateur a, b, absent;
  fiche->abonne(&a);
  fiche->abonne(&b);
  fiche->abonne(&a);
  fiche->resilie(&absent);
  fiche->notifie(L"bonjour");
  fiche->notifie(40);
  EXPECT_THAT(a.messages, ::testing::ElementsAre(L"bonjour"));
  EXPECT_THAT(b.avancements, ::testing::ElementsAre(40));
  // After resilie(&a), only b receives. resilie() with no argument then drops every remaining
  // subscriber, so 60 reaches nobody.
  fiche->resilie(&a);
  fiche->notifie(50);
  EXPECT_THAT(a.avancements, ::testing::ElementsAre(40));
  EXPECT_THAT(b.avancements, ::testing::ElementsAre(40, 50));
  fiche->resilie();
  fiche->notifie(60);
  EXPECT_EQ(b.avancements.size(), 2u);
  // The subject pointer stays non-null after every observer has left.
  EXPECT_NE(fiche->getPtrSujet(), nullptr);
  fiche->Release();
  vcl::test::Traite();
}

}  // namespace
