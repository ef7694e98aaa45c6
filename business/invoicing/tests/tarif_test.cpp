// Price lists: the entry's statements, the list, the CSV import row by row
// and the bulk price changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>

#include <boost/make_shared.hpp>

#include "zyl/cobrel/tarif.h"
#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/Depot.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::tarif;

// Builds an entry with only its id set; the bulk changes below list these ids in their WHERE id IN
// clause.
boost::shared_ptr<metier::Objet> entree(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  auto t = boost::make_shared<tarif>(base, false);
  t->set(L"id", id);
  return t;
}

TEST(TarifEnregistre, InstructionsEtNombres) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // With no filter and no sort, the list sorts by sender then reference.
  tarif::Liste(base, L"", L"", {});
  // Each filter becomes a case-insensitive LIKE '%...%' with single quotes doubled, and a
  // requested sort is followed by id ASC.
  tarif::Liste(base, L"dup'ont", L"R_1", {{L"libelle", metier::tri::Decroissant}});

  // The price set through money(12.50) is written as 1250 hundredths, and the label's quote is
  // doubled in the statement.
  tarif t(base, true);
  t.set(L"reference", L"PAL");
  t.set(L"libelle", L"Palette l'été");
  t.set(L"valeur", money(12.50));
  t.set(L"idexpediteur", 7);
  EXPECT_EQ(t.insert(), 0);
  // update and erase both select the row by the id set here.
  t.set(L"id", 3);
  t.update();
  t.erase();

  tarif::Entrees const deux{entree(base, 4), entree(base, 9)};
  // A percentage adds valeur * p/100; a fixed amount is in currency units and is multiplied by
  // 100, so 2.5 adds 250 hundredths. Numbers appear in their shortest form: 10 rather than 10.0,
  // and 1234567 rather than an exponent.
  for (double const pourcentage : {10.0, 2.5}) tarif::augmentationParPourcentage(deux, pourcentage);
  for (double const montant : {2.5, 12345.67, 1234567.0, -0.1}) tarif::augmentationParValeur(deux, montant);
  // Rounding is one statement: hors finds the first selected price, by id, whose rounding to the
  // nearest ten hundredths would leave the 64-bit range; the update runs only when there is none,
  // and the final SELECT returns that price.
  tarif::arrondirValeur(deux);
  // A fixed price writes the same value to every selected id.
  tarif::modifieTarif(deux, money(12.50));
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM valo.vuetarif\nORDER BY expediteur ASC, reference ASC;",
                L"SELECT * FROM valo.vuetarif\nWHERE LOWER(vuetarif.expediteur) LIKE LOWER('%dup''ont%')"
                L"\nAND LOWER(reference) LIKE LOWER('%R_1%')\nORDER BY libelle DESC, id ASC;",
                L"INSERT INTO valo.tarif (reference, libelle, valeur, idexpediteur) VALUES ('PAL', 'Palette l''été', "
                L"1250, 7);",
                L"UPDATE valo.tarif SET reference = 'PAL', libelle = 'Palette l''été', valeur = 1250, idexpediteur = 7 "
                L"WHERE id = 3;",
                L"DELETE FROM valo.tarif WHERE id = 3;",
                L" UPDATE valo.tarif SET valeur = valeur + valeur * 10/100  WHERE id IN (4, 9);\n",
                L" UPDATE valo.tarif SET valeur = valeur + valeur * 2.5/100  WHERE id IN (4, 9);\n",
                L" UPDATE valo.tarif SET valeur = valeur + 2.5 *100 WHERE id IN (4, 9);\n",
                L" UPDATE valo.tarif SET valeur = valeur + 12345.67 *100 WHERE id IN (4, 9);\n",
                L" UPDATE valo.tarif SET valeur = valeur + 1234567 *100 WHERE id IN (4, 9);\n",
                L" UPDATE valo.tarif SET valeur = valeur + -0.1 *100 WHERE id IN (4, 9);\n",
                L"WITH selection AS (SELECT id, valeur FROM valo.tarif WHERE id IN (4, 9)),\n"
                L"hors AS (SELECT valeur FROM selection WHERE ROUND(valeur::NUMERIC, -1) NOT BETWEEN "
                L"-9223372036854775808 AND 9223372036854775807 ORDER BY id LIMIT 1),\n"
                L"arrondis AS (UPDATE valo.tarif SET valeur = ROUND(valeur::NUMERIC, -1)::BIGINT WHERE id IN "
                L"(SELECT id FROM selection) AND NOT EXISTS (SELECT FROM hors))\nSELECT valeur FROM hors;\n",
                L"UPDATE valo.tarif SET valeur = 1250 WHERE id IN (4, 9);\n",
            }));

  // Nothing for an empty selection, nor for a number that is not finite.
  base->oublie();
  tarif::augmentationParPourcentage({}, 10);
  tarif::augmentationParValeur({}, 1);
  tarif::arrondirValeur({});
  tarif::modifieTarif({}, money(1));
  for (double const faux : {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(refus([&] { tarif::augmentationParPourcentage(deux, faux); }), L"Valeur numérique incorrecte");
    EXPECT_EQ(refus([&] { tarif::augmentationParValeur(deux, faux); }), L"Valeur numérique incorrecte");
  }
  // The journal, cleared by oublie, stays empty: neither the empty selections nor the refused
  // numbers reached the base.
  EXPECT_TRUE(base->journal().empty());
}

class Tarifs : public AvecDepot<Tarifs> {
 protected:
  // Reads a stored price in hundredths as text, so 12,50 comes back as 1250.
  static std::string prix(std::string const& reference) {
    return valeur("SELECT valeur FROM valo.tarif WHERE reference = '" + reference + "'");
  }
  // Imports a price list of these rows, the counts from 0, and expects the
  // rejections logged with their lines from the second row on.
  void importe(std::vector<std::string> const& lignes, int importees, std::vector<std::wstring> const& motifs) {
    // Writes the rows under the usual four-column header in this fixture's temporary folder.
    auto const vue = fichierCSV(dossier_, "tarif", "reference;libelle;valeur;expediteur;", lignes);
    JournalDeTest journal;
    int nbImportees = 0, nbRejetees = 0;
    std::wostringstream bons, mauvais;
    tarif::importe(sgbd_, vue.get(), nbImportees, nbRejetees, bons, mauvais, nullptr);
    EXPECT_EQ(nbImportees, importees);
    EXPECT_EQ(nbRejetees, static_cast<int>(motifs.size()));
    attendRejetsParLigne(journal, vue->NomFichier(), motifs, 9);
  }
  // Temporary folder holding the CSV files these tests write.
  DossierTemporaire dossier_{"tarifs"};
};

TEST_F(Tarifs, ImportLigneParLigne) {
  creeExpediteur(sgbd_, L"TAR1", L"Alpha");
  creeExpediteur(sgbd_, L"TAR2", L"Beta");
  // Two senders share the name Double, so a row naming it cannot pick one and is rejected.
  creeExpediteur(sgbd_, L"TAR3", L"Double");
  creeExpediteur(sgbd_, L"TAR4", L"Double");
  // A 40-character reference, stored under its first 35 characters as prix shows below.
  std::string const longue(40, 'L');
  auto const vue = fichierCSV(dossier_, "tarif", "reference;libelle;valeur;expediteur;",
                              {"R1;Palette;12.5;Alpha", "R2;Colis;12,50;Alpha", "R3;Enveloppe; 0.29 ;Alpha",
                               "R4;Euros;12,5 \xE2\x82\xAC;Alpha", "R5;Inconnu;10;Personne", "R6;Court",
                               "R7;Vide;;Beta", "R8;Ambigu;1;Double", "R9;Apres;3;Beta",
                               longue + ";Long;1;Beta", "R10;Virgules;1,234.5;Beta"});
  int const avant = compte("SELECT count(*) FROM valo.tarif");
  JournalDeTest journal;
  // Counters start at 1 and 2 to show that importe adds to them rather than resetting them.
  int importees = 1, rejetees = 2;
  std::wostringstream bons, mauvais;
  tarif::importe(sgbd_, vue.get(), importees, rejetees, bons, mauvais, nullptr);
  EXPECT_EQ(importees, 1 + 6);
  EXPECT_EQ(rejetees, 2 + 5);
  // Accepted rows are echoed as read, each closed with a semicolon. A point or a comma as decimal
  // mark, surrounding spaces and an empty price all pass, and R9 is stored even though the row
  // before it was rejected.
  EXPECT_EQ(bons.str(), L"R1;Palette;12.5;Alpha;\nR2;Colis;12,50;Alpha;\nR3;Enveloppe; 0.29 ;Alpha;\nR7;Vide;;Beta;\n"
                        L"R9;Apres;3;Beta;\n" + std::wstring(40, L'L') + L";Long;1;Beta;\n");
  // Rejected rows are echoed padded to the header's four cells, as R6;Court;;;. The euro sign, an
  // unknown or ambiguous sender, a missing cell and a thousands separator are each refused.
  EXPECT_EQ(mauvais.str(), L"R4;Euros;12,5 €;Alpha;\nR5;Inconnu;10;Personne;\nR6;Court;;;\nR8;Ambigu;1;Double;\n"
                           L"R10;Virgules;1,234.5;Beta;\n");
  EXPECT_EQ(prix("R1"), "1250");
  EXPECT_EQ(prix("R2"), "1250");
  // The spaces around 0.29 are trimmed, giving 29 hundredths.
  EXPECT_EQ(prix("R3"), "29");
  // An empty price cell is stored as zero rather than rejected.
  EXPECT_EQ(prix("R7"), "0");
  EXPECT_EQ(prix("R9"), "300");
  EXPECT_EQ(prix(std::string(35, 'L')), "100");
  // Exactly the six accepted rows were added.
  EXPECT_EQ(compte("SELECT count(*) FROM valo.tarif"), avant + 6);
  // The log is written in ISO 8859-1, which has no euro sign.
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : 12,5 ?"));
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Valeur numérique incorrecte : 1,234.5"));
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Expéditeur introuvable ou ambigu : Personne"));
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Expéditeur introuvable ou ambigu : Double"));
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 2 colonnes au lieu de 4"));
}

// A sign is read once: "+-3" was stored as -300 hundredths.
TEST_F(Tarifs, UnSigneSeul) {
  creeExpediteur(sgbd_, L"TAR6", L"Delta");
  std::vector<std::string> lignes = {"S0;Plus;+3;Delta"};
  std::vector<std::wstring> motifs;
  // Each refused sign pattern becomes its own row, S1 to S6, with the reason expected for it; S0
  // with a single plus is the one accepted.
  for (std::string const refuse : {"+-3", "-+3", "++3", "--3", "+", "-"}) {
    lignes.push_back("S" + std::to_string(lignes.size()) + ";Signe;" + refuse + ";Delta");
    motifs.push_back(L"Valeur numérique incorrecte : " + toUtf16(refuse));
  }
  importe(lignes, 1, motifs);
  // +3 is three units, stored as 300 hundredths.
  EXPECT_EQ(prix("S0"), "300");
  // LIKE 'S_' matches the two-character references S1 to S6, none of which was stored.
  EXPECT_EQ(compte("SELECT count(*) FROM valo.tarif WHERE reference LIKE 'S_' AND reference <> 'S0'"), 0);
}

// A NUL or a bare TAB ends the label's cell, so "3" would be the price and
// the cell of the price the sender: the row is rejected with its reason
// and its line, with or without trailing ";"; its neighbours are stored.
TEST_F(Tarifs, UneCelluleCoupeeRejetteSaLigne) {
  creeExpediteur(sgbd_, L"TAR7", L"Epsilon");
  // f.lignes holds C0, the cut rows C1 to C4 and C5; f.motifs holds the reasons expected for the
  // cut rows.
  FichierCoupe const f = fichierCoupe(
      "C0;Bon;1;Epsilon",
      [](std::string const& n, CelluleCoupee const& c) { return "C" + n + ";Coupe" + c.caractere + "3;Epsilon;" + c.fin; },
      "C5;Bon;2;Epsilon");
  // Only the two intact rows around the cut ones are imported.
  importe(f.lignes, 2, f.motifs);
  EXPECT_EQ(prix("C0"), "100");
  EXPECT_EQ(prix("C5"), "200");
  EXPECT_EQ(compte("SELECT count(*) FROM valo.tarif WHERE reference IN ('C1', 'C2', 'C3', 'C4')"), 0);
}

TEST_F(Tarifs, ColonneManquante) {
  struct Cas {
    std::string colonnes;
    std::wstring message;
  };
  // Each header lacks one required column, and the import is refused as a whole with a message
  // naming that column.
  for (Cas const& c : {Cas{"libelle;valeur;expediteur;", L"Le champs obligatoire reference n'est pas présent"},
                       Cas{"reference;valeur;expediteur;", L"Le champs obligatoire libelle n'est pas présent"},
                       Cas{"reference;libelle;expediteur;", L"Le champs obligatoire valeur n'est pas présent"},
                       Cas{"reference;libelle;valeur;", L"Le champs obligatoire expediteur n'est pas présent"}}) {
    auto const vue = fichierCSV(dossier_, "tarif", c.colonnes, {"A;B;C"});
    int importees = 3, rejetees = 4;
    std::wostringstream bons, mauvais;
    EXPECT_EQ(refus([&] { tarif::importe(sgbd_, vue.get(), importees, rejetees, bons, mauvais, nullptr); },
                    L"Erreur à l'importation"),
              c.message);
    // The counters and both echoes are left untouched when the header is refused.
    EXPECT_EQ(importees, 3);
    EXPECT_EQ(rejetees, 4);
    EXPECT_TRUE(bons.str().empty() && mauvais.str().empty());
  }
}

TEST_F(Tarifs, EntreesEtChangementsEnMasse) {
  int const exp = creeExpediteur(sgbd_, L"MASSE", L"EN MASSE SARL");
  creeExpediteur(sgbd_, L"AUTRE", L"Autre");
  auto const cree = [&](std::wstring const& reference, long long centiemes) {
    tarif t(sgbd_, true);
    t.set(L"reference", reference);
    t.set(L"libelle", L"Libellé " + reference);
    t.set(L"valeur", money(centiemes));
    t.set(L"idexpediteur", exp);
    t.insert();
  };
  cree(L"P10", 1000);
  cree(L"P25", 1000);
  cree(L"V25", 1000);
  cree(L"V1234567", 0);
  cree(L"V123456789", 0);
  cree(L"A1234", 1234);
  cree(L"A1235", 1235);
  cree(L"A-1235", -1235);
  cree(L"M", 1);

  // The sender filter matches EN MASSE SARL case-insensitively; all nine entries come back with
  // money values, and the negative price keeps its sign.
  auto const liste = tarif::Liste(sgbd_, L"en masse", L"", {});
  ASSERT_EQ(liste.size(), 9u);
  for (auto const& t : liste) {
    EXPECT_TRUE(t->get(L"valeur").EstMonnaie());
    if (t->get(L"reference").Chaine() == L"A-1235") {
      EXPECT_EQ(t->get(L"valeur").Monnaie().Valeur(), -1235);
    }
  }
  // The sender Autre has no entries, so its filter returns nothing.
  EXPECT_TRUE(tarif::Liste(sgbd_, L"Autre", L"", {}).empty());
  // The reference filter matches by substring, so selection(L"A") takes A1234, A1235 and A-1235
  // and no other entry.
  auto const selection = [&](std::wstring const& reference) {
    auto const liste = tarif::Liste(sgbd_, L"", reference, {});
    return tarif::Entrees(liste.begin(), liste.end());
  };
  // Picks the entry with exactly this reference, since a substring filter would also take
  // V123456789 for V1234567; an unknown reference gives an empty selection, which changes nothing.
  auto const une = [&](std::wstring const& reference) {
    auto const l = tarif::Liste(sgbd_, L"", L"", {{L"reference", metier::tri::Croissant}});
    for (auto const& t : l)
      if (t->get(L"reference").Chaine() == reference) return tarif::Entrees{t};
    return tarif::Entrees{};
  };

  tarif::augmentationParPourcentage(une(L"P10"), 10);
  tarif::augmentationParPourcentage(une(L"P25"), 2.5);
  tarif::augmentationParValeur(une(L"V25"), 2.5);
  tarif::augmentationParValeur(une(L"V1234567"), 12345.67);
  tarif::augmentationParValeur(une(L"V123456789"), 1234567);
  tarif::arrondirValeur(selection(L"A"));
  tarif::modifieTarif(une(L"M"), money(12.50));
  // Worked results: 1000 + 10% = 1100, 1000 + 2.5% = 1025, 1000 + 2.5 × 100 = 1250, 0 + 12345.67 ×
  // 100 = 1234567 and 0 + 1234567 × 100 = 123456700. Rounding to tens of hundredths takes 1234 to
  // 1230, and 1235 and -1235 away from zero to 1240 and -1240.
  EXPECT_EQ(prix("P10"), "1100");
  EXPECT_EQ(prix("P25"), "1025");
  EXPECT_EQ(prix("V25"), "1250");
  EXPECT_EQ(prix("V1234567"), "1234567");
  EXPECT_EQ(prix("V123456789"), "123456700");
  EXPECT_EQ(prix("A1234"), "1230");
  EXPECT_EQ(prix("A1235"), "1240");
  EXPECT_EQ(prix("A-1235"), "-1240");
  EXPECT_EQ(prix("M"), "1250");

  // One entry rewritten, then deleted.
  auto const m = une(L"M").front();
  m->set(L"libelle", L"Nouveau");
  // A plain double is taken in currency units, so 12.5 is stored as 1250, as the check below
  // reads.
  m->set(L"valeur", 12.5);
  m->update();
  EXPECT_EQ(valeur("SELECT libelle || ' ' || valeur FROM valo.tarif WHERE reference = 'M'"), "Nouveau 1250");
  m->erase();
  EXPECT_EQ(compte("SELECT count(*) FROM valo.tarif WHERE reference = 'M'"), 0);
}

// Rounding casts to the column's type: one price beyond what an integer
// holds made the whole statement fail ("integer out of range") and nothing
// of the selection was rounded.
TEST_F(Tarifs, ArrondiAuDelaDUnEntier) {
  int const exp = creeExpediteur(sgbd_, L"GROS", L"Gros prix");
  // 3000000005 does not fit a 32-bit integer; it rounds to 3000000010 while G2, in the same call,
  // rounds from 1235 to 1240.
  for (auto const& [reference, centiemes] : {std::pair{L"G1", 3000000005LL}, std::pair{L"G2", 1235LL}}) {
    tarif t(sgbd_, true);
    t.set(L"reference", std::wstring(reference));
    t.set(L"libelle", L"Libellé");
    t.set(L"valeur", money(centiemes));
    t.set(L"idexpediteur", exp);
    t.insert();
  }
  auto const liste = tarif::Liste(sgbd_, L"Gros prix", L"", {});
  ASSERT_EQ(liste.size(), 2u);
  ASSERT_NO_THROW(tarif::arrondirValeur(tarif::Entrees(liste.begin(), liste.end())));
  EXPECT_EQ(prix("G1"), "3000000010");
  EXPECT_EQ(prix("G2"), "1240");
}

// Rounding works on the hundredths themselves, over the whole column: a
// division by 100 through a numeric of 16 significant digits stored
// 92233720368547747,80 as ...748,00 and rounded the column's maximum down
// instead of failing. A rounding beyond the column fails, names that price
// and changes nothing of its selection; the prices nearest the bounds that
// round within the column, on either side, are rounded.
TEST_F(Tarifs, ArrondiExactJusquAuxBornesDeLaColonne) {
  int const exp = creeExpediteur(sgbd_, L"BORNES", L"Bornes");
  long long const max = std::numeric_limits<std::int64_t>::max();
  long long const min = std::numeric_limits<std::int64_t>::min();
  auto const cree = [&](std::string const& reference, long long centiemes) {
    tarif t(sgbd_, true);
    t.set(L"reference", toUtf16(reference));
    t.set(L"libelle", L"Libellé");
    t.set(L"valeur", money(centiemes));
    t.set(L"idexpediteur", exp);
    t.insert();
  };
  // Picks, among the Bornes sender's entries, those with the given references and checks that each
  // was found.
  auto const entrees = [&](std::vector<std::string> const& references) {
    tarif::Entrees choisies;
    for (auto const& t : tarif::Liste(sgbd_, L"Bornes", L"", {}))
      if (std::count(references.begin(), references.end(), toUtf8(t->get(L"reference").Chaine())) != 0)
        choisies.push_back(t);
    EXPECT_EQ(choisies.size(), references.size());
    return choisies;
  };
  struct Cas {
    long long prix;
    std::optional<long long> arrondi;  // none: beyond the column
  };
  // Worked bounds: max is 9223372036854775807, so max - 3 ends in 804 and rounds down to max - 7,
  // while max - 2 ends in 805 and would round up past max. Likewise min + 4 rounds to min + 8, but
  // min + 3 would round below min. Halves go away from zero: 5 to 10, and -5 to -10.
  std::vector<Cas> const cas = {
      {9223372036854774780LL, 9223372036854774780LL}, {3000000005LL, 3000000010LL}, {1235, 1240}, {1234, 1230},
      {-1235, -1240}, {-1234, -1230}, {5, 10}, {-5, -10}, {0, 0},
      {-9223372036854774780LL, -9223372036854774780LL}, {max - 3, max - 7}, {min + 4, min + 8},
      {max - 2, std::nullopt}, {max, std::nullopt}, {min + 3, std::nullopt}, {min, std::nullopt}};

  // The in-range prices are created and rounded together in one call, then each is checked.
  std::vector<std::string> arrondis;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    if (!cas[i].arrondi) continue;
    arrondis.push_back("B" + std::to_string(i));
    cree(arrondis.back(), cas[i].prix);
  }
  tarif::arrondirValeur(entrees(arrondis));
  for (std::size_t i = 0; i < cas.size(); ++i) {
    if (cas[i].arrondi) {
      EXPECT_EQ(prix("B" + std::to_string(i)), std::to_string(*cas[i].arrondi)) << cas[i].prix;
    }
  }

  // Each price beyond the column beside one that would round.
  JournalDeTest journal;
  for (std::size_t i = 0; i < cas.size(); ++i) {
    if (cas[i].arrondi) continue;
    // H holds the out-of-range price; V holds 1235, which on its own would round to 1240.
    std::string const hors = "H" + std::to_string(i), voisin = "V" + std::to_string(i);
    cree(hors, cas[i].prix);
    cree(voisin, 1235);
    // The refusal names the offending price as ToStringEx formats it, and both rows keep their
    // prices: the statement changes all of its selection or none of it.
    EXPECT_EQ(refus([&] { tarif::arrondirValeur(entrees({voisin, hors})); }),
              L"Prix hors limites une fois arrondi : " + money(cas[i].prix).ToStringEx())
        << cas[i].prix;
    EXPECT_EQ(prix(hors), std::to_string(cas[i].prix));
    EXPECT_EQ(prix(voisin), "1235");
  }
  // The log is written in ISO 8859-1, which has no euro sign.
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur : Prix hors limites une fois arrondi : 92233720368547758,07 ?"))
      << journal.brut();
}

// A row longer than the header whose extra cells hold something is refused
// with its reason; the empty cell of a trailing ";" passes.
TEST_F(Tarifs, UneLigneTropLongueEstRejetee) {
  creeExpediteur(sgbd_, L"TAR5", L"Gamma");
  // L1 splits into five cells that all hold something, one more than the header's four; L2's fifth
  // cell is the empty one after its trailing semicolon.
  auto const vue = fichierCSV(dossier_, "tarif", "reference;libelle;valeur;expediteur;",
                              {"L1;Tab;ulation;1;Gamma", "L2;Bon;2;Gamma;"});
  JournalDeTest journal;
  int importees = 0, rejetees = 0;
  std::wostringstream bons, mauvais;
  tarif::importe(sgbd_, vue.get(), importees, rejetees, bons, mauvais, nullptr);
  EXPECT_EQ(importees, 1);
  EXPECT_EQ(rejetees, 1);
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur à l'importation : Ligne trop longue : 5 colonnes au lieu de 4"));
}

}  // namespace
}  // namespace zyl::test
