// The message, question and entry dialogs: which way of closing runs which
// callback, the text handed back, the proposals, and the modal message with
// nobody to answer.
#include <gmock/gmock.h>

#include <QtCore/Qt>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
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
