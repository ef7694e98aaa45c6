// The parcel import on a fresh multi-carrier database: a file of good and
// bad rows with its counters and result streams, a table of the column
// rules, short rows, missing columns, an unknown carrier, no shipper site,
// the progress messages and the widths of the stored texts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Import.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/JournalDeTest.h"

namespace zyl::quirel::test {
namespace {

using exp::um;

// SIRET of the seeded carrier (Transports Rapides); every import uses it unless a test passes
// another.
std::string const kSiret = "90000000400012";

class ImportColis : public BaseExpedition<ImportColis> {
 protected:
  void SetUp() override {
    BaseExpedition<ImportColis>::SetUp();
    // Cities of the rows are checked against this list. "L'ISLE-ADAM" is stored as "L-ISLE-ADAM",
    // "75012 PARIS" becomes 75011, and a city missing from the list is kept as read.
    zyl::test::chargeVilles({"13002 MARSEILLE", "69200 VENISSIEUX", "75011 PARIS", "95290 L-ISLE-ADAM"});
  }
  void TearDown() override {
    // The city list is reset before the base teardown, so no later test sees these four cities.
    utils::ListeVilles::reinitialisePourTest();
    BaseExpedition<ImportColis>::TearDown();
  }

  // Imports the rows under that column line; the counters are added to.
  void importe(std::string const& colonnes, std::vector<std::string> const& lignes, observateur* obs = nullptr,
               std::wstring const& siret = toUtf16(kSiret)) {
    // The CSV file is written under dossier_ and named after "conteneur". The counters and both
    // streams are added to, never reset, so calls accumulate.
    auto const vue = fichierCSV(dossier_, "conteneur", colonnes, lignes);
    um::importe(sgbd_, siret, vue.get(), reussites_, echecs_, fluxReussites_, fluxEchecs_, obs);
  }
  void vide() {
    // exp.ot rows are deleted before exp.adresse, which they reference through idadresseexpedition
    // and idadressedestination.
    execute(
        "DELETE FROM exp.ot; DELETE FROM exp.consignation; DELETE FROM exp.tournee;"
        " DELETE FROM exp.transporteur; DELETE FROM exp.adresse;");
    // Counters and streams are emptied too, so each ColumnRules case counts and copies only its
    // own row.
    reussites_ = echecs_ = 0;
    fluxReussites_.str(L"");
    fluxEchecs_.str(L"");
  }

  zyl::test::DossierTemporaire dossier_{"colis"};
  zyl::test::JournalDeTest journal_;
  int reussites_ = 0;
  int echecs_ = 0;
  std::wostringstream fluxReussites_;
  std::wostringstream fluxEchecs_;
};

// Eleven columns: the four consignee columns and weight, then order ids, amounts, round, number
// and sender reference.
std::string const kColonnes =
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;identifiantcommande;"
    "contreremboursement;valeurdeclaree;tournee;numero;expediteur_reference";

TEST_F(ImportColis, GoodAndBadRowsAreCountedCopiedAndGrouped) {
  // Non-zero starting counters show that importe adds to them. Of four rows, three are stored and
  // one rejected, giving 5+3=8 and 2+1=3.
  reussites_ = 5;
  echecs_ = 2;
  importe(kColonnes, {
                         // "É" as UTF-8, then as Latin-1: both read as É.
                         "CAF\xC3\x89 DU PORT;1 QUAI;13002;MARSEILLE;1.5;A1#A2;12.50;100;RAMASSE 1;C1;EXP1",
                         "BOULANGERIE \xC9LISE;2 RUE;75011;PARIS;2,25;B1;0;0;RAMASSE 1;C2;EXP2",
                         "MAUVAIS;3 RUE;75011;PARIS;12,5 kg;;0;0;RAMASSE 1;C3;EXP3",
                         "CAF\xC3\x89 DU PORT;1 QUAI;13002;MARSEILLE;0,5;A3;1.00;0;RAMASSE 1;C4;EXP4",
                     });
  EXPECT_EQ(reussites_, 8);
  EXPECT_EQ(echecs_, 3);
  // Each row is copied as decoded, so the Latin-1 É is written back as É, followed by an extra
  // ";".
  EXPECT_EQ(fluxReussites_.str(),
            L"CAFÉ DU PORT;1 QUAI;13002;MARSEILLE;1.5;A1#A2;12.50;100;RAMASSE 1;C1;EXP1;\n"
            L"BOULANGERIE ÉLISE;2 RUE;75011;PARIS;2,25;B1;0;0;RAMASSE 1;C2;EXP2;\n"
            L"CAFÉ DU PORT;1 QUAI;13002;MARSEILLE;0,5;A3;1.00;0;RAMASSE 1;C4;EXP4;\n");
  EXPECT_EQ(fluxEchecs_.str(), L"MAUVAIS;3 RUE;75011;PARIS;12,5 kg;;0;0;RAMASSE 1;C3;EXP3;\n");
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : 12,5 kg"));
  EXPECT_EQ(journal_.compte(L"ERREUR Erreur survenue lors de l'import d'un colis"), 1);
  // The fourth row joins the first one's order.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.reference"), "4");
  // The amounts are stored in hundredths and summed over both orders. Cash on delivery is
  // 12.50+1.00+0 = 13.50 → 1350, and declared value is 100 → 10000.
  EXPECT_EQ(valeur("SELECT sum(contreremboursement) || '|' || sum(valeurdeclaree) FROM exp.ot"), "1350|10000");
  // Weights are stored in grams, with a point or a comma as the decimal mark: 1.5→1500, 2,25→2250,
  // 0,5→500.
  EXPECT_EQ(colonne("SELECT poids FROM exp.um ORDER BY id"), "1500,2250,500");
  EXPECT_EQ(colonne("SELECT nom FROM exp.adresse WHERE nom LIKE 'BOUL%' OR nom LIKE 'CAF%' ORDER BY nom"),
            "BOULANGERIE ÉLISE,CAFÉ DU PORT");
}

// One row per case, stored under the seeded carrier; a check by hand on
// what the row became.
TEST_F(ImportColis, ColumnRules) {
  // One case: a label for failure messages, the header, the single row, and the check query with
  // its expected result. An empty query means the row must be rejected.
  struct Cas {
    char const* quoi;
    std::string colonnes;
    std::string ligne;
    std::string controle;  // SQL; empty when the row is rejected
    std::string attendu;
  };
  // d is the minimal header with weight last; dest fills its four address cells, so dest + ";1" is
  // a valid 1 kg row.
  std::string const d = "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids";
  std::string const dest = "DEST;1 RUE;75011;PARIS";
  // Sender address. Without sender columns it comes from the shipper site, with the site's name.
  // An empty sender cell replaces the site's value with an empty one, except the name, which falls
  // back to the site's. A blank name ends up empty.
  std::string const expedition =
      "SELECT concat_ws('|', e.nom, e.ligne1, e.ligne2, e.codepostal, e.ville, e.pays, e.contact_telephone) FROM "
      "exp.ot o JOIN exp.adresse e ON e.id = o.idadresseexpedition";
  // Consignee address. destinataire_lignevoie fills ligne1 only without destinataire_ligne1, and
  // lignesup goes to ligne2 trimmed. The country defaults to "fr" and the telephone is trimmed.
  std::string const destination =
      "SELECT concat_ws('|', a.nom, a.ligne1, a.ligne2, a.ligne3, a.codepostal, a.ville, a.pays, a.contact_telephone)"
      " FROM exp.ot o JOIN exp.adresse a ON a.id = o.idadressedestination";
  // Weights round to the nearest gram (0.0004 → 0, 0.0006 → 1). An empty weight gives 0. Negative,
  // unit-bearing and 3000000 values are refused.
  std::string const poids = "SELECT string_agg(poids::text, ',') FROM exp.um";
  // Only "1" and "1x", the cells starting with 1, give true in this table; "true" and "oui" give
  // false.
  std::string const portdu = "SELECT portdu::text FROM exp.ot";
  // Order ids are split on "#", trimmed, and stripped of empty pieces and duplicates: "A12# B7 #
  // A12 #" → A12,B7. coalesce shows "-" when no reference was stored.
  std::string const references = "SELECT coalesce(string_agg(libelle, ',' ORDER BY libelle), '-') FROM exp.reference";
  std::vector<Cas> const cas = {
      // The sender from the first shipper site: its name, not its address's.
      {"expéditeur absent", d, dest + ";1", expedition,
       "Entrepôt Vénissieux|3 RUE DES ENTREPOTS||69200|VENISSIEUX|fr|0472000001"},
      {"nom d'expéditeur vide", d + ";expediteur_nom;expediteur_ligne1", dest + ";1;;", expedition,
       "Entrepôt Vénissieux|||69200|VENISSIEUX|fr|0472000001"},
      {"nom d'expéditeur blanc", d + ";expediteur_nom;expediteur_ville", dest + ";1;   ;PARIS", expedition,
       "|3 RUE DES ENTREPOTS||69200|PARIS|fr|0472000001"},
      {"voie et ligne sup", "destinataire_nom;destinataire_lignevoie;destinataire_lignesup;destinataire_codepostal;"
                            "destinataire_ville;poids;destinataire_telephone",
       "DEST;VOIE;  SUP  ;75011;PARIS;1; 0102 ", destination, "DEST|VOIE|SUP||75011|PARIS|fr|0102"},
      {"ligne1 avant voie", d + ";destinataire_lignevoie;destinataire_pays", dest + ";1;VOIE;be", destination,
       "DEST|1 RUE|||75011|PARIS|be|"},
      // A city the list corrects is stored as corrected.
      {"ville corrigée", d, "DEST;1 RUE;95290;L'ISLE-ADAM;1", destination, "DEST|1 RUE|||95290|L-ISLE-ADAM|fr|"},
      // The postcode too, unlike the customer import.
      {"code postal corrigé", d, "DEST;1 RUE;75012;PARIS;1", destination, "DEST|1 RUE|||75011|PARIS|fr|"},
      {"ville inconnue gardée", d, "DEST;1 RUE;75011;NULLE-PART;1", destination, "DEST|1 RUE|||75011|NULLE-PART|fr|"},
      {"portdu 1", d + ";portdu", dest + ";1;1", portdu, "true"},
      {"portdu 1x", d + ";portdu", dest + ";1;1x", portdu, "true"},
      {"portdu 0", d + ";portdu", dest + ";1;0", portdu, "false"},
      {"portdu true", d + ";portdu", dest + ";1;true", portdu, "false"},
      {"portdu oui", d + ";portdu", dest + ";1;oui", portdu, "false"},
      {"portdu vide", d + ";portdu", dest + ";1;", portdu, "false"},
      {"références", d + ";identifiantcommande", dest + ";1;A12# B7 # A12 #", references, "A12,B7"},
      {"référence dièse", d + ";identifiantcommande", dest + ";1;#", references, "-"},
      {"poids point", d, dest + ";1.25", poids, "1250"},
      {"poids virgule", d, dest + ";1,25", poids, "1250"},
      {"poids 0.0004", d, dest + ";0.0004", poids, "0"},
      {"poids 0.0006", d, dest + ";0.0006", poids, "1"},
      // A negative weight is refused: -1.5 kg was stored as -1499 g.
      {"poids négatif", d, dest + ";-1.5", "", ""},
      {"poids vide", d, dest + ";", poids, "0"},
      {"poids avec unité", d, dest + ";12,5 kg", "", ""},
      {"poids hors limites", d, dest + ";3000000", "", ""},
      {"montant incorrect", d + ";contreremboursement", dest + ";1;douze", "", ""},
      {"marchandise absente", d + ";codebarres;instructionslivraison;message",
       dest + ";1; CB 1 ;  LIVRER LE MATIN ;  APPELER", "SELECT concat_ws('|', u.marchandise, '[' || u.codebarres || ']', "
       "o.instructions, o.message) FROM exp.um u JOIN exp.ot o ON o.id = u.idot",
       "Non renseignée|[ CB 1 ]|LIVRER LE MATIN|APPELER"},
  };
  for (auto const& c : cas) {
    // Each case starts from empty tables, counters and streams, so its counts and its copied line
    // are its own.
    vide();
    importe(c.colonnes, {c.ligne});
    bool const stocke = !c.controle.empty();
    EXPECT_EQ(reussites_, stocke ? 1 : 0) << c.quoi;
    EXPECT_EQ(echecs_, stocke ? 0 : 1) << c.quoi;
    if (stocke) {
      EXPECT_EQ(valeur(c.controle), c.attendu) << c.quoi;
    } else {
      // A rejected row is copied as read, with ";" appended.
      EXPECT_EQ(toUtf8(fluxEchecs_.str()), c.ligne + ";\n") << c.quoi;
      EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "0") << c.quoi;
    }
  }
}

// A short row is rejected with its reason, never ending the file; the
// others are stored and every row is counted once.
TEST_F(ImportColis, AShortRowIsRejectedAndTheFileGoesOn) {
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
          {"A;1 RUE;75011;PARIS;1", "B;1 RUE;75011;PARIS;1", "C;1 RUE", "D;1 RUE;75011;PARIS;1", "E;1 RUE;75011;PARIS;1"});
  EXPECT_EQ(reussites_, 4);
  EXPECT_EQ(echecs_, 1);
  // The short row is padded to five cells, "C;1 RUE;;;", and then gets its trailing ";".
  EXPECT_EQ(fluxEchecs_.str(), L"C;1 RUE;;;;\n");
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 2 colonnes au lieu de 5"));
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "4");
}

TEST_F(ImportColis, AMissingColumnRefusesTheFileBeforeAnyRow) {
  // Each header lacks one required column. A header with destinataire_lignevoie instead of
  // destinataire_ligne1 is accepted, but the third case then lacks the postcode.
  std::vector<std::pair<std::string, std::wstring>> const cas = {
      {"destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
       L"Le champs obligatoire destinataire_nom n'est pas présent ou vide"},
      {"destinataire_nom;destinataire_codepostal;destinataire_ville;poids",
       L"destinataire_ligne1 ou destinataire_lignevoie n'est pas présent"},
      {"destinataire_nom;destinataire_lignevoie;destinataire_ville;poids",
       L"Le champs obligatoire destinataire_codepostal n'est pas présent"},
      {"destinataire_nom;destinataire_ligne1;destinataire_codepostal;poids",
       L"Le champs obligatoire destinataire_ville n'est pas présent"},
      {"destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville",
       L"Le champs obligatoire poids n'est pas présent"},
  };
  // Preset counters show that a refused file leaves them untouched.
  reussites_ = 5;
  echecs_ = 2;
  for (auto const& [colonnes, message] : cas) {
    // The error is thrown from importe itself, before any row is read or copied.
    Erreur const e = erreurDe([&] { importe(colonnes, {"A;B;C;D"}); });
    EXPECT_EQ(e.titre, L"Erreur à l'importation");
    EXPECT_EQ(e.message, message);
  }
  EXPECT_EQ(reussites_, 5);
  EXPECT_EQ(echecs_, 2);
  EXPECT_TRUE(fluxReussites_.str().empty());
  EXPECT_TRUE(fluxEchecs_.str().empty());
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "0");
}

TEST_F(ImportColis, AnUnknownCarrierRejectsEveryRow) {
  // "999" matches no carrier, so each row fails separately instead of the whole file being
  // refused.
  importe(kColonnes, {"A;1 RUE;75011;PARIS;1;;0;0;T;C1;E", "B;1 RUE;75011;PARIS;1;;0;0;T;C2;E"}, nullptr, L"999");
  EXPECT_EQ(reussites_, 0);
  EXPECT_EQ(echecs_, 2);
  EXPECT_EQ(fluxEchecs_.str(), L"A;1 RUE;75011;PARIS;1;;0;0;T;C1;E;\nB;1 RUE;75011;PARIS;1;;0;0;T;C2;E;\n");
  std::vector<std::wstring> const lignes = journal_.lignes();
  int paires = 0;
  // Written as i + 1 < size so an empty journal does not wrap the unsigned bound. Counts each
  // carrier error immediately followed by the generic parcel error: one pair per row.
  for (std::size_t i = 0; i + 1 < lignes.size(); ++i) {
    if (lignes[i] == L"ERREUR Erreur : Le transporteur de siret '999' n'existe pas !" &&
        lignes[i + 1] == L"ERREUR Erreur survenue lors de l'import d'un colis")
      ++paires;
  }
  EXPECT_EQ(paires, 2);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "0");
}

// Without "expediteur_reference" the message names no sender and the rows
// are stored all the same.
TEST_F(ImportColis, TheObserverHearsOfEveryRow) {
  ObservateurDeTest obs;
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;numero",
          {"A;1 RUE;75011;PARIS;1;C1", "B;1 RUE;75011;PARIS;x;C2", "C;1 RUE;75011;PARIS;1;C42"}, &obs);
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 1);
  // The rejected second row is announced too. The "numero" cell goes in parentheses, and the
  // sender part stays empty without expediteur_reference.
  EXPECT_EQ(obs.messages,
            (std::vector<std::wstring>{L"Import du colis 1 (C1) de l'expéditeur ",
                                       L"Import du colis 2 (C2) de l'expéditeur ",
                                       L"Import du colis 3 (C42) de l'expéditeur "}));
  // Progress is the row's index over the row count, as a whole percentage: 0/3, 1/3 → 33, 2/3 →
  // 66.67 → 66.
  EXPECT_EQ(obs.avancements, (std::vector<int>{0, 33, 66}));
  EXPECT_TRUE(journal_.contient(L"INFO Import du colis 3 (C42) de l'expéditeur "));

  ObservateurDeTest autre;
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;expediteur_reference",
          {"A;1 RUE;75011;PARIS;1;REF-EXP"}, &autre);
  // Without a "numero" column the parentheses are left out.
  EXPECT_EQ(autre.messages, (std::vector<std::wstring>{L"Import du colis 1 de l'expéditeur REF-EXP"}));
}

// The consignee's name is cut at the width of adresse.nom (38), not at the
// default 32; the shipper site's name, copied uncut, fits its 50.
TEST_F(ImportColis, TextsAreCutToTheirColumnsWidths) {
  std::string const long45(45, 'N');
  std::string const site50(50, 'S');
  std::string const ancien = valeur("SELECT nom FROM ihm.site_expediteur");
  // The shipper site's name is set to 50 characters. It is restored before the checks so the
  // seeded name is back whatever they find.
  execute("UPDATE base.site SET nom = '" + site50 + "' WHERE id = (SELECT id FROM ihm.site_expediteur)");
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
          {long45 + ";1 RUE;75011;PARIS;1"});
  execute("UPDATE base.site SET nom = '" + ancien + "' WHERE id = (SELECT id FROM ihm.site_expediteur)");
  EXPECT_EQ(reussites_, 1);
  // 45 characters cut to 38.
  EXPECT_EQ(valeur("SELECT a.nom FROM exp.ot o JOIN exp.adresse a ON a.id = o.idadressedestination"),
            std::string(38, 'N'));
  EXPECT_EQ(valeur("SELECT a.nom FROM exp.ot o JOIN exp.adresse a ON a.id = o.idadresseexpedition"), site50);
}

TEST_F(ImportColis, WithoutShipperSiteEveryRowIsRejected) {
  // The site row is saved as a literal list; quote_literal quotes the name so the row can be
  // re-inserted after the import.
  std::string const site = valeur("SELECT id || ', ' || quote_literal(nom) || ', ' || idadresse FROM ihm.site_expediteur");
  execute("DELETE FROM ihm.site_expediteur");
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
          {"A;1 RUE;75011;PARIS;1", "B;1 RUE;75011;PARIS;1"});
  // The shipper site is restored before the checks.
  execute("INSERT INTO ihm.site_expediteur(id, nom, idadresse) VALUES (" + site + ")");
  EXPECT_EQ(reussites_, 0);
  EXPECT_EQ(echecs_, 2);
  // The missing shipper site is reported once per row, not once per file.
  EXPECT_EQ(journal_.compte(L"ERREUR Erreur : Aucun site expéditeur n'est défini"), 2);
  EXPECT_EQ(journal_.compte(L"ERREUR Erreur survenue lors de l'import d'un colis"), 2);
}

// A row longer than the header whose extra cells hold something (a bare
// tab ended a cell, the later cells moved) is refused with its reason; the
// empty cell of a trailing ";" passes.
TEST_F(ImportColis, ARowTooLongIsRejected) {
  importe("destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids",
          {"A;1 RUE;75011;PARIS;1", "B;1;RUE;75011;PARIS;2", "C;1 RUE;75011;PARIS;1;"});
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 1);
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne trop longue : 6 colonnes au lieu de 5"));
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "2");
}

// A NUL or a bare TAB ends the city's cell, so "25" would be the weight and
// the cell of the weight the goods: the row is rejected with its reason and
// its line, with or without trailing ";"; its neighbours are stored.
TEST_F(ImportColis, ACutCellRejectsItsRow) {
  // The file has a good row, the cut variants built by the lambda from their number, and another
  // good row.
  zyl::test::FichierCoupe const f = zyl::test::fichierCoupe(
      "A;1 RUE;75011;PARIS;1;BON1;",
      [](std::string const& n, zyl::test::CelluleCoupee const& c) { return "B;1 RUE;75011;PARIS" + c.caractere + "25;B" + n + ";;" + c.fin; },
      "C;1 RUE;75011;PARIS;1;BON2;");
  auto const vue = fichierCSV(dossier_, "conteneur",
                              "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                              "marchandise;operateur",
                              f.lignes);
  um::importe(sgbd_, toUtf16(kSiret), vue.get(), reussites_, echecs_, fluxReussites_, fluxEchecs_, nullptr);
  // Only the two good rows are stored; all four cut rows are rejected.
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 4);
  // Both stored parcels keep their goods and their weight of 1 kg as 1000 g, so no cut row slipped
  // in.
  EXPECT_EQ(colonne("SELECT marchandise || ':' || poids FROM exp.um ORDER BY id"), "BON1:1000,BON2:1000");
  zyl::test::attendRejetsParLigne(journal_, vue->NomFichier(), f.motifs, 9);
}

}  // namespace
}  // namespace zyl::quirel::test
