// Sites: the address as one text, the validation of new and loaded sites,
// the update of name and address in one script, and the deletion that
// leaves the address free.
#include "zyl/quirel/base/site.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/base/adresse.h"
#include "zyl/quirel/ihm/siteexpediteur.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::quirel::test {
namespace {

using Champs = std::vector<std::pair<std::wstring, std::wstring>>;

boost::shared_ptr<base::site> site(bool nouveau, Champs const& champs) {
  boost::shared_ptr<bd::Sgbd> const enregistreur(new zyl::test::SgbdEnregistreur());
  boost::shared_ptr<base::site> s(new base::site(enregistreur, nouveau));
  for (auto const& [nom, valeur] : champs) s->set(nom, Variant(valeur));
  return s;
}

TEST(SiteEnMemoire, TheWholeAddressLeavesOutOnlyEmptyLines) {
  struct Cas {
    Champs champs;
    std::wstring attendu;
  };
  std::vector<Cas> const cas = {
      {{{L"adresse_nom", L"Quai"}, {L"adresse_ligne1", L"1 RUE"}, {L"adresse_codepostal", L"69200"},
        {L"adresse_ville", L"VENISSIEUX"}, {L"adresse_pays", L"fr"}},
       L"Quai\n1 RUE\n69200 VENISSIEUX - fr"},
      // Line 2 follows the name directly when line 1 is empty.
      {{{L"adresse_nom", L"Quai"}, {L"adresse_ligne2", L"BAT B"}, {L"adresse_ligne3", L"CS 3"}},
       L"Quai\nBAT B\nCS 3\n  - "},
      // No field at all: the name's line feed, the blank and " - " stay.
      {{}, L"\n  - "},
  };
  for (auto const& c : cas) {
    auto const s = site(false, c.champs);
    s->CreeChampsCalcules();
    EXPECT_EQ(s->get(L"adressecomplete").Chaine(), c.attendu);
  }
}

TEST(SiteEnMemoire, ValidationStopsAtTheFirstEmptyFieldAndAsksLessOfALoadedSite) {
  Champs const complet = {{L"nom", L"Siège"},          {L"adresse_nom", L"SIEGE"},   {L"adresse_ligne1", L"1 RUE"},
                          {L"adresse_codepostal", L"69200"}, {L"adresse_ville", L"LYON"}, {L"adresse_pays", L"fr"}};
  auto const sans = [&](std::vector<std::wstring> const& vides) {
    Champs c = complet;
    for (auto& [nom, valeur] : c)
      for (auto const& vide : vides)
        if (nom == vide) valeur.clear();
    return c;
  };
  struct Cas {
    bool nouveau;
    Champs champs;
    std::wstring message;  // empty: accepted
  };
  std::vector<Cas> const cas = {
      {true, complet, L""},
      {true, sans({L"nom"}), L"Le nom est obligatoire"},
      {false, sans({L"nom"}), L"Le nom est obligatoire"},
      {true, sans({L"adresse_nom"}), L"Le nom de l'adresse est obligatoire"},
      // The first failing test wins.
      {true, sans({L"adresse_ligne1", L"adresse_codepostal", L"adresse_ville"}),
       L"La première ligne de l'adresse est obligatoire"},
      {true, sans({L"adresse_codepostal"}), L"Le code postal est obligatoire"},
      {true, sans({L"adresse_ville"}), L"la ville est obligatoire"},
      {true, sans({L"adresse_pays"}), L"Le pays est obligatoire"},
      // A loaded site needs its name alone.
      {false, {{L"nom", L"Siège"}}, L""},
      // Blanks are not empty.
      {true, sans({}), L""},
      {false, {{L"nom", L"   "}}, L""},
  };
  for (auto const& c : cas) {
    auto const s = site(c.nouveau, c.champs);
    if (c.message.empty()) {
      EXPECT_NO_THROW(s->ValideContraintesMetier());
    } else {
      Erreur const e = erreurDe([&] { s->ValideContraintesMetier(); });
      EXPECT_EQ(e.titre, L"Exception");
      EXPECT_EQ(e.message, c.message);
    }
  }
}

class Sites : public BaseExpedition<Sites> {
 protected:
  boost::shared_ptr<metier::Objet> siteExpediteur() {
    metier::ListeObjets const sites = ihm::siteexpediteur::Liste(sgbd_);
    EXPECT_EQ(sites.size(), 1u);
    return sites.front();
  }
};

TEST_F(Sites, AnUpdateRewritesTheNameAndEveryAddressColumnTogether) {
  auto const s = siteExpediteur();
  EXPECT_EQ(s->NomType(), L"siteexpediteur");
  EXPECT_EQ(s->get(L"adressecomplete").Chaine(), L"DEMO EXPEDITIONS\n3 RUE DES ENTREPOTS\n69200 VENISSIEUX - fr");
  std::string const id = toUtf8(s->get(L"id").Chaine());
  s->set(L"nom", Variant(L"Entrepôt d'Est"));
  s->set(L"adresse_ligne2", Variant(L"QUAI 4"));
  s->set(L"contact_email", Variant(L""));
  s->update();
  EXPECT_EQ(valeur("SELECT nom FROM base.site WHERE id = " + id), "Entrepôt d'Est");
  EXPECT_EQ(valeur("SELECT concat_ws('|', ligne2, contact_nom, contact_telephone, contact_email) FROM base.adresse"
                   " WHERE id = (SELECT idadresse FROM base.site WHERE id = " +
                   id + ")"),
            "QUAI 4|Service expédition|0472000001|");

  // An address the database refuses (a country wider than its column)
  // leaves the name unchanged too.
  s->set(L"nom", Variant(L"Autre"));
  s->set(L"adresse_pays", Variant(L"FRANCE"));
  EXPECT_THROW(s->update(), except::BDException);
  EXPECT_EQ(valeur("SELECT nom FROM base.site WHERE id = " + id), "Entrepôt d'Est");
}

// The ids of a statement are whole numbers read from the fields: a text
// made to widen the WHERE clause raises and changes nothing, and a site
// without id raises instead of naming no row.
TEST_F(Sites, IdsThatAreNotWholeNumbersRaiseAndChangeNothing) {
  auto const s = siteExpediteur();
  std::string const avant = valeur("SELECT string_agg(nom, '|' ORDER BY id) FROM base.site");
  s->set(L"nom", Variant(L"Piraté"));
  s->set(L"id", Variant(L"1) OR (1=1"));
  EXPECT_THROW(s->update(), except::VariantException);
  EXPECT_THROW(s->erase(), except::VariantException);
  s->set(L"id", Variant());
  EXPECT_EQ(erreurDe([&] { s->update(); }).message, L"Site Piraté sans identifiant (id)");
  EXPECT_EQ(erreurDe([&] { s->erase(); }).message, L"Site Piraté sans identifiant (id)");
  EXPECT_EQ(valeur("SELECT string_agg(nom, '|' ORDER BY id) FROM base.site"), avant);
}

TEST_F(Sites, AnErasedSiteLeavesItsAddressFreeForTheFindOrInsert) {
  auto const s = siteExpediteur();
  std::string const adresse = toUtf8(s->get(L"idadresse").Chaine());
  s->erase();
  EXPECT_EQ(valeur("SELECT count(*) FROM base.site WHERE id = " + toUtf8(s->get(L"id").Chaine())), "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM base.adresse WHERE id = " + adresse), "1");
  auto const t = [&](wchar_t const* champ) { return s->get(champ).Chaine(); };
  int const libre = base::adresse::insertOrSelect(sgbd_, t(L"adresse_nom"), t(L"adresse_ligne1"), t(L"adresse_ligne2"),
                                                  t(L"adresse_ligne3"), t(L"adresse_codepostal"), t(L"adresse_ville"),
                                                  t(L"adresse_pays"), t(L"adresse_tag"));
  EXPECT_EQ(std::to_string(libre), adresse);
  EXPECT_TRUE(ihm::siteexpediteur::Liste(sgbd_).empty());
}

}  // namespace
}  // namespace zyl::quirel::test
