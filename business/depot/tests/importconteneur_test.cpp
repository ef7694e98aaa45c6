// The import of parcels, one a row, grouped onto the notes of the file's
// batch, into a fresh test database read back apart from the connection
// under test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ImportDepot.h"
#include "zyl/bd/Vue.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/importcsv.h"
#include "zyl/listevilles.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"

namespace zyl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string const ColonnesColis =
    "expediteur_reference;destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
    "numero;identifiantcommande;datecloture;valeurdeclaree;instructionslivraison";

std::string colis(std::map<std::string, std::string> const& valeurs, std::string const& colonnes = ColonnesColis) {
  std::map<std::string, std::string> const defauts = {
      {"expediteur_reference", "COL1"}, {"destinataire_nom", "DUPONT"}, {"destinataire_ligne1", "2 RUE DU PORT"},
      {"destinataire_codepostal", "13002"}, {"destinataire_ville", "MARSEILLE"}, {"poids", "1"}};
  return ligneCSV(colonnes, defauts, valeurs);
}

class ImportColis : public AvecDepot<ImportColis> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    ecritVilles({"69007 LYON", "13002 MARSEILLE"});
    utils::ListeVilles::reinitialisePourTest();
    if (compte("SELECT count(*) FROM tiers WHERE reference = 'COL1'") == 0) creeExpediteur(sgbd_, L"COL1");
    execute("UPDATE expediteur SET limitecolis = 0 WHERE idtiers = (SELECT id FROM tiers WHERE reference = 'COL1')");
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    params::Parametres::reinitialisePourTest();
    AvecDepot::TearDown();
  }

  void importe(std::vector<std::string> const& lignes, Resultats& r, std::string const& colonnes = ColonnesColis,
               observateur* obs = nullptr) {
    auto const vue = fichierCSV(dossier_, "conteneur", colonnes, lignes);
    dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, obs);
  }
  static void limite(int limitecolis) {
    execute("UPDATE expediteur SET limitecolis = " + std::to_string(limitecolis) +
            " WHERE idtiers = (SELECT id FROM tiers WHERE reference = 'COL1')");
  }
  // The number of the note carrying the parcel of that number.
  static std::string noteDu(std::string const& numero) {
    return valeur("SELECT l.numero FROM lv l JOIN conteneur c ON c.idlv = l.id WHERE c.numero = '" + numero + "'");
  }

  DossierTemporaire dossier_{"importcolis"};
};

TEST_F(ImportColis, ParcelsFillTheOldestOpenNoteUpToTheSendersLimit) {
  limite(2);
  Resultats r(dossier_);
  importe({colis({{"numero", "K1"}, {"datecloture", "05/01/2024 10:00:00"}, {"valeurdeclaree", "1,50"},
                  {"instructionslivraison", "Sonner"}}),
           colis({{"numero", "K2"}, {"datecloture", "07/01/2024 08:00:00"}, {"valeurdeclaree", "2"},
                  {"instructionslivraison", "Frapper"}}),
           colis({{"numero", "K3"}, {"datecloture", "06/01/2024 23:00:00"}}),
           colis({{"numero", "K4"}, {"datecloture", ""}}),
           colis({{"numero", "K5"}, {"datecloture", "01/01/2024 00:00:00"}})},
          r);
  EXPECT_EQ(r.nbImportes, 5);
  EXPECT_EQ(noteDu("K1"), noteDu("K2"));
  EXPECT_EQ(noteDu("K3"), noteDu("K4"));
  EXPECT_NE(noteDu("K1"), noteDu("K3"));
  EXPECT_NE(noteDu("K3"), noteDu("K5"));
  std::string const lot = valeur("SELECT numerolot FROM lv WHERE numero = '" + noteDu("K1") + "'");
  EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY id) FROM (SELECT l.id, count(c.id) AS n FROM lv l "
                   "LEFT JOIN conteneur c ON c.idlv = l.id WHERE l.numerolot = '" + lot + "' GROUP BY l.id) s"),
            "2,2,1");
  // Every note of the batch closes at the file's latest date.
  EXPECT_EQ(valeur("SELECT string_agg(DISTINCT datecloture::text, ',') FROM lv WHERE numerolot = '" + lot + "'"),
            "2024-01-07 08:00:00");
  // Amounts add up, the first instructions stay.
  EXPECT_EQ(valeur("SELECT valeurdeclaree || '|' || instructions FROM lv WHERE numero = '" + noteDu("K1") + "'"),
            "350|Sonner");
  EXPECT_EQ(compte("SELECT count(*) FROM lotcloture WHERE complet AND nblv = 3 AND numerolot = '" + lot + "'"), 1);
}

TEST_F(ImportColis, WithoutLimitEveryParcelGoesToOneNote) {
  Resultats r(dossier_);
  importe({colis({{"numero", "U1"}}), colis({{"numero", "U2"}}), colis({{"numero", "U3"}})}, r);
  EXPECT_EQ(noteDu("U1"), noteDu("U3"));
  EXPECT_EQ(noteDu("U2"), noteDu("U3"));
}

TEST_F(ImportColis, WeightsAreReadWithEitherDecimalSeparator) {
  struct Cas {
    std::string poids;
    std::string grammes;  // empty: the row is rejected
  };
  std::vector<Cas> const cas = {{"12,5", "12500"}, {"12.5", "12500"}, {"0.0006", "1"}, {"0.0004", "0"},
                                {"1.005", "1005"}, {"", "0"},         {"12,5 kg", ""},  {"1e300", ""}};
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    lignes.push_back(colis({{"numero", "W" + std::to_string(i)}, {"poids", cas[i].poids}}));
  }
  Resultats r(dossier_);
  importe(lignes, r);
  EXPECT_EQ(r.nbRejetes, 2);
  for (std::size_t i = 0; i < cas.size(); ++i) {
    SCOPED_TRACE(cas[i].poids);
    std::string const grammes = valeur("SELECT coalesce(max(poidsdeclare)::text, '') FROM conteneur WHERE numero = 'W" +
                                       std::to_string(i) + "'");
    EXPECT_EQ(grammes, cas[i].grammes);
  }
}

// A sign is read once: "+-3" was read as -3 kg and refused as a negative
// weight instead of as a number.
TEST_F(ImportColis, AWeightTakesOneSign) {
  std::vector<std::string> const refuses = {"+-3", "-+3", "++3", "--3", "+", "-"};
  std::vector<std::string> lignes = {colis({{"numero", "S0"}, {"poids", "+3"}})};
  std::vector<std::wstring> motifs;
  for (std::size_t i = 0; i < refuses.size(); ++i) {
    lignes.push_back(colis({{"numero", "S" + std::to_string(i + 1)}, {"poids", refuses[i]}}));
    motifs.push_back(L"Valeur numérique incorrecte : " + toUtf16(refuses[i]));
  }
  JournalDeTest journal;
  Resultats r(dossier_);
  auto const vue = fichierCSV(dossier_, "conteneur", ColonnesColis, lignes);
  dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  EXPECT_EQ(r.nbImportes, 1);
  EXPECT_EQ(r.nbRejetes, static_cast<int>(refuses.size()));
  EXPECT_EQ(valeur("SELECT string_agg(numero || ':' || poidsdeclare, ',') FROM conteneur WHERE numero LIKE 'S_'"),
            "S0:3000");
  attendRejetsParLigne(journal, vue->NomFichier(), motifs, 9);
}

TEST_F(ImportColis, AnUnknownSenderIsCreatedUnusableWithItsReferenceAsPassword) {
  Resultats r(dossier_);
  // In the file's transaction, as the import programs run it: only there
  // is a sender made.
  sgbd_->BeginTransaction();
  importe({colis({{"expediteur_reference", "NEUF1"}, {"numero", "N1"}}),
           colis({{"expediteur_reference", "NEUF1"}, {"numero", "N2"}})},
          r);
  sgbd_->Commit();
  EXPECT_EQ(r.nbImportes, 2);
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'NEUF1'"), 1);
  EXPECT_EQ(valeur("SELECT concat_ws('|', nomcomplet, estutilisable, codepostal, ville, pays, libelle) "
                   "FROM vueexpediteur WHERE reference = 'NEUF1'"),
            "NEUF1|f|99999|INCONNUE|fr|défaut");
  EXPECT_EQ(valeur("SELECT e.motdepasse FROM expediteur e JOIN tiers t ON t.id = e.idtiers WHERE t.reference = 'NEUF1'"),
            toUtf8(secrets::empreinteMotDePasse(L"NEUF1")));
  EXPECT_EQ(valeur("SELECT f.libelle FROM flux f JOIN tiers t ON t.id = f.idexpediteur WHERE t.reference = 'NEUF1'"),
            "Import");
}

TEST_F(ImportColis, TheSendersOwnAddressFillsWhatTheRowLeavesEmpty) {
  std::string const colonnes = ColonnesColis + ";expediteur_ligne1;expediteur_codepostal;expediteur_ville";
  Resultats r(dossier_);
  importe({colis({{"numero", "A1"}, {"expediteur_ligne1", ""}, {"expediteur_codepostal", ""}, {"expediteur_ville", ""}},
                 colonnes)},
          r, colonnes);
  importe({colis({{"numero", "A2"}})}, r);
  EXPECT_EQ(r.nbImportes, 2);
  auto const expedition = [](std::string const& numero) {
    return valeur("SELECT concat_ws('|', a.reference, a.nom, a.ligne1, a.codepostal, a.ville, a.pays, a.telephone) "
                  "FROM adressestatique a JOIN lv l ON l.idadresseexpedition = a.id JOIN conteneur c ON c.idlv = l.id "
                  "WHERE c.numero = '" + numero + "'");
  };
  EXPECT_EQ(expedition("A1"), "COL1|COL1|1 RUE DE LA GARE|69007|LYON|fr|0472000000");
  // Absent columns take their defaults, which are not empty.
  EXPECT_EQ(expedition("A2"), "COL1|COL1|1 RUE DE LA GARE|99999|INCONNUE|fr|0472000000");
}

TEST_F(ImportColis, TwoParcelsOfOneOrderBothImport) {
  Resultats r(dossier_);
  importe({colis({{"numero", "O1"}, {"identifiantcommande", "CMD-L'1"}}),
           colis({{"numero", "O2"}, {"identifiantcommande", "CMD-L'1"}})},
          r);
  EXPECT_EQ(r.nbImportes, 2);
  EXPECT_EQ(valeur("SELECT string_agg(c.reference, ',') FROM commande c JOIN lv l ON l.id = c.idlv WHERE l.numero = '" +
                   noteDu("O1") + "'"),
            "CMD-L'1");
}

TEST_F(ImportColis, NoOpenNoteAfterCreatingOneRejectsTheRow) {
  limite(-1);
  Resultats r(dossier_);
  importe({colis({{"numero", "X1"}})}, r);
  limite(0);
  EXPECT_EQ(r.nbImportes, 0);
  EXPECT_EQ(r.nbRejetes, 1);
  EXPECT_EQ(compte("SELECT count(*) FROM lv l WHERE NOT EXISTS (SELECT 1 FROM conteneur c WHERE c.idlv = l.id) "
                   "AND l.numerolot IS NOT NULL AND l.idexpediteur = (SELECT id FROM tiers WHERE reference = 'COL1')"),
            0);
}

TEST_F(ImportColis, AMissingRequiredColumnStopsBeforeAnythingIsDrawn) {
  std::string const lot = valeur("SELECT last_value FROM numero_j");
  Resultats r(dossier_);
  auto const vue = fichierCSV(dossier_, "conteneur", "expediteur_reference;destinataire_nom;destinataire_ligne1;"
                                                 "destinataire_codepostal;destinataire_ville",
                          {"COL1;DUPONT;2 RUE DU PORT;13002;MARSEILLE"});
  EXPECT_EQ(refus([&] {
              dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
            }, L"Erreur à l'importation"),
            L"Le champs obligatoire poids n'est pas présent");
  EXPECT_EQ(valeur("SELECT last_value FROM numero_j"), lot);
}

// A file with bad rows by design, imported outside a transaction while the
// connection's server process is ended at a given row (or never): every
// row ends in exactly one stream, every imported parcel is stored once, no
// rejected one is, and the second sender stays one. (Outside a transaction
// no sender is made: the second one exists before.)
TEST_F(ImportColis, EveryRowIsAccountedForEvenWhenTheServerProcessIsEnded) {
  for (int const rangCoupure : {0, 3}) {
    SCOPED_TRACE(rangCoupure);
    std::string const p = "R" + std::to_string(rangCoupure) + "-";
    creeExpediteur(sgbd_, toUtf16("RNEUF" + p));
    std::vector<std::string> const lignes = {
        colis({{"numero", p + "1"}}),
        colis({{"numero", p + "2"}, {"expediteur_reference", "RNEUF" + p}}),
        colis({{"numero", p + "3"}, {"poids", "lourd"}}),
        "COL1;DUPONT;2 RUE",
        colis({{"numero", p + "5"}, {"expediteur_reference", "RNEUF" + p}, {"destinataire_nom", "Hélène Müller"}}),
        colis({{"numero", p + "6"}, {"datecloture", "pas une date"}}),
        colis({{"numero", p + "7"}, {"identifiantcommande", "\"CMD;7\""}}),
    };
    ObservateurActif obs;
    obs.apres = [&](int rang) {
      if (rang == rangCoupure) tueServeur(toUtf8(premiere(*sgbd_, L"SELECT pg_backend_pid()")));
    };
    Resultats r(dossier_);
    importe(lignes, r, ColonnesColis, &obs);
    EXPECT_EQ(r.nbImportes + r.nbRejetes, 7);
    EXPECT_EQ(r.nbRejetes, 3);
    std::multiset<std::string> numeros;
    for (auto const& l : r.lignesImportees()) numeros.insert(toUtf8(l.at(6)));
    std::multiset<std::string> rejetes;
    for (auto const& l : r.lignesRejetees()) rejetes.insert(toUtf8(l.at(6)));
    EXPECT_EQ(numeros, (std::multiset<std::string>{p + "1", p + "2", p + "5", p + "7"}));
    EXPECT_EQ(rejetes, (std::multiset<std::string>{p + "3", "", p + "6"}));
    for (std::string const& numero : numeros) {
      EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = '" + numero + "'"), 1) << numero;
    }
    for (std::string const& numero : {p + "3", p + "6"}) {
      EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = '" + numero + "'"), 0) << numero;
    }
    EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference = 'RNEUF" + p + "'"), 1);
    EXPECT_EQ(valeur("SELECT reference FROM commande c JOIN conteneur k ON k.idlv = c.idlv WHERE k.numero = '" + p +
                     "7'"),
              "CMD;7");
  }
}

// The answer to a parcel's script, sent alone, is lost once the server has
// run it: the renewed link ends the old session and the transaction the
// connector ran it in, and the script goes again on the new link, once:
// nothing of it counts twice (the parcel, the note's declared value), and
// the parcel is not taken for an earlier import.
TEST_F(ImportColis, AParcelWhoseAnswerIsLostIsStoredOnce) {
  auto const relais = relaisDeTest();
  auto const sgbd = connecteParRelais(base(), *relais);
  JournalDeTest const journal;
  ObservateurActif obs;
  obs.apres = [&](int rang) {
    if (rang == 1) relais->perdReponse("INSERT INTO conteneur(id, ");
  };
  auto const vue = fichierCSV(dossier_, "conteneur", ColonnesColis,
                              {colis({{"numero", "Q1"}, {"valeurdeclaree", "1"}}),
                               colis({{"numero", "Q2"}, {"valeurdeclaree", "2"}}),
                               colis({{"numero", "Q3"}, {"valeurdeclaree", "4"}})});
  Resultats r(dossier_);
  dossan::conteneur::importe(sgbd, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, &obs);
  sgbd->Deconnecte();

  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(r.nbImportes, 3);
  EXPECT_EQ(r.nbRejetes, 0);
  for (std::string const numero : {"Q1", "Q2", "Q3"}) {
    EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero = '" + numero + "'"), 1) << numero;
  }
  EXPECT_EQ(valeur("SELECT l.valeurdeclaree FROM lv l JOIN conteneur c ON c.idlv = l.id WHERE c.numero = 'Q2'"),
            "700");
  EXPECT_EQ(journal.compte(L"INFO Reconnexion réussie."), 1);
  EXPECT_EQ(lignesCommencant(journal, L"ATTENTION Le colis Q2 est déjà importé"), 0);
}

// Bad cells, each rejecting its row with its reason and its line, inside
// the file's transaction as the import programs run it: the neighbours are
// stored, and a rejected row leaves nothing behind (no sender made for a
// blank reference, no note).
TEST_F(ImportColis, BadCellsRejectTheirRowOnly) {
  struct Cas {
    std::string ligne;
    std::wstring motif;
  };
  std::vector<Cas> cas = {
      {colis({{"numero", "B1"}, {"poids", "-5"}}), L"Poids hors limites : -5"},
      {colis({{"numero", "B2"}, {"poids", "3000000"}}), L"Poids hors limites : 3000000"},
      {colis({{"numero", "B3"}, {"expediteur_reference", ""}}), L"Référence expéditeur vide"},
      // A NUL ends the cell: the later cells move one column.
      {colis({{"numero", "B4"},
              {"destinataire_ville", std::string("MARS\0EILLE", 10)},
              {"instructionslivraison", "Sonner"}}),
       L"Caractère interdit dans une cellule : caractère nul"},
  };
  // A NUL or a TAB ends the city's cell: "25" would be the weight and the
  // cell of the weight the parcel's number.
  for (CelluleCoupee const& c : cellulesCoupees()) {
    std::string const numero = "B" + std::to_string(cas.size() + 1);
    cas.push_back({colis({{"destinataire_ville", "MARSEILLE" + c.caractere + "25"}, {"poids", numero}}) + c.fin,
                   c.motif});
  }
  std::vector<std::string> lignes = {colis({{"numero", "BON1"}, {"destinataire_nom", "AILLEURS"}})};
  for (Cas const& c : cas) lignes.push_back(c.ligne);
  lignes.push_back(colis({{"numero", "BON2"}}));
  int const expediteurs = compte("SELECT count(*) FROM expediteur");
  JournalDeTest journal;
  Resultats r(dossier_);
  auto const vue = fichierCSV(dossier_, "conteneur", ColonnesColis, lignes);
  sgbd_->BeginTransaction();
  dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  sgbd_->Commit();

  EXPECT_EQ(r.nbImportes, 2);
  EXPECT_EQ(r.nbRejetes, static_cast<int>(cas.size()));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero IN ('BON1', 'BON2')"), 2);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero LIKE 'B_'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM expediteur"), expediteurs);
  std::vector<std::wstring> motifs;
  for (Cas const& c : cas) motifs.push_back(c.motif);
  attendRejetsParLigne(journal, vue->NomFichier(), motifs, 9);
}

// The parcels with what their notes, addresses, flows and senders hold.
std::vector<std::wstring> colisEtNotes(bd::Sgbd& sgbd) {
  auto const vue = sgbd.OpenSQL(
      L"SELECT concat_ws('|', c.numero, c.poidsdeclare, c.marchandise, t.reference, ae.nom, ae.ligne1, ae.ville, "
      L"ad.nom, ad.ligne1, ad.ville, f.libelle, l.instructions, l.message, l.valeurdeclaree, l.contreremboursement, "
      L"l.datecloture, l.dateimpression, (SELECT string_agg(reference, ',' ORDER BY reference) FROM commande m "
      L"WHERE m.idlv = l.id), (SELECT string_agg(k.numero, ',' ORDER BY k.id) FROM conteneur k WHERE k.idlv = l.id)) "
      L"FROM conteneur c JOIN lv l ON l.id = c.idlv JOIN tiers t ON t.id = l.idexpediteur "
      L"JOIN adressestatique ae ON ae.id = l.idadresseexpedition JOIN adressestatique ad ON "
      L"ad.id = l.idadressedestination JOIN fluxstatique f ON f.id = l.idflux ORDER BY 1");
  std::vector<std::wstring> lignes;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) lignes.push_back(vue->ValeurColonne(0).Chaine());
  return lignes;
}

// Sent in batches, a file leaves what the row-by-row import leaves: every
// table, the parcels on their notes, the rejected rows with their reasons
// and both result files.
TEST_F(ImportColis, BatchesStoreWhatRowByRowStores) {
  limite(2);
  if (compte("SELECT count(*) FROM tiers WHERE reference = 'COLNUL'") == 0) creeExpediteur(sgbd_, L"COLNUL");
  execute("UPDATE expediteur SET limitecolis = -1 WHERE idtiers = (SELECT id FROM tiers WHERE reference = 'COLNUL')");
  std::string const colonnes = ColonnesColis + ";message;contreremboursement;lv_dateimpression;expediteur_ligne1;"
                                               "expediteur_codepostal;expediteur_ville;marchandise;flux";
  std::vector<std::string> lignes;
  for (int i = 0; i < 40; ++i) {
    std::string const n = std::to_string(i);
    std::map<std::string, std::string> v = {{"numero", "E" + n},
                                            {"destinataire_nom", "CLIENT " + std::to_string(i % 4)},
                                            {"poids", std::to_string(i % 7) + ",5"},
                                            {"datecloture", "0" + std::to_string(1 + i % 9) + "/01/2024 10:00:00"},
                                            {"valeurdeclaree", std::to_string(i % 3)},
                                            {"contreremboursement", i % 5 == 0 ? "12,30" : ""},
                                            {"instructionslivraison", i % 6 == 0 ? "Sonner l'\"interphone\"" : ""},
                                            {"message", i % 4 == 1 ? "Fragile \\ haut" : ""},
                                            {"identifiantcommande", i % 3 == 0 ? "CMD-" + std::to_string(i / 6) : ""},
                                            {"lv_dateimpression", i % 8 == 0 ? "04/01/2024 09:00:00" : ""},
                                            {"marchandise", i % 2 ? "Pièces" : ""},
                                            {"flux", i % 10 == 3 ? "Express" : "Import transporteur"}};
    if (i % 5 == 2) v["expediteur_reference"] = "NEUF-CMP" + std::to_string(i % 2);
    if (i % 11 == 4) v["expediteur_ligne1"] = "9 QUAI OUEST";
    if (i == 7) v["poids"] = "lourd";
    if (i == 13) v["expediteur_reference"] = " ";
    if (i == 19) v["numero"] = std::string(40, 'N');  // refused by the server
    if (i == 23) v["expediteur_reference"] = "COLNUL";
    if (i == 29) v["datecloture"] = "pas une date";
    lignes.push_back(colis(v, colonnes));
    if (i == 31) lignes.push_back("COL1;DUPONT;2 RUE");
  }
  auto const vue = fichierCSV(dossier_, "conteneur", colonnes, lignes);

  auto const importeAvec = [&](bool enLot) {
    return importeEnTransaction(
        *sgbd_, dossier_, enLot,
        [&](Resultats& r) {
          dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
        },
        [&] { return colisEtNotes(*sgbd_); });
  };
  Bilan const ligneALigne = importeAvec(false);
  Bilan const enLot = importeAvec(true);

  EXPECT_EQ(ligneALigne.nbImportes + ligneALigne.nbRejetes, 41);
  EXPECT_EQ(ligneALigne.nbRejetes, 6);
  attendMemesResultats(ligneALigne, enLot);
}

// Rows the server refuses at the first, a middle and the last place of a
// batch sent at once: each is rejected alone with the server's reason, the
// rows around it are stored once, and the notes still fill oldest first up
// to the sender's limit. Without a limit every row after the first goes in
// one stream; with a limit of two each new note is made between batches.
TEST_F(ImportColis, RowsRefusedInsideABatchAreRejectedAlone) {
  std::size_t const parLot = importcsv::LignesParLot;
  // The first batch warms what the run keeps; the second is sent whole.
  std::set<std::size_t> const refusees = {parLot, parLot + parLot / 2, 2 * parLot - 1};
  int const stockees = static_cast<int>(2 * parLot - refusees.size());
  for (int const limitecolis : {0, 2}) {
    SCOPED_TRACE(limitecolis);
    limite(limitecolis);
    std::string const p = "P" + std::to_string(limitecolis) + "-";
    std::vector<std::string> lignes;
    for (std::size_t i = 0; i < 2 * parLot; ++i) {
      std::string const numero = refusees.count(i) ? p + "TROP-LONG-" + std::string(30, 'X') + std::to_string(i)
                                                   : p + std::to_string(i);
      lignes.push_back(colis({{"numero", numero}}));
    }
    JournalDeTest journal;
    Resultats r(dossier_);
    auto const vue = fichierCSV(dossier_, "conteneur", ColonnesColis, lignes);
    sgbd_->BeginTransaction();
    dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
    sgbd_->Commit();

    EXPECT_EQ(r.nbRejetes, 3);
    EXPECT_EQ(r.nbImportes, stockees);
    for (std::size_t i : refusees) {
      std::wstring const debut =
          L"ERREUR Ligne " + std::to_wstring(i + 8) + L" de " + vue->NomFichier() + L" rejetée : La requête a échoué.";
      EXPECT_EQ(lignesCommencant(journal, debut), 1) << i << "\n" << journal.brut();
    }
    EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero LIKE '" + p + "TROP-LONG-%'"), 0);
    EXPECT_EQ(compte("SELECT count(*) FROM (SELECT numero FROM conteneur WHERE numero ~ '^" + p +
                     "[0-9]+$' GROUP BY numero HAVING count(*) = 1) s"),
              stockees);
    std::string attendu;
    for (int reste = stockees; reste > 0; reste -= limitecolis == 0 ? reste : limitecolis) {
      attendu += (attendu.empty() ? "" : ",") + std::to_string(limitecolis == 0 ? reste : std::min(reste, limitecolis));
    }
    std::string const lot = valeur("SELECT numerolot FROM lv WHERE numero = '" + noteDu(p + "1") + "'");
    EXPECT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY id) FROM (SELECT l.id, count(c.id) AS n FROM lv l "
                     "JOIN conteneur c ON c.idlv = l.id WHERE l.numerolot = '" + lot + "' GROUP BY l.id) s"),
              attendu);
  }
}

// A file stopped half-way and rolled back, then imported again in the same
// run: every row is stored once, and what the rolled-back part made (new
// senders, frozen addresses, notes) is made again, never used by its old
// key.
TEST_F(ImportColis, AFileRolledBackHalfWayIsImportedAgainWhole) {
  std::size_t const lignesDuFichier = importcsv::LignesParLot + 40;
  std::vector<std::string> lignes;
  for (std::size_t i = 0; i < lignesDuFichier; ++i) {
    lignes.push_back(colis({{"numero", "H" + std::to_string(i)},
                            {"expediteur_reference", "REPRISE" + std::to_string(i % 3)},
                            {"destinataire_nom", "REPRISE DEST " + std::to_string(i % 7)}}));
  }
  auto const vue = fichierCSV(dossier_, "conteneur", ColonnesColis, lignes);
  int lues = 0;
  {
    importcsv::FichierEnCours const fichier(L"reprise.csv", [&] { return ++lues > static_cast<int>(lignesDuFichier) - 20; });
    Resultats r(dossier_);
    sgbd_->BeginTransaction();
    EXPECT_THROW(
        dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr),
        importcsv::ArretDemande);
    sgbd_->Rollback();
  }
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero LIKE 'H%'"), 0);
  Resultats r(dossier_);
  sgbd_->BeginTransaction();
  dossan::conteneur::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  sgbd_->Commit();

  EXPECT_EQ(r.nbImportes, static_cast<int>(lignesDuFichier));
  EXPECT_EQ(r.nbRejetes, 0);
  EXPECT_EQ(compte("SELECT count(DISTINCT numero) FROM conteneur WHERE numero LIKE 'H%'"),
            static_cast<int>(lignesDuFichier));
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE numero LIKE 'H%'"), static_cast<int>(lignesDuFichier));
  EXPECT_EQ(compte("SELECT count(*) FROM tiers WHERE reference LIKE 'REPRISE_'"), 3);
  // Every note points at a sender, addresses and a flow that exist.
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv JOIN tiers t ON t.id = l.idexpediteur "
                   "JOIN adressestatique ae ON ae.id = l.idadresseexpedition JOIN adressestatique ad ON "
                   "ad.id = l.idadressedestination JOIN fluxstatique f ON f.id = l.idflux WHERE c.numero LIKE 'H%'"),
            static_cast<int>(lignesDuFichier));
  EXPECT_EQ(compte("SELECT count(DISTINCT l.id) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE c.numero LIKE 'H%'"),
            21);
}

}  // namespace
}  // namespace zyl::test
