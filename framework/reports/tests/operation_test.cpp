// Operations: links to the shape they total, running values and their
// printing, group totals in money, and the end of the links.
#include <gtest/gtest.h>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/except.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;
using zyl::Variant;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// A row band whose text "poids" prints the column poids, and a total of it
// in the same band.
class Totaux : public ::testing::Test {
 protected:
  // Both shapes sit in the one row band. total is left unlinked so that each test chooses its own
  // link, through setFormName, Lier or a loaded FormName key.
  Totaux() {
    poids = ajoute<ObjText>(lignes, L"poids");
    poids->ReadLine(L"poids");
    total = ajoute<Accumulate>(lignes, L"total");
  }

  // Each value printed by poids, as the drawing of one row does.
  void imprime(std::vector<Variant> const& valeurs) {
    // Each value becomes a one-column row of a fresh view, so a call replaces whatever rows an
    // earlier call gave the report.
    std::vector<zyl::test::VueMemoire::Ligne> l;
    for (Variant const& v : valeurs) l.push_back({v});
    rapport.SetVue(zyl::test::vue({L"poids"}, l));
    // Only poids is read, once per row. The total is never read here, so whatever it gathered
    // stays in it until the test calls getString.
    for (rapport.vuePremier(); !rapport.vueFinie(); rapport.vueAvance()) poids->getString();
  }

  // Loads the operation from keys, as a report file gives them.
  void charge(Operation& op, std::vector<std::pair<std::wstring, std::wstring>> const& cles) {
    // The keys go under a section named total, the operation's own name, before op.Load(p) reads
    // p. The file lives in the fixture's temporary folder.
    zyl::params::ParamXml p;
    p.New(zyl::test::versWide(dossier.chemin() / "op.xml"));
    p.StartSection(L"total");
    for (auto const& [cle, valeur] : cles) p.AddValue(cle, valeur);
    op.Load(p);
  }

  zyl::test::DossierTemporaire dossier;
  EtatTest rapport;
  // lignes is bound from rapport, so rapport must stay declared above it because members
  // initialize in declaration order.
  bande& lignes = rapport.AjouteBandeNormale(L"Bande0");
  // The band holds these shapes, since SupprimeForme hands one back as a unique_ptr. A pointer
  // here goes stale once its shape is removed from the band.
  ObjText* poids;
  Accumulate* total;
};

TEST_F(Totaux, SommeEnFlottantAvecOuSansDecimales) {
  struct Cas {
    std::wstring decimales;
    std::wstring somme, ensuite;
  };
  // 1.5 + 2.25 + 3 = 6.75. With 0 decimals it prints rounded to 7, and with -1 it keeps the digits
  // as they come. The second read prints zero in the same format, so a read hands back the sum and
  // restarts it. That is also why the same total can be loaded again for the next case.
  Cas const cas[] = {{L"2", L"6.75", L"0.00"}, {L"-1", L"6.75", L"0"}, {L"0", L"7", L"0"}};
  for (Cas const& c : cas) {
    charge(*total, {{L"FormName", L"poids"}, {L"NbDecimales", c.decimales}, {L"TypeValeur", L"3"}});
    imprime({Variant(1.5), Variant(2.25), Variant(3)});
    EXPECT_EQ(total->getString(), c.somme) << c.decimales;
    EXPECT_EQ(total->getString(), c.ensuite) << c.decimales;
  }
}

TEST_F(Totaux, UneAutreSorteDOperationNAjouteRien) {
  // With TypeOperation 1 the received values are not added. The total stays at zero and prints as
  // 0, since -1 decimals gives no decimal part.
  charge(*total, {{L"FormName", L"poids"}, {L"NbDecimales", L"-1"}, {L"TypeValeur", L"3"}, {L"TypeOperation", L"1"}});
  imprime({Variant(1.5), Variant(2.25)});
  EXPECT_EQ(total->getString(), L"0");
}

TEST_F(Totaux, LaValeurPrendLaSorteDeLaPremiereRecue) {
  // No TypeValeur key is given, so the total has no type until a value arrives. Two integers then
  // give the integer 5, not a float.
  charge(*total, {{L"FormName", L"poids"}});
  EXPECT_EQ(total->getValeur().TypeReel(), Variant::tNul);
  imprime({Variant(2), Variant(3)});
  EXPECT_EQ(total->getString(), L"5");
  EXPECT_EQ(total->getValeur().TypeReel(), Variant::tEntier);
}

TEST_F(Totaux, UneLigneDePlusieursMorceauxPublieUneValeurNulle) {
  // A line made of the column and a literal piece publishes a null value. Nothing is added, so the
  // total reads 0.00 rather than 3.75.
  poids->ReadLine(L"poids;# kg#");
  charge(*total, {{L"FormName", L"poids"}, {L"NbDecimales", L"2"}, {L"TypeValeur", L"3"}});
  imprime({Variant(1.5), Variant(2.25)});
  EXPECT_EQ(total->getString(), L"0.00");
}

TEST_F(Totaux, LierDeuxFoisNAbonneQuUneFois) {
  total->setFormName(L"poids");
  // Linking again to the same name must not subscribe twice. A double subscription would make 2 +
  // 3 read 10 instead of 5.
  total->Lier(L"poids");
  imprime({Variant(2), Variant(3)});
  EXPECT_EQ(total->getString(), L"5");
}

TEST_F(Totaux, UnNomVideEstRefuseEtLeLienReste) {
  total->setFormName(L"poids");
  try {
    // The empty name is rejected with a ZYLException before the current link changes, so poids
    // still feeds the total afterwards.
    total->setFormName(L"");
    ADD_FAILURE() << "accepté";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Forme operation");
    EXPECT_STREQ(e.getMessage(), L"Le nom de la forme lié ne peut pas être vide.");
  }
  EXPECT_EQ(total->getFormName(), L"poids");
  imprime({Variant(2)});
  EXPECT_EQ(total->getString(), L"2");
}

TEST_F(Totaux, UneFormeIntrouvableEstJournalisee) {
  zyl::test::JournalDeTest journal;
  // A name with no shape in the band is logged once as an error. Linking later to an existing name
  // logs the link at debug level.
  total->setFormName(L"plus_tard");
  EXPECT_EQ(journal.compte(L"ERREUR La forme plus_tard n'a pas été trouvée."), 1);
  total->setFormName(L"poids");
  EXPECT_EQ(journal.compte(L"DEBUG La forme total a été liée à poids"), 1);
}

TEST_F(Totaux, LierAUneAutreFormeQuitteLaPremiere) {
  auto* autre = ajoute<ObjText>(lignes, L"autre");
  autre->ReadLine(L"poids");
  total->setFormName(L"poids");
  // Relinking drops poids. Values printed by poids then reach nothing, and a total that never
  // received a value prints an empty string, not 0.
  total->setFormName(L"autre");
  imprime({Variant(2), Variant(3)});
  EXPECT_EQ(total->getString(), L"");  // poids no longer counts
  rapport.vuePremier();
  // Reading autre on the first row of the view sends it 2.
  autre->getString();
  EXPECT_EQ(total->getString(), L"2");
  // The candidates are the band's other shapes in the order they were added. The operation itself
  // is left out.
  EXPECT_EQ(total->LiensPossibles(), (std::vector<std::wstring>{L"poids", L"autre"}));
}

TEST_F(Totaux, UneOperationDetruiteNEstPlusPrevenue) {
  total->setFormName(L"poids");
  // Removing and destroying the operation must also end its link. Otherwise the next value printed
  // by poids would reach freed memory.
  std::unique_ptr<forme> retiree = lignes.SupprimeForme(total);
  retiree.reset();
  imprime({Variant(2)});  // under AddressSanitizer: no use of the freed operation
  EXPECT_EQ(lignes.NbrFormes(), 1);
}

// The operation sits in a summary band and is linked across bands to a shape of the detail band.
// Tearing the report down must cope with that shape going before the operation.
TEST(Operation, UneFormeDetruiteAvantSonOperation) {
  auto rapport = std::make_unique<EtatTest>();
  bande& detail = rapport->AjouteBandeNormale(L"Bande0");
  bande& pied = rapport->AjouteBandeNormale(L"Bande1");
  pied.setType(bande::Resume);
  pied.setMasterBand(0);
  ajoute<ObjText>(detail, L"poids")->ReadLine(L"poids");
  ajoute<Accumulate>(pied, L"total")->setFormName(L"poids");
  // The detail band, and its shape, go first.
  EXPECT_NO_THROW(rapport.reset());
}

// Two groups of 12.50 + 0.25 in money, totalled in the group footer.
TEST(Operation, LesTotauxDeGroupeEnMonnaieGardentLeursCentimes) {
  // money(1250) stands for 12.50 here, so each group sums to 12.75. Money totals print with a
  // comma, while the float totals above use a point.
  EtatTest rapport;
  rapport.setHauteurEnMM(297);
  bande& detail = rapport.AjouteBandeNormale(L"Bande0");
  detail.setHauteurEnMM(5);
  ajoute<ObjText>(detail, L"montant")->ReadLine(L"montant");
  bande& pied = rapport.AjouteBandeNormale(L"Bande1");
  pied.setType(bande::Resume);
  pied.setHauteurEnMM(5);
  pied.setMasterBand(0);
  auto* total = ajoute<Accumulate>(pied, L"total");
  total->setFormName(L"montant");
  total->setPrefixe(L"total ");
  detail.setGroupKey(L"g");
  // Band 1 is the footer of the groups keyed on column g. Because a read restarts the total, group
  // B prints 12,75 again rather than 25,50.
  detail.setGroupFooter(1);
  rapport.SetVue(zyl::test::vue({L"g", L"montant"}, {{Variant(L"A"), Variant(zyl::money(1250))},
                                                     {Variant(L"A"), Variant(zyl::money(25))},
                                                     {Variant(L"B"), Variant(zyl::money(1250))},
                                                     {Variant(L"B"), Variant(zyl::money(25))}}));
  EcranEnregistreur e(210, 297);
  rapport.Affiche(e);
  std::vector<std::wstring> totaux;
  for (auto const& [page, texte] : zyl::test::textes(e)) {
    // rfind(prefix, 0) == 0 keeps only the texts that begin with the prefix, in drawing order.
    if (texte.rfind(L"total ", 0) == 0) totaux.push_back(texte);
  }
  EXPECT_EQ(totaux, (std::vector<std::wstring>{L"total 12,75", L"total 12,75"}));
}

TEST(Operation, UnTotalDePiedDePageRelieApresChargement) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const fichier = zyl::test::versWide(dossier.chemin() / "pied.xml");
  {
    EtatTest rapport;
    bande& detail = rapport.AjouteBandeNormale(L"Bande0");
    ajoute<ObjText>(detail, L"montant")->ReadLine(L"montant");
    rapport.getBandePiedPage().setMasterBand(0);
    auto* total = ajoute<Accumulate>(rapport.getBandePiedPage(), L"total");
    total->setFormName(L"montant");
    total->setNbDecimales(2);
    rapport.Sauve(fichier);
  }
  EtatTest relu(fichier);
  // The sizes are set after loading, so that the footer fits a 100 mm page.
  relu.setHauteurEnMM(100);
  relu.Bande(0).setHauteurEnMM(10);
  relu.getBandePiedPage().setHauteurEnMM(10);
  relu.SetVue(zyl::test::vue({L"montant"}, {{Variant(1.5)}, {Variant(2.5)}}));
  EcranEnregistreur e(100, 100);
  relu.Affiche(e);
  // 1.5 + 2.5 with 2 decimals gives 4.00. The footer's total is the last text drawn, which shows
  // the link was rebuilt on load.
  EXPECT_EQ(zyl::test::textes(e).back().second, L"4.00");
}

}  // namespace
