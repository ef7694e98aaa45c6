// The settings of frelis read into the run state: the batch size kept
// within 1 and 10, the sort keys (a bad field skipped with its one error
// line), the windows as written, crossing midnight when they start later
// than they end, and the accessors of the depot printing file.
#include <filesystem>

#include <gtest/gtest.h>

#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/frelis/Reglages.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {
namespace {

// Each test gets its own temporary root, and the paths are pointed at it. TearDown resets the
// parameters and the paths, so no file or value from one test reaches the next.
class Reglages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary root is passed as both arguments, so the "conf" and "etats" files that charge
    // and the tests write are the ones found.
    chemins::init(zylwin::utf8VersWide(racine_.chemin().string()), zylwin::utf8VersWide(racine_.chemin().string()));
  }
  void TearDown() override {
    // The parameters are reset before the paths, the same order charge uses before it loads.
    params::Parametres::reinitialisePourTest();
    chemins::reinitialisePourTest();
  }
  // Writes both files and loads the run state.
  void charge(std::string const& frelis, std::string const& depot = "") {
    // This reset lets one test call charge several times, each load starting from the two files
    // just written rather than from the previous load.
    params::Parametres::reinitialisePourTest();
    // The fragment is wrapped in the root element named after the file. An empty fragment leaves
    // the root with no children, so every key reads as missing.
    racine_.ecrit("conf/frelis.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<frelis.xml>" + frelis +
                                         "</frelis.xml>\n");
    // The depot file is rewritten on every load, even when empty, so its accessors never see the
    // content of an earlier case.
    racine_.ecrit("conf/depot_impression.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<depot_impression.xml>" +
                                                   depot + "</depot_impression.xml>\n");
    // The values read here are the extern run state and the log lines checked by each test.
    frelis::chargeParametres();
  }

  DossierTemporaire racine_{"reglages"};
  JournalDeTest journal_;
};

TEST_F(Reglages, TheBatchSizeStaysBetweenOneAndTen) {
  struct Cas {
    char const* ecrit;
    unsigned long long taille;
  };
  // A missing element and "" both read as the empty text and give 1, as do "0" and "abc". "25" is
  // clamped to 10 and "-3" also gives 10, so the clamp is tested from both sides.
  for (Cas const c : {Cas{nullptr, 1}, Cas{"", 1}, Cas{"0", 1}, Cas{"abc", 1}, Cas{"7", 7}, Cas{"10", 10},
                      Cas{"25", 10}, Cas{"-3", 10}}) {
    // nullptr cannot label a trace, so the missing case is named in words.
    SCOPED_TRACE(c.ecrit == nullptr ? "missing" : c.ecrit);
    charge(c.ecrit == nullptr ? "" : std::string("<tailleLotImpression>") + c.ecrit + "</tailleLotImpression>");
    EXPECT_EQ(frelis::tailleLotImpression, c.taille);
    // The log line shows the value after clamping: for "25" it reads "... : 10".
    EXPECT_TRUE(journal_.contient(L"INFO Taille du lot d'impression : " + std::to_wstring(c.taille)));
  }
}

TEST_F(Reglages, SortKeysInTheFileOrderWithABadFieldSkipped) {
  // The child names a, b and c don't matter and c appears twice; file order counts. b's field
  // holds a semicolon and spaces, so it is not an identifier. "asc" is not exactly "ASC" and an
  // empty sens is not either, so both are descending.
  charge("<tri><a><champ>expediteur_nom</champ><sens>ASC</sens></a>"
         "<b><champ>numero; DROP TABLE lv</champ><sens>ASC</sens></b>"
         "<c><champ>datecloture</champ><sens>asc</sens></c><c><champ>id</champ><sens></sens></c></tri>");
  metier::tri::ClesTri const attendues{{L"expediteur_nom", metier::tri::Croissant},
                                       {L"datecloture", metier::tri::Decroissant},
                                       {L"id", metier::tri::Decroissant}};
  // The two are compared as their vectors of CleTri, so element order and each key's direction
  // both count.
  EXPECT_EQ(static_cast<std::vector<metier::tri::CleTri> const&>(frelis::clesTri()),
            static_cast<std::vector<metier::tri::CleTri> const&>(attendues));
  int erreurs = 0;
  // rfind at position 0 tests for the "ERREUR " prefix, so exactly one error line is expected for
  // the one skipped key.
  for (std::wstring const& l : journal_.lignes()) erreurs += l.rfind(L"ERREUR ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(erreurs, 1);
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur : Clé de tri invalide : numero; DROP TABLE lv"));

  // No sections at all: nothing sorted, no window.
  charge("");
  EXPECT_TRUE(frelis::clesTri().empty());
  EXPECT_TRUE(frelis::plagesPause.empty());
  EXPECT_TRUE(frelis::plagesImpressionTotale.empty());
}

TEST_F(Reglages, WindowsAcrossMidnightAndWithinADay) {
  struct Cas {
    char const* debut;
    char const* fin;
    // At 05:59, 06:00, 12:00, 22:00, 23:30.
    std::vector<bool> dedans;
  };
  // 22:00 to 06:00 crosses midnight: 05:59 and 23:30 are in, 06:00 and 22:00 are in as the ends,
  // and 12:00 is out. 08:00 to 08:00 holds only that second, so none of the five times is in.
  std::vector<Cas> const cas{{"22:00", "06:00", {true, true, false, true, true}},
                             {"06:00", "22:00", {false, true, true, true, false}},
                             {"08:00", "08:00", {false, false, false, false, false}}};
  std::vector<time> const heures{time(5, 59, 0), time(6, 0, 0), time(12, 0, 0), time(22, 0, 0), time(23, 30, 0)};
  for (Cas const& c : cas) {
    SCOPED_TRACE(std::string(c.debut) + "-" + c.fin);
    // The same window is written in both sections, so both lists are checked against one set of
    // expectations.
    charge(std::string("<pause><p><debut>") + c.debut + "</debut><fin>" + c.fin + "</fin></p></pause>"
           "<impressionTotale><p><debut>" + c.debut + "</debut><fin>" + c.fin + "</fin></p></impressionTotale>");
    // Times are logged with their seconds, so "22:00" appears as "22:00:00".
    std::wstring const texte = zylwin::utf8VersWide(c.debut) + L":00 et " + zylwin::utf8VersWide(c.fin) + L":00";
    EXPECT_TRUE(journal_.contient(L"INFO Impression en pause entre " + texte));
    EXPECT_TRUE(journal_.contient(L"INFO Impression totale entre " + texte));
    for (std::size_t i = 0; i < heures.size(); ++i) {
      SCOPED_TRACE(heures[i].ToString());
      EXPECT_EQ(frelis::dansPlage(frelis::plagesPause, heures[i]), c.dedans[i]);
      EXPECT_EQ(frelis::dansPlage(frelis::plagesImpressionTotale, heures[i]), c.dedans[i]);
    }
  }
  // Empty times are midnight; a window of 08:00 exactly holds that second.
  charge("<pause><p><debut></debut><fin>01:00</fin></p><q><debut>08:00</debut><fin>08:00</fin></q></pause>");
  // The empty debut reads as 00:00:00.
  EXPECT_TRUE(journal_.contient(L"INFO Impression en pause entre 00:00:00 et 01:00:00"));
  EXPECT_TRUE(frelis::dansPlage(frelis::plagesPause, time(0, 0, 0)));
  // The second window, q, is the 08:00 one: it holds 08:00:00 and not 08:00:01.
  EXPECT_TRUE(frelis::dansPlage(frelis::plagesPause, time(8, 0, 0)));
  EXPECT_FALSE(frelis::dansPlage(frelis::plagesPause, time(8, 0, 1)));
  // An empty list holds no time at all.
  EXPECT_FALSE(frelis::dansPlage({}, time(8, 0, 0)));
}

TEST_F(Reglages, TheDepotPrintingFile) {
  // "jamais" is neither empty nor "toujours", so labels are not printed again. "avec" gives 1. The
  // apostrophe in T'2 is kept in the set.
  charge("<imprimerVilleSansTournee>1</imprimerVilleSansTournee><etiquettesEnlevement><impression>jamais"
         "</impression></etiquettesEnlevement><impressionCR>avec</impressionCR>",
         "<depot><depotImpression>4</depotImpression><TourneesSansImpression><a>T1</a><b>T'2</b>"
         "</TourneesSansImpression><FluxSansImpression><x>Express</x></FluxSansImpression></depot>"
         "<tournee><a>NORD</a><b>SUD</b></tournee><EtatEtiquetteEnlevement>etiq.xml</EtatEtiquetteEnlevement>"
         "<TriJournalSousTraitance>numero; DELETE FROM lv</TriJournalSousTraitance>");
  EXPECT_TRUE(journal_.contient(L"INFO Positionné sur le dépôt d'impression 4"));
  EXPECT_TRUE(frelis::imprimerVilleSansTournee);
  EXPECT_EQ(frelis::depotImpression(), 4);
  EXPECT_EQ(frelis::tourneesSansImpression(), (std::set<std::wstring>{L"T1", L"T'2"}));
  EXPECT_EQ(frelis::fluxSansImpression(), (std::set<std::wstring>{L"Express"}));
  EXPECT_EQ(frelis::tournees(), (std::set<std::wstring>{L"NORD", L"SUD"}));
  EXPECT_FALSE(frelis::impressionEtiquettesToujours());
  EXPECT_EQ(frelis::impressionCR(), 1);
  EXPECT_EQ(frelis::etatEtiquetteEnlevement(),
            zylwin::utf8VersWide((racine_.chemin() / "etats" / "etiq.xml").string()));
  // A sort text that is not a sort list is not used.
  EXPECT_EQ(frelis::triJournalSoustraitance(), L"");
  // The refused sort text is named on its error line.
  EXPECT_TRUE(journal_.contient(
      L"ERREUR Tri des journaux de sous-traitance ignoré, clé de tri invalide : numero; DELETE FROM lv"));

  // An empty impression counts as "toujours", a missing impressionCR gives 0, an empty
  // EtatEtiquetteEnlevement gives the empty text, and "numero DESC, id" is taken as a sort list.
  charge("<etiquettesEnlevement><impression></impression></etiquettesEnlevement>",
         "<EtatEtiquetteEnlevement></EtatEtiquetteEnlevement><TriJournalSousTraitance>numero DESC, id"
         "</TriJournalSousTraitance>");
  EXPECT_TRUE(frelis::impressionEtiquettesToujours());
  EXPECT_EQ(frelis::impressionCR(), 0);
  EXPECT_EQ(frelis::etatEtiquetteEnlevement(), L"");
  EXPECT_EQ(frelis::triJournalSoustraitance(), L"numero DESC, id");
}

// The pickup label template as the suite finds a template: a name in
// another case finds the lower-case file, a folder at its exact name is
// no template, and a name that leaves the reports folder is refused by the
// lookup itself, even where a file lies.
TEST_F(Reglages, ThePickupLabelTemplateIsFoundAsEveryTemplateIs) {
  racine_.ecrit("etats/etiq.xml", "<x/>");
  racine_.ecrit("etats/a/b.xml", "<x/>");
  // A folder named exactly ETIQ.XML sits beside the file etiq.xml. Any other-case name must skip
  // that folder and find the lower-case file.
  std::filesystem::create_directories(racine_.chemin() / "etats" / "ETIQ.XML");
  std::wstring const etiq = zylwin::utf8VersWide((racine_.chemin() / "etats" / "etiq.xml").string());
  struct Cas {
    std::string nom;
    std::wstring chemin;  // empty: refused
  };
  // "../etats/etiq.xml" and "a/b.xml" would both reach a real file, yet they are refused because
  // they are not plain names.
  Cas const cas[] = {
      {"Etiq.XML", etiq},
      {"ETIQ.XML", etiq},
      {"../etats/etiq.xml", L""},
      {"a/b.xml", L""},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    charge("", "<EtatEtiquetteEnlevement>" + c.nom + "</EtatEtiquetteEnlevement>");
    // Loading never refuses a name; only the accessor call does, so the refusal is checked at that
    // call.
    if (!c.chemin.empty()) {
      EXPECT_EQ(frelis::etatEtiquetteEnlevement(), c.chemin);
      continue;
    }
    try {
      frelis::etatEtiquetteEnlevement();
      ADD_FAILURE() << "accepted";
    } catch (except::ZYLException const& e) {
      // Both the title and the message are checked, the message naming the name as written.
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Nom d'état invalide : " + zylwin::utf8VersWide(c.nom));
    }
  }
}

}  // namespace
}  // namespace zyl::test
