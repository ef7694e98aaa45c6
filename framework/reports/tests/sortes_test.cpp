// Every kind of shape: the factory knows the 21 of them, and a definition
// holding bar codes, figures, pictures and a table loads, saves and loads
// again to the same file, which xmllint accepts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Soutien.h"
#include "zyl/etats/BarCode.h"
#include "zyl/etats/Image.h"
#include "zyl/etats/Tableau.h"
#include "zyl/etats/fabrique.h"
#include "zyl/etats/geometric.h"

namespace {

using namespace zyl::etats;
namespace fs = std::filesystem;
using zyl::test::EtatTest;
using zyl::test::litFichier;
using zyl::test::versWide;

TEST(Sortes, LaFabriqueConnaitLesVingtEtUneSortes) {
  // The 21 names are in alphabetical order. Every one of them must create a shape that reports
  // that same name and the band it was given.
  EXPECT_EQ(fabrique::ListeTypes(),
            (std::vector<std::wstring>{L"Accumulate", L"BarCode", L"Counter", L"DateText", L"Ellipse", L"Fixed",
                                       L"GroupBox", L"Image", L"ImageIfNotNull", L"ImageIfNull", L"Line",
                                       L"NbrPages", L"NumBande", L"NumPage", L"ObjImage", L"ObjText", L"Rectangle",
                                       L"RectangleAlternant", L"Tableau", L"TextIfNotNull", L"TextIfNull"}));
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  for (std::wstring const& sorte : fabrique::ListeTypes()) {
    std::unique_ptr<forme> const f = fabrique::CreeForme(&b, sorte, L"f");
    EXPECT_EQ(f->getTypeName(), sorte);
    EXPECT_EQ(f->getBande(), &b);
  }
}

// Each shape's fields are the common position, size, colour and transparency, then its ZOrder,
// then its own properties appended after.
std::wstring formeXml(std::wstring const& type, std::wstring const& propres, int z) {
  return L"<Type>" + type +
         L"</Type><Left>5.000000</Left><Top>1.500000</Top><Width>40.000000</Width><Height>6.000000</Height>"
         L"<BackColor>255</BackColor><Transparent>0</Transparent><ZOrder>" +
         std::to_wstring(z) + L"</ZOrder>" + propres;
}

// The text properties shared by both bar codes. The saved file must no longer contain FontName.
std::wstring const kTexte =
    L"<FontName>Arial</FontName><FontSize>9</FontSize><FontStyle>1</FontStyle><TextColor>255</TextColor>"
    L"<Cadre>0</Cadre><Orientation>90</Orientation><Clipped>1</Clipped><Alignement>1</Alignement>"
    L"<WordWrap>0</WordWrap><Prefixe></Prefixe><Suffixe></Suffixe>";

// The root element takes the name passed in. The band holds 11 shapes with ZOrder 0 to 10, in
// document order.
std::wstring definition(std::wstring const& racine) {
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + racine +
         L"><Parametres><Titre>Étiquette colis</Titre><Largeur>100.000000</Largeur><Hauteur>150.000000</Hauteur>"
         L"<NbCopies>1</NbCopies><Version>5</Version></Parametres>"
         L"<Bande0><Params><Hauteur>150.000000</Hauteur><MasterBand>-1</MasterBand><Footer>-1</Footer>"
         L"<Header>-1</Header></Params>"
         L"<code128>" + formeXml(L"BarCode", kTexte + L"<NomChamp>#LV#;numero</NomChamp><NbDecimales>-1</NbDecimales>"
                                                   L"<TypeCB>128</TypeCB><Legende>1</Legende>", 0) +
         L"</code128><code39>" + formeXml(L"BarCode", kTexte + L"<NomChamp>ref</NomChamp><TypeCB>39</TypeCB>"
                                                           L"<Legende>0</Legende>", 1) +
         L"</code39><rond>" + formeXml(L"Ellipse", L"<Couleur>128</Couleur>", 2) +
         L"</rond><trait>" + formeXml(L"Line", L"<Couleur>0</Couleur>", 3) +
         L"</trait><cadre>" + formeXml(L"Rectangle", L"<Couleur>65280</Couleur>", 4) +
         L"</cadre><rayures>" + formeXml(L"RectangleAlternant", L"<Couleur>0</Couleur><BackColor2>15790320</BackColor2>", 5) +
         L"</rayures><logo>" + formeXml(L"Image", L"<FichierImage>logo.png</FichierImage>", 6) +
         L"</logo><fragile>" +
         formeXml(L"ImageIfNotNull", L"<FichierImage>fragile.png</FichierImage><FieldName>fragile</FieldName>", 7) +
         L"</fragile><ordinaire>" +
         formeXml(L"ImageIfNull", L"<FichierImage>/srv/zyl/ordinaire.png</FichierImage><FieldName>fragile</FieldName>",
               8) +
         L"</ordinaire><picto>" + formeXml(L"ObjImage", L"<Champ>type</Champ>", 9) + L"</picto><detail>" +
         formeXml(L"Tableau",
               L"<TableEsclave>colis</TableEsclave><ChampCle>idlv</ChampCle><HauteurLigne>4.500000</HauteurLigne>"
               L"<BordureColor>128</BordureColor><LeftPaddingCell>1.000000</LeftPaddingCell>"
               L"<BordureVerticale>1</BordureVerticale><BordureHorizontale>0</BordureHorizontale>"
               L"<Colonnes><Qte><Entete>Qté</Entete><Champ>qte</Champ><Largeur>20.000000</Largeur></Qte>"
               L"<Poids><Entete>Poids &amp; volume</Entete><Champ>poids</Champ><Largeur>25.700000</Largeur></Poids>"
               L"</Colonnes><Font><Name>Arial</Name><Size>8</Size><Style>0</Style><Color>0</Color></Font>"
               L"<HeaderFont><Name>Arial</Name><Size>8</Size><Style>1</Style><Color>0</Color></HeaderFont>",
               10) +
         L"</detail></Bande0></" + racine + L">\n";
}

TEST(Sortes, DefinitionDeToutesLesSortesRelueALIdentique) {
  zyl::test::DossierTemporaire dossier;
  fs::path const source = dossier.chemin() / "etiquette.xml";
  zyl::test::ecritFichier(source, definition(L"etiquette.xml"));
  // Loading keeps the document order of the shapes and their element names, which ChercheForme
  // finds below.
  EtatTest rapport(versWide(source));
  ASSERT_EQ(rapport.NbrBandes(), 1);
  bande const& b = rapport.Bande(0);
  ASSERT_EQ(b.NbrFormes(), 11);
  std::vector<std::wstring> types;
  for (int i = 0; i < b.NbrFormes(); ++i) types.push_back(b.Forme(i)->getTypeName());
  EXPECT_EQ(types, (std::vector<std::wstring>{L"BarCode", L"BarCode", L"Ellipse", L"Line", L"Rectangle",
                                              L"RectangleAlternant", L"Image", L"ImageIfNotNull", L"ImageIfNull",
                                              L"ObjImage", L"Tableau"}));
  auto const& code = dynamic_cast<BarCode const&>(*b.ChercheForme(L"code128"));
  EXPECT_EQ(code.getTypeCB(), L"128");
  EXPECT_TRUE(code.getLegende());
  EXPECT_EQ(code.getOrientation(), 90);
  EXPECT_EQ(dynamic_cast<ImageIfNull const&>(*b.ChercheForme(L"ordinaire")).getFichier(), L"/srv/zyl/ordinaire.png");
  EXPECT_EQ(dynamic_cast<RectangleAlternant const&>(*b.ChercheForme(L"rayures")).getBackColor2(), 15790320u);
  auto const& detail = dynamic_cast<Tableau const&>(*b.ChercheForme(L"detail"));
  EXPECT_EQ(detail.GetNomsColonnes(), (std::vector<std::wstring>{L"Qte", L"Poids"}));
  // The escaped ampersand in the header comes back as a plain "&".
  EXPECT_EQ(detail.Colonne(1).Entete, L"Poids & volume");

  fs::path const copie = dossier.chemin() / "copie.xml";
  rapport.Sauve(versWide(copie));
  // A save, a reload and a save to the same file must give identical bytes, so the saved form
  // loads back to itself.
  std::string const octets = litFichier(copie);
  EtatTest relu(versWide(copie));
  relu.Sauve();
  EXPECT_EQ(litFichier(copie), octets);
  // xmllint must be on the PATH. With --noout it only parses, and it returns 0 when the file is
  // well formed.
  EXPECT_EQ(std::system(("xmllint --noout '" + copie.string() + "'").c_str()), 0);
  // In the saved form the bar code's Legende comes last, right after TypeCB.
  EXPECT_NE(octets.find("<TypeCB>128</TypeCB><Legende>1</Legende></code128>"), std::string::npos) << octets;
  EXPECT_EQ(octets.find("<FontName>"), std::string::npos);
  // On saving, columns are renamed c0, c1, and so on, and a width of 25.7 is written as 25.000000.
  // Only the integer part is kept.
  EXPECT_NE(octets.find("<Colonnes><c0><Entete>Qté</Entete><Champ>qte</Champ><Largeur>20.000000</Largeur></c0>"
                        "<c1><Entete>Poids &amp; volume</Entete><Champ>poids</Champ><Largeur>25.000000</Largeur></c1>"
                        "</Colonnes><Font>"),
            std::string::npos);
  EXPECT_NE(octets.find("<picto><Type>ObjImage</Type>"), std::string::npos);
  // ObjImage writes its Champ right after the common fields that end with ZOrder.
  EXPECT_NE(octets.find("<ZOrder>9</ZOrder><Champ>type</Champ></picto>"), std::string::npos);
}

}  // namespace
