// Addresses of the base schema on a fresh multi-carrier database: free
// addresses found or inserted by value, copies of a site's address, the
// instance insert, and the errors that replace unbounded loops and reads
// past an empty result.
#include "zyl/quirel/base/adresse.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"

namespace zyl::quirel::test {
namespace {

using Huit = std::array<std::wstring, 8>;

Huit const kIsle = {L"L'ISLE GOURMANDE", L"2 PL DU MARCHE", L"", L"", L"95290", L"L'ISLE-ADAM", L"fr", L""};

class AdresseBase : public BaseExpedition<AdresseBase> {
 protected:
  int libre(Huit const& t) {
    return base::adresse::insertOrSelect(sgbd_, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
  }
  // The seeded shipper site and its address row.
  static std::string siteExpediteur() { return valeur("SELECT id FROM ihm.site_expediteur"); }
  static std::string adresseDuSite() { return valeur("SELECT idadresse FROM ihm.site_expediteur"); }
  static long long adresses() { return nombre("SELECT count(*) FROM base.adresse"); }
};

TEST_F(AdresseBase, EqualTextsFindOneFreeRowAndEveryDifferenceMakesAnother) {
  long long const avant = adresses();
  int const id = libre(kIsle);
  EXPECT_EQ(libre(kIsle), id);
  EXPECT_EQ(adresses(), avant + 1);
  // Stored with one apostrophe, empty texts rather than NULL.
  EXPECT_EQ(valeur("SELECT nom || '|' || ville || '|' || ligne2 || '|' || tag || '|' || contact_nom FROM base.adresse"
                   " WHERE id = " +
                   std::to_string(id)),
            "L'ISLE GOURMANDE|L'ISLE-ADAM|||");

  // A city as written, with a trailing blank and in capitals: three values.
  int const paris = libre({L"A", L"1", L"", L"", L"75001", L"Paris", L"fr", L""});
  int const blanc = libre({L"A", L"1", L"", L"", L"75001", L"Paris ", L"fr", L""});
  int const capitales = libre({L"A", L"1", L"", L"", L"75001", L"PARIS", L"fr", L""});
  EXPECT_NE(paris, blanc);
  EXPECT_NE(paris, capitales);
  EXPECT_NE(blanc, capitales);
  // The tag takes part.
  EXPECT_NE(libre({L"A", L"1", L"", L"", L"75001", L"Paris", L"fr", L"quai"}), paris);
}

// A row a site uses is never handed out, even with equal texts: a free copy
// is made once and found again after.
TEST_F(AdresseBase, AnAddressASiteUsesIsNeverReturned) {
  std::string const propre = adresseDuSite();
  int const site = std::stoi(siteExpediteur());
  int const copie = base::adresse::insertOrSelect(sgbd_, site);
  EXPECT_NE(std::to_string(copie), propre);
  EXPECT_EQ(base::adresse::insertOrSelect(sgbd_, site), copie);
  auto const texte = [](std::string const& id) {
    return valeur("SELECT concat_ws('|', nom, ligne1, ligne2, ligne3, codepostal, ville, pays, tag) FROM base.adresse"
                  " WHERE id = " +
                  id);
  };
  EXPECT_EQ(texte(std::to_string(copie)), texte(propre));
  // The same texts given by value find the copy, not the site's row.
  Huit t;
  std::size_t i = 0;
  for (auto const& colonne : {"nom", "ligne1", "ligne2", "ligne3", "codepostal", "ville", "pays", "tag"}) {
    t[i++] = toUtf16(valeur(std::string("SELECT ") + colonne + " FROM base.adresse WHERE id = " + propre));
  }
  EXPECT_EQ(libre(t), copie);
  // A copy by id is a new row at every call; its contacts keep the defaults.
  int const premier = base::adresse::id(sgbd_, site);
  int const second = base::adresse::id(sgbd_, site);
  EXPECT_NE(premier, second);
  EXPECT_EQ(texte(std::to_string(premier)), texte(propre));
  EXPECT_EQ(valeur("SELECT contact_nom || contact_email FROM base.adresse WHERE id = " + std::to_string(premier)), "");
}

TEST_F(AdresseBase, AnUnknownSiteIsNamedAndNothingIsInserted) {
  long long const avant = adresses();
  for (auto const& appel : std::array<std::function<void()>, 2>{
           [&] { base::adresse::id(sgbd_, 987654); }, [&] { base::adresse::insertOrSelect(sgbd_, 987654); }}) {
    Erreur const e = erreurDe(appel);
    EXPECT_EQ(e.titre, L"Erreur");
    EXPECT_EQ(e.message, L"Le site d'id 987654 n'existe pas");
  }
  EXPECT_EQ(adresses(), avant);
}

TEST_F(AdresseBase, ARowTheDatabaseAltersEndsInAnErrorAfterOneInsert) {
  execute(
      "CREATE OR REPLACE FUNCTION public.essai_altere() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " IF NEW.nom LIKE 'ALTERE%' THEN NEW.nom := NEW.nom || '!'; END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER altere BEFORE INSERT ON base.adresse FOR EACH ROW EXECUTE FUNCTION public.essai_altere();");
  Huit t = kIsle;
  t[0] = L"ALTERE";
  Erreur const e = erreurDe([&] { libre(t); });
  EXPECT_EQ(e.message, L"Adresse introuvable après insertion");
  EXPECT_EQ(valeur("SELECT count(*) FROM base.adresse WHERE nom LIKE 'ALTERE%'"), "1");
  execute("DROP TRIGGER altere ON base.adresse");
}

TEST_F(AdresseBase, TheInstanceInsertWritesElevenColumnsAndReturnsZero) {
  base::adresse a(sgbd_, true);
  a.set(L"nom", Variant(L"Dépôt d'Évry"));
  a.set(L"ville", Variant(L"EVRY"));
  a.set(L"contact_email", Variant(L"quai@evry.example"));
  a.set(L"id", Variant(42));
  EXPECT_EQ(a.insert(), 0);
  EXPECT_EQ(a.get(L"id").Entier(), 42);
  EXPECT_TRUE(a.EstNouveau());
  EXPECT_EQ(a.Label(), L"Dépôt d'Évry");
  EXPECT_EQ(a.NomType(), L"base.adresse");
  EXPECT_EQ(valeur("SELECT concat_ws('|', ligne1, ville, contact_email) FROM ONLY base.adresse"
                   " WHERE nom = 'Dépôt d''Évry'"),
            "|EVRY|quai@evry.example");
}

// Two sessions meeting a new free address at once would insert it twice:
// the second waits for the first's transaction and finds its row.
TEST_F(AdresseBase, ASecondSessionFindsTheAddressTheFirstInserted) {
  Huit const nouvelle = {L"CONCURRENTE", L"1 RUE", L"", L"", L"13002", L"MARSEILLE", L"fr", L""};
  long long const avant = adresses();
  zyl::test::Connexion observatrice = base().connecte();
  sgbd_->BeginTransaction();
  int const premiere = libre(nouvelle);
  auto seconde = enAutreSession([nouvelle](auto const& autre) {
    Huit const& t = nouvelle;
    return base::adresse::insertOrSelect(autre, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
  });
  EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second session did not wait";
  sgbd_->Commit();
  EXPECT_EQ(seconde.get(), premiere);
  EXPECT_EQ(adresses(), avant + 1);
}

}  // namespace
}  // namespace zyl::quirel::test
