// The report queries over rows seeded in a period of their own (2030).
#include <gtest/gtest.h>

#include <set>

#include "Suivi.h"
#include "zyl/bd/Vue.h"
#include "zyl/govane/rapports.h"

namespace zyl::test {
namespace {

using namespace govane;

// These bounds cover all of 2030, so the 2029 lot LV-Q3 and the 2029 tracereport row fall outside
// every query given de and a.
datetime const de(L"01/01/2030 00:00:00");
datetime const a(L"31/12/2030 23:59:59");

// Every row of a view, the named columns as texts joined by "|".
std::multiset<std::wstring> rangs(boost::shared_ptr<bd::Vue> const& vue, std::vector<std::wstring> const& colonnes) {
  // A multiset makes the comparison ignore row order while still counting duplicate rows, such as
  // the two identical "|S-2030" rows of the subcontracting test.
  std::multiset<std::wstring> resultat;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    std::wstring ligne;
    for (std::size_t i = 0; i < colonnes.size(); ++i) {
      // For the columns {nom, nbtraces} a row gives "Livreur 1|2"; the first column gets no
      // separator.
      ligne += (i == 0 ? L"" : L"|") + vue->ValeurColonne(colonnes[i]).Chaine();
    }
    resultat.insert(ligne);
  }
  return resultat;
}

// The rows are seeded once for the whole suite and shared by every test, so a test that adds rows
// must delete them before it ends.
class Rapports : public AvecSuivi<Rapports> {
 protected:
  static void SetUpTestSuite() {
    // The base suite setup runs before the inserts below.
    AvecSuivi::SetUpTestSuite();
    std::string const tournee = valeur("SELECT id FROM tourneestatique WHERE nom = 'T01'");
    // Two senders sharing one name with an apostrophe.
    int const atelier1 = expediteur("L''Atelier");
    int const atelier2 = expediteur("L''Atelier");
    int const autre = expediteur("Autre Maison");
    // The lot and the closing date are passed as quoted SQL literals, so their quotes are part of
    // the argument.
    lot1_ = lv(atelier1, "LV-Q1", "'LOT-Q1'", "'2030-03-01 18:00:00'", tournee);
    int const lot2 = lv(atelier2, "LV-Q2", "'LOT-Q2'", "'2030-03-02 18:00:00'", tournee);
    // It closes on 31/12/2029, just before the period, so reports over de..a must leave it out.
    int const hors = lv(autre, "LV-Q3", "'LOT-Q3'", "'2029-12-31 18:00:00'", tournee);
    // The consignation report shows this weight as "1.500 kg"; the second parcel gets no weight
    // and no trace.
    colis1_ = conteneur(lot1_, "COLIS-Q1-A", 1500);
    colis2_ = conteneur(lot1_, "COLIS-Q1-B");
    conteneur(lot2, "COLIS-Q2-A");
    conteneur(hors, "COLIS-Q3-A");
    std::string const c1 = std::to_string(colis1_);
    // The first parcel is scanned ECH by Scanneur, then LIV by Livreur 1. The reports give Livreur
    // 1 two rows in 2030 and Livreur 2 one, while Scanneur has none; the 2029 row stays out of the
    // period.
    execute("INSERT INTO acteurstatique (nom) VALUES ('Livreur 1'), ('Scanneur'), ('Livreur 2');"
            "INSERT INTO trace (date, datesaisie, situation, justification, idconteneur, idacteur) VALUES"
            " ('2030-03-01 08:00', '2030-03-01 08:00', 'ECH', 'CFM', " + c1 +
            ", id_acteur('Scanneur')),"
            " ('2030-03-02 10:00', '2030-03-02 10:00', 'LIV', 'CFM', " + c1 + ", id_acteur('Livreur 1'));" +
            "INSERT INTO tracereport (date, situation, justification, idlv, idacteur) VALUES"
            " ('2030-03-02 10:00', 'LIV', 'CFM', " + std::to_string(lot1_) + ", id_acteur('Livreur 1')),"
            " ('2030-03-02 11:00', 'ECH', 'CFM', " + std::to_string(lot2) + ", id_acteur('Livreur 1')),"
            " ('2030-03-02 12:00', 'LIV', 'ABS', " + std::to_string(lot2) + ", id_acteur('Livreur 2')),"
            " ('2029-03-02 12:00', 'LIV', 'CFM', " + std::to_string(hors) + ", id_acteur('Livreur 2'));");
    // A subcontracting record holding the first note.
    soustraitance_ = valeur(
        "INSERT INTO soustraitance (numero, type, idemetteur, idrecepteur) SELECT 'S-2030', 'Scontr', min(id), max(id)"
        " FROM intervenant RETURNING numero");
    // Attaching the first lot puts its two parcels in the subcontracting report.
    execute("UPDATE lv SET idsoustraitance = (SELECT id FROM soustraitance WHERE numero = 'S-2030') WHERE id = " +
            std::to_string(lot1_));
  }
  static inline int lot1_ = 0, colis1_ = 0, colis2_ = 0;
  static inline std::string soustraitance_;
};

TEST_F(Rapports, ReportsPerActor) {
  // An empty filter keeps every situation and justification.
  EXPECT_EQ(rangs(vuerapportacteur(sgbd_, de, a, L""), {L"nom", L"nbtraces"}),
            (std::multiset<std::wstring>{L"Livreur 1|2", L"Livreur 2|1"}));
  auto const liv = vuerapportacteur(sgbd_, de, a, L"LIV");
  EXPECT_EQ(rangs(liv, {L"nom", L"nbtraces"}), (std::multiset<std::wstring>{L"Livreur 1|1", L"Livreur 2|1"}));
  // The filter is case-sensitive, so "liv" matches nothing.
  EXPECT_EQ(vuerapportacteur(sgbd_, de, a, L"liv")->NombreLignes(), 0);
  // Livreur 1 has two CFM reports and Livreur 2 only an ABS one, so Livreur 1 must come first.
  auto const busiest = vuerapportacteur(sgbd_, de, a, L"CFM");
  busiest->Premier();
  EXPECT_EQ(busiest->ValeurColonne(L"nom").Chaine(), L"Livreur 1");
  // A null start date yields no rows.
  EXPECT_EQ(vuerapportacteur(sgbd_, datetime::DateNulle(), a, L"")->NombreLignes(), 0);
}

TEST_F(Rapports, DeliveringActorsPerRound) {
  // The second note's reports are neither LIV/CFM nor absent: it drops out.
  EXPECT_EQ(rangs(vuerapportlivraison(sgbd_, de, a), {L"nomtournee", L"livreur"}),
            (std::multiset<std::wstring>{L"T01|Acteur Livreur 1 : 1 / 1 (100.00 %)"}));
  // LV-Q4 copies LV-Q1 on round T01 and closes in May 2030, but has no report, so it counts as not
  // scanned: 1 of 2 lots, 50.00 %.
  execute("INSERT INTO lv (numero, idexpediteur, idadresseexpedition, idadressedestination, idflux, datecloture,"
          " idtournee) SELECT 'LV-Q4', idexpediteur, idadresseexpedition, idadressedestination, idflux,"
          " '2030-05-01 18:00', idtournee FROM lv WHERE numero = 'LV-Q1'");
  EXPECT_EQ(rangs(vuerapportlivraison(sgbd_, de, a), {L"nomtournee", L"livreur"}),
            (std::multiset<std::wstring>{L"T01|Acteur Livreur 1 : 1 / 2 (50.00 %)",
                                         L"T01|Acteur non scanné : 1 / 2 (50.00 %)"}));
  // Removing LV-Q4 keeps the shared data as the other tests expect it.
  execute("DELETE FROM lv WHERE numero = 'LV-Q4'");
}

TEST_F(Rapports, ParcelsOfALotWithTheirLatestEvent) {
  // LOT-Q1 has two parcels: one without any event and one whose latest trace is LIV.
  auto const vue = pointage::vuerapportConsignation(sgbd_, L"LOT-Q1", L"");
  ASSERT_EQ(vue->NombreLignes(), 2);
  vue->Premier();
  // The parcel without event first.
  EXPECT_TRUE(vue->ValeurColonne(0).Booleen());
  EXPECT_EQ(vue->ValeurColonne(L"numerolv").Chaine(), L"LV-Q1");
  vue->Suivant();
  EXPECT_FALSE(vue->ValeurColonne(0).Booleen());
  EXPECT_EQ(vue->ValeurColonne(L"situation").Chaine(), L"LIV");
  EXPECT_EQ(vue->ValeurColonne(L"poidsenkg").Chaine(), L"1.500 kg");
  EXPECT_EQ(vue->ValeurColonne(L"nomcomplet").Chaine(), L"L'Atelier");

  // With the ECH filter the scanned parcel shows its ECH trace, and the parcel without events
  // still appears with an empty situation.
  auto const ech = pointage::vuerapportConsignation(sgbd_, L"LOT-Q1", L"ECH");
  EXPECT_EQ(rangs(ech, {L"situation"}), (std::multiset<std::wstring>{L"", L"ECH"}));
  // A quote in the lot number yields no rows.
  EXPECT_EQ(pointage::vuerapportConsignation(sgbd_, L"LOT-'Q1", L"")->NombreLignes(), 0);
}

TEST_F(Rapports, ParcelsOfASubcontractingRecord) {
  std::wstring const numero = toUtf16(soustraitance_);
  auto const vide = pointage::vuerapportSousTraitance(sgbd_, numero, L"");
  // With no filter both parcels show an empty situation.
  EXPECT_EQ(rangs(vide, {L"situation", L"soustraitance_numero"}),
            (std::multiset<std::wstring>{L"|S-2030", L"|S-2030"}));
  auto const liv = pointage::vuerapportSousTraitance(sgbd_, numero, L"LIV");
  // The LIV filter fills the situation only for the delivered parcel.
  EXPECT_EQ(rangs(liv, {L"situation"}), (std::multiset<std::wstring>{L"", L"LIV"}));
  liv->Premier();
  EXPECT_EQ(liv->ValeurColonne(L"emetteur_nom1").Chaine(), L"Transports Démo");
  EXPECT_EQ(liv->ValeurColonne(L"recepteur_ville").Chaine(), L"GRENOBLE");
}

TEST_F(Rapports, DeliveryQualityCoversEverySenderOfTheName) {
  std::vector<std::wstring> const colonnes = {L"consignation", L"datecloture", L"total", L"livcfm"};
  std::multiset<std::wstring> const attendus = {L"LOT-Q1|01/03/2030 18:00:00|2|1", L"LOT-Q2|02/03/2030 18:00:00|1|0"};
  // Both senders named L'Atelier are covered: LOT-Q1 has 2 parcels with 1 LIV/CFM, LOT-Q2 has 1
  // with 0. An empty name gives the same rows because the other sender's lot closed in 2029.
  EXPECT_EQ(rangs(vuerapportqualitelivraison(sgbd_, L"L'Atelier", de, a), colonnes), attendus);
  EXPECT_EQ(rangs(vuerapportqualitelivraison(sgbd_, L"", de, a), colonnes), attendus);
  // Here the name must match in full; a part of it finds nothing.
  EXPECT_EQ(vuerapportqualitelivraison(sgbd_, L"Atelier", de, a)->NombreLignes(), 0);
}

TEST_F(Rapports, ScanningRatePerSender) {
  std::vector<std::wstring> const colonnes = {L"expediteur_nomcomplet", L"datecloture", L"nbcolis", L"nbcolisscannes",
                                              L"pourcentage", L"acteurs"};
  std::multiset<std::wstring> const attendus = {L"L'Atelier|01/03/2030 18:00:00|2|1|50|Scanneur",
                                                L"L'Atelier|02/03/2030 18:00:00|1|0|0|"};
  // Here the sender is found by a case-sensitive part of its name. LOT-Q1 has 2 parcels and 1
  // scanned, giving 50, with Scanneur as the actor; LOT-Q2 has none scanned.
  EXPECT_EQ(rangs(vuerapportramasse(sgbd_, L"Atelier", de, a), colonnes), attendus);
  EXPECT_EQ(rangs(vuerapportramasse(sgbd_, L"L'At", de, a), colonnes), attendus);
  EXPECT_EQ(vuerapportramasse(sgbd_, L"atelier", de, a)->NombreLignes(), 0);
  auto const tous = vuerapportramasse(sgbd_, L"", de, a);
  tous->Premier();
  // The first row is the lot closed on 02/03, later than the 01/03 one.
  EXPECT_EQ(tous->ValeurColonne(L"datecloture").Chaine(), L"02/03/2030 18:00:00");
}

}  // namespace
}  // namespace zyl::test
