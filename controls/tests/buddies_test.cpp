// A label and the control it follows detach from each other whichever of
// the two is destroyed first, so that neither keeps a dangling pointer.
// Also run under AddressSanitizer.
#include <gtest/gtest.h>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

using Compagnons = AvecFiche;

TEST_F(Compagnons, DestroyingTheLabelFirstLeavesTheControlClean) {
  auto* bouton = place(new SButton(fiche_.get()), 100, 40, 121, 21);
  auto* l = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  auto* l2 = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  l->SetBuddy(bouton);
  l2->SetBuddy(bouton);
  l2->SetBuddyPos(bpBelow);
  montre();
  delete l;
  // The control moves and hides: only the remaining label hears it.
  bouton->SetBounds(10, 10, 121, 21);
  EXPECT_EQ(l2->Left(), 10);
  bouton->Hide();
  EXPECT_FALSE(l2->Visible());
  delete l2;
  bouton->Show();
  bouton->SetLeft(50);
  test::Traite();
}

TEST_F(Compagnons, DestroyingTheControlFirstLeavesTheLabelClean) {
  auto* bouton = place(new SButton(fiche_.get()), 100, 40, 121, 21);
  auto* l = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  l->SetBuddy(bouton);
  montre();
  delete bouton;
  EXPECT_EQ(l->Buddy(), nullptr);
  // Its text changes and it takes another buddy without touching the old.
  l->SetCaption(L"Ville");
  auto* autre = place(new SButton(fiche_.get()), 100, 100, 75, 21);
  l->SetBuddy(autre);
  EXPECT_EQ(l->Left(), 45);
  test::Traite();
}

// A label placed inside the panel it follows goes with it.
TEST_F(Compagnons, ALabelInsideItsBuddyGoesWithIt) {
  auto* panneau = place(new SPanel(fiche_.get()), 10, 10, 200, 100);
  auto* l = place(new SLabel(fiche_.get()), 5, 5, 50, 12, panneau);
  l->SetBuddy(panneau);
  l->SetBuddyPos(bpBelow);
  auto* dehors = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  dehors->SetBuddy(panneau);
  montre();
  delete panneau;
  EXPECT_EQ(dehors->Buddy(), nullptr);
  test::Traite();
}

// The owner frees everything, the last created first.
TEST_F(Compagnons, TheOwnerFreesBothInEitherOrder) {
  auto* l = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  auto* bouton = place(new SButton(fiche_.get()), 100, 40, 121, 21);
  auto* l2 = place(new SLabel(fiche_.get()), 0, 0, 50, 12);
  l->SetBuddy(bouton);
  l2->SetBuddy(bouton);
  montre();
  fiche_.reset();
  test::Traite();
}

}  // namespace
