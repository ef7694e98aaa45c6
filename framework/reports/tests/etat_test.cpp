// Report definition files: loading, saving, the version rule, the clamped
// and defaulted values, the band list, and files that must not lose shapes
// or definitions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/fabrique.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/paramxml.h"
#include "zyl/textes.h"
#include "zyltest/FichierIllisible.h"
#include "zyltest/Outils.h"

namespace {

using namespace zyl::etats;
namespace fs = std::filesystem;
using zyl::test::ajoute;
using zyl::test::EtatTest;
using zyl::test::litFichier;
using zyl::test::versWide;

// A shape whose writing fails, to break a save half-way.
class Explose : public Fixed {
 public:
  using Fixed::Fixed;
  std::wstring getTypeName() const override { return L"Explose"; }
  // The base shape's keys are written before the throw, so the failure strikes a definition that
  // is already partly written.
  void Save(zyl::params::param& p) const override {
    Fixed::Save(p);
    throw std::runtime_error("disque plein");
  }
};
// Registers the type with the shape factory under the same name that getTypeName returns.
EnregistreForme<Explose> const enregistreExplose(L"Explose");

// Written in the form the writer itself produces: reals with six decimals, an escaped ampersand
// and Version 5. The round-trip test expects a saved file to reproduce exactly this section.
std::wstring const kParametres =
    L"<Parametres><Titre>Journal d'expédition &amp; retours</Titre><Imprimante>Quai 2</Imprimante>"
    L"<Largeur>210.000000</Largeur><Hauteur>297.000000</Hauteur><NbCopies>2</NbCopies><Format>A4</Format>"
    L"<MargeHaut>10.000000</MargeHaut><MargeBas>12.340000</MargeBas><MargeGauche>5.000000</MargeGauche>"
    L"<MargeDroite>5.000000</MargeDroite><Version>5</Version></Parametres>";

// Builds a band's Params section. The defaults (−1 for master, footer and header, type 0, no group
// key) give an independent normal band.
std::wstring params(double hauteur, int master = -1, int footer = -1, int header = -1, int type = 0,
                    std::wstring const& groupe = L"") {
  return L"<Params><SautPage>0</SautPage><Hauteur>" + zyl::to_wstring(hauteur) + L"</Hauteur><GroupKey>" + groupe +
         L"</GroupKey><MasterBand>" + std::to_wstring(master) + L"</MasterBand><Footer>" + std::to_wstring(footer) +
         L"</Footer><Header>" + std::to_wstring(header) + L"</Header><TypeBande>" + std::to_wstring(type) +
         L"</TypeBande><Repetitions>0</Repetitions></Params>";
}

// Holds the keys every text shape shares, followed by the type's own keys in propres. The z
// argument sets ZOrder, and that value, not file order, decides a shape's place in its band.
std::wstring texte(std::wstring const& type, std::wstring const& propres, int z = 0) {
  return L"<Type>" + type +
         L"</Type><Left>5.000000</Left><Top>1.500000</Top><Width>40.000000</Width><Height>6.000000</Height>"
         L"<BackColor>16777215</BackColor><Transparent>1</Transparent><ZOrder>" +
         std::to_wstring(z) +
         L"</ZOrder><FontName>Arial</FontName><FontSize>9</FontSize><FontStyle>1</FontStyle>"
         L"<TextColor>255</TextColor><Cadre>0</Cadre><Orientation>0</Orientation><Clipped>1</Clipped>"
         L"<Alignement>2</Alignement><WordWrap>0</WordWrap><Prefixe>Réf. </Prefixe><Suffixe></Suffixe>" +
         propres;
}

// A definition holding every kind of text shape.
std::wstring definitionComplete(std::wstring const& racine) {
  // The root element is named after racine. The four fixed bands come first, then Bande0, whose
  // footer is band 1, and Bande1, of type 1 with band 0 as its master. Together they use each text
  // shape type.
  return L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + racine + L">" + kParametres +
         L"<BandeTitre>" + params(20) + L"<titre>" + texte(L"Fixed", L"<Texte>Bordereau\\nde départ</Texte>") +
         L"</titre></BandeTitre>"
         L"<BandeEntete>" + params(15) + L"<page>" + texte(L"NumPage", L"<Separateur>/</Separateur>") +
         L"</page><date>" + texte(L"DateText", L"<TypeDate>2</TypeDate>", 1) + L"</date></BandeEntete>"
         L"<BandeResume>" + params(10, 0) + L"<total>" +
         texte(L"Accumulate", L"<FormName>poids</FormName><NbDecimales>2</NbDecimales><TypeOperation>0</TypeOperation>") +
         L"</total></BandeResume>"
         L"<BandePiedPage>" + params(8) + L"<pages>" + texte(L"NbrPages", L"") + L"</pages></BandePiedPage>"
         L"<Bande0>" + params(6, -1, 1) + L"<numero>" + texte(L"Counter", L"", 2) + L"</numero><poids>" +
         texte(L"ObjText", L"<NomChamp>poids</NomChamp><NbDecimales>2</NbDecimales>", 3) + L"</poids><ref>" +
         texte(L"ObjText", L"<NomChamp>#N° #;ref</NomChamp><NbDecimales>-1</NbDecimales>", 4) + L"</ref><fragile>" +
         texte(L"TextIfNotNull", L"<NomChamp>fragile</NomChamp><NbDecimales>-1</NbDecimales><Texte>FRAGILE</Texte>", 5) +
         L"</fragile><sec>" +
         texte(L"TextIfNull", L"<NomChamp>fragile</NomChamp><NbDecimales>-1</NbDecimales><Texte>ordinaire</Texte>", 6) +
         L"</sec><passe>" + texte(L"NumBande", L"", 7) + L"</passe></Bande0>"
         L"<Bande1>" + params(12, 0, -1, -1, 1) + L"<cadre>" +
         texte(L"GroupBox", L"<Texte>Totaux</Texte><LineColor>128</LineColor><DecalCadreX>-1.000000</DecalCadreX>"
                            L"<DecalCadreY>0.500000</DecalCadreY>") +
         L"</cadre><sous>" +
         texte(L"Accumulate", L"<FormName>poids</FormName><NbDecimales>-1</NbDecimales><TypeOperation>1</TypeOperation>",
               1) +
         L"</sous></Bande1>"
         L"</" + racine + L">\n";
}

// Each test writes its files into a temporary folder held by dossier_, which also lets tests list
// whatever was left behind.
class Definition : public ::testing::Test {
 protected:
  fs::path chemin(std::string const& nom) const { return dossier_.chemin() / nom; }
  // Returns the wide-character path, which is the form the report constructors and Sauve take.
  std::wstring ecrit(std::string const& nom, std::wstring const& contenu) const {
    zyl::test::ecritFichier(chemin(nom), contenu);
    return versWide(chemin(nom));
  }
  // A definition with a "Parametres" section of these keys and nothing else.
  std::wstring parametresSeuls(std::string const& nom, std::wstring const& cles) const {
    // The root is named "e" and no band sections are present, so only the page settings are read.
    return ecrit(nom, L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<e><Parametres>" + cles + L"</Parametres></e>");
  }

  zyl::test::DossierTemporaire dossier_;
};

// The escaped ampersand comes back unescaped. NbrBandes counts only numbered bands, 2 here; the
// four fixed bands are not included.
TEST_F(Definition, ChargeeEnregistreeEtRechargeeALIdentique) {
  std::wstring const source = ecrit("source.xml", definitionComplete(L"source.xml"));
  EtatTest rapport(source);
  EXPECT_EQ(rapport.getTitre(), L"Journal d'expédition & retours");
  EXPECT_EQ(rapport.getImprimante(), L"Quai 2");
  EXPECT_EQ(rapport.getNbCopies(), 2);
  EXPECT_EQ(rapport.getFormatPapier(), L"A4");
  EXPECT_DOUBLE_EQ(rapport.getMargeBasseEnMM(), 12.34);
  ASSERT_EQ(rapport.NbrBandes(), 2);
  EXPECT_EQ(rapport.Bande(0).NbrFormes(), 6);
  EXPECT_EQ(rapport.Bande(1).getType(), bande::EntetePage);
  EXPECT_EQ(rapport.Bande(0).getGroupFooter(), 1);
  auto const* titre = dynamic_cast<Fixed const*>(rapport.getBandeTitre().ChercheForme(L"titre"));
  ASSERT_NE(titre, nullptr);
  // The backslash and n in the stored text stay as two characters; no escape is turned into a line
  // break on loading.
  EXPECT_EQ(titre->getValue(), L"Bordereau\\nde départ");
  EXPECT_EQ(titre->getFont().getNom(), L"Arial");
  EXPECT_EQ(titre->getAlignement(), AligneDroite);
  auto const* cadre = dynamic_cast<GroupBox const*>(rapport.Bande(1).ChercheForme(L"cadre"));
  ASSERT_NE(cadre, nullptr);
  EXPECT_DOUBLE_EQ(cadre->getDecalY(), 0.5);
  EXPECT_EQ(cadre->getColor(), 128u);

  // Saved, loaded and saved again under the same name: the same bytes.
  std::wstring const copie = versWide(chemin("copie.xml"));
  // Saving under a path also makes that path the report's file. That is why relu.Sauve() with no
  // argument writes back to copie.xml.
  rapport.Sauve(copie);
  EXPECT_EQ(rapport.getFichier(), copie);
  std::string const octets = litFichier(chemin("copie.xml"));
  EtatTest relu(copie);
  // Loading and saving again must reproduce the first save byte for byte, which makes the writer's
  // output a fixed point of load followed by save.
  relu.Sauve();
  EXPECT_EQ(litFichier(chemin("copie.xml")), octets);
  // Runs through the shell, so xmllint must be on PATH. An exit status of 0 means the file parsed.
  EXPECT_EQ(std::system(("xmllint --noout '" + chemin("copie.xml").string() + "'").c_str()), 0);

  // rfind with start 0 is a starts-with test. The saved root carries the name of the file written
  // (copie.xml), not the root name of the source.
  EXPECT_EQ(octets.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<copie.xml><Parametres><Titre>", 0), 0u);
  EXPECT_NE(octets.find("<Parametres><Titre>Journal d'expédition &amp; retours</Titre><Imprimante>Quai 2"
                        "</Imprimante><Largeur>210.000000</Largeur><Hauteur>297.000000</Hauteur><NbCopies>2</NbCopies>"
                        "<Format>A4</Format><MargeHaut>10.000000</MargeHaut><MargeBas>12.340000</MargeBas>"
                        "<MargeGauche>5.000000</MargeGauche><MargeDroite>5.000000</MargeDroite><Version>5</Version>"
                        "</Parametres><BandeTitre><Params>"),
            std::string::npos)
      << octets;
  // The fixed bands are written in a set order, and the numbered bands come after them.
  EXPECT_LT(octets.find("<BandeEntete>"), octets.find("<BandeResume>"));
  EXPECT_LT(octets.find("<BandeResume>"), octets.find("<BandePiedPage>"));
  EXPECT_LT(octets.find("<BandePiedPage>"), octets.find("<Bande0>"));
  EXPECT_NE(octets.find("<Bande1><Params><SautPage>0</SautPage><Hauteur>12.000000</Hauteur><GroupKey></GroupKey>"
                        "<MasterBand>0</MasterBand><Footer>-1</Footer><Header>-1</Header><TypeBande>1</TypeBande>"
                        "<Repetitions>0</Repetitions></Params><cadre><Type>GroupBox</Type>"),
            std::string::npos);
  // A negative offset keeps its sign through load and save.
  EXPECT_NE(octets.find("<DecalCadreX>-1.000000</DecalCadreX><DecalCadreY>0.500000</DecalCadreY>"), std::string::npos);
  // The starting kind of an operation's value is not written.
  EXPECT_EQ(octets.find("TypeValeur"), std::string::npos);
}

// With no file, the four fixed bands still exist with their names and types but hold no shapes.
// There is no numbered band, so Bande(0) throws out_of_range, and the copy count starts at 1.
TEST_F(Definition, EtatVideSansFichier) {
  EtatTest rapport;
  EXPECT_EQ(rapport.getNbCopies(), 1);
  EXPECT_EQ(rapport.getLargeurEnMM() + rapport.getHauteurEnMM() + rapport.getMargeHauteEnMM() +
                rapport.getMargeBasseEnMM() + rapport.getMargeGaucheEnMM() + rapport.getMargeDroiteEnMM(),
            0);
  EXPECT_EQ(rapport.NbrBandes(), 0);
  EXPECT_EQ(rapport.getBandeTitre().getNom(), L"Titre");
  EXPECT_EQ(rapport.getBandeResume().getType(), bande::Resume);
  EXPECT_EQ(rapport.getBandeEntete().getType(), bande::EntetePage);
  EXPECT_EQ(rapport.getBandePiedPage().getNom(), L"Pied");
  EXPECT_EQ(rapport.getBandeTitre().NbrFormes(), 0);
  EXPECT_TRUE(rapport.modeConception());
  EXPECT_THROW(rapport.Bande(0), std::out_of_range);
}

// On loading, the copy count is brought into 1..99. Empty, 0 and negative values give 1, and
// anything above 99 gives 99.
TEST_F(Definition, NombreDeCopiesRamenéEntre1Et99) {
  struct Cas {
    std::wstring lu;
    int copies;
  };
  Cas const cas[] = {{L"", 1}, {L"0", 1}, {L"-3", 1}, {L"7", 7}, {L"99", 99}, {L"100", 99}, {L"150", 99}};
  for (Cas const& c : cas) {
    EtatTest rapport(parametresSeuls("copies.xml", L"<NbCopies>" + c.lu + L"</NbCopies><Version>5</Version>"));
    EXPECT_EQ(rapport.getNbCopies(), c.copies) << c.lu;
  }
  EtatTest rapport;
  // The setter is not bounded the same way: 150 is kept and written as 150.
  rapport.setNbCopies(150);
  rapport.Sauve(versWide(chemin("copies.xml")));
  EXPECT_NE(litFichier(chemin("copies.xml")).find("<NbCopies>150</NbCopies>"), std::string::npos);
}

// The version is compared as text, so only exactly "5" passes. "5.0", "05", " 5", empty and "4"
// are refused with a message that quotes the value as written.
TEST_F(Definition, SeuleLaVersion5EstAcceptee) {
  std::wstring const bon = parametresSeuls("bon.xml", L"<Titre>Bon</Titre><Version>5</Version>");
  for (std::wstring const version : {L"5.0", L"05", L"", L" 5", L"4"}) {
    std::wstring const fichier =
        parametresSeuls("version.xml", L"<Titre>Autre</Titre><Largeur>99</Largeur><Version>" + version + L"</Version>");
    EtatTest rapport(bon);
    try {
      rapport.Charge(fichier);
      ADD_FAILURE() << "version acceptée";
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur au chargement d'un état");
      EXPECT_EQ(std::wstring(e.getMessage()),
                L"L'état " + fichier + L" est en version " + version + L" alors que la version attendue est 5.");
    }
    // A refused load leaves the earlier state untouched. The title stays "Bon", and the width of
    // 99 from the refused file is not applied.
    EXPECT_EQ(rapport.getTitre(), L"Bon");
    EXPECT_EQ(rapport.getLargeurEnMM(), 0);
  }
  std::wstring const sansParametres = ecrit("rien.xml", L"<?xml version=\"1.0\"?><rien.xml/>");
  // A file without a Parametres section is refused too.
  EXPECT_THROW(EtatTest{sansParametres}, zyl::except::ZYLException);
}

// A definition that is there but that this user may not read is called
// unreadable, with the system's reason, not missing (before, "L'état … n'existe
// pas."). Read again once it may be.
TEST_F(Definition, UneDefinitionIllisibleEstDiteIllisible) {
  std::wstring const fichier = ecrit("illisible.xml", definitionComplete(L"illisible.xml"));
  {
    // For this block the file cannot be read. EtatIllisible is caught before the base ZYLException
    // so that any other failure shows up as a test failure. Once the block ends, the load at the
    // bottom must succeed.
    zyl::test::FichierIllisible const illisible(chemin("illisible.xml"));
    try {
      EtatTest rapport(fichier);
      ADD_FAILURE() << "chargé";
    } catch (zyl::except::EtatIllisible const& e) {
      EXPECT_STREQ(e.getTitre(), L"Etat illisible");
      EXPECT_EQ(std::wstring(e.getMessage()), L"L'état " + fichier + L" ne peut être lu : Permission denied.");
      EXPECT_EQ(e.getFichier(), fichier);
    } catch (zyl::except::ZYLException const& e) {
      ADD_FAILURE() << zylwin::wideVersUtf8(e.getMessage());
    }
  }
  EXPECT_EQ(EtatTest(fichier).getTitre(), L"Journal d'expédition & retours");
}

// A missing file raises EtatInexistant, and the failed load creates nothing on disk.
TEST_F(Definition, FichierAbsentOuSansBackEnd) {
  std::wstring const absent = versWide(chemin("absent.xml"));
  try {
    EtatTest rapport(absent);
    ADD_FAILURE() << "chargé";
  } catch (zyl::except::EtatInexistant const& e) {
    EXPECT_STREQ(e.getTitre(), L"Etat inexistant");
    EXPECT_EQ(std::wstring(e.getMessage()), L"L'état " + absent + L" n'existe pas.");
  }
  EXPECT_FALSE(fs::exists(chemin("absent.xml")));

  // A path ending in .txt is refused with MauvaisFormat both on loading and on saving, whatever
  // the content.
  std::wstring const texte = ecrit("etat.txt", L"<e/>");
  EXPECT_THROW(EtatTest{texte}, zyl::except::MauvaisFormat);
  EXPECT_THROW(EtatTest().Sauve(versWide(chemin("etat.txt"))), zyl::except::MauvaisFormat);
}

TEST_F(Definition, LongueursEnMillimetresEtEnDixiemes) {
  std::wstring const fichier = parametresSeuls(
      "mm.xml", L"<Largeur>210,5</Largeur><Hauteur>297</Hauteur><MargeHaut>12.34</MargeHaut><Version>5</Version>");
  EtatTest rapport(fichier);
  // "210,5" reads as 210 because the comma ends the number. The page margin 12.34 stays exact.
  EXPECT_DOUBLE_EQ(rapport.getLargeurEnMM(), 210);
  EXPECT_DOUBLE_EQ(rapport.getMargeHauteEnMM(), 12.34);

  bande& b = rapport.AjouteBandeNormale(L"lignes");
  b.setHauteurEnMM(12.34);
  ajoute<Fixed>(b, L"f", 12.34, 2.3);
  rapport.Sauve(versWide(chemin("mm2.xml")));
  std::string const octets = litFichier(chemin("mm2.xml"));
  EXPECT_NE(octets.find("<Largeur>210.000000</Largeur>"), std::string::npos);
  EtatTest relu(versWide(chemin("mm2.xml")));
  EXPECT_DOUBLE_EQ(relu.getMargeHauteEnMM(), 12.34);
  // Band heights and shape positions come back truncated to a tenth of a millimetre, so 12.34
  // returns as 12.3. Page settings kept 12.34 through the same round trip.
  EXPECT_DOUBLE_EQ(relu.Bande(0).getHauteurEnMM(), 12.3);
  EXPECT_DOUBLE_EQ(relu.Bande(0).Forme(0)->getGaucheEnMM(), 12.3);
  EXPECT_DOUBLE_EQ(relu.Bande(0).Forme(0)->getHautEnMM(), 2.3);
}

// Numbered bands are read from Bande0 upward and reading stops at the first missing number. Bande3
// is therefore ignored after the gap at Bande2.
TEST_F(Definition, ListeDeBandesNumeroteeSansTrou) {
  std::wstring const fichier = ecrit(
      "trou.xml", L"<?xml version=\"1.0\"?><trou.xml><Parametres><Version>5</Version></Parametres><Bande0>" +
                      params(5) + L"</Bande0><Bande1>" + params(6) + L"</Bande1><Bande3>" + params(7) +
                      L"</Bande3></trou.xml>");
  EtatTest rapport(fichier);
  ASSERT_EQ(rapport.NbrBandes(), 2);
  EXPECT_DOUBLE_EQ(rapport.Bande(1).getHauteurEnMM(), 6);

  EtatTest nomme;
  nomme.AjouteBandeNormale(L"détail");
  nomme.AjouteBandeNormale(L"fin");
  nomme.Sauve(versWide(chemin("noms.xml")));
  EtatTest relu(versWide(chemin("noms.xml")));
  ASSERT_EQ(relu.NbrBandes(), 2);
  // Whatever names the bands had (détail, fin), they are saved and reloaded as Bande0 and Bande1.
  EXPECT_EQ(relu.Bande(0).getNom(), L"Bande0");
  EXPECT_EQ(relu.Bande(1).getNom(), L"Bande1");

  // Loading again gives the file's bands, once: saved and reloaded, the
  // list does not grow.
  rapport.Charge(fichier);
  ASSERT_EQ(rapport.NbrBandes(), 2);
  EXPECT_DOUBLE_EQ(rapport.Bande(0).getHauteurEnMM(), 5);
  EXPECT_DOUBLE_EQ(rapport.Bande(1).getHauteurEnMM(), 6);
  rapport.Sauve(versWide(chemin("resauve.xml")));
  EtatTest recharge(versWide(chemin("resauve.xml")));
  recharge.Charge(versWide(chemin("resauve.xml")));
  EXPECT_EQ(recharge.NbrBandes(), 2);
}

// A band section without Params keeps the height and repetitions already set (20 mm, 4) but still
// takes its shapes. A band with Params and no shapes ends up with none.
TEST_F(Definition, BandeSansParamsOuSansFormes) {
  EtatTest rapport;
  rapport.getBandeTitre().setHauteurEnMM(20);
  rapport.getBandeTitre().setRepetitions(4);
  rapport.Charge(ecrit("partiel.xml",
                       L"<?xml version=\"1.0\"?><p><Parametres><Version>5</Version></Parametres><BandeTitre><t>" +
                           texte(L"Fixed", L"<Texte>x</Texte>") + L"</t></BandeTitre><BandeEntete>" + params(9) +
                           L"</BandeEntete></p>"));
  EXPECT_DOUBLE_EQ(rapport.getBandeTitre().getHauteurEnMM(), 20);
  EXPECT_EQ(rapport.getBandeTitre().getRepetitions(), 4);
  EXPECT_EQ(rapport.getBandeTitre().NbrFormes(), 1);
  EXPECT_DOUBLE_EQ(rapport.getBandeEntete().getHauteurEnMM(), 9);
  EXPECT_EQ(rapport.getBandeEntete().NbrFormes(), 0);
}

TEST_F(Definition, FormesEnregistreesDansLOrdreZ) {
  EtatTest rapport(ecrit("z.xml", L"<?xml version=\"1.0\"?><z><Parametres><Version>5</Version></Parametres><Bande0>" +
                                      params(5) + L"<trois>" + texte(L"Fixed", L"", 3) + L"</trois><un>" +
                                      texte(L"Fixed", L"", 1) + L"</un></Bande0></z>"));
  // Shapes are ordered by ZOrder, so "un" (Z 1) comes before "trois" (Z 3) even though it is
  // second in the file. The save writes them in that same order.
  EXPECT_EQ(rapport.Bande(0).Forme(0)->getNom(), L"un");
  rapport.Sauve(versWide(chemin("z2.xml")));
  std::string const octets = litFichier(chemin("z2.xml"));
  EXPECT_LT(octets.find("<un>"), octets.find("<trois>"));
}

// Two elements with the same name both load, in file order. After a save and reload the twins
// carry distinct names: x, x_2, x_3.
TEST_F(Definition, DeuxFormesDeMemeNomSontToutesDeuxRelues) {
  std::wstring const fichier =
      ecrit("doubles.xml", L"<?xml version=\"1.0\"?><d><Parametres><Version>5</Version></Parametres><Bande0>" +
                               params(5) + L"<x>" + texte(L"Fixed", L"<Texte>premier</Texte>", 1) + L"</x><x>" +
                               texte(L"Fixed", L"<Texte>second</Texte>", 2) + L"</x></Bande0></d>");
  EtatTest rapport(fichier);
  ASSERT_EQ(rapport.Bande(0).NbrFormes(), 2);
  EXPECT_EQ(dynamic_cast<Fixed const&>(*rapport.Bande(0).Forme(1)).getValue(), L"second");

  // Made through the interface too, and saved: both come back.
  auto* troisieme = ajoute<Fixed>(rapport.Bande(0), L"y");
  // Giving a shape a name already used in its band is accepted here.
  troisieme->setNom(L"x");
  troisieme->setZ(3);
  troisieme->setValue(L"troisième");
  rapport.Sauve(versWide(chemin("doubles2.xml")));
  EtatTest relu(versWide(chemin("doubles2.xml")));
  ASSERT_EQ(relu.Bande(0).NbrFormes(), 3);
  std::vector<std::wstring> valeurs;
  for (int i = 0; i < 3; ++i) valeurs.push_back(dynamic_cast<Fixed const&>(*relu.Bande(0).Forme(i)).getValue());
  EXPECT_EQ(valeurs, (std::vector<std::wstring>{L"premier", L"second", L"troisième"}));
  EXPECT_EQ(relu.Bande(0).NomsFormes(), (std::vector<std::wstring>{L"x", L"x_2", L"x_3"}));
}

// Bande0 is its own master while Bande1 follows Bande0, and the definition loads all the same.
TEST_F(Definition, UneChaineDeMaitresQuiBoucleSeCharge) {
  // "MasterBand" missing reads 0: the band is its own master.
  std::wstring const fichier = ecrit(
      "boucle.xml", L"<?xml version=\"1.0\"?><b><Parametres><Version>5</Version></Parametres><Bande0><Params>"
                    L"<Hauteur>5</Hauteur></Params><n>" + texte(L"Counter", L"") + L"</n></Bande0><Bande1>" +
                        params(5, 0, -1, -1, 1) + L"</Bande1></b>");
  EtatTest rapport(fichier);
  EXPECT_EQ(rapport.Bande(0).getMasterBand(), 0);
  // The count set on Bande0 shows in its Counter shape as "4" and in the count of Bande1, whose
  // master is Bande0.
  rapport.Bande(0).setCompteur(4);
  EXPECT_EQ(dynamic_cast<Counter const&>(*rapport.Bande(0).Forme(0)).getString(), L"4");
  EXPECT_EQ(rapport.Bande(1).getCompteur(), 4);
}

// An unknown Type stops the load with MauvaisFormat, which names both the key and the value it
// could not use.
TEST_F(Definition, UneSorteInconnueEmpecheLeChargement) {
  std::wstring const fichier =
      ecrit("inconnu.xml", L"<?xml version=\"1.0\"?><i><Parametres><Version>5</Version></Parametres><Bande0>" +
                               params(5) + L"<n>" + texte(L"Nuage", L"") + L"</n></Bande0></i>");
  try {
    EtatTest rapport(fichier);
    ADD_FAILURE() << "chargé";
  } catch (zyl::except::MauvaisFormat const& e) {
    EXPECT_EQ(e.getChamp(), L"Type");
    EXPECT_EQ(e.getValeur(), L"Nuage");
  }
}

// The failed save must leave the earlier file byte for byte. The exception's debug text carries
// the message of the exception thrown by Explose.
TEST_F(Definition, UnEnregistrementEchoueLaisseLAncienneDefinition) {
  std::wstring const cible = versWide(chemin("garde.xml"));
  EtatTest rapport;
  rapport.setTitre(L"ancien");
  rapport.Sauve(cible);
  std::string const ancien = litFichier(chemin("garde.xml"));

  rapport.setTitre(L"nouveau");
  ajoute<Explose>(rapport.AjouteBandeNormale(L"b"), L"boum");
  try {
    rapport.Sauve(cible);
    ADD_FAILURE() << "enregistré";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur à l'enregistrement d'un état");
    EXPECT_EQ(std::wstring(e.getMessage()), L"L'état " + cible + L" n'a pas pu être enregistré.");
    EXPECT_STREQ(e.getDebug(), L"disque plein");
  }
  EXPECT_EQ(litFichier(chemin("garde.xml")), ancien);
  // Nothing left but the definition and the lock its saves take.
  std::set<std::string> restes;
  for (auto const& f : fs::directory_iterator(dossier_.chemin())) restes.insert(f.path().filename().string());
  EXPECT_EQ(restes, (std::set<std::string>{".garde.xml.lock", "garde.xml"}));

  // A folder that is a file: nothing can be written under it.
  zyl::test::ecritFichier(chemin("dossier.xml"), L"<fichier/>");
  EXPECT_THROW(EtatTest().Sauve(versWide(chemin("dossier.xml") / "etat.xml")), zyl::except::ZYLException);
  EXPECT_EQ(litFichier(chemin("dossier.xml")), "<fichier/>");
}

// Records the messages of a subject.
class EcouteEtat : public zyl::observateur {
 public:
  // Message is const, which is why valeurs is mutable.
  void Message(zyl::MsgObs const& m) const override { valeurs.push_back(m.valeur.Chaine()); }
  void Avancement(int) override {}
  void Annule() override {}
  mutable std::vector<std::wstring> valeurs;
};

TEST_F(Definition, LesMessagesDesFormesRemontentALObservateurDeLEtat) {
  EcouteEtat ecoute;
  // An observer given at construction receives the messages the shapes publish while the report is
  // drawn.
  EtatTest rapport(ecrit("messages.xml", definitionComplete(L"messages.xml")), &ecoute);
  rapport.SetVue(zyl::test::vue({L"ref", L"poids", L"fragile"},
                                {{zyl::Variant(L"A1"), zyl::Variant(1.5), zyl::Variant(1)},
                                 {zyl::Variant(L"A2"), zyl::Variant(2.25), zyl::Variant(0)}}));
  EcranEnregistreur ecran(210, 297);
  rapport.Affiche(ecran);
  // poids, ref (its line of two pieces publishes a null value), fragile twice.
  EXPECT_EQ(ecoute.valeurs, (std::vector<std::wstring>{L"1.500000", L"", L"1", L"1", L"2.250000", L"", L"0", L"0"}));
}

// ---- Hostile definitions ------------------------------------------------------

bool xmllintAccepte(fs::path const& fichier) {
  // Any exit code other than 0, including the starting −1, counts as a refusal. The command is
  // launched without a shell.
  int code = -1;
  zyl::test::lance({"xmllint", "--noout", fichier.string()}, &code);
  return code == 0;
}

// Values no report of ours writes, as a damaged or hostile file holds them:
// each is brought within bounds when read, or refused with the messages
// of the count, and nothing is drawn.
TEST_F(Definition, ValeursHorsDesBornesLuesSansDanger) {
  struct Cas {
    char const* nom;
    double titre, entete, lignes;
    std::wstring decimales;
    wchar_t const* message;  // nullptr: drawn
    int decimalesLues;
  } const cas[] = {
      {"décimales sans fin", 10, 10, 10, L"5000000", nullptr, 15},
      {"décimales négatives", 10, 10, 10, L"-7", nullptr, -1},
      {"bande de 1e18 mm", 10, 10, 1e18, L"2", L"La bande Bande0 ne tient pas sur une page.", 2},
      {"bande de 1e30 mm", 10, 10, 1e30, L"2", L"La bande Bande0 ne tient pas sur une page.", 2},
      {"entête de 1e18 mm", 10, 1e18, 10, L"2", L"L'entête ou le pied de page est trop grand", 2},
      {"titre de 1e18 mm", 1e18, 10, 10, L"2", L"La bande de titre ne tient pas sur la première page.", 2},
  };
  for (Cas const& c : cas) {
    // Default stream formatting writes 1e18 in exponent form, 1e+18, so the reader has to handle
    // exponents.
    auto hauteur = [](double mm) {
      std::wostringstream flux;
      flux << mm;
      return L"<Params><Hauteur>" + flux.str() + L"</Hauteur><MasterBand>-1</MasterBand><Footer>-1</Footer>"
                                                 L"<Header>-1</Header></Params>";
    };
    std::wstring const fichier = ecrit(
        "hostile.xml",
        L"<?xml version=\"1.0\"?><e><Parametres><Largeur>210</Largeur><Hauteur>297</Hauteur><Version>5</Version>"
        L"</Parametres><BandeTitre>" + hauteur(c.titre) + L"<t><Type>Fixed</Type><Texte>T</Texte></t></BandeTitre>"
        L"<BandeEntete>" + hauteur(c.entete) + L"<h><Type>Fixed</Type><Texte>H</Texte></h></BandeEntete>"
        L"<Bande0>" + hauteur(c.lignes) + L"<v><Type>ObjText</Type><NomChamp>poids</NomChamp><NbDecimales>" +
        c.decimales + L"</NbDecimales></v><s><Type>Accumulate</Type><FormName>v</FormName><NbDecimales>" +
        c.decimales + L"</NbDecimales></s></Bande0></e>");
    EtatTest rapport(fichier);
    auto const* v = dynamic_cast<ObjText const*>(rapport.Bande(0).ChercheForme(L"v"));
    // The Accumulate shape "s" totals shape "v" through FormName, so both carry the decimal count
    // under test.
    auto const* s = dynamic_cast<Accumulate const*>(rapport.Bande(0).ChercheForme(L"s"));
    ASSERT_TRUE(v != nullptr && s != nullptr) << c.nom;
    EXPECT_EQ(v->getNbDecimales(), c.decimalesLues) << c.nom;
    EXPECT_EQ(s->getNbDecimales(), c.decimalesLues) << c.nom;
    rapport.SetVue(zyl::test::vue({L"poids"}, {{zyl::Variant(1.25)}}));
    EcranEnregistreur e(210, 297);
    if (c.message == nullptr) {
      // When the bands fit, drawing one row takes exactly one page.
      EXPECT_NO_THROW(rapport.Affiche(e)) << c.nom;
      EXPECT_EQ(e.NbPages(), 1) << c.nom;
      continue;
    }
    try {
      rapport.Affiche(e);
      ADD_FAILURE() << "dessiné : " << c.nom;
    } catch (zyl::except::ZYLException const& ex) {
      EXPECT_STREQ(ex.getTitre(), L"Impossible d'imprimer") << c.nom;
      EXPECT_STREQ(ex.getMessage(), c.message) << c.nom;
    }
    // A refused report draws no text at all, as the recorder's log shows.
    EXPECT_TRUE(e.Appels(L"TraceTexteEnMM").empty()) << c.nom;
  }
}

// Numbers as the writer writes them are read straight from their
// characters, every other text through the general reader: either way each
// key gives what the general reader gives.
TEST_F(Definition, ChaqueNombreLuCommeLeLecteurGeneral) {
  // The inputs include signs, spaces, trailing junk, commas, exponents, a lone point, int and
  // unsigned overflow, very long digit strings, non-ASCII digit characters, nan, inf and 1e999.
  std::vector<std::wstring> const textes = {
      L"", L"0", L"1", L"2", L"-1", L"+1", L" 7", L"12abc", L"210.000000", L"-12.340000", L"210,5", L"1e3", L"2.5e",
      L".5", L"5.", L"-", L"--1", L"1.2.3", L"-0", L"-0.000000", L"2147483647", L"2147483648", L"-2147483649",
      L"4294967295", L"4294967296", L"-4294967295", L"99999999999999999999", L"1" + std::wstring(60, L'0'),
      L"0." + std::wstring(50, L'0') + L"1", L"\u0661\u0662", L"\uFF11\uFF12", L"nan", L"inf", L"1e999"};
  std::wstring valeurs;
  for (std::size_t i = 0; i < textes.size(); ++i)
    valeurs += L"<v" + std::to_wstring(i) + L">" + textes[i] + L"</v" + std::to_wstring(i) + L">";
  zyl::params::ParamXml p;
  p.Load(parametresSeuls("nombres.xml", valeurs));
  p.StartSection(L"Parametres");
  for (std::size_t i = 0; i < textes.size(); ++i) {
    std::wstring const cle = L"v" + std::to_wstring(i);
    std::wstring const lu = p.ReadValue(cle);
    SCOPED_TRACE(zyl::toUtf8(L"« " + lu + L" »"));
    double const reel = zyl::from_wstring<double>(lu);
    // Results that are not finite (nan, inf, 1e999) read as 0.0.
    EXPECT_EQ(cles::reel(p, cle), std::isfinite(reel) ? reel : 0.0);
    // "-0" and "-0.000000" must keep the sign of negative zero, and a value replaced by 0.0 must
    // not be negative.
    EXPECT_EQ(std::signbit(cles::reel(p, cle)), std::isfinite(reel) && std::signbit(reel));
    EXPECT_EQ(cles::entier(p, cle), zyl::from_wstring<int>(lu));
    // Decimal counts go through the same bounding as loading, bornesDecimales applied to the
    // integer reading.
    EXPECT_EQ(cles::decimales(p, cle), bornesDecimales(zyl::from_wstring<int>(lu)));
    EXPECT_EQ(cles::nonSigne(p, cle), zyl::from_wstring<unsigned>(lu));
    EXPECT_EQ(cles::couleur(p, cle), zyl::from_wstring<unsigned>(lu));
    EXPECT_EQ(cles::booleen(p, cle), zyl::from_wstring<bool>(lu));
  }
  // A missing key reads as 0 or false.
  EXPECT_EQ(cles::reel(p, L"absente"), 0.0);
  EXPECT_EQ(cles::entier(p, L"absente"), 0);
  EXPECT_FALSE(cles::booleen(p, L"absente"));
}

// Any setting of a number of decimals prints at most fifteen.
TEST_F(Definition, DesDecimalesSansFinSImprimentEnQuinze) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  ObjText* t = ajoute<ObjText>(b, L"v");
  t->ReadLine(L"poids");
  // The count is far beyond the limit, but printing it goes through the same bound of fifteen.
  t->setNbDecimales(5000000);
  rapport.SetVue(zyl::test::vue({L"poids"}, {{zyl::Variant(0.5)}}));
  // Moving to the first row gives the shape its value, 0.5, which then prints with fifteen
  // decimals.
  rapport.vuePremier();
  EXPECT_EQ(t->getString(), L"0.500000000000000");
}

// A definition the parser refuses reaches the caller as the report's own
// failure, with the parser's text.
TEST_F(Definition, UneDefinitionMalFormeeEstUneErreurDeChargement) {
  // The inputs are an unclosed element, an empty file, two roots and plain text. Each must surface
  // as the report's "mal formé" error, with the parser's text, mentioning a position, in the debug
  // field. The catch-all catches any other exception type.
  for (std::wstring const contenu : {L"<e><Parametres><Version>5</Version></e>", L"", L"<e/><f/>", L"texte"}) {
    std::wstring const fichier = ecrit("malforme.xml", contenu);
    try {
      EtatTest rapport(fichier);
      ADD_FAILURE() << "chargé : " << zylwin::wideVersUtf8(contenu);
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur au chargement d'un état");
      EXPECT_EQ(std::wstring(e.getMessage()), L"L'état " + fichier + L" est mal formé.");
      EXPECT_NE(std::wstring(e.getDebug()).find(L"position"), std::wstring::npos) << zylwin::wideVersUtf8(e.getDebug());
    } catch (...) {
      ADD_FAILURE() << "autre exception : " << zylwin::wideVersUtf8(contenu);
    }
  }
  // A FIFO is no definition, and is not waited on.
  ASSERT_EQ(::mkfifo(chemin("tube.xml").c_str(), 0600), 0);
  EXPECT_THROW(EtatTest{versWide(chemin("tube.xml"))}, zyl::except::EtatInexistant);
}

// Whatever name a report was loaded from, and whatever name setNom takes,
// the report can be saved: xmllint reads it, and it loads again.
TEST_F(Definition, ToutNomAccepteSEnregistre) {
  // These file names have spaces, accents, a leading digit or dash, an ampersand, or clash with a
  // section name. Each must still save into a file xmllint accepts and that loads again, with 7
  // shapes: the 6 from the source plus the added one.
  for (char const* nom : {"1 état.xml", "état du jour.xml", "-x.xml", "a&b.xml", "Params.xml"}) {
    std::wstring const fichier = ecrit(nom, definitionComplete(L"e"));
    EtatTest rapport(fichier);
    // Accented letters, underscore, dot and hyphen are accepted inside a shape name.
    ajoute<Fixed>(rapport.Bande(0), L"Étiquette_1.x-y");
    EXPECT_NO_THROW(rapport.Sauve()) << nom;
    EXPECT_TRUE(xmllintAccepte(chemin(nom))) << nom;
    EtatTest relu(fichier);
    EXPECT_EQ(relu.Bande(0).NbrFormes(), 7) << nom;
  }
  Fixed f(nullptr, L"f");
  // Each refused name raises ZYLException and leaves the earlier name in place.
  for (std::wstring const refuse : {L"Texte 1", L"1a", L"a<b", L"n°1\\2", L"-a", L"a:b\tc"}) {
    EXPECT_THROW(f.setNom(refuse), zyl::except::ZYLException) << zylwin::wideVersUtf8(refuse);
    EXPECT_EQ(f.getNom(), L"f");
  }
}

// Saving through a symbolic link updates the file it leads to.
TEST_F(Definition, EnregistrerParUnLienMetAJourSaCible) {
  fs::create_directory(chemin("etats"));
  std::wstring const cible = ecrit("etats/journal.xml", definitionComplete(L"journal.xml"));
  // The link is relative, so it resolves inside the temporary folder.
  fs::create_symlink(fs::path("etats") / "journal.xml", chemin("lien.xml"));
  EtatTest rapport(versWide(chemin("lien.xml")));
  rapport.setTitre(L"Nouveau titre");
  rapport.Sauve();
  // Saving through the link writes to its target and leaves the link a link.
  EXPECT_TRUE(fs::is_symlink(chemin("lien.xml")));
  EXPECT_EQ(EtatTest(cible).getTitre(), L"Nouveau titre");
  EXPECT_TRUE(xmllintAccepte(chemin("etats/journal.xml")));
  // The top folder holds only the subfolder and the link afterwards, so nothing was written beside
  // the link.
  std::vector<std::string> restes;
  for (auto const& entree : fs::directory_iterator(dossier_.chemin())) restes.push_back(entree.path().filename().string());
  std::sort(restes.begin(), restes.end());
  EXPECT_EQ(restes, (std::vector<std::string>{"etats", "lien.xml"}));
}

// Many shapes, twins among them, all loaded in file order.
TEST_F(Definition, DesMilliersDeFormesSeChargent) {
  std::wstring formes;
  constexpr int kFormes = 3000;
  // Element names repeat every 1000 (shape 1000 is named f0 like shape 0), while ZOrder and text
  // both equal the index. Forme(i) reading back text i therefore shows file order kept and no twin
  // dropped.
  for (int i = 0; i < kFormes; ++i)
    formes += L"<f" + std::to_wstring(i % 1000) + L"><Type>Fixed</Type><ZOrder>" + std::to_wstring(i) +
              L"</ZOrder><Texte>" + std::to_wstring(i) + L"</Texte></f" + std::to_wstring(i % 1000) + L">";
  std::wstring const fichier = ecrit(
      "grand.xml", L"<?xml version=\"1.0\"?><e><Parametres><Version>5</Version></Parametres><Bande0>" + params(10) +
                       formes + L"</Bande0></e>");
  EtatTest rapport(fichier);
  ASSERT_EQ(rapport.Bande(0).NbrFormes(), kFormes);
  for (int i : {0, 999, 1000, 2999}) {
    auto const* f = dynamic_cast<Fixed const*>(rapport.Bande(0).Forme(i));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getValue(), std::to_wstring(i));
  }
}

}  // namespace
