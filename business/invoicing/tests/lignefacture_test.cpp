// Invoice lines: grouping by label, reference and unit price, flat fees
// kept once, the address blocks, and the lines of a set of invoices.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/cobrel/lignefacture.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using dossan::lignefacture;
using Lignes = std::vector<boost::shared_ptr<metier::Objet>>;

// Builds a lignefacture on the given base with label, reference, unit price and quantity set;
// centiemes are hundredths, so 1000 becomes a price of 10,00 through money.
boost::shared_ptr<metier::Objet> ligne(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& libelle,
                                       std::wstring const& reference, long long centiemes, int quantite) {
  auto l = boost::make_shared<lignefacture>(base, false);
  l->set(L"libelle", libelle);
  l->set(L"reference", reference);
  l->set(L"puht", money(centiemes));
  l->set(L"quantite", quantite);
  return l;
}

// Reads the amount before tax in hundredths, which groupe sets on each group head from quantity
// times unit price, as 5 × 1000 = 5000 below.
long long montant(boost::shared_ptr<metier::Objet> const& l) { return l->get(L"montantht").Monnaie().Valeur(); }

TEST(LigneFactureGroupe, MemeChargeMemePrix) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  auto const a = ligne(base, L"L", L"R", 1000, 2), b = ligne(base, L"L", L"R", 1000, 3),
             c = ligne(base, L"L", L"R", 1200, 1);
  // Lines a and b share label, reference and unit price, so they form one group headed by a, whose
  // quantity becomes 2 + 3 = 5 and amount 5 × 1000 = 5000; c differs only by its price and heads a
  // second group. The result holds the group heads in input order.
  auto const groupes = lignefacture::groupe({a, b, c});
  ASSERT_EQ(groupes, (Lignes{a, c}));
  EXPECT_EQ(a->get(L"quantite").Entier(), 5);
  EXPECT_EQ(montant(a), 5000);
  EXPECT_EQ(montant(c), 1200);
  // The merged line b keeps its own quantity: the sums are written only into the head of its
  // group.
  EXPECT_EQ(b->get(L"quantite").Entier(), 3);
  // An empty list yields an empty result rather than an error.
  EXPECT_TRUE(lignefacture::groupe({}).empty());
}

TEST(LigneFactureGroupe, ForfaitsEtCles) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  struct Cas {
    char const* nom;
    Lignes lignes;
    std::size_t groupes;
    long long quantite;  // of the first group
    long long montant;   // of the first group
  };
  // The cases pin down the key and the flat-fee rule. A reference containing FORFAIT in capitals,
  // alone or inside a longer reference, keeps the first line's quantity instead of adding the
  // others: 1 and 4 give 1, and 2 and 1 give 2 × 700 = 1400. Lowercase forfait is summed like any
  // line, 1 + 4 = 5 and 5 × 1500 = 7500. Labels differing only by case or accent make separate
  // groups, and 3 × 33 gives exactly 99 hundredths.
  Cas const cas[] = {
      {"forfait une fois", {ligne(base, L"Frais", L"FORFAIT", 1500, 1), ligne(base, L"Frais", L"FORFAIT", 1500, 4)}, 1, 1,
       1500},
      {"FORFAIT dans la référence", {ligne(base, L"F", L"X-FORFAIT-2", 700, 2), ligne(base, L"F", L"X-FORFAIT-2", 700, 1)},
       1, 2, 1400},
      {"forfait en minuscules", {ligne(base, L"Frais", L"forfait", 1500, 1), ligne(base, L"Frais", L"forfait", 1500, 4)},
       1, 5, 7500},
      {"libellés par la casse", {ligne(base, L"Frais", L"R", 100, 1), ligne(base, L"frais", L"R", 100, 1)}, 2, 1, 100},
      {"libellés par l'accent", {ligne(base, L"Élan", L"R", 100, 1), ligne(base, L"Elan", L"R", 100, 1)}, 2, 1, 100},
      {"trois fois 0,33", {ligne(base, L"P", L"R", 33, 3)}, 1, 3, 99},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    auto const groupes = lignefacture::groupe(c.lignes);
    ASSERT_EQ(groupes.size(), c.groupes);
    // In every case the first group is the first input line itself, compared by pointer.
    EXPECT_EQ(groupes[0], c.lignes[0]);
    EXPECT_EQ(groupes[0]->get(L"quantite").Entier(), c.quantite);
    EXPECT_EQ(montant(groupes[0]), c.montant);
  }
}

TEST(LigneFactureGroupe, QuantiteQuiNestPasUnNombre) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  auto const a = ligne(base, L"L", L"R", 100, 1), b = ligne(base, L"L", L"R", 100, 1);
  // A quantity holding text makes groupe throw VariantException rather than skip the line or count
  // it as zero.
  b->set(L"quantite", L"beaucoup");
  EXPECT_THROW(lignefacture::groupe({a, b}), except::VariantException);
}

TEST(LigneFactureAdresses, Blocs) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // Every query sent to this base, whatever its text, is answered with this one-row in-memory
  // view, so Liste builds its line from these columns.
  base->repondeur([](std::wstring const&) -> boost::shared_ptr<bd::Vue> {
    return boost::make_shared<VueMemoire>(
        std::vector<std::wstring>{L"facture_numero", L"puht", L"debiteurlignevoie", L"debiteurlignesup",
                                  L"debiteurcodepostal", L"debiteurville", L"creancierlignesup"},
        std::vector<VueMemoire::Ligne>{{Variant(L"F-9"), Variant(1250), Variant(L"1 rue Haute"), Variant(L""),
                                        Variant(L"69001"), Variant(L"LYON"), Variant(L"BP 12")}});
  });
  // Liste sends a single query for both invoice ids, an IN list ordered by reference, as the
  // journal shows.
  auto const lignes = lignefacture::Liste(base, {4, 9});
  EXPECT_EQ(base->journal(), std::vector<std::wstring>{
                                 L"SELECT * FROM facture.vuelignefacture WHERE facture_id IN (4, 9) ORDER BY reference ASC"});
  ASSERT_EQ(lignes.size(), 1u);
  // The label comes from the facture_numero column.
  EXPECT_EQ(lignes[0]->Label(), L"F-9");
  EXPECT_EQ(lignes[0]->NomType(), L"lignefacture");
  // The debtor block joins its non-empty lines with a newline: the empty lignesup is dropped, and
  // postal code and city share the last line separated by a space.
  EXPECT_EQ(lignes[0]->get(L"debiteurlignesadresse").Chaine(), L"1 rue Haute\n69001 LYON");
  // With no postal code or city the last line is just their separating space, so the creditor
  // block is BP 12, a newline and a single space.
  EXPECT_EQ(lignes[0]->get(L"creancierlignesadresse").Chaine(), L"BP 12\n ");
  EXPECT_EQ(lignes[0]->get(L"puht").Monnaie().Valeur(), 1250);
  // totalttc, though not among the view's columns, is still present as money.
  EXPECT_TRUE(lignes[0]->get(L"totalttc").EstMonnaie());
  // Filling the computed address fields does not mark them as modified.
  EXPECT_FALSE(lignes[0]->EstModifie(L"debiteurlignesadresse"));

  lignefacture vide(base, false);
  // On a line with no field set, each block reduces to the lone space between the absent postal
  // code and city.
  vide.CreeChampsCalcules();
  EXPECT_EQ(vide.get(L"debiteurlignesadresse").Chaine(), L" ");
  EXPECT_EQ(vide.get(L"creancierlignesadresse").Chaine(), L" ");
}

class LignesFactures : public AvecDepot<LignesFactures> {};

TEST_F(LignesFactures, LignesDesFacturesDemandees) {
  int const exp = creeExpediteur(sgbd_, L"LIGNES", L"Lignes & Cie");
  // Inserts one invoice for the sender and returns its id as text, for use in later SQL and
  // std::stoi.
  auto const facture = [&](std::string const& numero) {
    return valeur("INSERT INTO facture.facture (numero, idexpediteur) VALUES ('" + numero + "', " +
                  std::to_string(exp) + ") RETURNING id");
  };
  std::string const f1 = facture("L-1"), f2 = facture("L-2"), f3 = facture("L-3");
  for (auto const& [f, ref, puht, qte] : std::vector<std::tuple<std::string, std::string, int, int>>{
           {f1, "TRANS", 1000, 2}, {f1, "TRANS", 1000, 3}, {f2, "FORFAIT", 500, 1}, {f2, "FORFAIT", 500, 1},
           {f2, "ASSUR", 250, 1}, {f3, "AUTRE", 1, 1}})
    execute("INSERT INTO facture.lignefacture (idfacture, reference, libelle, quantite, puht) VALUES (" + f + ", '" +
            ref + "', 'Libellé', " + std::to_string(qte) + ", " + std::to_string(puht) + ")");
  // Only invoices L-1 and L-2 are asked for, so L-3's AUTRE line is left out: five lines, sorted
  // by reference from ASSUR to TRANS.
  auto const lignes = lignefacture::Liste(sgbd_, {std::stoi(f1), std::stoi(f2)});
  ASSERT_EQ(lignes.size(), 5u);
  EXPECT_EQ(lignes[0]->get(L"reference").Chaine(), L"ASSUR");
  EXPECT_EQ(lignes[4]->get(L"reference").Chaine(), L"TRANS");
  // Groups follow reference order: ASSUR gives 250, the two FORFAIT lines count once as 1 × 500,
  // and the two TRANS lines sum to (2 + 3) × 1000 = 5000.
  auto const groupes = lignefacture::groupe(Lignes(lignes.begin(), lignes.end()));
  ASSERT_EQ(groupes.size(), 3u);
  EXPECT_EQ(montant(groupes[0]), 250);
  EXPECT_EQ(montant(groupes[1]), 500);
  EXPECT_EQ(montant(groupes[2]), 5000);
}

}  // namespace
}  // namespace zyl::test
