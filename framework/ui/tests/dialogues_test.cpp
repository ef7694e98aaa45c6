// The message, question and entry dialogs: which way of closing runs which
// callback, the text handed back, the proposals, and the modal message with
// nobody to answer.
#include <gmock/gmock.h>

#include <QtCore/Qt>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/ImageList.h"
#include "vcl/system/Strings.h"
#include "zyl/ihm/Dialogues.h"

namespace {

namespace Dialogues = zyl::ihm::Dialogues;

class DialoguesTest : public zyl::test::AvecFiches {};

enum class Geste { OK, Entree, Echap, Glyphe, Non, Annuler };

void fait(Geste g, vcl::TCustomForm* f) {
  switch (g) {
    case Geste::OK: vcl::test::Clic(vcl::test::Trouve<vcl::TControl>(f, L"OK"), 10, 8); break;
    case Geste::Non: vcl::test::Clic(vcl::test::Trouve<vcl::TControl>(f, L"Non"), 10, 8); break;
    case Geste::Annuler: vcl::test::Clic(vcl::test::Trouve<vcl::TControl>(f, L"Cancel"), 10, 8); break;
    case Geste::Glyphe: vcl::test::Clic(vcl::test::Trouve<vcl::TControl>(f, L"BnClose"), 4, 4); break;
    case Geste::Entree: vcl::test::Touche(Qt::Key_Return); break;
    case Geste::Echap: vcl::test::Touche(Qt::Key_Escape); break;
  }
  vcl::test::Traite();
}

TEST_F(DialoguesTest, MessageParOKEntreeEchapUneFoisParLeGlypheJamais) {
  montreParent();
  for (auto [geste, attendu] : {std::pair{Geste::OK, 1}, std::pair{Geste::Entree, 1}, std::pair{Geste::Echap, 1},
                                std::pair{Geste::Glyphe, 0}}) {
    SCOPED_TRACE(static_cast<int>(geste));
    int rappels = 0;
    Dialogues::Message(parent_.get(), L"Attention", L"Le fichier est vide.",
                       vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++rappels; }));
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFZYLMessage>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Titre->Caption(), L"Attention");
    EXPECT_EQ(f->LblMessage->Caption(), L"Le fichier est vide.");
    EXPECT_FALSE(parent_->Enabled());
    fait(geste, f);
    EXPECT_EQ(rappels, attendu);
    EXPECT_TRUE(parent_->Enabled());
    EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
  }
}

// The message form's faults: a text longer than the form lost its end (a
// 12-line server error its last line), a word without blanks wider than
// the form vanished. The form grows to show the whole text, up to two
// thirds of the screen, then scrolls; a long word is broken. The text
// itself is kept as given.
TEST_F(DialoguesTest, LeMessageMontreToutSonTexte) {
  montreParent();
  std::wstring douzeLignes;
  for (int i = 1; i <= 12; ++i) {
    douzeLignes += (i > 1 ? L"\n" : L"") + std::wstring(L"ERREUR ligne ") + std::to_wstring(i);
  }
  std::wstring const mot(300, L'W');
  std::wstring longue;
  for (int i = 1; i <= 200; ++i) longue += L"Ligne " + std::to_wstring(i) + L"\n";
  struct Cas {
    char const* quoi;
    std::wstring texte;
    bool defile;  // taller than two thirds of the screen
  };
  int const plafond = vcl::Screen->Height() * 2 / 3;
  for (Cas const& c : {Cas{"12 lines", douzeLignes, false}, Cas{"a 300-character word", mot, false},
                       Cas{"200 lines", longue, true}}) {
    SCOPED_TRACE(c.quoi);
    Dialogues::Message(parent_.get(), L"Erreur de base de données", c.texte, vcl::TNotifyEvent());
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFZYLMessage>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->LblMessage->Caption(), c.texte) << "the text as given";
    EXPECT_GE(f->ClientHeight(), 214) << "the stored size is the least";
    EXPECT_LE(f->Height(), std::max(214, plafond));
    // Every line of the text within the label, which is as wide as its
    // box and as high as the text.
    vcl::TRect boite(0, 0, f->LblMessage->Width(), 0);
    vcl::TBitmap mesure;
    mesure.SetSize(1, 1);
    mesure.Canvas()->Font()->SetName(f->LblMessage->FontName());
    mesure.Canvas()->Font()->SetSize(f->LblMessage->GetFontSize());
    mesure.Canvas()->DrawText(c.texte, boite, f->LblMessage->getFormat() | vcl::DT_CALCRECT);
    EXPECT_LE(boite.Width(), f->LblMessage->Width()) << "no line wider than the label";
    EXPECT_LE(boite.Height(), f->LblMessage->Height()) << "no line below the label";
    EXPECT_LE(f->LblMessage->Left() + f->LblMessage->Width(), f->Defilement->ClientWidth());
    if (c.defile) {
      EXPECT_EQ(f->Height(), plafond);
      EXPECT_TRUE(f->Defilement->VertScrollBar()->IsScrollBarVisible()) << "the rest scrolls";
    } else {
      EXPECT_LE(f->LblMessage->Height(), f->Defilement->ClientHeight()) << "the whole text in view";
      EXPECT_FALSE(f->Defilement->VertScrollBar()->IsScrollBarVisible());
    }
    if (char const* d = std::getenv("ZYL_IHM_PNG")) {
      vcl::test::EnregistrePng(f, std::string(d) + "/message_" + std::to_string(c.texte.size()) + ".png");
    }
    f->validate();
    vcl::test::Traite();
  }
}

// The error box covered the field it named: it opens beside it, else
// centred on the form it is shown over.
TEST_F(DialoguesTest, LeMessageSOuvreAcoteDuChampQuIlNomme) {
  parent_->SetBounds(0, 50, 700, 300);
  auto* champ = new SEdit(parent_.get());
  champ->SetName(L"Ville");
  champ->SetBounds(120, 40, 150, 21);
  champ->SetParent(parent_.get());
  montreParent();
  Dialogues::Message(parent_.get(), L"Erreur", L"La ville est obligatoire.", vcl::TNotifyEvent(), champ);
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(f, nullptr);
  vcl::TPoint const coin = parent_->ClientToScreen(vcl::TPoint(champ->Left(), champ->Top()));
  vcl::TRect const r(coin.X, coin.Y, coin.X + champ->Width(), coin.Y + champ->Height());
  vcl::TRect const message = f->BoundsRect();
  bool const recouvre =
      message.Left < r.Right && r.Left < message.Right && message.Top < r.Bottom && r.Top < message.Bottom;
  EXPECT_FALSE(recouvre) << "the field stays in view";
  EXPECT_EQ(message.Left, r.Right + 8) << "on its right";
  EXPECT_EQ(message.Top, r.Top);
  f->validate();
  vcl::test::Traite();

  // A field with no room on either side: under it.
  champ->SetBounds(320, 40, 150, 21);
  Dialogues::Message(parent_.get(), L"Erreur", L"La ville est obligatoire.", vcl::TNotifyEvent(), champ);
  vcl::test::Traite();
  f = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(f, nullptr);
  vcl::TPoint const coin2 = parent_->ClientToScreen(vcl::TPoint(champ->Left(), champ->Top()));
  EXPECT_EQ(f->Top(), coin2.Y + champ->Height() + 8) << "under it";
  EXPECT_EQ(f->Left(), coin2.X);
  f->validate();
  vcl::test::Traite();

  Dialogues::Message(parent_.get(), L"Erreur", L"Une erreur inconnue est survenue.", vcl::TNotifyEvent());
  vcl::test::Traite();
  f = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(f, nullptr);
  EXPECT_NEAR(f->Left() + f->Width() / 2, parent_->Left() + parent_->Width() / 2, 1) << "centred on its owner";
  EXPECT_NEAR(f->Top() + f->Height() / 2, parent_->Top() + parent_->Height() / 2, 1);
  f->validate();
  vcl::test::Traite();
}

// Where the message opens for the field it names, on a 1024 x 768 screen.
// It was pushed back onto the screen over the field when neither side
// held it, and its text ran to the right edge. Now: beside the field when
// a side holds it, else in the taller band above or under it, shrunk to
// the band (the text then scrolls) but never below its stored size; only
// when no band holds that size, centred on its owner. Always within the
// screen, its text 8 pixels from the right edge and whole.
TEST_F(DialoguesTest, LeMessageNeCouvreJamaisLeChampQuIlNomme) {
  struct EcranRendu {
    ~EcranRendu() { vcl::Screen->SetSize(0, 0); }
  } ecranRendu;
  vcl::Screen->SetSize(1024, 768);
  parent_->SetBounds(0, 0, 1024, 768);
  auto* champ = new SEdit(parent_.get());
  champ->SetName(L"Champ");
  champ->SetParent(parent_.get());
  montreParent();
  std::wstring const court = L"La ville est obligatoire.";
  std::wstring longue;  // a form of about 470 pixels, within two thirds of the screen
  for (int i = 1; i <= 24; ++i) longue += L"CONTEXTE ligne " + std::to_wstring(i) + L"\n";
  enum Ou { Droite, Gauche, Dessous, Dessus, Centre };
  char const* const noms[] = {"right", "left", "under", "over", "centred"};
  struct Cas {
    char const* quoi;
    vcl::TRect champ;
    bool long_;
    Ou ou;
    bool reduit;  // shrunk to its band
  };
  Cas const cas[] = {
      {"small field, room on its right", {100, 100, 250, 121}, false, Droite, false},
      {"small field by the right edge", {900, 100, 1000, 121}, false, Gauche, false},
      {"wide field mid-screen", {20, 370, 1004, 391}, false, Dessous, false},
      {"wide field mid-screen, long text", {20, 330, 1004, 351}, true, Dessous, true},
      {"wide field lower, long text", {20, 420, 1004, 441}, true, Dessus, true},
      {"wide field, more room over it", {20, 500, 1004, 521}, true, Dessus, false},
      {"field along the top edge", {0, 0, 1024, 30}, true, Dessous, false},
      {"field at the bottom edge", {0, 738, 1024, 768}, true, Dessus, false},
      {"field as tall as the screen", {0, 0, 500, 768}, true, Droite, false},
      {"field as tall as the screen, on the right", {524, 0, 1024, 768}, false, Gauche, false},
      {"bands under the stored size", {0, 200, 1024, 600}, false, Centre, false},
      {"field as large as the screen", {0, 0, 1024, 768}, false, Centre, false},
  };
  vcl::TRect const ecran(0, 0, 1024, 768);
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.quoi);
    champ->SetBounds(c.champ.Left, c.champ.Top, c.champ.Width(), c.champ.Height());
    std::wstring const& texte = c.long_ ? longue : court;
    Dialogues::Message(parent_.get(), L"Erreur", texte, vcl::TNotifyEvent(), champ);
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFZYLMessage>();
    ASSERT_NE(f, nullptr);
    vcl::TPoint const coin = parent_->ClientToScreen(vcl::TPoint(champ->Left(), champ->Top()));
    vcl::TRect const r(coin.X, coin.Y, coin.X + champ->Width(), coin.Y + champ->Height());
    vcl::TRect const m = f->BoundsRect();
    bool const recouvre = m.Left < r.Right && r.Left < m.Right && m.Top < r.Bottom && r.Top < m.Bottom;
    if (c.ou != Centre) {
      EXPECT_FALSE(recouvre) << "the field stays in view";
    }
    EXPECT_TRUE(m.Left >= 0 && m.Top >= 0 && m.Right <= 1024 && m.Bottom <= 768) << "within the screen";
    EXPECT_GE(f->ClientWidth(), 430) << "at least the stored size";
    EXPECT_GE(f->ClientHeight(), 214);
    switch (c.ou) {
      case Droite: EXPECT_EQ(m.Left, r.Right + 8); break;
      case Gauche: EXPECT_EQ(m.Right, r.Left - 8); break;
      case Dessous: EXPECT_EQ(m.Top, r.Bottom + 8); break;
      case Dessus: EXPECT_EQ(m.Bottom, r.Top - 8); break;
      case Centre:
        EXPECT_NEAR(m.Left + m.Width() / 2, 512, 1) << "centred on its owner";
        EXPECT_NEAR(m.Top + m.Height() / 2, 384, 1);
        break;
    }
    if (c.ou == Dessous || c.ou == Dessus) {
      EXPECT_EQ(m.Left, std::clamp(r.Left, 0, 1024 - m.Width())) << "from the field's left, on the screen";
    } else if (c.ou != Centre) {
      EXPECT_EQ(m.Top, std::clamp(r.Top, 0, 768 - m.Height())) << "from the field's top, on the screen";
    }
    // The text: 8 pixels from the right edge of its box, whole within the
    // label, scrolling when the form was shrunk.
    EXPECT_EQ(f->LblMessage->Left() + f->LblMessage->Width(), f->Defilement->ClientWidth() - 8);
    vcl::TRect boite(0, 0, f->LblMessage->Width(), 0);
    vcl::TBitmap mesure;
    mesure.SetSize(1, 1);
    mesure.Canvas()->Font()->SetName(f->LblMessage->FontName());
    mesure.Canvas()->Font()->SetSize(f->LblMessage->GetFontSize());
    mesure.Canvas()->DrawText(texte, boite, f->LblMessage->getFormat() | vcl::DT_CALCRECT);
    EXPECT_LE(boite.Width(), f->LblMessage->Width());
    EXPECT_LE(boite.Height(), f->LblMessage->Height());
    EXPECT_EQ(f->Defilement->VertScrollBar()->IsScrollBarVisible(), c.reduit) << "the rest scrolls";
    if (c.reduit) {
      EXPECT_EQ(c.ou == Dessous ? ecran.Bottom - m.Bottom : m.Top, 0) << "the whole band";
    }
    if (char const* d = std::getenv("ZYL_IHM_PNG")) {
      std::cout << c.quoi << " | field (" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom
                << ") | " << noms[c.ou] << " | message (" << m.Left << ", " << m.Top << ", " << m.Right << ", "
                << m.Bottom << ")" << (recouvre ? " over the field" : "") << " | text right margin "
                << f->Defilement->ClientWidth() - f->LblMessage->Left() - f->LblMessage->Width()
                << (c.reduit ? " | scrolls" : "") << "\n";
      vcl::test::EnregistrePng(f, std::string(d) + "/message_" + std::to_string(&c - cas) + ".png");
    }
    f->validate();
    vcl::test::Traite();
  }
}

TEST_F(DialoguesTest, MessageSansParentBloqueEtNAppelleRien) {
  vcl::test::RepondeurFiches repondeur;
  repondeur.Puis(vcl::test::CliqueSur(L"OK"));
  std::wostringstream texte;
  texte << L"Envoi " << 3 << L" terminé";
  Dialogues::Message(L"Info", texte);
  EXPECT_EQ(repondeur.Vues(), 1);
  EXPECT_THAT(repondeur.Noms(), ::testing::ElementsAre(L"FZYLMessage"));
  vcl::test::Traite();
}

TEST_F(DialoguesTest, SansPersonnePourRepondreUnMessageModalRevientAussitot) {
  ASSERT_TRUE(vcl::IsHeadless());
  ASSERT_FALSE(vcl::HasFormHook());
  Dialogues::Message(L"Erreur", L"Connexion perdue");
  EXPECT_TRUE(journal.contient(L"INFO Erreur : Connexion perdue (fermée sans réponse : OK)"));
  vcl::test::Traite();
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
}

TEST_F(DialoguesTest, QuestionUnSeulRappelParFermeture) {
  montreParent();
  for (auto [geste, oui] : {std::pair{Geste::Entree, true}, std::pair{Geste::Echap, false},
                            std::pair{Geste::Non, false}, std::pair{Geste::Glyphe, false},
                            std::pair{Geste::OK, true}}) {
    SCOPED_TRACE(static_cast<int>(geste));
    int nbOui = 0, nbNon = 0;
    bool parentActif = false;
    Dialogues::Question(parent_.get(), L"Suppression", L"Supprimer la note ?",
                        vcl::TNotifyEvent::Of([&](vcl::TObject*) {
                          ++nbOui;
                          parentActif = parent_->Enabled();
                        }),
                        vcl::TNotifyEvent::Of([&](vcl::TObject*) {
                          ++nbNon;
                          parentActif = parent_->Enabled();
                        }),
                        L"oui", L"non");
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFQuestion>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Oui->Caption(), L"oui");
    EXPECT_EQ(f->Non->Caption(), L"non");
    if (geste == Geste::OK) {
      vcl::test::Clic(f->Oui, 10, 8);
      vcl::test::Traite();
    } else {
      fait(geste, f);
    }
    EXPECT_EQ(nbOui, oui ? 1 : 0);
    EXPECT_EQ(nbNon, oui ? 0 : 1);
    EXPECT_TRUE(parentActif);
    EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
  }
}

TEST_F(DialoguesTest, SaisieEchapValideAnnulerEtGlypheNAppellentRien) {
  montreParent();
  struct Cas {
    Geste geste;
    std::wstring initial, tape;
    int rappels;
    std::wstring recu;
  };
  for (Cas const& c : {Cas{Geste::Echap, L"abc", L"d", 1, L"abcd"}, Cas{Geste::Entree, L"", L"", 1, L""},
                       Cas{Geste::OK, L"", L"xy", 1, L"xy"}, Cas{Geste::Annuler, L"abc", L"", 0, L""},
                       Cas{Geste::Glyphe, L"abc", L"z", 0, L""}}) {
    SCOPED_TRACE(static_cast<int>(c.geste));
    int rappels = 0;
    std::wstring recu;
    Dialogues::Saisie(parent_.get(), L"Référence", L"Nouvelle référence :",
                      zyl::ihm::RappelTexte::Of([&](std::wstring const& t) {
                        ++rappels;
                        recu = t;
                      }),
                      c.initial, 10);
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFSaisie>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Saisie->Visible());
    EXPECT_FALSE(f->Reponses->Visible());
    EXPECT_EQ(f->Saisie->Text(), c.initial);
    EXPECT_EQ(f->Saisie->MaxLength(), 10);
    EXPECT_EQ(f->Cancel->Caption(), L"Annuler");
    if (!c.tape.empty()) {
      f->Saisie->SetText(f->Saisie->Text() + c.tape);
    }
    fait(c.geste, f);
    EXPECT_EQ(rappels, c.rappels);
    EXPECT_EQ(recu, c.recu);
    EXPECT_TRUE(parent_->Enabled());
  }
}

// The caller of an entry learnt nothing of an entry closed without its
// text, and could not act on it (the note form kept its saved note for a
// second save): closed by Annuler or the glyph, it runs its cancel
// callback once, after the parent is enabled again; validated, never. An
// initial text longer than the limit is cut to it.
TEST_F(DialoguesTest, SaisieAnnuleeAppelleSonRappelDAnnulation) {
  montreParent();
  for (auto [geste, annulee] : {std::pair{Geste::Annuler, true}, std::pair{Geste::Glyphe, true},
                                std::pair{Geste::OK, false}, std::pair{Geste::Echap, false}}) {
    SCOPED_TRACE(static_cast<int>(geste));
    int textes = 0;
    int annulations = 0;
    bool parentActif = false;
    Dialogues::Saisie(parent_.get(), L"Nouvelle adresse", L"Libellé :",
                      zyl::ihm::RappelTexte::Of([&](std::wstring const&) { ++textes; }), L"Quai principal", 4,
                      vcl::TNotifyEvent::Of([&](vcl::TObject*) {
                        ++annulations;
                        parentActif = parent_->Enabled();
                      }));
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFSaisie>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Saisie->Text(), L"Quai");
    fait(geste, f);
    EXPECT_EQ(textes, annulee ? 0 : 1);
    EXPECT_EQ(annulations, annulee ? 1 : 0);
    EXPECT_EQ(parentActif, annulee);
    EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
  }
}

// A text callback that tells a failure over the same parent: closing the
// entry enabled the parent again under the message, which took clicks
// while it was open. The parent stays disabled until the message closes
// too.
TEST_F(DialoguesTest, LeParentResteInactifSousLeMessageDuRappel) {
  montreParent();
  Dialogues::Saisie(parent_.get(), L"Nouvelle adresse", L"Libellé :",
                    zyl::ihm::RappelTexte::Of([&](std::wstring const&) {
                      Dialogues::Message(parent_.get(), L"Erreur", L"L'adresse n'a pas été ajoutée.",
                                         vcl::TNotifyEvent());
                    }),
                    L"Quai", 50);
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFSaisie>();
  ASSERT_NE(f, nullptr);
  fait(Geste::OK, f);
  auto* m = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(zyl::test::derniere<TFSaisie>(), nullptr);
  EXPECT_FALSE(parent_->Enabled()) << "under the message";
  fait(Geste::OK, m);
  EXPECT_TRUE(parent_->Enabled());
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
}

TEST_F(DialoguesTest, UneLongueurEnormeNeDevientPasNegative) {
  Dialogues::Saisie(nullptr, L"T", L"L", zyl::ihm::RappelTexte(), L"", 1ull << 40);
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFSaisie>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Saisie->MaxLength(), 65535);
  f->cancel();
  vcl::test::Traite();
}

TEST_F(DialoguesTest, SaisieChainePropositionsDansLOrdre) {
  std::wstring recu;
  Dialogues::SaisieChaine(nullptr, L"Pays", L"Pays :",
                          zyl::ihm::RappelTexte::Of([&](std::wstring const& t) { recu = t; }),
                          {L"Suisse", L"Belgique", L"France"}, L"Fr");
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFSaisie>();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Saisie->Visible());
  EXPECT_TRUE(f->Reponses->Visible());
  std::vector<std::wstring> items;
  for (int i = 0; i < f->Reponses->GetItems()->Count(); ++i) items.push_back(f->Reponses->GetItems()->Strings(i));
  EXPECT_THAT(items, ::testing::ElementsAre(L"Belgique", L"France", L"Suisse"));
  f->Reponses->SetText(L"Belgique");
  f->validate();
  vcl::test::Traite();
  EXPECT_EQ(recu, L"Belgique");

  Dialogues::SaisieChaine(nullptr, L"Pays", L"Pays :", zyl::ihm::RappelTexte(), {}, L"");
  vcl::test::Traite();
  f = zyl::test::derniere<TFSaisie>();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Saisie->Visible());
  EXPECT_FALSE(f->Reponses->Visible());
  EXPECT_EQ(f->Saisie->MaxLength(), 65535);
  f->validate();
  vcl::test::Traite();
}

TEST_F(DialoguesTest, ImagesUnSeulModule) {
  auto* a = zyl::ihm::images::get();
  EXPECT_EQ(zyl::ihm::images::get(), a);
  EXPECT_EQ(a->MsgBox()->Count(), 3);
  EXPECT_EQ(a->MsgBox()->Width(), 32);
  zyl::ihm::images::release();
  EXPECT_EQ(zyl::ihm::images::get()->MsgBox()->Count(), 3);
  zyl::ihm::images::release();
}

}  // namespace
