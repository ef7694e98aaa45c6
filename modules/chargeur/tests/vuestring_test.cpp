// The one-text view: one row, one column, the text whatever the column
// asked, a cursor that never moves.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "zyl/etat/VueString.h"

namespace {

using zyl::etat::VueString;

struct CasVueString {
  std::wstring texte;
};

class VueStringTest : public ::testing::TestWithParam<CasVueString> {};

TEST_P(VueStringTest, UneLigneUneColonneLeTexteQuoiQuOnDemande) {
  std::wstring const texte = GetParam().texte;
  std::unique_ptr<zyl::bd::Vue> const vue = std::make_unique<VueString>(texte);
  EXPECT_EQ(vue->NombreColonnes(), 1);
  EXPECT_EQ(vue->NombreLignes(), 1);
  for (int colonne : {0, 1, -1, 1000}) {
    EXPECT_EQ(vue->NomColonne(colonne), L"") << colonne;
    EXPECT_TRUE(vue->ValeurColonne(colonne).EstChaine()) << colonne;
    EXPECT_EQ(vue->ValeurColonne(colonne).Chaine(), texte) << colonne;
  }
  for (std::wstring const nom : {L"", L"texte", L"colonne qui n'existe pas"}) {
    EXPECT_TRUE(vue->ColonneExiste(nom)) << nom;
    EXPECT_EQ(vue->ValeurColonne(nom).Chaine(), texte) << nom;
  }
  // The usual reading loop reads nothing: the view is finished at once,
  // and no move changes what it answers.
  vue->Premier();
  EXPECT_TRUE(vue->EstFini());
  vue->Suivant();
  vue->Suivant();
  vue->Precedent();
  vue->DeplaceSur(5);
  EXPECT_TRUE(vue->EstFini());
  EXPECT_EQ(vue->ValeurColonne(0).Chaine(), texte);
  auto const& concrete = static_cast<VueString const&>(*vue);
  EXPECT_EQ(concrete.TailleColonne(0), 0);
  EXPECT_EQ(concrete.TailleColonne(L"texte"), 0);
}

INSTANTIATE_TEST_SUITE_P(Textes, VueStringTest,
                         ::testing::Values(CasVueString{L""}, CasVueString{L"Journal du 14/12"},
                                           CasVueString{L"Ligne 1\nLigne 2 — « é » €"}));

}  // namespace
