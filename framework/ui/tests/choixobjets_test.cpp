// The choice dialogs: one business object, a subset of texts, the login
// with its masked password, and what each hands back.
#include <gmock/gmock.h>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/checklistbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"
#include "zyl/ihm/DialoguesChoix.h"

namespace {

namespace dialogues = zyl::ihm::dialogues;
using zyl::ObjetsMetier;

// A business object with no database, whose key "cle" is set at construction and whose label is
// its name, so two of them can share a label.
class ClientChoisi : public zyl::metier::Objet {
 public:
  ClientChoisi(int cle, std::wstring nom) : Objet(boost::shared_ptr<zyl::bd::Sgbd>(), false), nom_(std::move(nom)) {
    set(L"cle", zyl::Variant(cle));
  }
  std::wstring Label() const override { return nom_; }
  std::wstring NomType() const override { return L"client"; }

 private:
  std::wstring nom_;
};

class ChoixObjets : public zyl::test::AvecFiches {};

// Types into a painted edit of the form, then answers on.
vcl::test::Reponse ecrit(std::wstring const& nom, std::wstring const& texte, vcl::test::Reponse ensuite) {
  // Finds the edit by name, sets its text, then passes the same form on to the next answer, so
  // several fields can be filled before closing.
  return [=](vcl::TCustomForm* f) {
    auto* edit = vcl::test::Trouve<SEdit>(f, nom);
    ASSERT_NE(edit, nullptr);
    edit->SetText(texte);
    ensuite(f);
  };
}

TEST_F(ChoixObjets, ObjetChoisiParSaPosition) {
  montreParent();
  // Both objects are labelled "Dupont", so only the chosen index can tell which one comes back.
  ObjetsMetier objets{boost::shared_ptr<zyl::metier::Objet>(new ClientChoisi(1, L"Dupont")),
                      boost::shared_ptr<zyl::metier::Objet>(new ClientChoisi(2, L"Dupont"))};
  boost::shared_ptr<zyl::metier::Objet> recu;
  int rappels = 0;
  dialogues::choixObjetMetier(parent_.get(), objets, L"Client", L"Client :",
                              zyl::ihm::RappelObjet::Of([&](boost::shared_ptr<zyl::metier::Objet> const& o) {
                                ++rappels;
                                recu = o;
                              }));
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFDlgObjetMetier>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Titre->Caption(), L"Essai - Client");
  EXPECT_EQ(f->SLabel1->Caption(), L"Client :");
  EXPECT_EQ(f->Liste->GetItems()->Count(), 2);
  EXPECT_EQ(f->Liste->GetItemIndex(), -1);
  // Nothing is selected (index -1), so Valider keeps the form open and calls nothing.
  clique(f->Valider);
  EXPECT_TRUE(f->Visible()) << "validated with nothing chosen: stays open";
  EXPECT_EQ(rappels, 0);
  EXPECT_FALSE(parent_->Enabled());
  f->Liste->SetItemIndex(1);
  clique(f->Valider);
  EXPECT_EQ(rappels, 1);
  // Index 1 returns the second object itself, not the first one with the same label.
  EXPECT_EQ(recu, objets[1]);
  EXPECT_TRUE(parent_->Enabled());
  recu.reset();
  // With the local copy dropped, a count of 1 means only the vector still holds the object.
  EXPECT_EQ(objets[0].use_count(), 1) << "the list's holders are freed with the form";
}

TEST_F(ChoixObjets, AnnulerNeRappelleJamais) {
  montreParent();
  int rappels = 0;
  ObjetsMetier objets{boost::shared_ptr<zyl::metier::Objet>(new ClientChoisi(1, L"A"))};
  for (bool glyphe : {false, true}) {
    dialogues::choixObjetMetier(parent_.get(), objets, L"T", L"L",
                                zyl::ihm::RappelObjet::Of([&](auto const&) { ++rappels; }));
    // The arguments are: the texts to list, the ones checked at first, the callback, objects and a
    // text passed through.
    dialogues::selChaines(parent_.get(), {L"a"}, {L"a"},
                          zyl::ihm::RappelSelection::Of([&](auto const&, auto const&, auto const&) { ++rappels; }),
                          objets, L"t");
    vcl::test::Traite();
    // Each open dialog is found and closed, first by Annuler and then by the glyph.
    for (vcl::TCustomForm* f : std::vector<vcl::TCustomForm*>{zyl::test::derniere<TFDlgObjetMetier>(), zyl::test::derniere<TFSelChaines>()}) {
      ASSERT_NE(f, nullptr);
      clique(glyphe ? vcl::test::Trouve<vcl::TControl>(f, L"BnClose")
                    : vcl::test::Trouve<vcl::TControl>(f, L"Annuler"));
    }
  }
  EXPECT_EQ(rappels, 0);
  EXPECT_TRUE(parent_->Enabled());
}

TEST_F(ChoixObjets, SelectionDeTextes) {
  ObjetsMetier objets{boost::shared_ptr<zyl::metier::Objet>(new ClientChoisi(1, L"A"))};
  std::set<std::wstring> recus{L"pas encore"};
  ObjetsMetier objetsRecus;
  std::wstring texteRecu;
  auto rappel = zyl::ihm::RappelSelection::Of(
      [&](std::set<std::wstring> const& s, ObjetsMetier const& o, std::wstring const& t) {
        recus = s;
        objetsRecus = o;
        texteRecu = t;
      });
  // The list comes out sorted. "absent", which is not among the texts, is ignored, and "cle" stays
  // unchecked.
  dialogues::selChaines(nullptr, {L"nom", L"cle", L"ville"}, {L"ville", L"absent", L"nom"}, rappel, objets,
                        L"export.csv");
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFSelChaines>();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Titre->Caption(), L"Essai - Choix des champs à exporter");
  std::vector<std::wstring> items;
  std::vector<bool> coches;
  for (int i = 0; i < f->Champs->GetItems()->Count(); ++i) {
    items.push_back(f->Champs->GetItems()->Strings(i));
    coches.push_back(f->Champs->GetChecked(i));
  }
  EXPECT_THAT(items, ::testing::ElementsAre(L"cle", L"nom", L"ville"));
  EXPECT_THAT(coches, ::testing::ElementsAre(false, true, true));
  // Index 2 is "ville" after sorting, so only "nom" stays checked.
  f->Champs->SetChecked(2, false);
  clique(f->Valider);
  EXPECT_THAT(recus, ::testing::ElementsAre(L"nom"));
  // The objects and the text come back unchanged along with the checked set.
  EXPECT_EQ(objetsRecus, objets);
  EXPECT_EQ(texteRecu, L"export.csv");

  // With nothing checked and no objects, Valider still calls back, with empty sets.
  dialogues::selChaines(nullptr, {L"nom"}, {}, rappel, {}, L"");
  vcl::test::Traite();
  f = zyl::test::derniere<TFSelChaines>();
  ASSERT_NE(f, nullptr);
  clique(f->Valider);
  EXPECT_TRUE(recus.empty());
  EXPECT_TRUE(objetsRecus.empty());
}

TEST_F(ChoixObjets, IdentificationValideeOuAnnulee) {
  vcl::test::RepondeurFiches repondeur;
  // One queued answer per form shown, used in order: cancel, close glyph, fill and validate, then
  // empty both fields and click Valider.
  repondeur.Puis(annule())
      .Puis(vcl::test::CliqueSur(L"BnClose"))
      .Puis(ecrit(L"login", L"martin", ecrit(L"motDePasse", L"s3cret", valide())))
      .Puis(ecrit(L"login", L"", ecrit(L"motDePasse", L"", vcl::test::CliqueSur(L"Valider"))));
  std::wstring login = L"dupont", motDePasse = L"ancien";
  for (int i = 0; i < 2; ++i) {
    // The first two calls, cancel and glyph, return false and leave both strings as they were.
    EXPECT_FALSE(dialogues::identification(login, motDePasse));
    EXPECT_EQ(login, L"dupont");
    EXPECT_EQ(motDePasse, L"ancien");
  }
  EXPECT_TRUE(dialogues::identification(login, motDePasse));
  EXPECT_EQ(login, L"martin");
  EXPECT_EQ(motDePasse, L"s3cret");
  // Empty fields still validate and overwrite both strings.
  EXPECT_TRUE(dialogues::identification(login, motDePasse));
  EXPECT_EQ(login, L"");
  EXPECT_EQ(motDePasse, L"");
  EXPECT_TRUE(repondeur.Epuise());
  vcl::test::Traite();
}

TEST_F(ChoixObjets, SansPersonnePourRepondreLIdentificationEchoue) {
  std::wstring login = L"dupont", motDePasse = L"x";
  // With no answer queued, the modal form closes at once as Annuler; it returns false and logs its
  // title.
  EXPECT_FALSE(dialogues::identification(login, motDePasse));
  EXPECT_EQ(login, L"dupont");
  EXPECT_TRUE(journal.contient(L"INFO Essai - Identification (fermée sans réponse : Annuler)"));
  vcl::test::Traite();
}

TEST_F(ChoixObjets, LeMotDePasseNeSeVoitPas) {
  // The form is built directly, to look at its password field alone.
  auto* f = new TFIdentification();
  f->Show();
  f->motDePasse->SetText(L"WWWWWW");
  vcl::test::Traite();
  // Wide letters are captured first, then narrow ones; identical pictures mean only masks are
  // drawn.
  const QImage larges = vcl::test::Capture(f->motDePasse);
  vcl::test::EnregistrePng(f, ::testing::TempDir() + "identification.png");
  f->motDePasse->SetText(L"iiiiii");
  vcl::test::Traite();
  const QImage etroites = vcl::test::Capture(f->motDePasse);
  EXPECT_EQ(f->motDePasse->PasswordChar(), L'*');
  EXPECT_EQ(larges, etroites) << "six characters show as the same six marks";
  f->motDePasse->SetText(L"");
  vcl::test::Traite();
  // The empty field looks different, so the six marks really are painted.
  EXPECT_NE(vcl::test::Capture(f->motDePasse), larges) << "the marks are drawn";
  f->cancel();
  vcl::test::Traite();
}

}  // namespace
