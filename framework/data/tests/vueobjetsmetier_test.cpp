// The row set over business objects in memory: one object a row, read by
// field name only.
#include "zyl/metier/VueObjetsMetier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zyl/test/Soutien.h"
#include "zyl/metier/Objet.h"

namespace {

using zyl::Variant;
using zyl::metier::VueObjetsMetier;
using Objets = std::vector<boost::shared_ptr<zyl::metier::Objet>>;

// An in-memory business object with the fields cle and nom, whose label and type name are
// "client".
class Client : public zyl::metier::Objet {
 public:
  Client(int cle, std::wstring const& nom) : Objet(boost::shared_ptr<zyl::bd::Sgbd>(), false) {
    set(L"cle", Variant(cle));
    set(L"nom", Variant(nom));
  }
  std::wstring Label() const override { return L"client"; }
  std::wstring NomType() const override { return L"client"; }
};

// The keys are out of order (7, 3, 9), so a traversal shows the objects' order rather than the key
// order.
Objets troisClients() {
  return {boost::shared_ptr<zyl::metier::Objet>(new Client(7, L"Alpha")),
          boost::shared_ptr<zyl::metier::Objet>(new Client(3, L"Bêta")),
          boost::shared_ptr<zyl::metier::Objet>(new Client(9, L"Gamma"))};
}

// Asks for "CLE" although the field is set as "cle". The tests that use it pass, so lookup by
// field name here does not depend on case.
std::wstring cleCourante(VueObjetsMetier const& vue) { return vue.ValeurColonne(L"CLE").Chaine(); }

class VueObjetsMetierTest : public ::testing::Test {
 protected:
  zyl::test::JournalDeTest journal;
};

TEST_F(VueObjetsMetierTest, VisiteLesObjetsDansLOrdreSansColonnes) {
  VueObjetsMetier const vue(troisClients());
  EXPECT_EQ(vue.NombreLignes(), 3);
  EXPECT_EQ(vue.NombreColonnes(), 0);
  std::vector<std::wstring> cles;
  for (vue.Premier(); !vue.EstFini(); vue.Suivant()) cles.push_back(vue.ValeurColonne(L"cle").Chaine());
  EXPECT_THAT(cles, ::testing::ElementsAre(L"7", L"3", L"9"));
  vue.Premier();
  EXPECT_EQ(vue.ValeurColonne(L"nom").Chaine(), L"Alpha");
  // This view has no columns. Name, index and size queries give empty, null or 0, and fields can
  // only be read by name.
  EXPECT_FALSE(vue.ColonneExiste(L"cle"));
  EXPECT_EQ(vue.NomColonne(0), L"");
  EXPECT_EQ(vue.ValeurColonne(0).TypeReel(), Variant::tNul);
  EXPECT_EQ(vue.TailleColonne(0), 0);
  EXPECT_EQ(vue.TailleColonne(L"cle"), 0);
}

TEST_F(VueObjetsMetierTest, LaPositionResteDansSesBornes) {
  VueObjetsMetier const vue(troisClients());
  // Moving back from the first object keeps the view on it. Moving forward past the end keeps it
  // at the end, and one step back from there reaches the last object.
  vue.Precedent();  // on the first object
  EXPECT_EQ(cleCourante(vue), L"7");
  vue.DeplaceSur(2);
  vue.Suivant();
  vue.Suivant();  // past the end it stays there
  EXPECT_TRUE(vue.EstFini());
  vue.Precedent();
  EXPECT_EQ(cleCourante(vue), L"9");

  struct Cas {
    int ligne;
    bool fini;
    std::wstring cle;
  };
  // Moving to 3, to 4 or to -1 all give the end, where the key reads as empty text.
  for (auto const& c : std::vector<Cas>{{0, false, L"7"}, {1, false, L"3"}, {3, true, L""}, {4, true, L""},
                                        {-1, true, L""}}) {
    vue.DeplaceSur(c.ligne);
    EXPECT_EQ(vue.EstFini(), c.fini) << c.ligne;
    EXPECT_EQ(cleCourante(vue), c.cle) << c.ligne;
  }
}

TEST_F(VueObjetsMetierTest, ApresLaFinLaValeurEstNulleSansRienEcrire) {
  VueObjetsMetier const vue(troisClients());
  vue.DeplaceSur(3);
  auto const avant = journal.lignes().size();
  // Past the end, the value is null and nothing is logged. On an object that lacks the field, the
  // value is null and the object logs an information line.
  EXPECT_EQ(vue.ValeurColonne(L"cle").TypeReel(), Variant::tNul);
  EXPECT_EQ(journal.lignes().size(), avant);
  // On an object without the field: null, and the object's information line.
  vue.Premier();
  EXPECT_EQ(vue.ValeurColonne(L"ville").TypeReel(), Variant::tNul);
  EXPECT_TRUE(journal.contient(L"INFO ville n'a pas été trouvé"));
}

TEST_F(VueObjetsMetierTest, UnSeulObjetOuAucun) {
  VueObjetsMetier const vide;
  // With no object, every move leaves the view at the end.
  EXPECT_TRUE(vide.EstFini());
  EXPECT_EQ(vide.NombreLignes(), 0);
  vide.Suivant();
  vide.Precedent();
  EXPECT_TRUE(vide.EstFini());

  boost::shared_ptr<zyl::metier::Objet> const client(new Client(5, L"Seul"));
  // Holds the same shared object, not a copy of its fields.
  VueObjetsMetier const un(client);
  EXPECT_EQ(un.NombreLignes(), 1);
  EXPECT_EQ(cleCourante(un), L"5");
  // The object is shared: the view sees its later changes.
  client->set(L"nom", Variant(L"Changé"));
  EXPECT_EQ(un.ValeurColonne(L"nom").Chaine(), L"Changé");
}

}  // namespace
