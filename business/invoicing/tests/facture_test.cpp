// Invoices: the list's query under its filters, the debtors, and the
// deletion of drafts only, even when the invoice was issued since it was
// loaded.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/cobrel/facture.h"
#include "zyl/test/Depot.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/RelaisPostgres.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::facture;

// 8:30 on the given day of March 2026.
datetime le(int jour) { return datetime(date(jour, date::Mars, 2026), time(8, 30, 0)); }

// Against a recording connection: each call's query text is compared as it is built, without any
// database.
TEST(FactureEnregistre, RequetesDeLaListe) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  datetime const nulle = datetime::DateNulle();
  // All dates null and TousEtats: there is no WHERE, and the default order is debtor name then
  // newest id.
  facture::Liste(base, nulle, nulle, nulle, nulle, facture::TousEtats, L"", {});
  // Only one end of each period is given, so each condition is one-sided. The emission period
  // comes first in the WHERE clause whatever the order of the arguments.
  facture::Liste(base, nulle, le(9), le(2), nulle, facture::Brouillon, L"", {});
  // Both ends give BETWEEN. In the debtor the quote is doubled, while _ and % stay as they are. A
  // sort key given replaces the default order.
  facture::Liste(base, le(1), le(31), le(2), le(3), facture::Reglee, L"l'Ours_%", {{L"numero", metier::tri::Decroissant}});
  // A state outside the enum falls to the default case and adds no state condition.
  facture::Liste(base, nulle, nulle, nulle, nulle, static_cast<facture::etat>(7), L"", {});
  facture::Liste(base, nulle, nulle, nulle, nulle, facture::Emise, L"", {});
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM facture.vuefacture\nORDER BY debiteurnomcomplet ASC, id DESC;",
                L"SELECT * FROM facture.vuefacture\nWHERE dateemission >= '2026-03-02 08:30:00'"
                L"\nAND datecreation <= '2026-03-09 08:30:00'\nAND etat = 'Brouillon'"
                L"\nORDER BY debiteurnomcomplet ASC, id DESC;",
                L"SELECT * FROM facture.vuefacture\nWHERE dateemission BETWEEN '2026-03-02 08:30:00' AND "
                L"'2026-03-03 08:30:00'\nAND datecreation BETWEEN '2026-03-01 08:30:00' AND '2026-03-31 08:30:00'"
                L"\nAND (debiteurnomcomplet ILIKE '%l''Ours_%%')\nAND etat = 'Réglée'\nORDER BY numero DESC;",
                L"SELECT * FROM facture.vuefacture\nORDER BY debiteurnomcomplet ASC, id DESC;",
                L"SELECT * FROM facture.vuefacture\nWHERE etat = 'Émise'\nORDER BY debiteurnomcomplet ASC, id DESC;",
            }));
}

// Erasing a non-draft is refused before anything is sent. The comparison is exact, so "brouillon"
// in lower case and a missing state are refused too.
TEST(FactureEnregistre, SeulUnBrouillonEstSupprime) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (std::wstring const etat : {L"Émise", L"Réglée", L"brouillon", L""}) {
    facture f(base, false);
    f.set(L"id", 5);
    if (!etat.empty()) f.set(L"etat", etat);
    EXPECT_EQ(refus([&] { f.erase(); }), L"Seuls les brouillons de facture sont supprimables.");
  }
  EXPECT_TRUE(base->journal().empty());
  facture f(base, false);
  f.set(L"id", 5);
  f.set(L"etat", L"Brouillon");
  // A draft's deletion is sent in a transaction: BEGIN, then the DELETE with its state check and
  // RETURNING, then COMMIT.
  f.erase();
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"BEGIN", L"DELETE FROM facture.facture WHERE id = 5 AND etat = 'Brouillon' RETURNING id;", L"COMMIT"}));
}

// Invoices are written straight into the test database, and their numbers are read back as each
// object's label.
class Factures : public AvecDepot<Factures> {
 protected:
  // An invoice of the sender in that state, created on that day of March 2026.
  static int cree(int expediteur, std::string const& numero, std::string const& etat, int jour) {
    // Days below 10 are padded, so day 2 gives '2026-03-02 10:00'.
    return std::stoi(valeur("INSERT INTO facture.facture (numero, etat, idexpediteur, datecreation) VALUES ('" + numero +
                            "', '" + etat + "', " + std::to_string(expediteur) + ", '2026-03-" +
                            (jour < 10 ? "0" : "") + std::to_string(jour) + " 10:00') RETURNING id"));
  }
  static std::wstring numeros(std::vector<boost::shared_ptr<facture>> const& liste) {
    std::wstring resultat;
    for (auto const& f : liste) resultat += (resultat.empty() ? L"" : L"|") + f->Label();
    return resultat;
  }
};

TEST_F(Factures, ListeDebiteursEtChampsCalcules) {
  int const ours = creeExpediteur(sgbd_, L"FACT1", L"L'Ours Blanc");
  int const zebre = creeExpediteur(sgbd_, L"FACT2", L"Zèbre & Cie");
  cree(ours, "F-001", "Brouillon", 2);
  int const emise = cree(ours, "F-002", "Émise", 5);
  cree(zebre, "F-003", "Réglée", 20);
  execute("INSERT INTO facture.lignefacture (idfacture, reference, libelle, quantite, puht, tauxtva) VALUES (" +
          std::to_string(emise) + ", 'R', 'Transport', 3, 1250, 20)");

  datetime const nulle = datetime::DateNulle();
  // The default order sorts L'Ours Blanc before Zèbre & Cie. Within one debtor the higher id comes
  // first, so F-002 comes before F-001.
  EXPECT_EQ(numeros(facture::Liste(sgbd_, nulle, nulle, nulle, nulle, facture::TousEtats, L"", {})),
            L"F-002|F-001|F-003");
  // A creation period from 1 to 10 March keeps F-001 (day 2) and F-002 (day 5). "OURS" matches
  // "L'Ours Blanc" in any case.
  EXPECT_EQ(numeros(facture::Liste(sgbd_, le(1), le(10), nulle, nulle, facture::TousEtats, L"OURS", {})),
            L"F-002|F-001");
  EXPECT_EQ(numeros(facture::Liste(sgbd_, nulle, nulle, nulle, nulle, facture::Reglee, L"", {})), L"F-003");
  auto const liste = facture::Liste(sgbd_, nulle, nulle, nulle, nulle, facture::Emise, L"", {});
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_TRUE(liste[0]->get(L"montantht").EstMonnaie());
  // 3 lines at 1250 hundredths give 3750, and with tax at 20% the total is 4500.
  EXPECT_EQ(liste[0]->get(L"montantht").Monnaie().Valeur(), 3750);
  EXPECT_EQ(liste[0]->get(L"montantttc").Monnaie().Valeur(), 4500);
  // The first letter is one wide character, so "Émise" gives "É".
  EXPECT_EQ(liste[0]->get(L"premierelettreetat").Chaine(), L"É");
  EXPECT_FALSE(liste[0]->champExiste(L"estinactif"));

  // The list of debtors holds each non-empty name once.
  EXPECT_EQ(facture::ListeDebiteurs(sgbd_), (std::set<std::wstring>{L"L'Ours Blanc", L"Zèbre & Cie"}));
}

// A database of its own, so that the list above sees only its invoices.
class Suppressions : public AvecDepot<Suppressions> {};

TEST_F(Suppressions, BrouillonsSeulement) {
  auto const cree = [](int expediteur, std::string const& numero, std::string const& etat) {
    return std::stoi(valeur("INSERT INTO facture.facture (numero, etat, idexpediteur) VALUES ('" + numero + "', '" +
                            etat + "', " + std::to_string(expediteur) + ") RETURNING id"));
  };
  auto const numeros = [](std::vector<boost::shared_ptr<facture>> const& liste) {
    std::wstring resultat;
    for (auto const& f : liste) resultat += (resultat.empty() ? L"" : L"|") + f->Label();
    return resultat;
  };
  int const exp = creeExpediteur(sgbd_, L"FACT3", L"Supprimeur");
  int const brouillon = cree(exp, "S-001", "Brouillon");
  cree(exp, "S-002", "Émise");
  int const bientotEmise = cree(exp, "S-003", "Brouillon");
  datetime const nulle = datetime::DateNulle();
  // Only this debtor's invoices, by ascending number, so the indexes below are S-001, S-002 and
  // S-003.
  auto const liste = facture::Liste(sgbd_, nulle, nulle, nulle, nulle, facture::TousEtats, L"Supprimeur",
                                    {{L"numero", metier::tri::Croissant}});
  ASSERT_EQ(numeros(liste), L"S-001|S-002|S-003");

  liste[0]->erase();
  EXPECT_EQ(compte("SELECT count(*) FROM facture.facture WHERE id = " + std::to_string(brouillon)), 0);
  // The issued invoice is refused on its loaded state and stays in the table.
  EXPECT_EQ(refus([&] { liste[1]->erase(); }), L"Seuls les brouillons de facture sont supprimables.");
  EXPECT_EQ(compte("SELECT count(*) FROM facture.facture WHERE numero = 'S-002'"), 1);

  // Issued by someone else since it was loaded as a draft: it stays, and the log says so.
  execute("UPDATE facture.facture SET etat = 'Émise' WHERE id = " + std::to_string(bientotEmise));
  JournalDeTest journal;
  // The loaded state still says Brouillon, so the first check passes. The statement's own state
  // condition then matches no row: nothing is deleted, and a warning is logged.
  liste[2]->erase();
  EXPECT_EQ(compte("SELECT count(*) FROM facture.facture WHERE id = " + std::to_string(bientotEmise)), 1);
  EXPECT_TRUE(journal.contient(L"ATTENTION Facture non supprimée : elle n'est plus un brouillon"));
}

// The deletion's answer lost once the server ran it (a relay in front of
// the server): the draft stays, with the link's error. Before, the
// deletion was sent again on a new link, found the draft gone, and the log
// said it was no draft any more.
TEST_F(Suppressions, UneReponsePerdueNeSupprimeRienEtLeDit) {
  int const exp = creeExpediteur(sgbd_, L"FACT4", L"Perdeur");
  execute("INSERT INTO facture.facture (numero, etat, idexpediteur) VALUES ('P-001', 'Brouillon', " +
          std::to_string(exp) + ")");
  auto const relais = relaisDeTest();
  // The connection goes through the relay, so the test can drop the server's answers.
  auto const parRelais = connecteParRelais(base(), *relais);
  datetime const nulle = datetime::DateNulle();
  auto const liste = facture::Liste(parRelais, nulle, nulle, nulle, nulle, facture::TousEtats, L"Perdeur", {});
  ASSERT_EQ(liste.size(), 1u);

  // The relay drops the answer to the deletion once the server has run it.
  relais->perdReponse("DELETE FROM facture.facture");
  JournalDeTest journal;
  // The transaction was never committed, so the server's deletion is undone and the caller gets
  // the lost-connection error.
  EXPECT_EQ(echec([&] { liste[0]->erase(); }).message,
            L"La connexion au serveur a été perdue : la transaction en cours est annulée.");
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM facture.facture WHERE numero = 'P-001'"), 1);
  // No warning: the deletion was not sent again.
  EXPECT_FALSE(journal.contient(L"ATTENTION Facture non supprimée : elle n'est plus un brouillon"));

  // With nothing dropped any more, the same object now deletes the draft.
  liste[0]->erase();
  EXPECT_EQ(compte("SELECT count(*) FROM facture.facture WHERE numero = 'P-001'"), 0);
}

}  // namespace
}  // namespace zyl::test
