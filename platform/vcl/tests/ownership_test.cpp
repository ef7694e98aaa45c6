// Ownership and freeing: owners and parents free what they hold (the last
// first), a freed control leaves every list, a control may free itself or
// its parent inside its own handler, and a form closed with caFree is freed
// once its handlers have returned. Also run under AddressSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sondes.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/forms/Menus.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"

namespace vcl {
namespace {

std::vector<std::string>* detruits = nullptr;

template <class Base>
class Trace : public Base {
 public:
  Trace(TComponent* owner, std::string nom) : Base(owner), nom_(std::move(nom)) {}
  ~Trace() override {
    if (detruits != nullptr) detruits->push_back(nom_);
  }

 private:
  std::string nom_;
};

class Propriete : public test::TestVcl {
 protected:
  void SetUp() override { detruits = &ordre_; }
  void TearDown() override {
    test::SortDesFenetres();
    test::TestVcl::TearDown();
    detruits = nullptr;
  }
  std::vector<std::string> ordre_;
};

TEST_F(Propriete, OwnersAndParentsFreeWhatTheyHoldTheLastFirst) {
  auto* fiche = new Trace<TForm>(nullptr, "fiche");
  auto* panneau = new Trace<TPanel>(fiche, "panneau");
  panneau->SetParent(fiche);
  auto* a = new Trace<TLabel>(fiche, "a");
  a->SetParent(panneau);
  auto* b = new Trace<TButton>(fiche, "b");
  b->SetParent(panneau);
  auto* c = new Trace<TButton>(fiche, "c");
  c->SetParent(panneau);
  new Trace<TPopupMenu>(fiche, "menu");
  ASSERT_EQ(fiche->ComponentCount(), 5);

  // A control freed first leaves its owner's and its parent's lists.
  delete b;
  EXPECT_EQ(panneau->ControlCount(), 2);
  EXPECT_EQ(fiche->ComponentCount(), 4);
  EXPECT_EQ(fiche->FindComponent(L"b"), nullptr);

  fiche->Free();
  // (Each name is noted as its destruction starts.) The form frees its
  // children, the panel its own, the last in index order first (windowed
  // controls come after graphic ones), then the owner frees what is left.
  EXPECT_EQ(ordre_, (std::vector<std::string>{"b", "fiche", "panneau", "c", "a", "menu"}));
}

TEST_F(Propriete, AControlMayFreeItsParentInItsOwnClick) {
  // A "[Masquer]" link frees the message panel that holds it.
  auto fiche = std::make_unique<TForm>(nullptr);
  fiche->SetBounds(10, 10, 300, 200);
  auto* panneau = new Trace<TPanel>(fiche.get(), "panneau");
  panneau->SetBounds(10, 10, 200, 100);
  panneau->SetParent(fiche.get());
  auto* lien = new Trace<TLabel>(fiche.get(), "lien");
  lien->SetCaption(L"[Masquer]");
  lien->SetBounds(10, 10, 80, 20);
  lien->SetParent(panneau);
  bool apres = false;
  lien->OnClick = TNotifyEvent::Of([&](TObject*) { delete panneau; });
  lien->OnMouseUp = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int, int) { apres = true; });
  fiche->Show();
  test::Traite();
  test::Clic(lien, 5, 5);
  test::Traite();
  EXPECT_EQ(ordre_, (std::vector<std::string>{"panneau", "lien"}));
  EXPECT_FALSE(apres);  // the dispatch stopped with the control
  EXPECT_EQ(fiche->ControlCount(), 0);
  // The form goes on working.
  auto* bouton = new TButton(fiche.get());
  bool clique = false;
  bouton->OnClick = TNotifyEvent::Of([&](TObject*) { clique = true; });
  bouton->SetParent(fiche.get());
  test::Traite();
  test::Clic(bouton, 5, 5);
  EXPECT_TRUE(clique);
}

TEST_F(Propriete, AWindowedControlMayFreeItselfInItsOwnMouseHandlers) {
  auto fiche = std::make_unique<TForm>(nullptr);
  fiche->SetBounds(10, 10, 300, 200);
  auto* bouton = new Trace<TButton>(fiche.get(), "bouton");
  bouton->SetParent(fiche.get());
  bouton->OnMouseDown = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int, int) { delete bouton; });
  fiche->Show();
  test::Traite();
  test::Clic(bouton, 5, 5);  // press frees it; the release finds nothing
  test::Traite();
  EXPECT_EQ(ordre_, (std::vector<std::string>{"bouton"}));
  // A control freed while it holds the capture and the pointer.
  auto* autre = new TButton(fiche.get());
  autre->SetParent(fiche.get());
  test::Traite();
  test::Enfonce(autre, 5, 5);
  EXPECT_TRUE(autre->MouseCapture());
  delete autre;
  test::Relache(fiche.get(), 5, 5);
  test::Deplace(fiche.get(), 100, 100);
  test::Traite();
}

TEST_F(Propriete, AFormClosedWithCaFreeIsFreedOnceItsHandlerReturned) {
  auto* fiche = new Trace<TForm>(nullptr, "fiche");
  fiche->SetBounds(10, 10, 300, 200);
  int destructions = 0;
  fiche->OnDestroy = TNotifyEvent::Of([&](TObject*) { ++destructions; });
  fiche->OnClose = TCloseEvent::Of([](TObject*, TCloseAction& a) { a = caFree; });
  auto* bouton = new TButton(fiche);
  bouton->SetParent(fiche);
  bool toujoursLa = false;
  bouton->OnClick = TNotifyEvent::Of([&](TObject*) {
    fiche->Close();
    // Still whole until the handler returned.
    Application->ProcessMessages();
    toujoursLa = fiche->Caption().empty() && destructions == 0;
  });
  const int avant = Screen->FormCount();
  fiche->Show();
  test::Traite();
  test::Clic(bouton, 5, 5);
  EXPECT_TRUE(toujoursLa);
  test::Traite();
  EXPECT_EQ(ordre_, (std::vector<std::string>{"fiche"}));
  EXPECT_EQ(destructions, 1);
  EXPECT_EQ(Screen->FormCount(), avant - 1);
}

TEST_F(Propriete, FreedFormsHearOnDestroyWhileWhole) {
  // A form owning another form: the owned one hears its OnDestroy first,
  // while both are whole.
  auto* principale = new Trace<TForm>(nullptr, "principale");
  auto* fille = new Trace<TForm>(principale, "fille");
  std::vector<std::string> vus;
  fille->OnDestroy = TNotifyEvent::Of([&](TObject*) { vus.push_back("fille:" + std::to_string(principale->ComponentCount())); });
  principale->OnDestroy = TNotifyEvent::Of([&](TObject*) { vus.push_back("principale"); });
  principale->Free();
  EXPECT_EQ(vus, (std::vector<std::string>{"principale", "fille:1"}));
  EXPECT_EQ(ordre_, (std::vector<std::string>{"principale", "fille"}));
}

TEST_F(Propriete, ReleaseWaitsForTheModalLoopOfItsOwnHandler) {
  auto* fiche = new Trace<TForm>(nullptr, "fiche");
  fiche->SetBounds(10, 10, 300, 200);
  auto* bouton = new TButton(fiche);
  bouton->SetParent(fiche);
  fiche->Show();
  test::Traite();
  bool pendantModal = false;
  bouton->OnClick = TNotifyEvent::Of([&](TObject*) {
    TForm dialogue(nullptr);
    dialogue.OnShow = TNotifyEvent::Of([&](TObject*) {
      fiche->Release();
      Application->ProcessMessages();
      pendantModal = ordre_.empty();
      dialogue.SetModalResult(mrOk);
    });
    dialogue.ShowModal();
    // The form is still here after the nested loop.
    fiche->SetCaption(L"encore là");
  });
  test::Clic(bouton, 5, 5);
  test::Traite();
  EXPECT_TRUE(pendantModal);
  EXPECT_EQ(ordre_, (std::vector<std::string>{"fiche"}));
}

}  // namespace
}  // namespace vcl
