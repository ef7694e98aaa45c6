// The list helpers: items carrying business objects and texts, their
// holders freed with the list, look-ups by key and id, the objects read
// back, and a report printing the listed objects through the row view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "hurnet/listbox.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Fixture.h"
#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/etat.h"
#include "zyl/ihm/Listes.h"
#include "zyl/test/JournalDeTest.h"

namespace {

using zyl::ObjetsMetier;
using zyl::Variant;
using zyl::WrapperTObject;

// Counts its live instances, so a test sees every holder freed.
class Client : public zyl::metier::Objet {
 public:
  // The key is always set, but the id only when it is not negative, so client(8, -1, ...) has no
  // id field at all for IndexOfId to match; the name is kept both as a field and for Label().
  Client(int cle, int id, std::wstring nom) : Objet(boost::shared_ptr<zyl::bd::Sgbd>(), false), nom_(std::move(nom)) {
    set(L"cle", Variant(cle));
    if (id >= 0) set(L"id", Variant(id));
    set(L"nom", Variant(nom_));
    ++vivants;
  }
  ~Client() override { --vivants; }
  std::wstring Label() const override { return nom_; }
  std::wstring NomType() const override { return L"client"; }
  // Each constructor adds one and each destructor takes one away. TearDown expects 0 after
  // emptying the list, so a holder the list never freed shows up there.
  static inline int vivants = 0;

 private:
  std::wstring nom_;
};

// Returns a boost pointer owning a new Client, the element type of ObjetsMetier. The tests compare
// these pointers with what the list holds to see a shared object rather than a copy.
boost::shared_ptr<zyl::metier::Objet> client(int cle, int id, std::wstring const& nom) {
  return boost::shared_ptr<zyl::metier::Objet>(new Client(cle, id, nom));
}

// A holder of another kind than those of the list helpers.
class Etranger : public vcl::TObject {};

class Listes : public vcl::test::TestVcl {
 protected:
  // VideListe runs before the count check so the holders a test left in the list are freed first.
  // The base TearDown comes last, after the list is empty.
  void TearDown() override {
    zyl::VideListe(&liste);
    EXPECT_EQ(Client::vivants, 0);
    vcl::test::TestVcl::TearDown();
  }
  // Reads every item text in list order, so a whole list can be compared at once.
  std::vector<std::wstring> textes() const {
    std::vector<std::wstring> t;
    for (int i = 0; i < liste.Count(); ++i) t.push_back(liste.Strings(i));
    return t;
  }
  zyl::test::JournalDeTest journal;
  vcl::TStringList liste;
};

TEST_F(Listes, AjouteDesObjetsEnUneMiseAJourApresLesItemsPresents) {
  liste.Add(L"déjà là");
  int changements = 0;
  // Counts change notifications. A single one for three added objects shows that AjouteListe wraps
  // its adds in one update.
  liste.OnChange = vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++changements; });
  ObjetsMetier objets{client(1, 10, L"Alpha"), client(2, 20, L"Alpha"), client(3, 30, L"Gamma")};
  zyl::AjouteListe(&liste, objets);
  EXPECT_EQ(changements, 1);
  // Cleared before the checks, since the lambda captures a local by reference and must not be
  // called afterwards.
  liste.OnChange = nullptr;
  EXPECT_THAT(textes(), ::testing::ElementsAre(L"déjà là", L"Alpha", L"Alpha", L"Gamma"));
  EXPECT_EQ(liste.Objects(0), nullptr);
  for (int i = 1; i < 4; ++i) {
    auto* h = dynamic_cast<WrapperTObject<zyl::metier::Objet>*>(liste.Objects(i));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->objet(), objets[static_cast<std::size_t>(i - 1)]) << "a shared reference, not a copy";
  }
  // Two owners: the test's vector and the holder the list keeps for item 1.
  EXPECT_EQ(objets[0].use_count(), 2);
}

TEST_F(Listes, PairesEtTextes) {
  zyl::AjouteListe(&liste, std::vector<std::pair<std::wstring, std::wstring>>{{L"Un", L"1"}, {L"Deux", L"2"}});
  zyl::AjouteListe(&liste, std::vector<std::wstring>{L"z", L"a"});
  // Taken from a std::set, the texts arrive in sorted order, a before z, unlike the vector added
  // just above.
  zyl::AjouteListe(&liste, std::set<std::wstring>{L"z", L"a"});
  EXPECT_THAT(textes(), ::testing::ElementsAre(L"Un", L"Deux", L"z", L"a", L"a", L"z"));
  auto* h = dynamic_cast<WrapperTObject<std::wstring>*>(liste.Objects(1));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*h->objet(), L"2");
  EXPECT_EQ(liste.Objects(2), nullptr);
  EXPECT_EQ(zyl::IndiceCle(&liste, 1), -1) << "text holders are no business objects";
  EXPECT_EQ(zyl::IndexOfId(&liste, 1), -1);
}

TEST_F(Listes, VideListeLibereChaqueHolderEtSautLesItemsSansObjet) {
  auto gardee = client(5, 5, L"Gardé");
  zyl::AjouteListe(&liste, ObjetsMetier{gardee, client(6, 6, L"Libre")});
  liste.Add(L"sans objet");
  liste.AddObject(L"autre", new Etranger);
  EXPECT_EQ(Client::vivants, 2);
  zyl::VideListe(&liste);
  EXPECT_EQ(liste.Count(), 0);
  EXPECT_EQ(Client::vivants, 1) << "the list's reference is dropped";
  // Back from 2 to 1: once the list's holder is freed, only the test's own pointer owns the
  // object.
  EXPECT_EQ(gardee.use_count(), 1);
  // A list holding only items with no object must still be cleared.
  liste.Add(L"rien");
  zyl::VideListe(&liste);
  EXPECT_EQ(liste.Count(), 0);
}

TEST_F(Listes, IndiceCleEtIndexOfIdPassentLesAutresItems) {
  liste.Add(L"7");
  liste.AddObject(L"étranger", new Etranger);
  zyl::AjouteListe(&liste, std::vector<std::pair<std::wstring, std::wstring>>{{L"paire", L"7"}});
  zyl::AjouteListe(&liste, ObjetsMetier{client(3, 7, L"7"), client(7, 3, L"3"), client(8, -1, L"sans id"),
                                        client(7, 70, L"doublon")});
  struct Cas {
    int valeur, cle, id;
  };
  // Items: 0 text "7", 1 foreign, 2 pair "7", 3 key 3 id 7, 4 key 7 id 3, 5 key 8 no id, 6 key 7
  // id 70. So 7 gives key 4 (the first, not 6) and id 3; 3 gives key 3 and id 4; 70 is found only
  // as id 6; 8 is found only as key 5; 99 is in neither. Items 0 to 2 never match.
  for (Cas c : {Cas{7, 4, 3}, Cas{3, 3, 4}, Cas{70, -1, 6}, Cas{8, 5, -1}, Cas{99, -1, -1}}) {
    EXPECT_EQ(zyl::IndiceCle(&liste, c.valeur), c.cle) << c.valeur;
    EXPECT_EQ(zyl::IndexOfId(&liste, c.valeur), c.id) << c.valeur;
  }
  vcl::TStringList vide;
  EXPECT_EQ(zyl::IndiceCle(&vide, 0), -1);
  EXPECT_FALSE(journal.contient(L"INFO id n'a pas été trouvé")) << "no field is asked for blindly";
}

TEST_F(Listes, ExtraitListeGardeLesPositions) {
  ObjetsMetier sortie{client(1, 1, L"ancien"), client(2, 2, L"ancien"), client(3, 3, L"ancien")};
  // The output is cleared first, so an empty list leaves none of the three old entries.
  zyl::ExtraitListe(&liste, sortie);
  EXPECT_TRUE(sortie.empty());
  auto a = client(1, 1, L"A");
  zyl::AjouteListe(&liste, ObjetsMetier{a});
  liste.Add(L"sans objet");
  liste.AddObject(L"étranger", new Etranger);
  // One entry per item at that item's index. Items with no holder or a foreign one give a null
  // pointer, so the positions line up with the list.
  zyl::ExtraitListe(&liste, sortie);
  ASSERT_EQ(sortie.size(), 3u);
  EXPECT_EQ(sortie[0], a);
  EXPECT_FALSE(sortie[1]);
  EXPECT_FALSE(sortie[2]);
}

TEST_F(Listes, ObjetsSelectionnesSimpleEtMultiple) {
  SListBox boite(nullptr);
  auto a = client(1, 1, L"A"), b = client(2, 2, L"B"), c = client(3, 3, L"C");
  zyl::AjouteListe(boite.GetItems(), ObjetsMetier{a, b, c});
  boite.GetItems()->AddObject(L"étranger", new Etranger);
  boite.SetItemIndex(1);
  ObjetsMetier choisis{c};
  // In single selection only the item index counts, and b is appended after the c already there.
  zyl::ListeObjetsSelectionnes(choisis, &boite);
  EXPECT_THAT(choisis, ::testing::ElementsAre(c, b)) << "appended after what was there";

  boite.SetMultiSelect(true);
  boite.SelectAll();
  choisis.clear();
  zyl::ListeObjetsSelectionnes(choisis, &boite);
  EXPECT_THAT(choisis, ::testing::ElementsAre(a, b, c)) << "the foreign item is skipped";
  // The box's items are emptied here because TearDown only empties liste.
  zyl::VideListe(boite.GetItems());
}

TEST_F(Listes, LaVueParcourtLesLignes) {
  // A view built without a list has no rows and is finished from the start.
  zyl::ihm::VueObjetsMetierTStrings const sansListe;
  EXPECT_EQ(sansListe.NombreLignes(), 0);
  EXPECT_TRUE(sansListe.EstFini());

  zyl::AjouteListe(&liste, ObjetsMetier{client(1, 1, L"A"), client(2, 2, L"B"), client(3, 3, L"C")});
  liste.AddObject(L"étranger", new Etranger);
  zyl::ihm::VueObjetsMetierTStrings const vue(&liste);
  EXPECT_EQ(vue.NombreLignes(), 4);
  std::vector<std::wstring> noms;
  // Premier and Suivant move the cursor even on a const view, so position is state of the view
  // itself.
  for (vue.Premier(); !vue.EstFini(); vue.Suivant()) noms.push_back(vue.ValeurColonne(L"nom").Chaine());
  EXPECT_THAT(noms, ::testing::ElementsAre(L"A", L"B", L"C", L"")) << "the foreign item reads as null";
  // Past the last row a value reads null, and Suivant leaves the position at 4, the row count.
  EXPECT_EQ(vue.ValeurColonne(L"nom").TypeReel(), Variant::tNul);
  vue.Suivant();
  EXPECT_EQ(vue.Position(), 4);
  vue.DeplaceSur(1);
  // An out-of-range move is ignored, so the cursor stays on 1.
  vue.DeplaceSur(5);
  EXPECT_EQ(vue.Position(), 1);
  vue.Precedent();
  // Precedent stops at 0 rather than going below it.
  vue.Precedent();
  EXPECT_EQ(vue.Position(), 0);
  // The view exposes no columns even though ValeurColonne(L"nom") returns values.
  EXPECT_FALSE(vue.ColonneExiste(L"nom"));
  EXPECT_EQ(vue.NombreColonnes(), 0);
}

// A report that prints nothing itself: drawn onto the recording surface.
class EtatListe : public zyl::etats::etat {
 public:
  // Imprime does nothing, so the report only draws through Affiche.
  EtatListe() : etat(L"", nullptr) {}
  void Imprime(std::wstring const&) const override {}
};

TEST_F(Listes, UnEtatImprimeLesObjetsDeLaListe) {
  zyl::AjouteListe(&liste, ObjetsMetier{client(1, 1, L"Alpha"), client(2, 2, L"Bêta"), client(3, 3, L"Gamma")});
  EtatListe rapport;
  zyl::etats::bande& b = rapport.AjouteBandeNormale(L"Lignes");
  b.setHauteurEnMM(10);
  auto t = std::make_unique<zyl::etats::ObjText>(&b, L"nom");
  t->ReadLine(L"nom");
  b.AjouteForme(std::move(t));
  // The view gives one row per list item, so the 10 mm band with its "nom" text repeats once per
  // object.
  rapport.SetVue(boost::make_shared<zyl::ihm::VueObjetsMetierTStrings>(&liste));
  zyl::etats::EcranEnregistreur ecran(210, 297);
  rapport.Affiche(ecran);
  std::vector<std::wstring> dessines;
  // Only text-drawing calls are kept; their order is the row order.
  for (auto const& a : ecran.Appels(L"TraceTexteEnMM")) dessines.push_back(a.texte);
  EXPECT_THAT(dessines, ::testing::ElementsAre(L"Alpha", L"Bêta", L"Gamma"));
}

}  // namespace
