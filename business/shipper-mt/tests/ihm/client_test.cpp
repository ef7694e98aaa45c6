// Customers: label, calculated fields and validation in memory; the list
// query and the deletion statement through the recording connection; the
// insert with its first site, the update and the choice of default site on
// a fresh multi-carrier database.
#include "zyl/quirel/ihm/client.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/ihm/siteclient.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::quirel::test {
namespace {

using ihm::client;
using Champs = std::vector<std::pair<std::wstring, std::wstring>>;

// Every field value is set as text, including ids. nouveau is passed to the constructor and
// decides which validation rules apply.
boost::shared_ptr<client> enMemoire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau, Champs const& champs) {
  boost::shared_ptr<client> c(new client(base, nouveau));
  for (auto const& [nom, valeur] : champs) c->set(nom, Variant(valeur));
  return c;
}

class ClientEnregistre : public ::testing::Test {
 protected:
  boost::shared_ptr<zyl::test::SgbdEnregistreur> enregistreur_{new zyl::test::SgbdEnregistreur()};
  // Declared after enregistreur_, so it is initialised from the already built recorder.
  boost::shared_ptr<bd::Sgbd> base_ = enregistreur_;
};

TEST_F(ClientEnregistre, LabelAndCalculatedFields) {
  auto const c = enMemoire(base_, false,
                           {{L"reference", L"C042"}, {L"nom", L"Client A"}, {L"adresse_nom", L"CLIENT A"},
                            {L"adresse_ligne1", L"1 RUE"}, {L"adresse_ligne3", L""}, {L"adresse_codepostal", L"13001"},
                            {L"adresse_ville", L"MARSEILLE"}, {L"adresse_pays", L"fr"},
                            {L"adresse_contact_nom", L"Accueil"}, {L"adresse_contact_telephone", L"0491"}});
  // The calculated fields are read only after this call.
  c->CreeChampsCalcules();
  EXPECT_EQ(c->Label(), L"C042 - Client A");
  EXPECT_EQ(c->NomType(), L"client");
  // The address is built as name, first line, then postal code and city joined by a space,
  // followed by " - " and the country. The empty third line adds no line.
  EXPECT_EQ(c->get(L"adressecomplete").Chaine(), L"CLIENT A\n1 RUE\n13001 MARSEILLE - fr");
  EXPECT_EQ(c->get(L"contact").Chaine(), L"Accueil 0491");
  // Missing fields read as empty texts.
  auto const vide = enMemoire(base_, false, {{L"nom", L"Seul"}});
  vide->CreeChampsCalcules();
  EXPECT_EQ(vide->Label(), L" - Seul");
  // With only nom set, this is the empty address name and its line break, then an empty postal
  // code and city around a space, and " - ". The empty first line adds no line break of its own.
  EXPECT_EQ(vide->get(L"adressecomplete").Chaine(), L"\n  - ");
  EXPECT_EQ(vide->get(L"contact").Chaine(), L" ");
}

TEST_F(ClientEnregistre, ValidationAsksANewCustomerForItsFirstSiteAndAddress) {
  Champs const complet = {{L"nom", L"Client A"},       {L"site_nom", L"Siège"},      {L"adresse_ligne1", L"1 RUE"},
                          {L"adresse_codepostal", L"13001"}, {L"adresse_ville", L"MARSEILLE"}, {L"adresse_pays", L"fr"}};
  // Each case is built from the complete set minus exactly one field, so the message can be pinned
  // to that field.
  auto const sans = [&](std::wstring const& vide) {
    Champs c;
    for (auto const& champ : complet)
      if (champ.first != vide) c.push_back(champ);
    return c;
  };
  struct Cas {
    bool nouveau;
    Champs champs;
    std::wstring message;
  };
  // A new customer needs a name, a site name and a full address. A loaded one needs only a name,
  // which the case with nom " " shows may be blank. The messages are compared exactly, the
  // lowercase "la ville" included.
  std::vector<Cas> const cas = {
      {true, complet, L""},
      {true, sans(L"nom"), L"Le nom du client est obligatoire"},
      {false, sans(L"nom"), L"Le nom du client est obligatoire"},
      {true, sans(L"site_nom"), L"Le nom du site est obligatoire"},
      {true, sans(L"adresse_ligne1"), L"La première ligne de l'adresse est obligatoire"},
      {true, sans(L"adresse_codepostal"), L"Le code postal est obligatoire"},
      {true, sans(L"adresse_ville"), L"la ville est obligatoire"},
      {true, sans(L"adresse_pays"), L"Le pays est obligatoire"},
      // Loaded from the view: a name is enough, blanks included.
      {false, sans(L"adresse_ville"), L""},
      {false, {{L"nom", L" "}}, L""},
  };
  for (auto const& c : cas) {
    auto const objet = enMemoire(base_, c.nouveau, c.champs);
    if (c.message.empty()) {
      EXPECT_NO_THROW(objet->ValideContraintesMetier());
    } else {
      // erreurDe captures the error's title and message so that both can be compared.
      Erreur const e = erreurDe([&] { objet->ValideContraintesMetier(); });
      EXPECT_EQ(e.titre, L"Exception");
      EXPECT_EQ(e.message, c.message);
    }
  }
}

TEST_F(ClientEnregistre, TheListQueryHasOneLinePerFilterInAFixedOrder) {
  struct Cas {
    std::wstring pays, ville, codepostal, texte;
    metier::tri::ClesTri tri;
    std::wstring sql;
  };
  // The first filter opens with WHERE and each later one with AND, in the order pays, ville,
  // codepostal, texte. The country must be equal, the city is contained case-insensitively, the
  // postal code is a prefix, and texte is matched against reference or nom. Quotes are doubled,
  // while % and _ pass through as they are ("95_", "C%1").
  std::vector<Cas> const cas = {
      {L"", L"", L"", L"", {}, L"SELECT * FROM ihm.vueclient;"},
      {L"", L"Lyon", L"", L"", {}, L"SELECT * FROM ihm.vueclient\nWHERE adresse_ville ILIKE '%Lyon%';"},
      {L"fr", L"L'Isle", L"", L"", {},
       L"SELECT * FROM ihm.vueclient\nWHERE adresse_pays = 'fr'\nAND adresse_ville ILIKE '%L''Isle%';"},
      {L"", L"", L"95_", L"C%1", {{L"nom", metier::tri::Croissant}, {L"reference", metier::tri::Decroissant}},
       L"SELECT * FROM ihm.vueclient\nWHERE adresse_codepostal LIKE '95_%'\nAND (reference ILIKE '%C%1%' OR nom "
       L"ILIKE '%C%1%')\nORDER BY nom ASC, reference DESC;"},
  };
  for (auto const& c : cas) {
    // Clearing the journal leaves exactly one statement per case to compare.
    enregistreur_->oublie();
    client::Liste(base_, c.tri, c.pays, c.ville, c.codepostal, c.texte);
    ASSERT_EQ(enregistreur_->journal().size(), 1u);
    EXPECT_EQ(enregistreur_->journal().front(), c.sql);
  }
}

TEST_F(ClientEnregistre, TheDeletionListsIdsAscendingOrUsesEqualityForOne) {
  client::eraseListe(base_, {});
  EXPECT_TRUE(enregistreur_->journal().empty());
  // 9, 3, 5 come out as 3,5,9. A single id uses equality instead of IN.
  client::eraseListe(base_, {9, 3, 5});
  client::eraseListe(base_, {7});
  EXPECT_EQ(enregistreur_->journal(), (std::vector<std::wstring>{L"DELETE FROM ihm.client WHERE id  IN (3,5,9);",
                                                                 L"DELETE FROM ihm.client WHERE id  = 7;"}));
}

class Clients : public BaseExpedition<Clients> {
 protected:
  boost::shared_ptr<client> nouveau(std::wstring const& reference, std::wstring const& nom) {
    // A complete new customer whose address contains quotes, so the insert script must double
    // them.
    return enMemoire(sgbd_, true,
                     {{L"reference", reference}, {L"nom", nom}, {L"site_nom", L"Siège"}, {L"adresse_nom", nom},
                      {L"adresse_ligne1", L"1 RUE DE L'EGLISE"}, {L"adresse_codepostal", L"95290"},
                      {L"adresse_ville", L"L'ISLE-ADAM"}, {L"adresse_pays", L"fr"}, {L"contact_telephone", L"0130"}});
  }
  static std::string idClient(std::string const& reference) {
    // The reference is pasted into the SQL as it stands, so callers double quotes themselves, as
    // in "C''01".
    return valeur("SELECT id FROM ihm.client WHERE reference = '" + reference + "'");
  }
  metier::ListeObjets liste(std::wstring const& pays, std::wstring const& ville, std::wstring const& codepostal,
                            std::wstring const& texte) {
    // Sorted by reference so that the joined text of references() is always in the same order.
    return client::Liste(sgbd_, {{L"reference", metier::tri::Croissant}}, pays, ville, codepostal, texte);
  }
  static std::wstring references(metier::ListeObjets const& clients) {
    std::wstring texte;
    for (auto const& c : clients) texte += c->get(L"reference").Chaine() + L";";
    return texte;
  }
};

TEST_F(Clients, ANewCustomerComesWithItsDefaultSiteAndAddress) {
  // For a new customer, insert() returns 0. The customer, its default site and the site's address
  // are written together, and the address tag stays empty.
  EXPECT_EQ(nouveau(L"C'01", L"Épicerie d'Adam")->insert(), 0);
  std::string const id = idClient("C''01");
  EXPECT_EQ(valeur("SELECT s.nom || '|' || a.nom || '|' || a.ville || '|' || a.contact_telephone || '|' || a.tag"
                   " FROM ihm.client c JOIN ihm.site_client s ON s.id = c.idsiteclientdefaut"
                   " JOIN ihm.adresse_site a ON a.id = s.idadresse WHERE c.id = " +
                   id),
            "Siège|Épicerie d'Adam|L'ISLE-ADAM|0130|");
  metier::ListeObjets const sites = ihm::siteclient::Liste(sgbd_, std::stoi(id));
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites.front()->Label(), L"Siège (par défaut)");

  // A script the database refuses (a country wider than its column) leaves
  // nothing behind.
  long long const clients = nombre("SELECT count(*) FROM ihm.client");
  long long const adresses = nombre("SELECT count(*) FROM base.adresse");
  auto const refuse = nouveau(L"C02", L"Refusé");
  refuse->set(L"adresse_pays", Variant(L"FRANCE"));
  // The over-long country makes the database refuse the insert. The unchanged counts show that
  // neither the customer nor its address was kept.
  EXPECT_THROW(refuse->insert(), except::BDException);
  EXPECT_EQ(nombre("SELECT count(*) FROM ihm.client"), clients);
  EXPECT_EQ(nombre("SELECT count(*) FROM base.adresse"), adresses);
}

TEST_F(Clients, TheListFiltersOnTheDefaultAddress) {
  nouveau(L"C10", L"Dix")->insert();
  auto const lyon = nouveau(L"C11", L"Onze");
  lyon->set(L"adresse_codepostal", Variant(L"69003"));
  lyon->set(L"adresse_ville", Variant(L"LYON"));
  lyon->insert();
  struct Cas {
    std::wstring pays, ville, codepostal, texte;
    std::wstring references;
  };
  // texte "C1" matches both references. Postal codes match only as prefixes. The city matches
  // regardless of case, so "l'isle" finds L'ISLE-ADAM. The country is compared exactly, so "FR"
  // finds nothing. The _ in "L_ON" matches any one character and finds LYON.
  std::vector<Cas> const cas = {
      {L"", L"", L"", L"C1", L"C10;C11;"},
      {L"", L"", L"69", L"C1", L"C11;"},
      {L"", L"", L"9", L"C1", L"C10;"},
      // A prefix: 29 occurs in 95290 but does not begin it.
      {L"", L"", L"29", L"", L""},
      {L"", L"l'isle", L"", L"C1", L"C10;"},
      {L"", L"", L"", L"onze", L"C11;"},
      {L"fr", L"", L"", L"C1", L"C10;C11;"},
      {L"FR", L"", L"", L"C1", L""},
      {L"", L"L_ON", L"", L"", L"C11;"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(references(liste(c.pays, c.ville, c.codepostal, c.texte)), c.references)
        << toUtf8(c.ville + L"|" + c.codepostal + L"|" + c.texte);
  }
}

TEST_F(Clients, UpdateAndDefaultSiteChangeOnlyTheirColumns) {
  nouveau(L"C20", L"Vingt")->insert();
  metier::ListeObjets clients = liste(L"", L"", L"", L"C20");
  ASSERT_EQ(clients.size(), 1u);
  auto const c = clients.front();
  c->set(L"reference", Variant(L"C20-B"));
  c->set(L"nom", Variant(L"Vingt d'or"));
  c->set(L"adresse_ville", Variant(L"AILLEURS"));
  // Only reference and nom are written. The city set above is not stored, as the list read
  // afterwards still shows L'ISLE-ADAM.
  c->update();
  std::string const id = toUtf8(c->get(L"id").Chaine());
  EXPECT_EQ(valeur("SELECT reference || '|' || nom FROM ihm.client WHERE id = " + id), "C20-B|Vingt d'or");
  EXPECT_EQ(toUtf8(liste(L"", L"", L"", L"C20-B").front()->get(L"adresse_ville").Chaine()), "L'ISLE-ADAM");

  boost::shared_ptr<ihm::siteclient> second(new ihm::siteclient(sgbd_, true));
  second->set(L"nom", Variant(L"Entrepôt"));
  second->set(L"idclient", c->get(L"id"));
  second->insert();
  std::string const idSecond = valeur("SELECT id FROM ihm.site_client WHERE nom = 'Entrepôt' AND idclient = " + id);
  Variant const ancien = c->get(L"idsiteclientdefaut");
  // The cast relies on client::Liste returning client objects behind metier::Objet. The new
  // default site is written to the table, while the field in memory keeps its old value.
  static_cast<client&>(*c).setSiteClientParDefaut(std::stoi(idSecond));
  EXPECT_EQ(valeur("SELECT idsiteclientdefaut FROM ihm.client WHERE id = " + id), idSecond);
  EXPECT_EQ(c->get(L"idsiteclientdefaut"), ancien);
}

// Ids are whole numbers read from the field: a text made to widen the
// WHERE clause raises, and no customer changes.
TEST_F(Clients, AnIdThatIsNotAWholeNumberRaisesAndChangesNothing) {
  std::string const avant = valeur("SELECT string_agg(reference || nom, '|' ORDER BY id) FROM ihm.client");
  // The id "1) OR (1=1" would widen the WHERE clause if it were pasted as text. Both calls must
  // raise instead.
  auto const c = enMemoire(sgbd_, false, {{L"reference", L"X"}, {L"nom", L"Piraté"}, {L"id", L"1) OR (1=1"}});
  EXPECT_THROW(c->update(), except::VariantException);
  EXPECT_THROW(c->setSiteClientParDefaut(1), except::VariantException);
  auto const sansId = enMemoire(sgbd_, false, {{L"reference", L"X"}, {L"nom", L"Piraté"}});
  // Without any id, update raises a message that names the customer by its label.
  EXPECT_EQ(erreurDe([&] { sansId->update(); }).message, L"Client X - Piraté sans identifiant (id)");
  EXPECT_EQ(valeur("SELECT string_agg(reference || nom, '|' ORDER BY id) FROM ihm.client"), avant);
}

TEST_F(Clients, DeletedCustomersTakeTheirSitesAlong) {
  nouveau(L"C30", L"Trente")->insert();
  nouveau(L"C31", L"Trente et un")->insert();
  std::set<int> const ids = {std::stoi(idClient("C30")), std::stoi(idClient("C31"))};
  long long const sites = nombre("SELECT count(*) FROM ihm.site_client");
  client::eraseListe(sgbd_, ids);
  EXPECT_EQ(valeur("SELECT count(*) FROM ihm.client WHERE reference IN ('C30', 'C31')"), "0");
  // Each of the two customers had one site, so the site count drops by exactly 2.
  EXPECT_EQ(nombre("SELECT count(*) FROM ihm.site_client"), sites - 2);
}

}  // namespace
}  // namespace zyl::quirel::test
