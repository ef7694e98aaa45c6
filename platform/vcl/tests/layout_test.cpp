// Layout of children: alignment order and margins, the rest for alClient,
// anchors when the parent is resized, and a container's AutoSize.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Fixture.h"

namespace vcl {
namespace {

using test::TestVcl;

class Layout : public TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<TForm>(nullptr);
    fiche_->SetBounds(0, 0, 400, 300);
  }
  TPanel* panneau(TWinControl* parent, const std::wstring& nom, TAlign align, int w, int h) {
    auto* p = new TPanel(fiche_.get());
    p->SetName(nom);
    p->SetBounds(0, 0, w, h);
    p->SetAlign(align);
    if (parent != nullptr) p->SetParent(parent);
    return p;
  }
  std::unique_ptr<TForm> fiche_;
};

TEST_F(Layout, TopAlignedPanelsStackInTheOrderTheyArrive) {
  // The module column: each panel gets its margins and alTop before its
  // parent, in the order b, c, a (their keys sorted); it must read b, c, a.
  TPanel* menu = panneau(fiche_.get(), L"Menu", alLeft, 170, 0);
  std::vector<TPanel*> places;
  for (const wchar_t* nom : {L"b", L"c", L"a"}) {
    TPanel* p = panneau(nullptr, nom, alNone, 100, 40);
    p->SetAlignWithMargins(true);
    p->Margins()->SetLeft(10);
    p->Margins()->SetRight(10);
    p->Margins()->SetTop(15);
    p->SetAlign(alTop);
    p->SetParent(menu);
    places.push_back(p);
  }
  struct Attendu {
    TRect bornes;
  };
  // Top margin 15, bottom margin 3 (the default), height 40.
  const Attendu attendus[] = {{{10, 15, 160, 55}}, {{10, 73, 160, 113}}, {{10, 131, 160, 171}}};
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(places[i]->BoundsRect(), attendus[i].bornes) << "panneau " << i;
  }
  // A later layout keeps the order (stacked by Top).
  menu->SetWidth(200);
  EXPECT_EQ(places[0]->Top(), 15);
  EXPECT_EQ(places[2]->Top(), 131);
  EXPECT_EQ(places[2]->Width(), 180);
  // Moving one above the others changes the order.
  places[2]->SetTop(0);
  EXPECT_EQ(places[2]->Top(), 15);
  EXPECT_EQ(places[0]->Top(), 73);
}

TEST_F(Layout, EachSideTakesItsShareAndClientFillsTheRest) {
  struct Cas {
    const wchar_t* nom;
    TAlign align;
    int w, h;
    bool marges;
    TRect attendu;
  };
  const Cas cas[] = {
      {L"Haut", alTop, 50, 30, false, {0, 0, 400, 30}},
      {L"Bas", alBottom, 50, 20, true, {3, 277, 397, 297}},
      {L"Gauche", alLeft, 60, 10, false, {0, 30, 60, 274}},
      {L"Droite", alRight, 40, 10, false, {360, 30, 400, 274}},
      {L"Reste", alClient, 10, 10, true, {63, 33, 357, 271}},
  };
  std::vector<TPanel*> enfants;
  for (const Cas& c : cas) {
    TPanel* p = panneau(nullptr, c.nom, alNone, c.w, c.h);
    p->SetAlignWithMargins(c.marges);
    p->SetAlign(c.align);
    p->SetParent(fiche_.get());
    enfants.push_back(p);
  }
  for (std::size_t i = 0; i < enfants.size(); ++i) {
    EXPECT_EQ(enfants[i]->BoundsRect(), cas[i].attendu) << std::wstring(cas[i].nom).size();
  }
  // A hidden control takes no room.
  enfants[0]->Hide();
  EXPECT_EQ(enfants[2]->Top(), 0);
  EXPECT_EQ(enfants[4]->BoundsRect(), TRect(63, 3, 357, 271));
}

TEST_F(Layout, AnchorsFollowTheParentsRightEdge) {
  struct Cas {
    TAnchors ancres;
    TRect avant;
    TRect apres;  // the parent grows by 100 x 50
  };
  const Cas cas[] = {
      {{akLeft, akTop}, {100, 20, 150, 40}, {100, 20, 150, 40}},
      {{akRight, akTop}, {100, 20, 150, 40}, {200, 20, 250, 40}},
      {{akLeft, akTop, akRight}, {100, 20, 150, 40}, {100, 20, 250, 40}},
      {{akLeft, akBottom}, {100, 20, 150, 40}, {100, 70, 150, 90}},
      {{akLeft, akTop, akRight, akBottom}, {100, 20, 150, 40}, {100, 20, 250, 90}},
  };
  for (const Cas& c : cas) {
    TPanel* conteneur = panneau(fiche_.get(), L"", alNone, 300, 200);
    TPanel* p = panneau(nullptr, L"", alNone, 10, 10);
    p->SetParent(conteneur);
    p->SetBoundsRect(c.avant);
    p->SetAnchors(c.ancres);
    conteneur->SetBounds(0, 0, 400, 250);
    EXPECT_EQ(p->BoundsRect(), c.apres);
    // Back to the first size, back to the first place.
    conteneur->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(p->BoundsRect(), c.avant);
    delete conteneur;
  }
}

TEST_F(Layout, AutoSizeFitsTheVisibleChildren) {
  TPanel* boite = panneau(fiche_.get(), L"Boite", alNone, 150, 10);
  boite->SetAutoSize(true);
  TPanel* a = panneau(nullptr, L"A", alTop, 10, 20);
  a->SetAlignWithMargins(true);
  a->SetParent(boite);
  TPanel* b = panneau(nullptr, L"B", alTop, 10, 30);
  b->SetAlignWithMargins(true);
  b->SetParent(boite);
  // Top-aligned children decide the height only.
  EXPECT_EQ(boite->Height(), 20 + 6 + 30 + 6);
  EXPECT_EQ(boite->Width(), 150);
  // Rolled up: the box shrinks to what stays visible, and grows back.
  b->Hide();
  EXPECT_EQ(boite->Height(), 26);
  b->Show();
  EXPECT_EQ(boite->Height(), 62);
  // A height set by code is fitted again.
  boite->SetHeight(5);
  EXPECT_EQ(boite->Height(), 62);
  // A child without alignment decides both directions.
  TPanel* libre = panneau(fiche_.get(), L"Libre", alNone, 10, 10);
  libre->SetAutoSize(true);
  TPanel* c = panneau(nullptr, L"C", alNone, 50, 40);
  c->SetParent(libre);
  c->SetBounds(10, 5, 50, 40);
  EXPECT_EQ(libre->Width(), 60);
  EXPECT_EQ(libre->Height(), 45);
  // Without visible children the size stays.
  c->Hide();
  EXPECT_EQ(libre->Width(), 60);
}

TEST_F(Layout, GraphicControlsAlignLikeWindowedOnes) {
  auto* image = new TImage(fiche_.get());
  image->SetBounds(0, 0, 24, 24);
  image->SetAlign(alRight);
  image->SetParent(fiche_.get());
  EXPECT_EQ(image->BoundsRect(), TRect(376, 0, 400, 300));
  fiche_->SetWidth(500);
  EXPECT_EQ(image->Left(), 476);
}

TEST_F(Layout, ResizeAndMoveMessagesFollowSetBounds) {
  struct Sonde : TPanel {
    using TPanel::TPanel;
    std::vector<UINT> messages;
    int redimensionnements = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == zylwin::WM_SIZE || m.Msg == zylwin::WM_MOVE) messages.push_back(m.Msg);
      TPanel::WndProc(m);
    }
    void Resize() override {
      ++redimensionnements;
      TPanel::Resize();
    }
  };
  auto* s = new Sonde(fiche_.get());
  s->SetParent(fiche_.get());
  s->messages.clear();
  s->redimensionnements = 0;
  s->SetBounds(5, 5, 185, 41);  // moved only
  s->SetBounds(5, 5, 100, 41);  // resized only
  s->SetBounds(5, 5, 100, 41);  // nothing
  EXPECT_EQ(s->messages, (std::vector<UINT>{zylwin::WM_MOVE, zylwin::WM_SIZE}));
  EXPECT_EQ(s->redimensionnements, 1);
}

}  // namespace
}  // namespace vcl
