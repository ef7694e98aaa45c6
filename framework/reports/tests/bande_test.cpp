// Bands: their shapes (order, search, moves), their settings and the
// services they give their shapes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/etats/bande.h"

namespace {

using namespace zyl::etats;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// Records the messages of a subject.
class Ecoute : public zyl::observateur {
 public:
  // Message is const in the interface, so the recorded texts are mutable.
  void Message(zyl::MsgObs const& m) const override { textes.push_back(m.texte); }
  void Avancement(int) override {}
  void Annule() override {}
  mutable std::vector<std::wstring> textes;
};

// Shapes are kept in ascending Z: basse (Z 1) comes before haute (Z 3). Haute covers 0 to 10 mm
// and basse 5 to 15 mm, being 10 mm squares.
TEST(Bande, OrdreZEtRechercheParPoint) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  Fixed* haute = ajoute<Fixed>(b, L"haute", 0, 0);
  Fixed* basse = ajoute<Fixed>(b, L"basse", 5, 5);
  haute->setZ(3);
  basse->setZ(1);
  EXPECT_EQ(b.Forme(0), basse);
  EXPECT_EQ(b.Forme(1), haute);
  // Both cover (7, 7): the one drawn last wins; an edge still counts.
  EXPECT_EQ(b.ChercheForme(7, 7), haute);
  EXPECT_EQ(b.ChercheForme(15, 15), basse);
  EXPECT_EQ(b.ChercheForme(15.1, 15), nullptr);

  // Z does not go below 0: from 1 to 0, then stays 0.
  b.MonteForme(basse);
  EXPECT_EQ(basse->Z(), 0);
  b.MonteForme(basse);
  EXPECT_EQ(basse->Z(), 0);
  haute->Up();
  haute->Up();
  haute->Up();
  EXPECT_EQ(b.Forme(1), haute);  // not re-sorted yet
  // DescendForme re-sorts the band, so the Z that haute gained through Up now puts it first.
  b.DescendForme(basse);
  EXPECT_EQ(b.Forme(0), haute);
}

// NomsFormes orders names by code unit, so "A" comes before "a". A name search is case-sensitive,
// and the page footer finds another band's shapes only through its master band (index 0 here).
TEST(Bande, RechercheParNom) {
  EtatTest rapport;
  bande& detail = rapport.AjouteBandeNormale(L"Bande0");
  bande& pied = rapport.AjouteBandeNormale(L"Bande1");
  pied.setType(bande::PiedPage);
  Fixed* b = ajoute<Fixed>(detail, L"b");
  ajoute<Fixed>(detail, L"A");
  ajoute<ObjText>(detail, L"a");
  Fixed* propre = ajoute<Fixed>(pied, L"propre");

  EXPECT_EQ(detail.NomsFormes(), (std::vector<std::wstring>{L"A", L"a", L"b"}));
  EXPECT_EQ(detail.ChercheForme(L"b"), b);
  EXPECT_EQ(detail.ChercheForme(L"B"), nullptr);
  EXPECT_EQ(pied.FormByName(L"b"), nullptr);
  pied.setMasterBand(0);
  EXPECT_EQ(pied.FormByName(L"b"), b);
  EXPECT_EQ(pied.FormByName(L"propre"), propre);
  // Of the master's shapes, only the ObjText "a" is offered as a link, and neither Fixed shape is.
  EXPECT_EQ(pied.LiensPossibles(), std::vector<std::wstring>{L"a"});
  // A master outside the list is an error once the band's own shapes are
  // searched; no master finds nothing.
  for (int maitre : {5, -2}) {
    pied.setMasterBand(maitre);
    EXPECT_THROW(pied.FormByName(L"b"), std::out_of_range) << maitre;
    EXPECT_EQ(pied.FormByName(L"propre"), propre);
  }
  pied.setMasterBand(-1);
  EXPECT_EQ(pied.FormByName(L"b"), nullptr);
}

// A normal band keeps group header and footer but no master (it stays -1). The page header keeps a
// master but no groups.
TEST(Bande, ReglagesSelonLaSorte) {
  EtatTest rapport;
  bande& normale = rapport.AjouteBandeNormale(L"Bande0");
  normale.setMasterBand(2);
  normale.setGroupHeader(1);
  normale.setGroupFooter(2);
  EXPECT_EQ(normale.getMasterBand(), -1);
  EXPECT_EQ(normale.getGroupHeader(), 1);
  EXPECT_EQ(normale.getGroupFooter(), 2);

  bande& entete = rapport.getBandeEntete();
  entete.setGroupHeader(1);
  entete.setGroupFooter(1);
  entete.setMasterBand(0);
  EXPECT_EQ(entete.getGroupHeader(), -1);
  EXPECT_EQ(entete.getGroupFooter(), -1);
  EXPECT_EQ(entete.getMasterBand(), 0);
}

// The listener subscribed to the band receives what the ObjText builds from its two fixed parts,
// "un" and "deux".
TEST(Bande, AjoutEtRetraitDeFormes) {
  EtatTest rapport;
  Ecoute ecoute;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  b.abonne(&ecoute);
  ObjText* texte = ajoute<ObjText>(b, L"texte");
  texte->ReadLine(L"#un#;#deux#");
  texte->getString();
  EXPECT_EQ(ecoute.textes, std::vector<std::wstring>{L"undeux"});

  std::unique_ptr<forme> rendue = b.SupprimeForme(texte);
  ASSERT_EQ(rendue.get(), texte);
  EXPECT_EQ(b.NbrFormes(), 0);
  // Once removed, the shape no longer reaches the band's listener, so nothing is added.
  texte->getString();
  EXPECT_EQ(ecoute.textes.size(), 1u);

  // Removing a shape that is not in the band hands back nothing.
  Fixed etrangere(nullptr, L"x");
  EXPECT_EQ(b.SupprimeForme(&etrangere), nullptr);
}

TEST(Bande, DecalageDesFormes) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  Fixed* f = ajoute<Fixed>(b, L"f", 1, 2);
  // From (1, 2) mm, that is (10, 20) tenths: 20 + 10.5 is expected as 30 tenths and 10 - 5 as 5.
  b.DecaleOrdonneesFormes(1.05);
  b.DecaleAbscissesFormes(-0.5);
  EXPECT_EQ(f->getGaucheEnDixiemeDeMM(), 5);
  EXPECT_EQ(f->getHautEnDixiemeDeMM(), 30);
}

TEST(Bande, CompteurParLaChaineDesMaitres) {
  EtatTest rapport;
  bande& detail = rapport.AjouteBandeNormale(L"Bande0");
  bande& groupe = rapport.AjouteBandeNormale(L"Bande1");
  bande& pied = rapport.AjouteBandeNormale(L"Bande2");
  groupe.setType(bande::EntetePage);
  pied.setType(bande::PiedPage);
  detail.setCompteur(7);
  groupe.setCompteur(3);
  pied.setCompteur(1);
  Counter* compteur = ajoute<Counter>(pied, L"compteur");
  // Without a master, the counter shows its own band's count.
  EXPECT_EQ(compteur->getString(), L"1");
  groupe.setMasterBand(0);
  pied.setMasterBand(1);
  // The chain pied → groupe → detail gives detail's count, 7.
  EXPECT_EQ(compteur->getString(), L"7");
  // A chain that comes back on itself stops before the first band met twice.
  groupe.setMasterBand(2);
  EXPECT_EQ(pied.getCompteur(), 3);
}

}  // namespace
