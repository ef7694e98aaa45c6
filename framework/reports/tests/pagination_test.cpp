// Pagination and drawing of a report on the recording surface: the room on
// a page, page breaks, repetitions, groups, special bands, design mode, and
// the count that always equals the pages drawn.
#include <gtest/gtest.h>

#include <stdexcept>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/except.h"

namespace {

using namespace zyl::etats;
using zyl::Variant;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// A shape whose drawing fails.
class EnPanne : public Fixed {
 public:
  using Fixed::Fixed;
  // The kind name is reported from an override, like the other kinds.
  std::wstring getTypeName() const override { return L"EnPanne"; }
  // Every draw throws, which lets the pagination test check that the error is logged and the other
  // shapes are still drawn.
  void Draw(ecran&) const override { throw std::runtime_error("en panne"); }
};

// Page 297 mm with top and bottom margins of 10 mm, header 30 mm and footer
// 20 mm that print their page number: 227 mm (2270 tenths) are left on each
// page for the other bands.
class Pagination : public ::testing::Test {
 protected:
  // Origins in the expected drawings are in tenths of a millimetre. The header starts at o100, the
  // 10 mm top margin, and rows start at o400 after the 30 mm header. The footer starts at o2670,
  // which is 2970 - 100 - 200.
  Pagination() {
    rapport.setLargeurEnMM(210);
    rapport.setHauteurEnMM(297);
    rapport.SetMargesEnMM(10, 10, 5, 5);
    rapport.getBandeEntete().setHauteurEnMM(30);
    numero(rapport.getBandeEntete(), L"entête ");
    rapport.getBandePiedPage().setHauteurEnMM(20);
    numero(rapport.getBandePiedPage(), L"pied ");
  }

  // The separator and prefix give texts such as "entête 1/3", that is, the page and then the total
  // pages.
  static void numero(bande& b, std::wstring const& prefixe) {
    auto* n = ajoute<NumPage>(b, L"page");
    n->setSeparateur(L"/");
    n->setPrefixe(prefixe);
  }

  // A row band of the list printing "<prefixe><column n>".
  bande& lignes(double hauteurMM, std::wstring const& prefixe = L"ligne ") {
    // Bands are named after the count before adding, so the first list band is Bande0, then
    // Bande1, and so on. Group tests use these names as indices.
    bande& b = rapport.AjouteBandeNormale(L"Bande" + std::to_wstring(rapport.NbrBandes()));
    b.setHauteurEnMM(hauteurMM);
    auto* t = ajoute<ObjText>(b, L"n");
    t->ReadLine(L"n");
    t->setPrefixe(prefixe);
    return b;
  }

  // A band of the list drawn only for the groups of a row band.
  bande& groupe(bande::type_bande type, double hauteurMM, std::wstring const& ligne) {
    bande& b = rapport.AjouteBandeNormale(L"Bande" + std::to_wstring(rapport.NbrBandes()));
    b.setType(type);
    b.setHauteurEnMM(hauteurMM);
    // An empty line leaves the band without shapes. A group header without shapes still takes its
    // height.
    if (!ligne.empty()) ajoute<ObjText>(b, L"t")->ReadLine(ligne);
    return b;
  }

  // Columns are n = 1..n, g taken from groupes (or empty when groupes is empty) and montant = 1.5
  // on every row. groupes.at throws if it is shorter than n.
  void SetLignes(int n, std::vector<std::wstring> groupes = {}) {
    std::vector<zyl::test::VueMemoire::Ligne> l;
    for (int i = 1; i <= n; ++i)
      l.push_back({Variant(i), Variant(groupes.empty() ? std::wstring() : groupes.at(i - 1)), Variant(1.5)});
    rapport.SetVue(zyl::test::vue({L"n", L"g", L"montant"}, l));
  }

  // "p<page> o<origin> <text>" for every text drawn.
  std::vector<std::wstring> dessin() const {
    std::vector<std::wstring> d;
    for (auto const& a : ecran.Appels(L"TraceTexteEnMM"))
      d.push_back(L"p" + std::to_wstring(a.page) + L" o" + std::to_wstring(a.origine) + L" " + a.texte);
    return d;
  }
  // The texts drawn with one of these prefixes, in order.
  std::vector<std::wstring> textes(std::vector<std::wstring> const& prefixes) const {
    std::vector<std::wstring> t;
    for (auto const& [page, texte] : zyl::test::textes(ecran)) {
      for (auto const& p : prefixes) {
        if (texte.rfind(p, 0) == 0) t.push_back(texte);
      }
    }
    return t;
  }

  EtatTest rapport;
  EcranEnregistreur ecran{210, 297};
};

TEST_F(Pagination, PlaceDisponibleSurLaPage) {
  struct Cas {
    double titre, entete, pied;
    wchar_t const* refus;
  };
  // 227 = 297 - 2×10 margins - 30 header - 20 footer, so a 227.0 mm title exactly fills page one
  // and 227.1 is refused. Likewise 150 + 127 = 277 is the whole printable height, and 127.1 is one
  // tenth too many.
  Cas const cas[] = {
      {227.0, 30, 20, nullptr},
      {227.1, 30, 20, L"La bande de titre ne tient pas sur la première page."},
      {0, 150, 127.0, nullptr},
      {0, 150, 127.1, L"L'entête ou le pied de page est trop grand"},
  };
  for (Cas const& c : cas) {
    // All three heights are set in every case, so no case inherits the previous one's title or
    // footer.
    rapport.getBandeTitre().setHauteurEnMM(c.titre);
    rapport.getBandeEntete().setHauteurEnMM(c.entete);
    rapport.getBandePiedPage().setHauteurEnMM(c.pied);
    EcranEnregistreur e(210, 297);
    if (c.refus == nullptr) {
      EXPECT_NO_THROW(rapport.Affiche(e)) << c.titre;
      EXPECT_EQ(rapport.getPagesTotales(), 1);
      continue;
    }
    try {
      rapport.Affiche(e);
      ADD_FAILURE() << "accepté";
    } catch (zyl::except::ZYLException const& ex) {
      EXPECT_STREQ(ex.getTitre(), L"Impossible d'imprimer");
      EXPECT_STREQ(ex.getMessage(), c.refus);
    }
    // A refusal comes before anything is drawn: the recording surface has no calls.
    EXPECT_TRUE(e.Appels().empty());
  }
}

TEST_F(Pagination, NeufLignesDe50mmSurTroisPages) {
  lignes(50);
  SetLignes(9);
  // CalculePages only counts: 227 mm holds four 50 mm rows, so nine rows need pages of 4, 4 and 1.
  // The surface stays untouched.
  rapport.CalculePages(ecran);
  EXPECT_EQ(rapport.getPagesTotales(), 3);
  EXPECT_TRUE(ecran.Appels().empty());

  rapport.Affiche(ecran);
  // Rows step by 500 tenths (o400, o900, o1400, o1900). The page count 3 is already known to the
  // first header.
  std::vector<std::wstring> const attendu = {
      L"p1 o100 entête 1/3", L"p1 o400 ligne 1",  L"p1 o900 ligne 2",    L"p1 o1400 ligne 3", L"p1 o1900 ligne 4",
      L"p1 o2670 pied 1/3",  L"p2 o100 entête 2/3", L"p2 o400 ligne 5",  L"p2 o900 ligne 6",  L"p2 o1400 ligne 7",
      L"p2 o1900 ligne 8",   L"p2 o2670 pied 2/3",  L"p3 o100 entête 3/3", L"p3 o400 ligne 9", L"p3 o2670 pied 3/3",
  };
  EXPECT_EQ(dessin(), attendu);
  EXPECT_EQ(ecran.NbPages(), 3);
  EXPECT_EQ(rapport.getPagesTotales(), 3);
  EXPECT_EQ(rapport.getPageCourante(), 3);
}

TEST_F(Pagination, RepetitionsCompteesCommeDessinees) {
  bande& b = lignes(50);
  auto* passe = ajoute<NumBande>(b, L"passe");
  passe->setPrefixe(L"passe ");
  // Two repetitions draw each row three times, with NumBande giving passes 1 to 3. Nine rows
  // become 27 rows of 50 mm, and 27 / 4 rounds up to 7 pages.
  b.setRepetitions(2);
  SetLignes(9);
  rapport.CalculePages(ecran);
  EXPECT_EQ(rapport.getPagesTotales(), 7);
  rapport.Affiche(ecran);
  EXPECT_EQ(ecran.NbPages(), 7);
  EXPECT_EQ(rapport.getPagesTotales(), 7);
  // The "entête 1/" and "entête 7/" prefixes pick only the first and last headers. That shows the
  // count of 7 was known from page one.
  std::vector<std::wstring> const t = textes({L"ligne ", L"passe ", L"entête 1/", L"entête 7/"});
  ASSERT_GE(t.size(), 8u);
  EXPECT_EQ(std::vector<std::wstring>(t.begin(), t.begin() + 8),
            (std::vector<std::wstring>{L"entête 1/7", L"ligne 1", L"passe 1", L"ligne 1", L"passe 2", L"ligne 1",
                                       L"passe 3", L"ligne 2"}));
  // The last text kept is the ninth row's third pass, since page 7's footer matches no prefix.
  EXPECT_EQ(t.back(), L"passe 3");
  EXPECT_EQ(textes({L"ligne "}).size(), 27u);
}

TEST_F(Pagination, SansPassageLesGroupesSontDessines) {
  bande& b = lignes(50);
  groupe(bande::EntetePage, 10, L"#groupe #;g");
  groupe(bande::Resume, 10, L"#fin #;g");
  b.setGroupKey(L"g");
  b.setGroupHeader(1);
  b.setGroupFooter(2);
  // With -1 repetitions the row band draws no row, yet the group header and footer are still drawn
  // for A and B.
  b.setRepetitions(-1);
  SetLignes(3, {L"A", L"A", L"B"});
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"ligne", L"groupe", L"fin"}),
            (std::vector<std::wstring>{L"groupe A", L"fin A", L"groupe B", L"fin B"}));
}

TEST_F(Pagination, EntetesEtPiedsDeGroupeEtCompteur) {
  bande& b = lignes(20);
  // The row counter restarts with each group: 1, 2 for A, then 1 for B.
  ajoute<Counter>(b, L"compteur")->setPrefixe(L"compteur ");
  groupe(bande::EntetePage, 10, L"#groupe #;g");
  // This footer prints column n, and it reads the last row of its group: 2 for A and 3 for B.
  groupe(bande::Resume, 10, L"#fin #;n");
  b.setGroupKey(L"g");
  b.setGroupHeader(1);
  b.setGroupFooter(2);
  SetLignes(3, {L"A", L"A", L"B"});
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"ligne", L"compteur", L"groupe", L"fin"}),
            (std::vector<std::wstring>{L"groupe A", L"ligne 1", L"compteur 1", L"ligne 2", L"compteur 2", L"fin 2",
                                       L"groupe B", L"ligne 3", L"compteur 1", L"fin 3"}));
}

TEST_F(Pagination, LesPremieresLignesSansGroupeNOuvrentRien) {
  bande& b = lignes(20);
  groupe(bande::EntetePage, 10, L"#groupe #;g");
  groupe(bande::Resume, 10, L"#fin #;n");
  b.setGroupKey(L"g");
  b.setGroupHeader(1);
  b.setGroupFooter(2);
  // Rows whose group value is empty open no group, so rows 1 and 2 come before the first header.
  SetLignes(5, {L"", L"", L"A", L"A", L"B"});
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"ligne", L"groupe", L"fin"}),
            (std::vector<std::wstring>{L"ligne 1", L"ligne 2", L"groupe A", L"ligne 3", L"ligne 4", L"fin 4",
                                       L"groupe B", L"ligne 5", L"fin 5"}));
}

TEST_F(Pagination, BandesSansFormes) {
  // A row band without shapes takes no room; a group header without shapes
  // takes its height each time.
  rapport.AjouteBandeNormale(L"Bande0").setHauteurEnMM(50);
  bande& b = lignes(20);
  groupe(bande::EntetePage, 10, L"");
  b.setGroupKey(L"g");
  b.setGroupHeader(2);
  SetLignes(2, {L"A", L"B"});
  rapport.Affiche(ecran);
  // The empty 50 mm Bande0 adds nothing, so the group header A takes o400 to o500. Row 1 is at
  // o500 and ends at o700, then header B takes 700 to 800, leaving row 2 at o800.
  EXPECT_EQ(dessin(), (std::vector<std::wstring>{L"p1 o100 entête 1/1", L"p1 o500 ligne 1", L"p1 o800 ligne 2",
                                                 L"p1 o2670 pied 1/1"}));
}

TEST_F(Pagination, LeResumeApresUneBandeDeLignesFinaleVaSurUneNouvellePage) {
  lignes(50);
  // The two rows end at o1400, leaving room for the 10 mm summary on page one, yet the summary
  // goes to page 2 at o400.
  rapport.getBandeResume().setHauteurEnMM(10);
  ajoute<Fixed>(rapport.getBandeResume(), L"resume")->setValue(L"résumé");
  SetLignes(2);
  rapport.CalculePages(ecran);
  EXPECT_EQ(rapport.getPagesTotales(), 2);
  rapport.Affiche(ecran);
  // Each page has its footer once.
  EXPECT_EQ(dessin(), (std::vector<std::wstring>{L"p1 o100 entête 1/2", L"p1 o400 ligne 1", L"p1 o900 ligne 2",
                                                 L"p1 o2670 pied 1/2", L"p2 o100 entête 2/2", L"p2 o400 résumé",
                                                 L"p2 o2670 pied 2/2"}));
}

TEST_F(Pagination, UnTotalDePageNEstImprimeQuUneFois) {
  bande& b = lignes(50);
  ajoute<ObjText>(b, L"montant")->ReadLine(L"montant");
  bande& pied = rapport.getBandePiedPage();
  // The page footer's total reads the rows of Bande0. Each page prints its own sum, as 4 × 1.5 =
  // 6.00 twice, then 1.50 for the single row on page 3.
  pied.setMasterBand(0);
  auto* total = ajoute<Accumulate>(pied, L"total");
  total->setNbDecimales(2);
  total->setFormName(L"montant");
  total->setPrefixe(L"total ");
  SetLignes(9);
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"total "}), (std::vector<std::wstring>{L"total 6.00", L"total 6.00", L"total 1.50"}));
}

TEST_F(Pagination, ModeConception) {
  lignes(50);
  lignes(50, L"autre ");
  // No view is set, so each row text shows its column as "[n]" after the prefix, and only one page
  // is drawn.
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"ligne", L"autre"}), (std::vector<std::wstring>{L"ligne [n]", L"autre [n]"}));
  EXPECT_EQ(ecran.NbPages(), 1);
}

TEST_F(Pagination, DeuxBandesDeLignesRelisentLaVue) {
  lignes(50);
  lignes(50, L"autre ");
  // Each row band reads the whole view, which gives 18 rows of 50 mm. Page 3 holds the first
  // band's last row and three of the second's, and the rest take 4 + 2, so there are 5 pages.
  SetLignes(9);
  rapport.CalculePages(ecran);
  EXPECT_EQ(rapport.getPagesTotales(), 5);
  rapport.Affiche(ecran);
  EXPECT_EQ(ecran.NbPages(), 5);
  EXPECT_EQ(textes({L"autre "}).size(), 9u);
  EXPECT_EQ(textes({L"pied "}), (std::vector<std::wstring>{L"pied 1/5", L"pied 2/5", L"pied 3/5", L"pied 4/5",
                                                           L"pied 5/5"}));
}

TEST_F(Pagination, UneBandePlusHauteQueLaPageEstRefuseeAvantToutDessin) {
  struct Cas {
    double lignes, entete;
    bool refus;
  };
  // 227.0 = 297 - 20 - 30 - 20, so each row fills a page exactly and two rows give two pages.
  // 227.1 is refused for the row band and also for the group header, which is named in the
  // message.
  Cas const cas[] = {{227.0, 0, false}, {227.1, 0, true}, {20, 227.1, true}};
  for (Cas const& c : cas) {
    EtatTest r;
    r.setHauteurEnMM(297);
    r.SetMargesEnMM(10, 10, 0, 0);
    r.getBandeEntete().setHauteurEnMM(30);
    ajoute<Fixed>(r.getBandeEntete(), L"e");
    r.getBandePiedPage().setHauteurEnMM(20);
    bande& b = r.AjouteBandeNormale(L"Bande0");
    b.setHauteurEnMM(c.lignes);
    ajoute<Fixed>(b, L"f");
    bande& g = r.AjouteBandeNormale(L"Bande1");
    g.setType(bande::EntetePage);
    // A height of 0 in the first two cases keeps the group header out of the sum.
    g.setHauteurEnMM(c.entete);
    b.setGroupKey(L"g");
    b.setGroupHeader(1);
    r.SetVue(zyl::test::vue({L"g"}, {{Variant(L"A")}, {Variant(L"B")}}));
    EcranEnregistreur e(210, 297);
    if (!c.refus) {
      EXPECT_NO_THROW(r.Affiche(e));
      EXPECT_EQ(e.NbPages(), 2);
      continue;
    }
    try {
      r.Affiche(e);
      ADD_FAILURE() << "accepté";
    } catch (zyl::except::ZYLException const& ex) {
      EXPECT_STREQ(ex.getTitre(), L"Impossible d'imprimer");
      EXPECT_EQ(std::wstring(ex.getMessage()),
                L"La bande " + std::wstring(c.entete > 0 ? L"Bande1" : L"Bande0") + L" ne tient pas sur une page.");
    }
    EXPECT_TRUE(e.Appels().empty());
  }
}

TEST_F(Pagination, UneFormeEnPanneEstJournaliseeEtLeDessinContinue) {
  zyl::test::JournalDeTest journal;
  bande& b = lignes(50);
  // The failing shape is added as the band's second shape. Its drawing is logged once per row, two
  // in all, and the row text is still drawn.
  b.AjouteForme(std::make_unique<EnPanne>(&b, L"panne"));
  b.Forme(1)->setZ(-1);
  SetLignes(2);
  rapport.Affiche(ecran);
  EXPECT_EQ(journal.compte(L"ERREUR Exception levée lors du dessin de la forme panne(bande Bande0)"), 2);
  EXPECT_EQ(textes({L"ligne "}), (std::vector<std::wstring>{L"ligne 1", L"ligne 2"}));
}

TEST_F(Pagination, UneVueSansLigneNeDessineAucuneLigne) {
  bande& b = lignes(50);
  groupe(bande::EntetePage, 10, L"#groupe #;g");
  b.setGroupKey(L"g");
  b.setGroupHeader(1);
  // Zero rows draw neither a row nor the group header. Only the page header and footer remain.
  SetLignes(0);
  ASSERT_NO_THROW(rapport.Affiche(ecran));
  EXPECT_EQ(dessin(), (std::vector<std::wstring>{L"p1 o100 entête 1/1", L"p1 o2670 pied 1/1"}));
}

TEST_F(Pagination, LesCompteursDesBandesSpecialesNeRepartentPasAZero) {
  // Five 50 mm rows take two pages, so the page header's counter shows 1 and 2.
  ajoute<Counter>(rapport.getBandeEntete(), L"n")->setPrefixe(L"n° ");
  lignes(50);
  SetLignes(5);
  rapport.Affiche(ecran);
  EXPECT_EQ(textes({L"n° "}), (std::vector<std::wstring>{L"n° 1", L"n° 2"}));
  EcranEnregistreur second(210, 297);
  // A second drawing carries on from 3 instead of restarting at 1.
  rapport.Affiche(second);
  std::vector<std::wstring> t;
  for (auto const& [page, texte] : zyl::test::textes(second)) {
    if (texte.rfind(L"n° ", 0) == 0) t.push_back(texte);
  }
  EXPECT_EQ(t, (std::vector<std::wstring>{L"n° 3", L"n° 4"}));
}

}  // namespace
