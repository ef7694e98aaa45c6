// Customer sites on a fresh multi-carrier database: the list of a
// customer's sites with the default one marked, the insertion of a site
// with its address, and the load → change → update round trip that keeps
// the address's tag and contacts.
#include "zyl/quirel/ihm/siteclient.h"

#include <gtest/gtest.h>

#include <string>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/ihm/siteexpediteur.h"

namespace zyl::quirel::test {
namespace {

// Fixture on the seeded database. There the customer CLI001 already owns one site, "Magasin",
// which is its default. The first test checks this by expecting two sites after one insertion.
class SitesClient : public BaseExpedition<SitesClient> {
 protected:
  // The seeded customer.
  static int client() { return std::stoi(valeur("SELECT id FROM ihm.client WHERE reference = 'CLI001'")); }

  // Builds an unsaved site for the seeded customer with a full address and one contact name. The
  // address's ligne2, tag and the other contact fields are left unset, and the first test expects
  // them stored as empty texts. client() runs its query again on each call.
  boost::shared_ptr<ihm::siteclient> nouveau(std::wstring const& nom) {
    boost::shared_ptr<ihm::siteclient> s(new ihm::siteclient(sgbd_, true));
    s->set(L"nom", Variant(nom));
    s->set(L"idclient", Variant(client()));
    s->set(L"adresse_nom", Variant(L"ENTREPOT L'EST"));
    s->set(L"adresse_ligne1", Variant(L"4 RUE DU QUAI"));
    s->set(L"adresse_codepostal", Variant(L"69003"));
    s->set(L"adresse_ville", Variant(L"LYON"));
    s->set(L"adresse_pays", Variant(L"fr"));
    s->set(L"contact_nom", Variant(L"M. Martin"));
    return s;
  }
};

TEST_F(SitesClient, ANewSiteIsStoredWithItsAddressAndTheDefaultIsMarked) {
  // insert() is expected to return 0 here. A shipper site's insert also returns 0 while storing
  // nothing, so 0 alone does not prove a row was written.
  EXPECT_EQ(nouveau(L"Dépôt d'Est")->insert(), 0);
  metier::ListeObjets const sites = ihm::siteclient::Liste(sgbd_, client());
  ASSERT_EQ(sites.size(), 2u);
  std::set<std::wstring> labels;
  // Gathered into a set because the test does not fix the list's order; only the default site's
  // label carries " (par défaut)".
  for (auto const& s : sites) labels.insert(s->Label());
  EXPECT_EQ(labels, (std::set<std::wstring>{L"Magasin (par défaut)", L"Dépôt d'Est"}));
  // Its address is a row of ihm.adresse_site, seen in base.adresse, with
  // empty texts for the fields left out.
  std::string const adresse = valeur("SELECT idadresse FROM ihm.site_client WHERE nom = 'Dépôt d''Est'");
  // PostgreSQL's concat_ws skips NULL arguments. The five fields giving "ENTREPOT L'EST|||M.
  // Martin|" with all four separators therefore shows that ligne2, tag and contact_email are
  // stored as empty strings; a NULL would drop its separator.
  EXPECT_EQ(valeur("SELECT concat_ws('|', nom, ligne2, tag, contact_nom, contact_email) FROM ihm.adresse_site"
                   " WHERE id = " +
                   adresse),
            "ENTREPOT L'EST|||M. Martin|");
  // The same address id must be visible in base.adresse, and the new site in base.site.
  EXPECT_EQ(valeur("SELECT count(*) FROM base.adresse WHERE id = " + adresse), "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM base.site WHERE nom = 'Dépôt d''Est'"), "1");
  // The default did not move.
  EXPECT_EQ(valeur("SELECT s.nom FROM ihm.client c JOIN ihm.site_client s ON s.id = c.idsiteclientdefaut"
                   " WHERE c.reference = 'CLI001'"),
            "Magasin");
  // A customer id with no sites gives an empty list rather than an error.
  EXPECT_TRUE(ihm::siteclient::Liste(sgbd_, 987654).empty());
}

TEST_F(SitesClient, ASiteWithoutCustomerIsRefusedWhole) {
  auto const s = nouveau(L"Orphelin");
  s->set(L"idclient", Variant());
  // The base.adresse count is taken before the insertion. Comparing it afterwards shows that the
  // refused insertion leaves no address row behind, although a site's address is stored with it.
  long long const avant = nombre("SELECT count(*) FROM base.adresse");
  EXPECT_THROW(s->insert(), except::BDException);
  EXPECT_EQ(nombre("SELECT count(*) FROM base.adresse"), avant);
}

TEST_F(SitesClient, LoadRenameUpdateKeepsTheTagAndContacts) {
  // The tag and two contacts are written straight into base.adresse, so the load → update round
  // trip must carry values the site object never set itself.
  execute(
      "UPDATE base.adresse SET tag = 'QUAI-2', contact_telephone = '0491000000', contact_email = 'a@b.example'"
      " WHERE id = (SELECT idadresse FROM ihm.site_client WHERE nom = 'Magasin')");
  metier::ListeObjets sites = ihm::siteclient::Liste(sgbd_, client());
  boost::shared_ptr<metier::Objet> magasin;
  // Found by name because the list order is not fixed.
  for (auto const& s : sites)
    if (s->get(L"nom").Chaine() == L"Magasin") magasin = s;
  ASSERT_TRUE(magasin);
  magasin->set(L"nom", Variant(L"Magasin Nord"));
  magasin->update();
  std::string const adresse = "(SELECT idadresse FROM ihm.site_client WHERE nom = 'Magasin Nord')";
  // The name and first line are unchanged by the rename. QUAI-2 and the contacts written above
  // survive, and "Accueil" is the seeded contact name.
  EXPECT_EQ(valeur("SELECT concat_ws('|', nom, ligne1, tag, contact_nom, contact_telephone, contact_email)"
                   " FROM base.adresse WHERE id = " +
                   adresse),
            "CLIENT DEMO|9 BD DE LA LIBERATION|QUAI-2|Accueil|0491000000|a@b.example");

  // A site object without contact fields empties them.
  boost::shared_ptr<ihm::siteclient> nu(new ihm::siteclient(sgbd_, false));
  // Only the identity, address and tag fields are copied into an object built with false. The
  // update then turns the three contact fields into empty strings: "QUAI-2|||" keeps all its
  // separators, so none of them is NULL.
  for (auto const& champ : {L"id", L"idadresse", L"nom", L"adresse_nom", L"adresse_ligne1", L"adresse_codepostal",
                            L"adresse_ville", L"adresse_pays", L"adresse_tag"}) {
    nu->set(champ, magasin->get(champ));
  }
  nu->update();
  EXPECT_EQ(valeur("SELECT concat_ws('|', tag, contact_nom, contact_telephone, contact_email) FROM base.adresse"
                   " WHERE id = " +
                   adresse),
            "QUAI-2|||");
}

TEST_F(SitesClient, IdsThatAreNotWholeNumbersRaiseAndChangeNothing) {
  metier::ListeObjets const sites = ihm::siteclient::Liste(sgbd_, client());
  ASSERT_FALSE(sites.empty());
  std::string const avant = valeur("SELECT string_agg(nom, '|' ORDER BY id) FROM base.site");
  for (wchar_t const* champ : {L"id", L"idadresse"}) {
    // A fresh object is loaded on each pass, so the bad value set for "id" is not still present
    // when "idadresse" is tried.
    boost::shared_ptr<metier::Objet> const s = ihm::siteclient::Liste(sgbd_, client()).front();
    s->set(L"nom", Variant(L"Piraté"));
    // A text that is not a whole number, in a field the update and erase need as a number.
    s->set(champ, Variant(L"1) OR (1=1"));
    EXPECT_THROW(s->update(), except::VariantException);
    if (std::wstring(champ) == L"id") {
      // erase is tried only with the bad id.
      EXPECT_THROW(s->erase(), except::VariantException);
    }
  }
  // All site names joined in id order. An unchanged string shows that no update or erase reached
  // base.site, and that "Piraté" was written nowhere.
  EXPECT_EQ(valeur("SELECT string_agg(nom, '|' ORDER BY id) FROM base.site"), avant);
}

TEST_F(SitesClient, AShipperSiteIsNeverInserted) {
  metier::ListeObjets const sites = ihm::siteexpediteur::Liste(sgbd_);
  ASSERT_EQ(sites.size(), 1u);
  long long const avant = nombre("SELECT count(*) FROM base.site");
  // The shipper site's insert returns 0 but adds no row to base.site.
  EXPECT_EQ(sites.front()->insert(), 0);
  EXPECT_EQ(nombre("SELECT count(*) FROM base.site"), avant);
  EXPECT_EQ(sites.front()->Label(), L"Entrepôt Vénissieux");
}

}  // namespace
}  // namespace zyl::quirel::test
