// The run of frelis in-process on a fresh depot database under a held
// clock: notes printed by sender class in whole batches with the template
// of their class, the pause and full-printing windows, the pickup labels
// read back from the PDF, the subcontracting journals, and the failures
// that end one class or the whole run.
#include <algorithm>

#include <gtest/gtest.h>

#include "FrelisDeTest.h"
#include "vcl/graphics/Printer.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/test/Programme.h"
#include "zylwin/text.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

class Passe : public AvecFrelis {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outilsPdfDisponibles());
    AvecFrelis::SetUp();
  }
  int lignes(std::wstring const& niveauEtTexte) const { return compteLignes(journal(), niveauEtTexte); }
  // The ids of the parcels of the notes, by note then id.
  static std::vector<int> colisDe(std::vector<int> const& notes) {
    std::vector<int> ids;
    for (int note : notes) {
      int const n = compte("SELECT count(*) FROM conteneur WHERE idlv = " + std::to_string(note));
      for (int i = 0; i < n; ++i)
        ids.push_back(compte("SELECT id FROM conteneur WHERE idlv = " + std::to_string(note) +
                             " ORDER BY id LIMIT 1 OFFSET " + std::to_string(i)));
    }
    return ids;
  }
};

std::vector<int> premiers(std::vector<int> const& ids, std::size_t n) { return {ids.begin(), ids.begin() + n}; }

TEST_F(Passe, WholeBatchesOfEachClassOutsideTheWindowsAndEveryNoteInAFullPrintingWindow) {
  reglagesOrdinaires();
  std::vector<int> const classe2 = notes(23, expediteur(L"CL2", 2));
  std::vector<int> const classe0 = notes(7, expediteur(L"CL0", 0));

  ASSERT_EQ(lance("12:00:00"), 0);

  std::vector<fs::path> const lv2 = pdfs(L"NotesClasse2");
  ASSERT_EQ(lv2.size(), 1u);
  EXPECT_EQ(presents(textePdf(lv2[0]), classe2), premiers(classe2, 20));
  EXPECT_EQ(imprimees(classe2), 20);
  EXPECT_EQ(imprimees(premiers(classe2, 20)), 20);
  EXPECT_TRUE(pdfs(L"Notes").empty());
  EXPECT_EQ(imprimees(classe0), 0);
  EXPECT_EQ(lignes(L"INFO 2 classe(s) différente(s) trouvée(s) pour le dépôt 1"), 1);
  EXPECT_EQ(lignes(L"INFO 20 lettres de voiture à imprimer pour les expéditeurs de classe 2"), 1);
  EXPECT_EQ(lignes(L"INFO Impression automatique des LV..."), 1);
  EXPECT_EQ(lignes(L"INFO Impression des lettres de voiture terminée."), 1);
  EXPECT_TRUE(contient(journal(), L"INFO Fermeture de l'application "));

  // Every note that waits goes now, whatever the batch.
  reglages("<tailleLotImpression>10</tailleLotImpression><impressionTotale><p><debut>11:00</debut><fin>13:00</fin>"
           "</p></impressionTotale>");
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(lignes(L"INFO Impression totale entre 11:00:00 et 13:00:00"), 1);
  ASSERT_EQ(pdfs(L"NotesClasse2").size(), 2u);
  EXPECT_EQ(presents(textePdf(pdfs(L"NotesClasse2")[1]), classe2), std::vector<int>(classe2.begin() + 20, classe2.end()));
  ASSERT_EQ(pdfs(L"Notes").size(), 1u);
  EXPECT_EQ(presents(textePdf(pdfs(L"Notes")[0]), classe0), classe0);
  EXPECT_EQ(imprimees(classe2) + imprimees(classe0), 30);
}

TEST_F(Passe, APauseHoldsTheNotesButNotTheJournals) {
  reglagesOrdinaires();
  reglages("<tailleLotImpression>1</tailleLotImpression><pause><nuit><debut>22:00</debut><fin>06:00</fin></nuit>"
           "</pause>");
  int const exp = expediteur(L"PAU", 0);
  std::vector<int> const seules = notes(3, exp);
  std::vector<int> const confiees = notes(2, exp);
  int const record = soustraitance(confiees);
  int const vide = soustraitance({});

  ASSERT_EQ(lance("05:30:00"), 0);

  EXPECT_EQ(lignes(L"INFO Impression en pause entre 22:00:00 et 06:00:00"), 1);
  EXPECT_EQ(lignes(L"INFO Impression automatique des lettres de voiture en pause"), 1);
  EXPECT_TRUE(pdfs(L"Notes").empty());
  EXPECT_EQ(imprimees(seules), 0);
  // One journal per record, the empty one too, each stamped with its notes.
  std::vector<fs::path> const journaux = pdfs(L"Journal");
  ASSERT_EQ(journaux.size(), 2u);
  for (fs::path const& pdf : journaux) EXPECT_NE(textePdf(pdf).find("Journal de sous-traitance"), std::string::npos);
  EXPECT_EQ(presents(texte(L"Journal"), confiees), confiees);
  EXPECT_EQ(imprimees(confiees), 2);
  EXPECT_EQ(compte("SELECT count(*) FROM soustraitance WHERE dateimpression IS NOT NULL AND id IN (" +
                   listeIds({record, vide}) + ")"),
            2);
  EXPECT_EQ(lignes(L"INFO Impression du journal de soustraitance " + zylwin::utf8VersWide(numero(record, "soustraitance"))),
            1);

  // Out of the pause, the notes go; the journals are done.
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(imprimees(seules), 3);
  EXPECT_EQ(pdfs(L"Journal").size(), 2u);
}

TEST_F(Passe, TheTemplateOfAClassFallsBackOnTheConfiguredOne) {
  reglagesOrdinaires();
  reglages("<tailleLotImpression>1</tailleLotImpression>");
  std::vector<int> const classe0 = notes(2, expediteur(L"T0", 0));
  std::vector<int> const classe3 = notes(3, expediteur(L"T3", 3));
  ecritEtat(etats_ / "lv_3.xml", SorteEtat::Notes, L"NotesClasse3");

  ASSERT_EQ(lance("12:00:00"), 0);
  std::wstring const etats = zylwin::utf8VersWide(etats_.string()) + L"/";
  EXPECT_EQ(lignes(L"INFO État déterminé pour la classe 0 : " + etats + L"lv.xml"), 1);
  EXPECT_EQ(lignes(L"INFO État déterminé pour la classe 3 : " + etats + L"lv_3.xml"), 1);
  ASSERT_EQ(pdfs(L"NotesClasse3").size(), 1u);
  EXPECT_EQ(presents(texte(L"NotesClasse3"), classe3), classe3);
  EXPECT_EQ(presents(texte(L"Notes"), classe0), classe0);

  // Without its own template, class 3 says so and takes lv.xml.
  fs::remove(etats_ / "lv_3.xml");
  std::vector<int> const encore = notes(3, expediteur(L"T3B", 3));
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(lignes(L"ATTENTION Le fichier " + etats + L"lv_3.xml n'existe pas, donc on bascule sur " + etats +
                   L"lv.xml"),
            1);
  ASSERT_EQ(pdfs(L"Notes").size(), 2u);
  EXPECT_EQ(presents(textePdf(pdfs(L"Notes")[1]), encore), encore);

  // "EtatLV" written in another case, a folder at the exact name of the
  // class's template: its lower-case file is the one printed.
  impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                  "<EtatLV>LV.XML</EtatLV>");
  ecritEtat(etats_ / "lv_3.xml", SorteEtat::Notes, L"NotesClasse3");
  fs::create_directories(etats_ / "LV_3.xml");
  std::vector<int> const casse = notes(3, expediteur(L"T3C", 3));
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(lignes(L"INFO État déterminé pour la classe 3 : " + etats + L"LV_3.xml"), 1);
  ASSERT_EQ(pdfs(L"NotesClasse3").size(), 2u);
  EXPECT_EQ(presents(textePdf(pdfs(L"NotesClasse3")[1]), casse), casse);

  // "EtatLV" with a folder part is refused, the class's variant with it,
  // although files lie where both point.
  impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                  "<EtatLV>../etats/lv.xml</EtatLV>");
  std::vector<int> const dehors = notes(3, expediteur(L"T3D", 3));
  // The class waits for the next run; the run itself went through.
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(lignes(L"ERREUR Le fichier " + etats + L"../etats/lv.xml n'existe pas : ?"), 1);
  EXPECT_EQ(imprimees(dehors), 0);
  EXPECT_EQ(pdfs(L"NotesClasse3").size(), 2u);
}

TEST_F(Passe, WithoutATemplateEachClassFailsAloneAndTheJournalsStillPrint) {
  reglagesOrdinaires();
  impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                  "<EtatLV></EtatLV><EtatJournalSoustraitance>journal.xml</EtatJournalSoustraitance>");
  std::vector<int> const a = notes(10, expediteur(L"V0", 0));
  std::vector<int> const b = notes(10, expediteur(L"V2", 2));
  int const record = soustraitance(notes(1, expediteur(L"VS", 7)));

  ASSERT_EQ(lance("12:00:00"), 0);

  std::wstring const etats = zylwin::utf8VersWide(etats_.string()) + L"/";
  // Classes 0 and 2; class 7 has no whole batch.
  EXPECT_EQ(lignes(L"INFO 3 classe(s) différente(s) trouvée(s) pour le dépôt 1"), 1);
  EXPECT_EQ(lignes(L"ERREUR Le fichier " + etats + L" n'existe pas : ?"), 2);
  EXPECT_EQ(imprimees(a) + imprimees(b), 0);
  EXPECT_EQ(pdfs(L"Journal").size(), 1u);
  EXPECT_EQ(compte("SELECT count(*) FROM soustraitance WHERE dateimpression IS NOT NULL AND id = " +
                   std::to_string(record)),
            1);
  EXPECT_TRUE(contient(journal(), L"INFO Fermeture de l'application "));
}

TEST_F(Passe, PickupLabelsForThePickupNotesOfSendersWhoAskForThem) {
  reglagesOrdinaires();
  reglages("<tailleLotImpression>1</tailleLotImpression><etiquettesEnlevement><impression>jamais"
           "</impression></etiquettesEnlevement>");
  int const demandeur = expediteur(L"EN1", 0, true);
  std::vector<int> const enlevements = notes(2, demandeur, "Enlèvement", "Expéditeur", 2);
  std::vector<int> const parLeDepot = notes(1, demandeur, "Enlèvement", "Dépôt", 1);
  std::vector<int> const livraisons = notes(1, demandeur, "Messagerie", "Expéditeur", 1);
  std::vector<int> const sansEtiquettes = notes(1, expediteur(L"EN2", 0, false), "Enlèvement", "Expéditeur", 1);
  // One parcel printed already: with "jamais" it is left out.
  int const dejaImprime = compte("SELECT min(id) FROM conteneur WHERE idlv = " + std::to_string(enlevements[0]));
  execute("UPDATE conteneur SET dateimpression = now() WHERE id = " + std::to_string(dejaImprime));

  ASSERT_EQ(lance("12:00:00"), 0);

  std::vector<fs::path> const etiquettes = pdfs(L"Etiquettes");
  ASSERT_EQ(etiquettes.size(), 1u);
  std::vector<std::string> lus = decodePdf(etiquettes[0], 300);
  std::sort(lus.begin(), lus.end());
  std::string const colis = valeur(
      "SELECT string_agg('CODE-128:' || numero, ',' ORDER BY numero) FROM conteneur WHERE idlv IN (" +
      listeIds(enlevements) + ") AND id <> " + std::to_string(dejaImprime));
  std::string lusJoints;
  for (std::string const& l : lus) lusJoints += (lusJoints.empty() ? "" : ",") + l;
  EXPECT_EQ(lusJoints, colis);
  EXPECT_EQ(lignes(L"INFO 3 étiquette(s) d'enlèvement à imprimer"), 1);
  EXPECT_EQ(lignes(L"INFO Impression des étiquettes d'enlèvement terminée."), 1);
  // The notes are printed, and the parcels whose labels printed stamped.
  EXPECT_EQ(imprimees(enlevements) + imprimees(parLeDepot) + imprimees(livraisons) + imprimees(sansEtiquettes), 5);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL"), 4);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL AND idlv IN (" +
                   listeIds(enlevements) + ")"),
            0);

  // "toujours" prints again the labels of parcels printed before; without
  // a template the line says why none is printed.
  reglages("<tailleLotImpression>1</tailleLotImpression><etiquettesEnlevement><impression>toujours"
           "</impression></etiquettesEnlevement>");
  std::vector<int> const autre = notes(1, demandeur, "Enlèvement", "Expéditeur", 1);
  execute("UPDATE conteneur SET dateimpression = now() WHERE idlv = " + std::to_string(autre[0]));
  ASSERT_EQ(lance("12:00:00"), 0);
  ASSERT_EQ(pdfs(L"Etiquettes").size(), 2u);
  EXPECT_EQ(decodePdf(pdfs(L"Etiquettes")[1], 300),
            std::vector<std::string>{"CODE-128:" + valeur("SELECT numero FROM conteneur WHERE idlv = " +
                                                          std::to_string(autre[0]))});

  impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                  "<EtatLV>lv.xml</EtatLV><EtatEtiquetteEnlevement></EtatEtiquetteEnlevement>");
  notes(1, demandeur, "Enlèvement", "Expéditeur", 1);
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(lignes(L"INFO Impossible d'imprimer d'éventuelles étiquettes d'enlèvement car aucun état n'est "
                   L"spécifié."),
            1);
  EXPECT_EQ(pdfs(L"Etiquettes").size(), 2u);
}

// The pickup labels' template is found before the notes they go with are
// claimed: refused or missing, the class stamps nothing and says why; once
// it is there, the next run prints the notes and their labels. A class
// with no pickup label to print does not wait for that template.
TEST_F(Passe, APickupLabelTemplateThatCannotBeFoundStampsNothing) {
  reglagesOrdinaires();
  reglages("<tailleLotImpression>1</tailleLotImpression><tailleMaxiJournal>1000000</tailleMaxiJournal>");
  auto const depot = [this](std::string const& etiquette) {
    impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                    "<EtatLV>lv.xml</EtatLV><EtatEtiquetteEnlevement>" + etiquette +
                    "</EtatEtiquetteEnlevement>");
  };
  int const demandeur = expediteur(L"EN1", 0, true);
  std::wstring const etats = zylwin::utf8VersWide(etats_.string()) + L"/";
  struct Cas {
    std::string modele;
    std::wstring erreur;
  };
  Cas const cas[] = {
      {"../x.xml", L"ERREUR Erreur : Nom d'état invalide : ../x.xml"},
      {"absente.xml", L"ERREUR Etat inexistant : " + etats + L"absente.xml (" + etats + L"absente.xml)"},
  };
  std::size_t imprimes = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.modele);
    std::vector<int> const enlevements = notes(2, demandeur, "Enlèvement", "Expéditeur", 2);
    depot(c.modele);
    ASSERT_EQ(lance("12:00:00"), 0);
    EXPECT_EQ(lignes(c.erreur), 1);
    EXPECT_EQ(imprimees(enlevements), 0);
    EXPECT_EQ(pdfs(L"Notes").size(), imprimes);
    EXPECT_EQ(pdfs(L"Etiquettes").size(), imprimes);

    depot("etiquette.xml");
    ASSERT_EQ(lance("12:00:00"), 0);
    EXPECT_EQ(imprimees(enlevements), 2);
    ++imprimes;
    ASSERT_EQ(pdfs(L"Etiquettes").size(), imprimes);
    std::vector<int> const colis = colisDe(enlevements);
    EXPECT_EQ(presents(textePdf(pdfs(L"Etiquettes").back()), colis, "conteneur"), colis);
  }

  depot("../x.xml");
  std::vector<int> const livraisons = notes(2, expediteur(L"EN3", 0), "Messagerie", "Expéditeur", 1);
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(imprimees(livraisons), 2);
  EXPECT_EQ(pdfs(L"Etiquettes").size(), imprimes);
}

// The pickup labels' printer missing: the class ends before anything is
// claimed or printed, with its ERREUR line naming the printer, at each
// run while it is missing; with the printer back, the next run prints the
// notes and their labels, once. Before, the notes were committed before
// their labels printed: stamped, and their labels never printed; then the
// notes printed at every run, their stamps rolled back by the labels'
// failure.
TEST_F(Passe, APickupLabelPrinterMissingStampsNothingAndTheNextRunPrints) {
  reglagesOrdinaires();
  reglages("<tailleLotImpression>1</tailleLotImpression><tailleMaxiJournal>1000000</tailleMaxiJournal>");
  {
    etats::EtatVCL etat(zylwin::utf8VersWide((etats_ / "etiquette.xml").string()), nullptr);
    etat.setImprimante(L"Quai");
    etat.Sauve(zylwin::utf8VersWide((etats_ / "etiquette.xml").string()));
  }
  std::vector<int> const enlevements = notes(2, expediteur(L"EN1", 0, true), "Enlèvement", "Expéditeur", 2);
  std::string const colisDesNotes = "SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL AND idlv IN (" +
                                    listeIds(enlevements) + ")";

  for (int run = 0; run < 2; ++run) ASSERT_EQ(lance("12:00:00"), 0);
  int erreurs = 0;
  for (std::wstring const& ligne : journal()) erreurs += ligne.find(L"ERREUR ") != std::wstring::npos ? 1 : 0;
  EXPECT_EQ(erreurs, 2);
  EXPECT_EQ(lignes(L"ERREUR Mauvaise imprimante : Quai (Quai)"), 2);
  EXPECT_EQ(imprimees(enlevements), 0);
  EXPECT_EQ(compte(colisDesNotes), 0);
  EXPECT_TRUE(pdfs(L"Notes").empty());
  EXPECT_TRUE(pdfs(L"Etiquettes").empty());
  EXPECT_TRUE(contient(journal(), L"INFO Fermeture de l'application "));

  setenv("ZYL_PDF_PRINTERS", ("Depot=" + imprimante_.string() + ";Quai=" + imprimante_.string()).c_str(), 1);
  vcl::Printer()->Refresh();
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(imprimees(enlevements), 2);
  EXPECT_EQ(compte(colisDesNotes), 4);
  EXPECT_EQ(pdfs(L"Notes").size(), 1u);
  ASSERT_EQ(pdfs(L"Etiquettes").size(), 1u);
  std::vector<int> const colis = colisDe(enlevements);
  EXPECT_EQ(presents(textePdf(pdfs(L"Etiquettes").front()), colis, "conteneur"), colis);
}

TEST_F(Passe, InRoundModeTheListedRoundsAndOnRequestTheNotesWithoutARound) {
  reglagesOrdinaires();
  int const exp = expediteur(L"TRN", 0);
  std::vector<int> const surT1 = notes(2, exp);
  std::vector<int> const surT2 = notes(2, exp);
  std::vector<int> const sansTournee = notes(2, exp);
  auto const tournee = [&](std::vector<int> const& ids, std::string const& nom) {
    execute("INSERT INTO tourneestatique (nom, type) VALUES ('" + nom + "', 'Livraison') ON CONFLICT DO NOTHING");
    execute("UPDATE lv SET idtournee = (SELECT min(id) FROM tourneestatique WHERE nom = '" + nom + "') WHERE id IN (" +
            listeIds(ids) + ")");
  };
  tournee(surT1, "T1");
  tournee(surT2, "T2");
  impressionDepot("<imprimerAvecDepot>0</imprimerAvecDepot><tournee><a>T1</a></tournee><EtatLV>lv.xml</EtatLV>");
  reglages("<tailleLotImpression>1</tailleLotImpression>");

  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(presents(texte(L"Notes"), surT1), surT1);
  EXPECT_EQ(imprimees(surT1) + imprimees(surT2) + imprimees(sansTournee), 2);

  reglages("<tailleLotImpression>1</tailleLotImpression><imprimerVilleSansTournee>1</imprimerVilleSansTournee>");
  ASSERT_EQ(lance("12:00:00"), 0);
  EXPECT_EQ(imprimees(sansTournee), 2);
  EXPECT_EQ(imprimees(surT2), 0);
}

// Sort settings the server refuses or that have no field's form: each
// line names its setting, the notes print in the selection's own order and
// the journal prints with its notes, its claim kept by the transaction it
// runs in. Before, a refused order ended the run (notes) or rolled the
// journal's claim back.
TEST_F(Passe, SortSettingsThatCannotSortGiveWayToTheDefaultOrder) {
  struct Cas {
    std::string texte;
    std::wstring ligneTri;  // the notes' key, "tri/*/champ" of frelis.xml
    std::wstring serveur;   // the server's sentence for the journal's order
  };
  std::wstring const refus = L"ERREUR Clé de tri refusée par le serveur dans ";
  std::vector<Cas> const cas = {
      {"poidtotal DESC", L"ERREUR Erreur : Clé de tri invalide : poidtotal DESC",
       L"column \"poidtotal\" does not exist"},
      {"0", L"ERREUR Erreur : Clé de tri invalide : 0", L"ORDER BY position 0 is not in select list"},
      {"LOWER()", L"ERREUR Erreur : Clé de tri invalide : LOWER()", L"function lower() does not exist"},
      // A field name that names no column reaches the server.
      {"poidtotal", refus + L"frelis.xml tri : poidtotal DESC : column \"poidtotal\" does not exist",
       L"column \"poidtotal\" does not exist"},
  };
  reglagesOrdinaires();
  for (std::size_t i = 0; i < cas.size(); ++i) {
    Cas const& c = cas[i];
    SCOPED_TRACE(c.texte);
    reglages("<tailleLotImpression>1</tailleLotImpression><tri><a><champ>" + c.texte +
             "</champ><sens>DESC</sens></a></tri>");
    impressionDepot("<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
                    "<EtatLV>lv.xml</EtatLV><EtatJournalSoustraitance>journal.xml</EtatJournalSoustraitance>"
                    "<TriJournalSousTraitance>" +
                    c.texte + "</TriJournalSousTraitance>");
    int const exp = expediteur(L"TRI" + std::to_wstring(i), 0);
    std::vector<int> const seules = notes(2, exp);
    std::vector<int> const confiees = notes(2, exp);
    int const record = soustraitance(confiees);
    std::size_t const journaux = pdfs(L"Journal").size();

    ASSERT_EQ(lance("12:00:00"), 0);

    EXPECT_EQ(lignes(c.ligneTri), 1);
    EXPECT_EQ(lignes(refus + L"depot_impression.xml TriJournalSousTraitance : " + zylwin::utf8VersWide(c.texte) +
                     L" : " + c.serveur),
              1);
    EXPECT_EQ(imprimees(seules), 2);
    ASSERT_EQ(pdfs(L"Journal").size(), journaux + 1);
    EXPECT_EQ(presents(textePdf(pdfs(L"Journal").back()), confiees), confiees);
    EXPECT_EQ(compte("SELECT count(*) FROM soustraitance WHERE dateimpression IS NOT NULL AND id = " +
                     std::to_string(record)),
              1);
  }
}

TEST_F(Passe, AFailingSelectionEndsTheRunWithOneAndNoClosingLine) {
  reglagesOrdinaires();
  std::vector<int> const n = notes(10, expediteur(L"ERR", 0));
  int const record = soustraitance(notes(1, expediteur(L"ERS", 0)));
  execute("ALTER VIEW vuelv RENAME TO vuelv_ailleurs");

  int const code = lance("12:00:00");
  execute("ALTER VIEW vuelv_ailleurs RENAME TO vuelv");

  EXPECT_EQ(code, 1);
  EXPECT_FALSE(contient(journal(), L"Fermeture de l'application"));
  EXPECT_TRUE(contient(journal(), L"ERREUR "));
  EXPECT_EQ(imprimees(n), 0);
  EXPECT_TRUE(pdfs(L"Journal").empty());
  EXPECT_EQ(compte("SELECT count(*) FROM soustraitance WHERE dateimpression IS NULL AND id = " +
                   std::to_string(record)),
            1);
}

}  // namespace
}  // namespace zyl::test
