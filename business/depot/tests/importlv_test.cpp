// The import of whole notes, one a row, and what both depot imports share
// (required columns, batch, settings, rows guarded, counted and copied),
// into a fresh test database, read back apart from the connection under
// test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <boost/make_shared.hpp>

#include "ImportDepot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/dossan/lv.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/observateur.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyl/test/AutrePoste.h"
#include "zyl/test/SgbdCompteur.h"
#include "zyltest/Horloge.h"

namespace zyl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string const ColonnesLv =
    "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs;"
    "options;identifiantcommande;portdu;instructionslivraison;message";

// A row of the given columns: each cell from valeurs, else its default.
std::string ligne(std::map<std::string, std::string> const& valeurs, std::string const& colonnes = ColonnesLv) {
  std::map<std::string, std::string> const defauts = {
      {"expediteur_reference", "EXP1"}, {"expediteur_nom", "Expéditeur d'essai"},
      {"expediteur_ligne1", "1 RUE DE LA GARE"}, {"expediteur_codepostal", "69007"},
      {"expediteur_ville", "LYON"}, {"destinataire_nom", "DUPONT"},
      {"destinataire_ligne1", "2 RUE DU PORT"}, {"destinataire_codepostal", "13002"},
      {"destinataire_ville", "MARSEILLE"}, {"detailconteneurs", "A1#1000"}};
  return ligneCSV(colonnes, defauts, valeurs);
}

class ImportLv : public AvecDepot<ImportLv> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    ecritVilles({"69007 LYON", "13002 MARSEILLE", "75011 PARIS"});
    utils::ListeVilles::reinitialisePourTest();
    if (compte("SELECT count(*) FROM tiers WHERE reference = 'EXP1'") == 0) creeExpediteur(sgbd_, L"EXP1");
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    params::Parametres::reinitialisePourTest();
    AvecDepot::TearDown();
  }

  // Imports the rows into resultats.
  void importe(std::vector<std::string> const& lignes, Resultats& resultats,
                      std::string const& colonnes = ColonnesLv, observateur* obs = nullptr) {
    auto const vue = fichierCSV(dossier_, "lv", colonnes, lignes);
    dossan::lv::importe(sgbd_, vue.get(), resultats.nbImportes, resultats.nbRejetes, resultats.importes,
                        resultats.rejetes, obs);
  }

  using Importe = void (*)(boost::shared_ptr<bd::Sgbd> const&, bd::VueCSV const*, int&, int&, std::wostream&,
                           std::wostream&, observateur*);
  // The work of another workstation: the rows imported by importe in its
  // file's transaction, committed; it fails unless `attendues` of them are
  // imported.
  AutrePoste::Travail importeAilleurs(std::string const& type, std::string const& colonnes,
                                      std::vector<std::string> const& lignes, Importe importe, int attendues) {
    return [this, type, colonnes, lignes, importe, attendues](std::function<bool()> const& continuer) {
      auto sgbd = creePostgres(base(), L"autre");
      sgbd->Connecte(L"dossan_test autre import");
      Resultats r(dossier_);
      auto const vue = fichierCSV(dossier_, type, colonnes, lignes);
      sgbd->BeginTransaction();
      importe(sgbd, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
      sgbd->Commit();
      if (r.nbImportes != attendues) throw std::runtime_error("rows not imported");
      while (continuer()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
  }

  // The note of that number: one column.
  static std::string duLv(std::string const& numero, std::string const& colonne) {
    return valeur("SELECT " + colonne + " FROM lv WHERE numero = '" + numero + "'");
  }
  static std::string colis(std::string const& numero) {
    return valeur("SELECT coalesce(string_agg(c.numero || ':' || c.poidsdeclare, ',' ORDER BY c.id), '') "
                  "FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.numero = '" + numero + "'");
  }

  DossierTemporaire dossier_{"importlv"};
};

TEST_F(ImportLv, EachRowIsOneNoteWithItsParcelsOptionsReferencesAndReport) {
  Resultats r(dossier_);
  r.nbImportes = 5;
  r.nbRejetes = 2;
  std::vector<std::string> const lignes = {
      ligne({{"numero", "N1"}, {"detailconteneurs", "A1#1500#A2#2000"}, {"options", "LSA#2#HAY#1"},
             {"identifiantcommande", " C1 # C2 ## "}, {"portdu", "1"},
             {"instructionslivraison", "Sonner\\nfort chez l'habitant"}, {"message", "L'accueil"}}),
      ligne({{"numero", "N2"}, {"detailconteneurs", "A1#1500#A2#"}, {"options", "LSA#2#HAY"}, {"portdu", "0"}}),
      ligne({{"numero", "N3"}, {"detailconteneurs", "#250"}, {"portdu", "true"}}),
      ligne({{"numero", "N4"}, {"detailconteneurs", "A1##"}, {"portdu", "2"}}),
      ligne({{"numero", "N5"}, {"detailconteneurs", "A1#abc"}}),
      ligne({{"numero", "N6"}, {"detailconteneurs", ""}}),
  };
  importe(lignes, r);
  EXPECT_EQ(r.nbImportes, 11);
  EXPECT_EQ(r.nbRejetes, 2);

  EXPECT_EQ(colis("N1"), "A1:1500,A2:2000");
  EXPECT_EQ(colis("N2"), "A1:1500");
  EXPECT_THAT(colis("N3"), ::testing::MatchesRegex("C[0-9A-Z]+:250"));
  EXPECT_EQ(colis("N4"), "A1:1");
  EXPECT_EQ(colis("N5"), "A1:0");
  EXPECT_EQ(colis("N6"), "");
  EXPECT_EQ(valeur("SELECT string_agg(DISTINCT marchandise, ',') FROM conteneur c JOIN lv l ON l.id = c.idlv "
                   "WHERE l.numero LIKE 'N_'"),
            "Non renseignée");

  auto const options = [](std::string const& numero) {
    return valeur("SELECT coalesce(string_agg(o.code || ':' || ol.quantite, ',' ORDER BY o.code), '') FROM optionlv ol "
                  "JOIN option o ON o.id = ol.idoption JOIN lv l ON l.id = ol.idlv WHERE l.numero = '" + numero + "'");
  };
  EXPECT_EQ(options("N1"), "HAY:1,LSA:2");
  EXPECT_EQ(options("N2"), "LSA:2");
  EXPECT_EQ(valeur("SELECT string_agg(c.reference, ',' ORDER BY c.reference) FROM commande c JOIN lv l "
                   "ON l.id = c.idlv WHERE l.numero = 'N1'"),
            "C1,C2");

  EXPECT_EQ(duLv("N1", "portdu"), "t");
  for (char const* numero : {"N2", "N3", "N4"}) EXPECT_EQ(duLv(numero, "portdu"), "f") << numero;
  EXPECT_EQ(duLv("N1", "instructions"), "Sonner\nfort chez l'habitant");
  EXPECT_EQ(duLv("N1", "message"), "L'accueil");

  // One batch, one report per note dated by the server and naming the
  // carrier, one announcement of each note.
  EXPECT_EQ(compte("SELECT count(DISTINCT numerolot) FROM lv WHERE numero LIKE 'N_'"), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numerolot = (SELECT numerolot FROM lv WHERE numero = 'N1')"), 6);
  EXPECT_EQ(compte("SELECT count(*) FROM tracereport t JOIN lv l ON l.id = t.idlv WHERE l.numero LIKE 'N_' "
                   "AND t.situation = 'COM' AND t.justification = 'CFM' AND t.idacteur IS NOT NULL"),
            6);
  EXPECT_EQ(compte("SELECT count(*) FROM lotcloture WHERE complet AND nblv = 6 "
                   "AND numerolot = (SELECT numerolot FROM lv WHERE numero = 'N1')"),
            1);

  auto const importees = r.lignesImportees();
  ASSERT_EQ(importees.size(), 6U);
  EXPECT_EQ(importees[0][9], L"N1");
  EXPECT_EQ(importees[0][12], L" C1 # C2 ## ");
  EXPECT_THAT(r.lignesRejetees(), IsEmpty());
}

TEST_F(ImportLv, AMissingRequiredColumnStopsBeforeAnythingIsDrawn) {
  struct Cas {
    std::string colonnes;
    std::wstring message;
  };
  std::vector<Cas> const cas = {
      {"expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
       "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville",
       L"Le champs obligatoire detailconteneurs n'est pas présent"},
      {"expediteur_reference;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
       "destinataire_nom;destinataire_ligne1;destinataire_codepostal",
       L"Le champs obligatoire expediteur_nom n'est pas présent"},
  };
  for (Cas const& c : cas) {
    std::string const lot = valeur("SELECT last_value FROM numero_j");
    int const notes = compte("SELECT count(*) FROM lv");
    Resultats r(dossier_);
    auto const vue = fichierCSV(dossier_, "lv", c.colonnes, {ligne({}, c.colonnes)});
    EXPECT_EQ(refus([&] {
                dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
              }, L"Erreur à l'importation"),
              c.message);
    EXPECT_EQ(valeur("SELECT last_value FROM numero_j"), lot);
    EXPECT_EQ(compte("SELECT count(*) FROM lv"), notes);
    EXPECT_EQ(r.nbImportes + r.nbRejetes, 0);
  }
}

TEST_F(ImportLv, AFileWithoutRowsStillDrawsAndAnnouncesItsBatch) {
  std::string const lot = valeur("SELECT last_value FROM numero_j");
  Resultats r(dossier_);
  importe({}, r);
  EXPECT_EQ(std::stoll(valeur("SELECT last_value FROM numero_j")), std::stoll(lot) + 1);
  EXPECT_EQ(r.nbImportes + r.nbRejetes, 0);
}

// In the file's transaction, as the import programs run it (the only place
// where a sender is made): a row whose script fails takes with it the
// sender made for it.
TEST_F(ImportLv, ARowWhoseScriptFailsLeavesNoNoteNorItsCreatedSender) {
  JournalDeTest journal;
  int const notes = compte("SELECT count(*) FROM lv");
  Resultats r(dossier_);
  sgbd_->BeginTransaction();
  importe({ligne({{"expediteur_reference", "INJ1"}, {"numero", "R1"}, {"options", "\"LSA#1);DELETE FROM lv;--\""}}),
           ligne({{"expediteur_reference", "INCONNUE1"}, {"numero", "R2"}, {"options", "ZZZ#1"}}),
           ligne({{"numero", "R3"}, {"options", "LSA#3"}})},
          r);
  sgbd_->Commit();
  EXPECT_EQ(r.nbImportes, 1);
  EXPECT_EQ(r.nbRejetes, 2);
  EXPECT_EQ(compte("SELECT count(*) FROM lv"), notes + 1);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('R1', 'R2')"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.numero = 'R3'"), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference IN ('INJ1', 'INCONNUE1')"), 0);
  bool inconnue = false;
  for (std::wstring const& l : journal.lignes()) inconnue = inconnue || l.find(L"Option inconnue : ZZZ") != std::wstring::npos;
  EXPECT_TRUE(inconnue) << journal.brut();
  auto const rejetees = r.lignesRejetees();
  ASSERT_EQ(rejetees.size(), 2U);
  EXPECT_EQ(rejetees[0][11], L"LSA#1);DELETE FROM lv;--");
}

TEST_F(ImportLv, AnUnknownSenderIsCreatedOnceAndShipsFromItsStoredAddress) {
  Resultats r(dossier_);
  // In the file's transaction, as the import programs run it: only there
  // is a sender made.
  sgbd_->BeginTransaction();
  importe({ligne({{"expediteur_reference", "NOUV1"}, {"expediteur_nom", "Nouveau client"},
                  {"expediteur_codepostal", ""}, {"expediteur_ville", ""}, {"numero", "S1"}}),
           ligne({{"expediteur_reference", "NOUV1"}, {"expediteur_nom", "Nouveau client"},
                  {"expediteur_codepostal", ""}, {"expediteur_ville", ""}, {"numero", "S2"}}),
           // A known sender, no city nor postcode, a name differing in case:
           // the row's own address.
           ligne({{"expediteur_nom", "expéditeur d'essai"}, {"expediteur_codepostal", ""},
                  {"expediteur_ville", ""}, {"numero", "S3"}})},
          r);
  sgbd_->Commit();
  EXPECT_EQ(r.nbImportes, 3);
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'NOUV1'"), 1);
  EXPECT_EQ(valeur("SELECT concat_ws('|', codepostal, ville, libelle, pays, estutilisable, nomcomplet) "
                   "FROM vueexpediteur WHERE reference = 'NOUV1'"),
            "99999|NON-MENTIONNEE|Défaut|fr|f|Nouveau client");
  EXPECT_EQ(valeur("SELECT e.motdepasse FROM expediteur e JOIN tiers t ON t.id = e.idtiers WHERE t.reference = 'NOUV1'"),
            toUtf8(secrets::empreinteMotDePasse(L"NOUV1")));
  EXPECT_EQ(valeur("SELECT f.libelle FROM flux f JOIN tiers t ON t.id = f.idexpediteur WHERE t.reference = 'NOUV1'"),
            "Import transporteur");
  auto const expedition = [](std::string const& numero) {
    return valeur("SELECT concat_ws('|', a.reference, a.nom, a.ligne1, a.codepostal, a.ville) FROM adressestatique a "
                  "JOIN lv l ON l.idadresseexpedition = a.id WHERE l.numero = '" + numero + "'");
  };
  EXPECT_EQ(expedition("S1"), "NOUV1|Nouveau client|1 RUE DE LA GARE|99999|NON-MENTIONNEE");
  EXPECT_EQ(expedition("S2"), expedition("S1"));
  EXPECT_EQ(expedition("S3"), "EXP1|expéditeur d'essai|1 RUE DE LA GARE||");
  EXPECT_EQ(valeur("SELECT f.libelle || '|' || f.impression FROM fluxstatique f JOIN lv l ON l.idflux = f.id "
                   "WHERE l.numero = 'S1'"),
            "Import transporteur|Dépôt");
}

TEST_F(ImportLv, ALookupThatFailsOnTheServerRejectsTheRowAndCreatesNoSender) {
  execute("ALTER VIEW vueexpediteur RENAME TO vueexpediteur_cachee");
  Resultats r(dossier_);
  try {
    importe({ligne({{"expediteur_reference", "VUE1"}}), ligne({})}, r);
  } catch (...) {
    execute("ALTER VIEW vueexpediteur_cachee RENAME TO vueexpediteur");
    throw;
  }
  execute("ALTER VIEW vueexpediteur_cachee RENAME TO vueexpediteur");
  EXPECT_EQ(r.nbImportes, 0);
  EXPECT_EQ(r.nbRejetes, 2);
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'VUE1'"), 0);
}

TEST_F(ImportLv, ClosingDatesTodayTakeTheRunsStartOtherDaysTheirOwn) {
  HorlogeFixe horloge("2026-03-10 09:15:00");
  ObservateurActif obs;
  // An hour passes with each row.
  obs.apres = [&](int) { horloge.avance(std::chrono::hours(1)); };
  std::string const colonnes = ColonnesLv + ";datecloture;dateimpression";
  Resultats r(dossier_);
  importe({ligne({{"numero", "D1"}, {"datecloture", "10/03/2026 18:00:00"}}, colonnes),
           ligne({{"numero", "D2"}, {"datecloture", "10/03/2026 07:00:00"}}, colonnes),
           ligne({{"numero", "D3"}, {"datecloture", "09/03/2026 18:30:00"}, {"dateimpression", "09/03/2026 19:00:00"}},
                 colonnes),
           ligne({{"numero", "D4"}, {"datecloture", ""}, {"dateimpression", ""}}, colonnes)},
          r, colonnes, &obs);
  EXPECT_EQ(r.nbImportes, 4);
  EXPECT_EQ(duLv("D1", "datecloture"), "2026-03-10 09:15:00");
  EXPECT_EQ(duLv("D2", "datecloture"), "2026-03-10 09:15:00");
  EXPECT_EQ(duLv("D3", "datecloture"), "2026-03-09 18:30:00");
  EXPECT_EQ(duLv("D3", "dateimpression"), "2026-03-09 19:00:00");
  // No date: the time the row was processed; no print date.
  EXPECT_EQ(duLv("D4", "datecloture"), "2026-03-10 12:15:00");
  EXPECT_EQ(duLv("D4", "coalesce(dateimpression::text, '<null>')"), "<null>");
}

TEST_F(ImportLv, ProgressIsReportedPerRowAndNeverReachesAHundred) {
  ObservateurDeTest obs;
  Resultats r(dossier_);
  importe({ligne({{"numero", "P1"}}), ligne({{"numero", "P2"}}), ligne({{"numero", "P3"}, {"options", "ZZZ#1"}}),
           ligne({{"numero", "P4"}, {"expediteur_nom", "Un nom bien plus long que la largeur de trente-huit"}})},
          r, ColonnesLv, &obs);
  EXPECT_THAT(obs.avancements, ElementsAre(0, 25, 50, 75));
  ASSERT_EQ(obs.messages.size(), 4U);
  EXPECT_EQ(obs.messages[0], L"Import de la LV 1 (P1) de l'expéditeur Expéditeur d'essai");
  EXPECT_EQ(obs.messages[2], L"Import de la LV 3 (P3) de l'expéditeur Expéditeur d'essai");
  EXPECT_EQ(obs.messages[3], L"Import de la LV 4 (P4) de l'expéditeur Un nom bien plus long que la largeur d");
}

TEST_F(ImportLv, EveryRowIsAccountedForInExactlyOneStream) {
  JournalDeTest journal;
  // The first row carries an empty cell beyond the header (a trailing
  // ";"): later rows, shorter than it, are still copied whole.
  std::vector<std::string> const lignes = {
      ligne({{"numero", "T1"}}) + ";",
      ligne({{"numero", "T2"}, {"options", "ZZZ#1"}}),
      "EXP1;Court;1 RUE",
      ligne({{"numero", "T4"}, {"destinataire_nom", "Hélène Müller"}, {"message", "\"«guillemets» ; point-virgule\""}}),
      ligne({{"numero", "T5"}, {"options", "LSA#deux"}}),
      ligne({{"numero", "T6"}}),
  };
  Resultats r(dossier_);
  importe(lignes, r);
  EXPECT_EQ(r.nbImportes + r.nbRejetes, 6);
  EXPECT_EQ(r.nbRejetes, 3);
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 3 colonnes au lieu de 16")) << journal.brut();
  auto const importees = r.lignesImportees();
  auto const rejetees = r.lignesRejetees();
  std::vector<std::wstring> numeros;
  for (auto const& l : importees) numeros.push_back(l.at(9));
  EXPECT_THAT(numeros, ElementsAre(L"T1", L"T4", L"T6"));
  ASSERT_EQ(rejetees.size(), 3U);
  EXPECT_EQ(rejetees[0][9], L"T2");
  EXPECT_EQ(std::vector<std::wstring>(rejetees[1].begin(), rejetees[1].begin() + 4),
            (std::vector<std::wstring>{L"EXP1", L"Court", L"1 RUE", L""}));
  EXPECT_EQ(rejetees[1].size(), 18U);  // the first row's 17 cells, then the line's end
  EXPECT_EQ(rejetees[2][9], L"T5");
  EXPECT_EQ(importees[1][5], L"Hélène Müller");
  EXPECT_EQ(importees[1][15], L"«guillemets» ; point-virgule");
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('T1', 'T4', 'T6')"), 3);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('T2', 'T5')"), 0);
}

// The answer to a row's script, sent alone, is lost once the server has
// run it: the renewed link ends the old session and the transaction the
// connector ran it in, and the script goes again on the new link. The
// note is stored once and counts as imported, once, without being taken
// for an earlier import; a script the server refused is refused again and
// its row rejected, nothing stored.
TEST_F(ImportLv, AScriptWhoseAnswerIsLostIsNeverStoredTwice) {
  struct Cas {
    std::string p;  // the numbers' prefix
    std::map<std::string, std::string> ligne2;
    int importees, rejetees, stockees;
  };
  for (Cas const& cas : {Cas{"PERDUA", {{"detailconteneurs", "B1#500#B2#700"}, {"options", "LSA#2"}}, 3, 0, 1},
                         Cas{"PERDUR", {{"options", "LSA#beaucoup"}}, 2, 1, 0}}) {
    SCOPED_TRACE(cas.p);
    auto const relais = relaisDeTest();
    auto const sgbd = connecteParRelais(base(), *relais);
    JournalDeTest const journal;
    ObservateurActif obs;
    obs.apres = [&](int rang) {
      if (rang == 1) relais->perdReponse("INSERT INTO lv(");
    };
    std::map<std::string, std::string> ligne2 = cas.ligne2;
    ligne2["numero"] = cas.p + "2";
    auto const vue = fichierCSV(dossier_, "lv", ColonnesLv,
                                {ligne({{"numero", cas.p + "1"}}), ligne(ligne2), ligne({{"numero", cas.p + "3"}})});
    Resultats r(dossier_);
    dossan::lv::importe(sgbd, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, &obs);
    sgbd->Deconnecte();

    EXPECT_EQ(relais->pertes(), 1);
    EXPECT_EQ(r.nbImportes, cas.importees);
    EXPECT_EQ(r.nbRejetes, cas.rejetees);
    EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('" + cas.p + "1', '" + cas.p + "3')"), 2);
    EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero = '" + cas.p + "2'"), cas.stockees);
    if (cas.stockees == 1) {
      EXPECT_EQ(colis(cas.p + "2"), "B1:500,B2:700");
      EXPECT_EQ(compte("SELECT count(*) FROM optionlv o JOIN lv l ON l.id = o.idlv WHERE l.numero = '" + cas.p + "2'"),
                1);
    }
    EXPECT_EQ(journal.compte(L"INFO Reconnexion réussie."), 1);
    EXPECT_EQ(lignesCommencant(journal, L"ATTENTION La lettre de voiture " + versWide(cas.p) + L"2 est déjà importée"),
              0);
  }
}

// Bad cells, each rejecting its row with its reason and its line, inside
// the file's transaction as the import programs run it: the neighbours are
// stored, and a rejected row leaves nothing behind (no sender made for a
// blank reference).
TEST_F(ImportLv, BadCellsRejectTheirRowOnly) {
  struct Cas {
    std::string ligne;
    std::wstring motif;
  };
  std::vector<Cas> cas = {
      {ligne({{"numero", "B1"}, {"detailconteneurs", "P1#-5"}}), L"Poids hors limites : -5"},
      {ligne({{"numero", "B2"}, {"detailconteneurs", "P1#3000000000"}}), L"Poids hors limites : 3000000000"},
      {ligne({{"numero", "B3"}, {"expediteur_reference", "   "}}), L"Référence expéditeur vide"},
      // A bare tab ends the cell: the later cells move one column.
      {ligne({{"numero", "B4"}, {"destinataire_nom", "DUP\tONT"}, {"message", "Appeler"}}),
       L"Caractère interdit dans une cellule : tabulation"},
  };
  // A NUL or a TAB ends the city's cell: the cell of the number would be
  // the parcels.
  for (CelluleCoupee const& c : cellulesCoupees()) {
    std::string const numero = "B" + std::to_string(cas.size() + 1);
    cas.push_back({ligne({{"destinataire_ville", "MARSEILLE" + c.caractere + numero},
                          {"numero", "P1#25000"},
                          {"detailconteneurs", ""}}) +
                       c.fin,
                   c.motif});
  }
  std::vector<std::string> lignes = {ligne({{"numero", "BON1"}})};
  for (Cas const& c : cas) lignes.push_back(c.ligne);
  lignes.push_back(ligne({{"numero", "BON2"}}));
  int const expediteurs = compte("SELECT count(*) FROM expediteur");
  JournalDeTest journal;
  Resultats r(dossier_);
  auto const vue = fichierCSV(dossier_, "lv", ColonnesLv, lignes);
  sgbd_->BeginTransaction();
  dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  sgbd_->Commit();

  EXPECT_EQ(r.nbImportes, 2);
  EXPECT_EQ(r.nbRejetes, static_cast<int>(cas.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero IN ('BON1', 'BON2')"), 2);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero LIKE 'B_'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM expediteur"), expediteurs);
  std::vector<std::wstring> motifs;
  for (Cas const& c : cas) motifs.push_back(c.motif);
  attendRejetsParLigne(journal, vue->NomFichier(), motifs, 9);
}

// The statements a connection sends, kept as texts.
class SgbdTemoin : public SgbdCompteur {
 public:
  using SgbdCompteur::SgbdCompteur;
  void ExecSQL(std::wstring const& sql) const override {
    textes.push_back(sql);
    SgbdCompteur::ExecSQL(sql);
  }
  boost::shared_ptr<bd::Vue> OpenSQL(std::wstring const& sql) const override {
    textes.push_back(sql);
    return SgbdCompteur::OpenSQL(sql);
  }
  void ExecPrepare(std::wstring const& sql, bd::Parametres const& valeurs) const override {
    textes.push_back(sql);
    SgbdCompteur::ExecPrepare(sql, valeurs);
  }
  boost::shared_ptr<bd::Vue> OpenPrepare(std::wstring const& sql, bd::Parametres const& valeurs) const override {
    textes.push_back(sql);
    return SgbdCompteur::OpenPrepare(sql, valeurs);
  }
  mutable std::vector<std::wstring> textes;
};

// Outside a transaction the lock on a reference would end with its own
// statement: a reference no sender has is refused once looked up, with
// nothing more sent for it (no lock, no sender), and the row is rejected;
// a known sender is still found.
TEST_F(ImportLv, OutsideATransactionANewSenderIsRefusedBeforeItsLock) {
  JournalDeTest const journal;
  auto const temoin = boost::make_shared<SgbdTemoin>(sgbd_);
  auto const vue = fichierCSV(dossier_, "lv", ColonnesLv,
                              {ligne({{"expediteur_reference", "HORS1"}, {"numero", "H1"}}), ligne({{"numero", "H2"}})});
  Resultats r(dossier_);
  ASSERT_FALSE(temoin->EnTransaction());
  dossan::lv::importe(temoin, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  EXPECT_EQ(r.nbImportes, 1);
  EXPECT_EQ(r.nbRejetes, 1);
  std::wstring const motif =
      L"Création de l'expéditeur HORS1 impossible : aucune transaction n'est en cours pour verrouiller sa référence";
  EXPECT_EQ(journal.compte(L"ERREUR Erreur : " + motif + L" (ImportDepot::expediteurDeReference)"), 1)
      << journal.brut();
  int rejets = 0;
  for (std::wstring const& l : journal.lignes()) {
    std::wstring const fin = L" rejetée : " + motif;
    if (l.size() > fin.size() && l.compare(l.size() - fin.size(), fin.size(), fin) == 0) ++rejets;
  }
  EXPECT_EQ(rejets, 1) << journal.brut();
  // Of the row's sender, the lookup alone went out.
  std::vector<std::wstring> duNouveau;
  for (std::wstring const& t : temoin->textes) {
    if (t.find(L"HORS1") != std::wstring::npos) duNouveau.push_back(t);
    EXPECT_EQ(t.find(L"pg_advisory"), std::wstring::npos) << toUtf8(t);
    EXPECT_EQ(t.find(L"INSERT INTO tiers"), std::wstring::npos) << toUtf8(t);
  }
  ASSERT_EQ(duNouveau.size(), 1u);
  EXPECT_EQ(duNouveau[0].rfind(L"SELECT * FROM vueexpediteur WHERE reference = ", 0), 0u) << toUtf8(duNouveau[0]);
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'HORS1'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero = 'H1'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero = 'H2'"), 1);
}

// Two imports of one new sender at once, each in its file's transaction:
// the second waits for the first one's commit and finds the sender it made.
TEST_F(ImportLv, TwoImportsOfOneNewSenderAtOnceMakeOneSender) {
  std::vector<std::string> const lignes = {
      ligne({{"expediteur_reference", "DOUBLE"}, {"expediteur_nom", "Nouveau client"}})};
  auto const vue = fichierCSV(dossier_, "lv", ColonnesLv, lignes);
  Resultats r(dossier_);
  sgbd_->BeginTransaction();
  dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  ASSERT_EQ(r.nbImportes, 1);

  AutrePoste autre(importeAilleurs("lv", ColonnesLv, lignes, &dossan::lv::importe, 1));
  // The other import waits on the reference's lock while this one's
  // transaction is open.
  // Other tests run beside this one on the same server: only this base's
  // sessions count.
  std::string const attentes =
      "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted AND pid IN "
      "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())";
  for (int essai = 0; essai < 2000 && compte(attentes) == 0; ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(compte(attentes), 1);
  sgbd_->Commit();
  for (int essai = 0; essai < 2000 && compte("SELECT count(*) FROM lv l JOIN tiers t ON t.id = l.idexpediteur "
                                             "WHERE t.reference = 'DOUBLE'") < 2;
       ++essai) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(autre.arrete());
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'DOUBLE'"), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM lv l JOIN tiers t ON t.id = l.idexpediteur WHERE t.reference = 'DOUBLE'"),
            2);
}

// Two files that name two new senders, two new consignees or two new flows
// in opposite orders, imported at once by two workstations, each in its
// file's transaction, the second started once the first stored its first
// row, for notes and for parcels: the second waits for the first before
// its own first row; no deadlock, every row stored once, each sender,
// frozen address or flow made once. The fault guarded: a sender's
// reference locked, or a frozen address or flow inserted, as a row meets
// it, held to the commit, the first file holding the first and waiting for
// the second, the other file the reverse: "deadlock detected", rows run
// again, then refused.
TEST_F(ImportLv, TwoFilesCrossingTwoNewSendersAddressesOrFlowsQueueInsteadOfDeadlocking) {
  struct Cas {
    char const* quoi;
    std::string prefixe, colonnes;
    // The column that crosses, its two values and the query that counts
    // what they made.
    std::string croisee, un, deux, faits;
    std::string table;
    Importe importe;
  };
  std::string const colonnesColis =
      "expediteur_reference;expediteur_nom;destinataire_nom;destinataire_ligne1;destinataire_codepostal;"
      "destinataire_ville;poids;numero;flux";
  std::string const tiers = "SELECT count(*) FROM tiers WHERE reference IN ";
  std::string const adresses = "SELECT count(*) FROM adressestatique WHERE nom IN ";
  std::string const flux = "SELECT count(*) FROM fluxstatique WHERE libelle IN ";
  std::vector<Cas> const cas = {
      {"notes, senders", "lv", ColonnesLv + ";flux", "expediteur_reference", "CROISE-A", "CROISE-B", tiers, "lv",
       &dossan::lv::importe},
      {"parcels, senders", "conteneur", colonnesColis, "expediteur_reference", "CROISE-C", "CROISE-D", tiers,
       "conteneur", &dossan::conteneur::importe},
      {"notes, consignees", "lv", ColonnesLv + ";flux", "destinataire_nom", "CROISE-E", "CROISE-F", adresses, "lv",
       &dossan::lv::importe},
      {"parcels, consignees", "conteneur", colonnesColis, "destinataire_nom", "CROISE-G", "CROISE-H", adresses,
       "conteneur", &dossan::conteneur::importe},
      {"notes, flows", "lv", ColonnesLv + ";flux", "flux", "CROISE-I", "CROISE-J", flux, "lv", &dossan::lv::importe},
      {"parcels, flows", "conteneur", colonnesColis, "flux", "CROISE-K", "CROISE-L", flux, "conteneur",
       &dossan::conteneur::importe},
  };
  bool const enLot = importcsv::envoiEnLot();
  // Rows one by one, each row's progress given before the next row.
  importcsv::changeEnvoiEnLot(false);
  // Any lock: before its first row, the second file may wait for any of
  // the first one's.
  std::string const attentes =
      "SELECT count(*) FROM pg_locks WHERE NOT granted AND pid IN "
      "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())";
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.quoi);
    // Each file its own consignee and the existing sender and flow, but
    // for the crossing column (none: a row of the existing ones).
    auto const rangee = [&c](std::string const& croisee, std::string const& fichier) {
      std::map<std::string, std::string> valeurs = {{"destinataire_nom", "DESTINATAIRE " + fichier},
                                                    {"numero", fichier + croisee}};
      if (!croisee.empty()) valeurs[c.croisee] = croisee;
      return ligneCSV(c.colonnes,
                      {{"expediteur_reference", "EXP1"}, {"expediteur_nom", "Expéditeur d'essai"},
                       {"expediteur_ligne1", "1 RUE DE LA GARE"}, {"expediteur_codepostal", "69007"},
                       {"expediteur_ville", "LYON"}, {"destinataire_ligne1", "2 RUE DU PORT"},
                       {"destinataire_codepostal", "13002"}, {"destinataire_ville", "MARSEILLE"},
                       {"detailconteneurs", "A1#1000"}, {"poids", "1"}, {"flux", "Import transporteur"}},
                      valeurs);
    };
    // The sender's shipping address and the flow exist before: a parcel
    // row meets its shipping address first, which would queue the files
    // by itself.
    Resultats avant(dossier_);
    auto const existants = fichierCSV(dossier_, c.prefixe, c.colonnes, {rangee("", "Z" + c.un)});
    c.importe(sgbd_, existants.get(), avant.nbImportes, avant.nbRejetes, avant.importes, avant.rejetes, nullptr);
    ASSERT_EQ(avant.nbImportes, 1);
    std::string const lignes = "SELECT count(*) FROM " + c.table + " WHERE numero IN ('X" + c.un + "', 'X" + c.deux +
                               "', 'Y" + c.un + "', 'Y" + c.deux + "')";
    JournalDeTest const journal;
    std::unique_ptr<AutrePoste> autre;
    ApresLaPremiereLigne barriere([&] {
      autre = std::make_unique<AutrePoste>(
          importeAilleurs(c.prefixe, c.colonnes, {rangee(c.deux, "Y"), rangee(c.un, "Y")}, c.importe, 2));
      for (int essai = 0; essai < 2000 && compte(attentes) == 0; ++essai) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(compte(attentes), 1) << "the second file did not wait";
    });
    auto const vue = fichierCSV(dossier_, c.prefixe, c.colonnes, {rangee(c.un, "X"), rangee(c.deux, "X")});
    Resultats r(dossier_);
    sgbd_->BeginTransaction();
    try {
      c.importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, &barriere);
      sgbd_->Commit();
    } catch (except::ZYLException const& e) {
      // Ended here, or the other workstation would wait for it for ever.
      ADD_FAILURE() << toUtf8(e.getMessage());
      sgbd_->Rollback();
    }
    ASSERT_NE(autre, nullptr);
    for (int essai = 0; essai < 2000 && compte(lignes) < 4; ++essai) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(autre->arrete());
    EXPECT_EQ(r.nbImportes, 2);
    EXPECT_EQ(r.nbRejetes, 0);
    EXPECT_EQ(journal.brut().find("deadlock"), std::string::npos) << journal.brut();
    EXPECT_EQ(compte(c.faits + "('" + c.un + "', '" + c.deux + "')"), 2);
    EXPECT_EQ(compte(lignes), 4);
  }
  importcsv::changeEnvoiEnLot(enLot);
}

// The false positive of the locks taken before the first row: two files of
// different senders, consignees and the same existing flow, whose frozen
// addresses already exist, do not wait for each other: the second is
// imported whole while the first holds its transaction open after its
// first row.
TEST_F(ImportLv, FilesOfUnrelatedExistingAddressesDoNotWaitForEachOther) {
  if (compte("SELECT count(*) FROM tiers WHERE reference = 'EXP2'") == 0) creeExpediteur(sgbd_, L"EXP2");
  // Names whose address locks differ (the lock goes by reference and name,
  // in 1,024 shares).
  ASSERT_NE(compte("SELECT hashtext('EXP1' || E'\\x1f' || 'Expéditeur un') & 1023"),
            compte("SELECT hashtext('EXP2' || E'\\x1f' || 'Expéditeur deux') & 1023"));
  ASSERT_NE(compte("SELECT hashtext('' || E'\\x1f' || 'PREMIER') & 1023"),
            compte("SELECT hashtext('' || E'\\x1f' || 'SECOND') & 1023"));
  auto const rangee = [](std::string const& expediteur, std::string const& nom, std::string const& destinataire,
                         std::string const& numero) {
    return ligne({{"expediteur_reference", expediteur}, {"expediteur_nom", nom},
                  {"destinataire_nom", destinataire}, {"numero", numero}});
  };
  std::vector<std::string> const premier = {rangee("EXP1", "Expéditeur un", "PREMIER", "P1"),
                                            rangee("EXP1", "Expéditeur un", "PREMIER", "P2")};
  std::vector<std::string> const second = {rangee("EXP2", "Expéditeur deux", "SECOND", "S1")};
  // The addresses and the flow made once, before.
  Resultats avant(dossier_);
  importe({rangee("EXP1", "Expéditeur un", "PREMIER", "A1"), rangee("EXP2", "Expéditeur deux", "SECOND", "A2")},
          avant);
  ASSERT_EQ(avant.nbImportes, 2);
  std::unique_ptr<AutrePoste> autre;
  ApresLaPremiereLigne barriere([&] {
    autre = std::make_unique<AutrePoste>(importeAilleurs("lv", ColonnesLv, second, &dossan::lv::importe, 1));
    // Committed while the first file's transaction is still open.
    for (int essai = 0; essai < 2000 && compte("SELECT count(*) FROM lv WHERE numero = 'S1'") == 0; ++essai) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero = 'S1'"), 1) << "the second file waited";
  });
  bool const enLot = importcsv::envoiEnLot();
  importcsv::changeEnvoiEnLot(false);
  Resultats r(dossier_);
  sgbd_->BeginTransaction();
  importe(premier, r, ColonnesLv, &barriere);
  sgbd_->Commit();
  importcsv::changeEnvoiEnLot(enLot);
  ASSERT_NE(autre, nullptr);
  EXPECT_TRUE(autre->arrete());
  EXPECT_EQ(r.nbImportes, 2);
}

// Two files of unrelated senders and consignees whose rows name two
// existing flows in opposite orders: an existing flow is only read, so
// neither file waits for the other, in batches or row by row. The fault
// guarded: each row locking its flow, new or not, held to the file's
// commit: the first file holding one flow and waiting for the other, the
// second the reverse, "deadlock detected".
TEST_F(ImportLv, FilesCrossingTwoExistingFlowsDoNotWaitForEachOther) {
  if (compte("SELECT count(*) FROM tiers WHERE reference = 'EXP2'") == 0) creeExpediteur(sgbd_, L"EXP2");
  std::string const colonnes = ColonnesLv + ";flux";
  auto const rangee = [&colonnes](std::string const& expediteur, std::string const& destinataire,
                                  std::string const& flux, std::string const& numero) {
    return ligne({{"expediteur_reference", expediteur}, {"expediteur_nom", "Expéditeur " + expediteur},
                  {"destinataire_nom", destinataire}, {"flux", flux}, {"numero", numero}},
                 colonnes);
  };
  bool const enLot = importcsv::envoiEnLot();
  for (bool const lot : {false, true}) {
    SCOPED_TRACE(lot ? "in batches" : "row by row");
    std::string const f = lot ? "FLUX-LOT-" : "FLUX-LIGNE-";
    std::string const un = f + "1", deux = f + "2";
    // The addresses and both flows made once, before.
    Resultats avant(dossier_);
    importe({rangee("EXP1", "PREMIER", un, f + "A1"), rangee("EXP2", "SECOND", deux, f + "A2")}, avant, colonnes);
    ASSERT_EQ(avant.nbImportes, 2);
    importcsv::changeEnvoiEnLot(lot);
    std::string const secondFait = "SELECT count(*) FROM lv WHERE numero = '" + f + "S2'";
    JournalDeTest const journal;
    std::unique_ptr<AutrePoste> autre;
    ApresLaPremiereLigne barriere([&] {
      autre = std::make_unique<AutrePoste>(importeAilleurs(
          "lv", colonnes, {rangee("EXP2", "SECOND", deux, f + "S1"), rangee("EXP2", "SECOND", un, f + "S2")},
          &dossan::lv::importe, 2));
      for (int essai = 0; essai < 2000 && compte(secondFait) == 0; ++essai) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_EQ(compte(secondFait), 1) << "the second file waited";
    });
    Resultats r(dossier_);
    sgbd_->BeginTransaction();
    try {
      importe({rangee("EXP1", "PREMIER", un, f + "P1"), rangee("EXP1", "PREMIER", deux, f + "P2")}, r, colonnes,
              &barriere);
      sgbd_->Commit();
    } catch (except::ZYLException const& e) {
      ADD_FAILURE() << toUtf8(e.getMessage());
      sgbd_->Rollback();
    }
    importcsv::changeEnvoiEnLot(enLot);
    ASSERT_NE(autre, nullptr);
    EXPECT_TRUE(autre->arrete());
    EXPECT_EQ(r.nbImportes, 2);
    EXPECT_EQ(journal.brut().find("deadlock"), std::string::npos) << journal.brut();
    EXPECT_EQ(compte("SELECT count(*) FROM fluxstatique WHERE libelle IN ('" + un + "', '" + deux + "')"), 2);
  }
}

// Sent in batches, a file of notes leaves what the row-by-row import
// leaves: every table, the rejected rows with their reasons (the server's
// included: an unknown option, an option given twice) and both result
// files.
TEST_F(ImportLv, BatchesStoreWhatRowByRowStores) {
  std::string const colonnes = ColonnesLv + ";datecloture;valeurdeclaree;contreremboursement;dateimpression;"
                                            "marchandise;flux;expediteur_telephone";
  std::vector<std::string> lignes;
  for (int i = 0; i < 40; ++i) {
    std::string const n = std::to_string(i);
    std::map<std::string, std::string> v = {
        {"numero", "V" + n},
        {"destinataire_nom", "CLIENT " + std::to_string(i % 5)},
        {"detailconteneurs", i % 3 ? "V" + n + "A#1500#V" + n + "B#" : "V" + n + "Z#2,5"},
        {"options", i % 4 == 0 ? "LSA#" + std::to_string(1 + i % 3) : ""},
        {"identifiantcommande", i % 3 == 1 ? "CMD-" + n + "#CMD-" + n : ""},
        {"portdu", std::to_string(i % 2)},
        {"instructionslivraison", i % 5 == 0 ? "Sonner\\nPuis l'\"attendre\"" : ""},
        {"message", i % 6 == 0 ? "Fragile \\ haut" : ""},
        {"datecloture", "0" + std::to_string(1 + i % 9) + "/01/2024 10:00:00"},
        {"valeurdeclaree", std::to_string(i % 4)},
        {"contreremboursement", i % 7 == 0 ? "12,30" : ""},
        {"dateimpression", i % 8 == 0 ? "04/01/2024 09:00:00" : ""},
        {"marchandise", i % 2 ? "Pièces" : ""},
        {"flux", i % 10 == 3 ? "Express" : "Import transporteur"},
        {"expediteur_telephone", "04 72 00 00 0" + std::to_string(i % 3)}};
    if (i % 5 == 2) v["expediteur_reference"] = "NEUF-LV" + std::to_string(i % 2);
    if (i % 9 == 4) {
      v["expediteur_codepostal"] = "";
      v["expediteur_ville"] = "";
      v["expediteur_nom"] = "Expéditeur d'essai";
    }
    if (i == 13) v["expediteur_reference"] = "";
    if (i == 19) v["options"] = "ZZZ#1";           // refused by the server
    if (i == 23) v["options"] = "LSA#1#LSA#2";     // refused by the server: the option twice
    if (i == 29) v["datecloture"] = "pas une date";
    lignes.push_back(ligne(v, colonnes));
    if (i == 31) lignes.push_back("EXP1;Expéditeur;1 RUE");
  }
  auto const vue = fichierCSV(dossier_, "lv", colonnes, lignes);

  auto const importeAvec = [&](bool enLot) {
    return importeEnTransaction(
        *sgbd_, dossier_, enLot,
        [&](Resultats& r) {
          dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
        });
  };
  Bilan const ligneALigne = importeAvec(false);
  Bilan const enLot = importeAvec(true);

  EXPECT_EQ(ligneALigne.nbImportes + ligneALigne.nbRejetes, 41);
  EXPECT_EQ(ligneALigne.nbRejetes, 5);
  attendMemesResultats(ligneALigne, enLot);
}

// Notes the server refuses at the first, a middle and the last place of a
// batch sent at once: each is rejected alone, its neighbours stored once.
TEST_F(ImportLv, NotesRefusedInsideABatchAreRejectedAlone) {
  std::size_t const parLot = importcsv::LignesParLot;
  std::set<std::size_t> const refusees = {parLot, parLot + parLot / 2, 2 * parLot - 1};
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < 2 * parLot; ++i) {
    lignes.push_back(ligne({{"numero", "PL" + std::to_string(i)},
                            {"detailconteneurs", "PL" + std::to_string(i) + "A#1000"},
                            {"options", refusees.count(i) ? "ZZZ#1" : "LSA#1"}}));
  }
  JournalDeTest journal;
  Resultats r(dossier_);
  auto const vue = fichierCSV(dossier_, "lv", ColonnesLv, lignes);
  sgbd_->BeginTransaction();
  dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  sgbd_->Commit();

  int const stockees = static_cast<int>(2 * parLot - refusees.size());
  EXPECT_EQ(r.nbRejetes, 3);
  EXPECT_EQ(r.nbImportes, stockees);
  for (std::size_t i : refusees) {
    std::wstring const debut =
        L"ERREUR Ligne " + std::to_wstring(i + 8) + L" de " + vue->NomFichier() + L" rejetée : La requête a échoué.";
    EXPECT_EQ(lignesCommencant(journal, debut), 1) << i << "\n" << journal.brut();
    EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE numero = 'PL" + std::to_string(i) + "'"), 0);
  }
  EXPECT_EQ(compte("SELECT count(*) FROM (SELECT l.numero FROM lv l JOIN conteneur c ON c.idlv = l.id "
                   "JOIN optionlv o ON o.idlv = l.id WHERE l.numero ~ '^PL[0-9]+$' AND c.numero = l.numero || 'A' "
                   "GROUP BY l.numero HAVING count(*) = 1) s"),
            stockees);
}

}  // namespace
}  // namespace zyl::test
