// The table shape: its query on the default connection of a real server,
// the lines and rules it draws whatever its box, hostile key values, the
// design-mode grid, its columns and its keys.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/make_shared.hpp>

#include "Soutien.h"
#include "zyl/bd/Bdd.h"
#include "zyl/etats/Tableau.h"
#include "zyl/params/paramxml.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace {

using namespace zyl::etats;
using zyl::Variant;
using zyl::bd::Bdd;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// The rows a row band's table sees, and the table itself.
class TableauSurLaBase : public zyl::test::AvecBase<TableauSurLaBase> {
 protected:
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    std::string sql =
        "CREATE TABLE colis_t (idlv integer, ref varchar, poids numeric(10,3));"
        "CREATE TABLE lignes_t (cle varchar, texte varchar);"
        "INSERT INTO lignes_t VALUES ('A''1', 'premier'), ('A''1', 'second'), ('A', 'autre'), ('1', 'autre');"
        "INSERT INTO colis_t VALUES (7, 'AUTRE', 1)";
    for (int i = 1; i <= 12; ++i) sql += ", (42, 'R" + std::to_string(100 + i) + "', " + std::to_string(i) + ".5)";
    base().connecte().execute(sql + ";");
  }
  void SetUp() override {
    sgbd_->Connecte(L"tableau_test");
    Bdd::InitBD(sgbd_, L"essai");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // A table at (0, 10) mm in a box of 100 x 20 mm, for a report whose
  // current row has this id.
  Tableau* tableau(Variant const& id) {
    rapport_.SetVue(zyl::test::vue({L"id"}, {{id}}));
    rapport_.vuePremier();
    auto* t = ajoute<Tableau>(bande_, L"t" + std::to_wstring(bande_.NbrFormes()), 0, 10);
    t->setTailleEnMM(100, 20);
    return t;
  }

  zyl::test::Installation installation_;
  boost::shared_ptr<zyl::bd::Sgbd> sgbd_ = zyl::test::creePostgres(base());
  EtatTest rapport_;
  bande& bande_ = rapport_.AjouteBandeNormale(L"Bande0");
};

std::vector<double> ordonnees(EcranEnregistreur const& e, std::wstring const& operation, std::size_t indice) {
  std::vector<double> y;
  for (auto const& a : e.Appels(operation)) y.push_back(a.nombres.at(indice));
  return y;
}

// Twelve rows of 5 mm under the header: thirteen lines, 65 mm of rules,
// although the box is 20 mm high.
TEST_F(TableauSurLaBase, DouzeLignesSousLEnteteQuelleQueSoitLaBoite) {
  Tableau* t = tableau(Variant(42));
  t->SetNomTableEsclave(L"colis_t");
  t->SetChampCle(L"idlv");
  t->AjouteColonne(L"ref", L"Référence", L"ref", 30);
  t->AjouteColonne(L"poids", L"Poids", L"poids", 20);
  t->SetCouleurBordure(128);

  EcranEnregistreur e(210, 297);
  t->Draw(e);
  std::vector<std::wstring> refs;
  auto const textes = e.Appels(L"TraceTexteEnMM");
  ASSERT_EQ(textes.size(), 26u);
  for (std::size_t i = 0; i < textes.size(); i += 2) refs.push_back(textes[i].texte);
  EXPECT_EQ(refs.front(), L"Référence");
  std::sort(refs.begin() + 1, refs.end());
  EXPECT_EQ(refs[1], L"R101");
  EXPECT_EQ(refs[12], L"R112");
  // Each cell: 1 mm from its left edge, its width less that, a line high.
  EXPECT_EQ(textes[1].Description(), L"p1 o0 TraceTexteEnMM(31,10,19,5,\"Poids\",0,0)");
  std::vector<double> lignes;
  for (std::size_t i = 0; i < textes.size(); i += 2) lignes.push_back(textes[i].nombres[1]);
  EXPECT_EQ(lignes, (std::vector<double>{10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70}));

  std::vector<std::wstring> regles;
  for (auto const& a : e.Appels(L"LigneEnMM")) regles.push_back(a.Description());
  ASSERT_EQ(regles.size(), 3u + 14u);
  EXPECT_EQ(regles[0], L"p1 o0 LigneEnMM(0,10,0,75)");
  EXPECT_EQ(regles[1], L"p1 o0 LigneEnMM(30,10,30,75)");
  EXPECT_EQ(regles[2], L"p1 o0 LigneEnMM(50,10,50,75)");
  EXPECT_EQ(regles[3], L"p1 o0 LigneEnMM(0,10,50,10)");
  EXPECT_EQ(regles.back(), L"p1 o0 LigneEnMM(0,75,50,75)");
  // The rules in the border colour, the header in its font, the rows in
  // theirs.
  EXPECT_EQ(e.Descriptions().at(0), L"p1 o0 ChangeCouleurTrace(128)");
  EXPECT_EQ(e.Appels(L"ChangePolice").size(), 2u);
}

// A text key is a quoted literal: "A'1" finds its two rows, nothing else,
// and breaks no statement.
TEST_F(TableauSurLaBase, UneCleTexteEstUnLitteral) {
  Tableau* t = tableau(Variant(L"A'1"));
  t->SetNomTableEsclave(L"lignes_t");
  t->SetChampCle(L"cle");
  t->AjouteColonne(L"texte", L"Texte", L"texte", 40);
  EcranEnregistreur e(210, 297);
  t->Draw(e);
  std::vector<std::wstring> lus;
  for (auto const& a : e.Appels(L"TraceTexteEnMM")) lus.push_back(a.texte);
  std::sort(lus.begin(), lus.end());
  EXPECT_EQ(lus, (std::vector<std::wstring>{L"Texte", L"premier", L"second"}));

  // A key that would end the statement is only a value that finds nothing.
  Tableau* hostile = tableau(Variant(L"1' OR '1'='1"));
  hostile->SetNomTableEsclave(L"lignes_t");
  hostile->SetChampCle(L"cle");
  hostile->AjouteColonne(L"texte", L"Texte", L"texte", 40);
  EcranEnregistreur h(210, 297);
  hostile->Draw(h);
  EXPECT_EQ(h.Appels(L"TraceTexteEnMM").size(), 1u);
}

// The default connection receives the statement as the table builds it;
// no row draws the header line in a frame of one line.
TEST_F(TableauSurLaBase, RequeteSurLaConnexionParDefaut) {
  auto enregistreur = boost::make_shared<zyl::test::SgbdEnregistreur>(L"enregistreur");
  Bdd::InitBD(enregistreur, L"enregistreur");
  Bdd::ChangeDefaut(L"enregistreur");
  Tableau* t = tableau(Variant(42));
  t->SetNomTableEsclave(L"colis");
  t->SetChampCle(L"idlv");
  t->AjouteColonne(L"ref", L"Réf.", L"ref", 30);
  t->AjouteColonne(L"poids", L"Poids", L"poids", 20);
  EcranEnregistreur e(210, 297);
  t->Draw(e);
  EXPECT_EQ(enregistreur->journal(), std::vector<std::wstring>{L"SELECT ref,poids FROM colis WHERE idlv = 42;"});
  EXPECT_EQ(e.Appels(L"TraceTexteEnMM").size(), 2u);
  std::vector<std::wstring> regles;
  for (auto const& a : e.Appels(L"LigneEnMM")) regles.push_back(a.Description());
  EXPECT_EQ(regles, (std::vector<std::wstring>{
                        L"p1 o0 LigneEnMM(0,10,0,15)", L"p1 o0 LigneEnMM(30,10,30,15)",
                        L"p1 o0 LigneEnMM(50,10,50,15)", L"p1 o0 LigneEnMM(0,10,50,10)",
                        L"p1 o0 LigneEnMM(0,15,50,15)"}));

  // Without columns: "SELECT  FROM", no text, one vertical rule.
  enregistreur->oublie();
  Tableau* vide = tableau(Variant(7));
  vide->SetNomTableEsclave(L"colis");
  vide->SetChampCle(L"idlv");
  EcranEnregistreur v(210, 297);
  vide->Draw(v);
  EXPECT_EQ(enregistreur->journal(), std::vector<std::wstring>{L"SELECT  FROM colis WHERE idlv = 7;"});
  EXPECT_TRUE(v.Appels(L"TraceTexteEnMM").empty());
  EXPECT_EQ(v.Appels(L"LigneEnMM").at(0).Description(), L"p1 o0 LigneEnMM(0,10,0,15)");
  Bdd::ChangeDefaut(L"essai");
}

// In design mode the box is filled with lines repeating the headers, one
// step at least 1 mm, so a line height from a file under 1 mm still ends.
TEST(Tableau, GrilleEnModeConception) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  auto* t = ajoute<Tableau>(b, L"t", 2.5, 0);
  t->setTailleEnMM(60, 30);
  t->AjouteColonne(L"ref", L"Réf.", L"ref", 30);
  t->AjouteColonne(L"poids", L"Poids", L"poids", 20);
  EcranEnregistreur e(210, 297);
  t->Draw(e);
  EXPECT_EQ(ordonnees(e, L"TraceTexteEnMM", 1), (std::vector<double>{0, 0, 5, 5, 10, 10, 15, 15, 20, 20, 25, 25}));
  EXPECT_EQ(e.Appels(L"TraceTexteEnMM").at(0).Description(), L"p1 o0 TraceTexteEnMM(3,0,29,5,\"Réf.\",0,0)");
  EXPECT_EQ(e.Appels(L"TraceTexteEnMM").at(3).Description(), L"p1 o0 TraceTexteEnMM(33,5,19,5,\"Poids\",0,0)");
  std::vector<std::wstring> regles;
  for (auto const& a : e.Appels(L"LigneEnMM")) regles.push_back(a.Description());
  EXPECT_EQ(regles, (std::vector<std::wstring>{
                        L"p1 o0 LigneEnMM(2,0,2,30)", L"p1 o0 LigneEnMM(32,0,32,30)", L"p1 o0 LigneEnMM(52,0,52,30)",
                        L"p1 o0 LigneEnMM(2,0,52,0)", L"p1 o0 LigneEnMM(2,5,52,5)", L"p1 o0 LigneEnMM(2,10,52,10)",
                        L"p1 o0 LigneEnMM(2,15,52,15)", L"p1 o0 LigneEnMM(2,20,52,20)",
                        L"p1 o0 LigneEnMM(2,25,52,25)"}));

  for (double hauteur : {0.5, 0.0, -3.0}) {
    t->SetHauteurLigne(hauteur);
    EcranEnregistreur petit(210, 297);
    t->Draw(petit);
    // The header, then one line a millimetre from 1 to 29.
    EXPECT_EQ(petit.Appels(L"TraceTexteEnMM").size(), 2u * 30u) << hauteur;
  }
  // A box of a thousand kilometres ends at the page's bottom edge: the
  // header and 296 lines, rules every millimetre from 0 to 296.
  t->setTailleEnMM(60, 1e9);
  EcranEnregistreur immense(210, 297);
  t->Draw(immense);
  EXPECT_EQ(immense.Appels(L"TraceTexteEnMM").size(), 2u * 297u);
  EXPECT_EQ(immense.Appels(L"LigneEnMM").size(), 3u + 297u);
  // On a page of a hundred metres, after ten metres of grid.
  EcranEnregistreur longue(210, 100000);
  t->Draw(longue);
  EXPECT_EQ(longue.Appels(L"TraceTexteEnMM").size(), 2u * 10001u);
}

// Drawn lower on the page (the origin 200 mm down), the grid of a tall box
// stops at the page's bottom edge, 97 mm below the origin: nothing is
// drawn where it could not be seen.
TEST(Tableau, GrilleLimiteeALaPage) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  auto* t = ajoute<Tableau>(b, L"t", 0, 0);
  t->setTailleEnMM(60, 1e6);
  t->AjouteColonne(L"ref", L"Réf.", L"ref", 30);
  t->SetBordureHorizontale(true);
  t->SetBordureVerticale(true);
  EcranEnregistreur e(210, 297);
  e.DecaleOrigineEnDixiemeDeMM(2000);
  t->Draw(e);
  std::vector<double> attendues;
  for (int y = 0; y < 97; y += 5) attendues.push_back(y);
  EXPECT_EQ(ordonnees(e, L"TraceTexteEnMM", 1), attendues);
  std::vector<std::wstring> regles;
  for (auto const& a : e.Appels(L"LigneEnMM")) regles.push_back(a.Description());
  ASSERT_EQ(regles.size(), 2u + attendues.size());
  EXPECT_EQ(regles.front(), L"p1 o2000 LigneEnMM(0,0,0,100)");
  EXPECT_EQ(regles.back(), L"p1 o2000 LigneEnMM(0,95,30,95)");
}

TEST(Tableau, Colonnes) {
  Tableau t(nullptr, L"t");
  t.AjouteColonne(L"a", L"A", L"champ_a", 10);
  t.NouvelleColonne(L"b");
  t.AjouteColonne(L"c", L"C", L"champ_c", 30);
  t.AjouteColonne(L"a", L"A2", L"autre", 5);
  EXPECT_EQ(t.GetNomsColonnes(), (std::vector<std::wstring>{L"a", L"b", L"c", L"a"}));
  EXPECT_EQ(t.Colonne(L"a").Champ, L"champ_a");
  EXPECT_EQ(t.Colonne(L"A").nom, L"");  // names compared with their case
  EXPECT_EQ(t.Colonne(1).Largeur, 0);
  EXPECT_THROW(t.Colonne(4), std::out_of_range);
  EXPECT_THROW(t.Colonne(-1), std::out_of_range);

  t.ModifieColonne(L"b", L"poids", L"poids", 15, L"Poids");
  EXPECT_EQ(t.Colonne(1).nom, L"poids");
  EXPECT_EQ(t.Colonne(1).Entete, L"Poids");
  EXPECT_EQ(t.Colonne(1).Largeur, 15);
  t.ModifieColonne(L"absente", L"x", L"x", 1, L"x");
  t.PermutteColonne(L"a", L"c");
  EXPECT_EQ(t.GetNomsColonnes(), (std::vector<std::wstring>{L"c", L"poids", L"a", L"a"}));
  t.PermutteColonne(L"a", L"absente");
  t.SupprimeColonne(L"a");
  EXPECT_EQ(t.GetNomsColonnes(), (std::vector<std::wstring>{L"c", L"poids", L"a"}));
  EXPECT_EQ(t.Colonne(2).Champ, L"autre");
  t.SupprimeColonne(L"absente");
  EXPECT_EQ(t.GetNomsColonnes().size(), 3u);
  EXPECT_TRUE(t.BesoinCle());
}

TEST(Tableau, ClesDuFichier) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const fichier = zyl::test::versWide(dossier.chemin() / "t.xml");
  zyl::test::ecritFichier(dossier.chemin() / "t.xml",
                          L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t.xml><t><Type>Tableau</Type>"
                          L"<TableEsclave>colis</TableEsclave><ChampCle>idlv</ChampCle>"
                          L"<HauteurLigne>4.5</HauteurLigne><BordureColor>255</BordureColor>"
                          L"<LeftPaddingCell>0.5</LeftPaddingCell><BordureHorizontale>1</BordureHorizontale>"
                          L"<BordureVerticale>0</BordureVerticale>"
                          L"<Font><Name>Arial</Name><Size>8.9</Size><Style>5</Style><Color>128</Color></Font>"
                          L"<HeaderFont><Name>Arial</Name><Size>9</Size><Style>1</Style><Color>0</Color></HeaderFont>"
                          L"<Colonnes><Qte><Entete>Qté</Entete><Champ>qte</Champ><Largeur>25.7</Largeur></Qte>"
                          L"<Poids><Entete>Poids</Entete><Champ>poids</Champ><Largeur>12</Largeur></Poids>"
                          L"</Colonnes></t></t.xml>\n");
  zyl::params::ParamXml p;
  ASSERT_TRUE(p.Load(fichier));
  p.StartSection(L"t");
  Tableau lu(nullptr, L"t");
  lu.Load(p);
  EXPECT_EQ(lu.GetNomTableEsclave(), L"colis");
  EXPECT_EQ(lu.GetChampCle(), L"idlv");
  EXPECT_DOUBLE_EQ(lu.GetHauteurLigne(), 4.5);
  EXPECT_EQ(lu.GetCouleurBordure(), 255u);
  EXPECT_TRUE(lu.GetBordureHorizontale());
  EXPECT_FALSE(lu.GetBordureVerticale());
  police attendue(L"Arial", 8, 128);
  attendue.IntStyle(5);
  EXPECT_EQ(lu.GetFont(), attendue);
  EXPECT_EQ(lu.GetNomsColonnes(), (std::vector<std::wstring>{L"Qte", L"Poids"}));
  EXPECT_EQ(lu.Colonne(0).Largeur, 25);

  zyl::params::ParamXml ecrit;
  ecrit.New(zyl::test::versWide(dossier.chemin() / "copie.xml"));
  ecrit.StartSection(L"t");
  lu.Save(ecrit);
  EXPECT_EQ(ecrit.ReadValue(L"HauteurLigne"), L"4.500000");
  ecrit.StartSection(L"Colonnes");
  EXPECT_EQ(ecrit.Section(0), L"c0");
  EXPECT_EQ(ecrit.Section(1), L"c1");
  EXPECT_EQ(ecrit.ReadValue(L"c0", L"Largeur"), L"25.000000");
  EXPECT_EQ(ecrit.ReadValue(L"c0", L"Entete"), L"Qté");
  ecrit.EndSection();
  EXPECT_EQ(ecrit.ReadValue(L"Font", L"Size"), L"8");
  EXPECT_EQ(ecrit.ReadValue(L"Font", L"Style"), L"5");

  Tableau relu(nullptr, L"t");
  relu.Load(ecrit);
  EXPECT_EQ(relu.GetNomsColonnes(), (std::vector<std::wstring>{L"c0", L"c1"}));
  EXPECT_EQ(relu.Colonne(1).Champ, L"poids");

  // A copy takes the columns, fonts and rules, not the key nor the colour.
  Tableau copie(nullptr, L"c");
  relu.CopieAttributs(&copie);
  EXPECT_EQ(copie.GetNomsColonnes(), relu.GetNomsColonnes());
  EXPECT_EQ(copie.GetNomTableEsclave(), L"colis");
  EXPECT_EQ(copie.GetChampCle(), L"");
  EXPECT_EQ(copie.GetCouleurBordure(), 0u);
  EXPECT_EQ(copie.GetFont(), attendue);
}

}  // namespace
