// Instruction texts and their links to senders and consignee addresses:
// the statements as sent, then their effect on a fresh database.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/except.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/trisane/consigneexpediteurdestinataire.h"
#include "zyl/trisane/consignelivraison.h"

namespace zyl::test {
namespace {

using trisane::consigneexpediteurdestinataire;
using trisane::consignelivraison;
using Liens = consigneexpediteurdestinataire::Liens;

// An object of the list with these integer fields.
boost::shared_ptr<metier::Objet> objet(boost::shared_ptr<bd::Sgbd> const& base,
                                       std::vector<std::pair<std::wstring, int>> const& champs) {
  // Not new, with only the given integer fields set, so it can stand for a sender, an address or a
  // link in a Liens list.
  auto o = boost::make_shared<consigneexpediteurdestinataire>(base, false);
  for (auto const& [nom, valeur] : champs) o->set(nom, valeur);
  return o;
}

// True only when f throws MauvaisFormat naming the numero field and the entier type; no throw
// gives false, and other exceptions pass through.
bool refuseNumero(std::function<void()> const& f) {
  try {
    f();
  } catch (except::MauvaisFormat const& e) {
    return e.getChamp() == L"numero" && e.getType() == L"entier";
  }
  return false;
}

TEST(ConsignesEnregistre, ListesFiltreesEtNumeroEntier) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // With no filter the expected text keeps two spaces before ORDER BY.
  consignelivraison::Liste(base, L"", L"", false);
  // " 7 " becomes numero = 7, and the quote of l'étage is doubled in the literal.
  consignelivraison::Liste(base, L" 7 ", L"l'étage", true);
  // The count is read from its own query.
  base->repondeur([](std::wstring const& sql) -> boost::shared_ptr<bd::Vue> {
    // Queries other than the count get an empty view, so the loaded lists are empty.
    if (sql.find(L"COUNT(*)") == std::wstring::npos) return boost::make_shared<VueMemoire>(std::vector<std::wstring>{}, std::vector<VueMemoire::Ligne>{});
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"nbconsignes"}, std::vector<VueMemoire::Ligne>{{Variant(42)}});
  });
  // Starts at 99 to show that each call overwrites it.
  unsigned long long total = 99;
  // Limit 0 with offset 40 writes neither LIMIT nor OFFSET, and no sort keys means no ORDER BY.
  consigneexpediteurdestinataire::Liste(base, -1, L"", L"", L"", L"", L"", consigneexpediteurdestinataire::DeposeIndifferente,
                                        total, 0, 40, {});
  // Sender 12, name, postal code prefix and depose allowed, 20 rows after 40, sorted by numero.
  consigneexpediteurdestinataire::Liste(base, 12, L"dup", L"", L"69", L"", L"", consigneexpediteurdestinataire::DeposeAutorisee,
                                        total, 20, 40, {{L"numero", metier::tri::Croissant}});
  // Sender 0 is a real filter, unlike -1; the out-of-range depose value 5 gives NOT
  // autorisationdepose, and offset 0 leaves LIMIT 5 alone.
  consigneexpediteurdestinataire::Liste(base, 0, L"", L"", L"", L"-3", L"", static_cast<consigneexpediteurdestinataire::FiltreAutorisationDepose>(5),
                                        total, 5, 0, {});
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM consignelivraison  ORDER BY numero ASC;",
                L"SELECT * FROM consignelivraison \nWHERE numero = 7\nAND description ILIKE '%l''étage%' ORDER BY numero DESC;",
                L"SELECT COUNT(*) AS nbconsignes FROM vueconsignelivraison ;",
                L"SELECT * FROM vueconsignelivraison ;",
                L"SELECT COUNT(*) AS nbconsignes FROM vueconsignelivraison \nWHERE (idexpediteur = 12 OR idexpediteur IS NULL)"
                L"\nAND destinataire_nom ILIKE '%dup%'\nAND destinataire_codepostal LIKE '69%'\nAND autorisationdepose;",
                L"SELECT * FROM vueconsignelivraison \nWHERE (idexpediteur = 12 OR idexpediteur IS NULL)"
                L"\nAND destinataire_nom ILIKE '%dup%'\nAND destinataire_codepostal LIKE '69%'\nAND autorisationdepose"
                L"\nORDER BY numero ASC LIMIT 20 OFFSET 40;",
                L"SELECT COUNT(*) AS nbconsignes FROM vueconsignelivraison \nWHERE (idexpediteur = 0 OR idexpediteur IS NULL)"
                L"\nAND numero = -3\nAND NOT autorisationdepose;",
                L"SELECT * FROM vueconsignelivraison \nWHERE (idexpediteur = 0 OR idexpediteur IS NULL)"
                L"\nAND numero = -3\nAND NOT autorisationdepose LIMIT 5;",
            }));
  // Every count answered 42, the value of the last call.
  EXPECT_EQ(total, 42u);

  // A number filter that is not a whole number is refused before anything is sent.
  base->oublie();
  // Trailing SQL after the number, a decimal, a blank and a bracketed tail: each is refused by
  // sql::numero.
  for (std::wstring const filtre : {L"7 OR 1=1", L"7.5", L" ", L"1) OR (1=1"}) {
    SCOPED_TRACE(std::string(filtre.begin(), filtre.end()));
    EXPECT_TRUE(refuseNumero([&] { consignelivraison::Liste(base, filtre, L"", false); }));
    EXPECT_TRUE(refuseNumero([&] {
      consigneexpediteurdestinataire::Liste(base, -1, L"", L"", L"", filtre, L"",
                                            consigneexpediteurdestinataire::DeposeIndifferente, total, 0, 0, {});
    }));
  }
  EXPECT_TRUE(base->journal().empty());
}

TEST(ConsignesEnregistre, EcrituresDesLiens) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // Nothing at all for an empty selection, not even the text's lookup.
  consigneexpediteurdestinataire::ModifieConsigne({}, L"Sonner", true);
  consigneexpediteurdestinataire::ModifieAutorisationDepose({}, true);
  consigneexpediteurdestinataire::ModifieCle({}, true);
  consigneexpediteurdestinataire::eraseListe(base, {});
  consignelivraison::eraseListe(base, {});
  EXPECT_TRUE(base->journal().empty());

  // New link whose only field is the text key 7, used as the model for the bulk inserts.
  consigneexpediteurdestinataire modele(base, true);
  modele.set(L"idconsignelivraison", 7);
  Liens const expediteurs{objet(base, {{L"id", 12}}), objet(base, {{L"id", 15}})};
  Liens const adresses{objet(base, {{L"id", 301}}), objet(base, {{L"id", 302}})};
  // Two senders by two addresses, depose on, key off.
  modele.insert(expediteurs, adresses, true, false, false);
  // tousExpediteurs makes the sender array {NULL} though two senders are passed.
  modele.insert(expediteurs, adresses, false, true, true);
  // Empty lists still call the procedure, with '{}' arrays.
  modele.insert({}, {}, false, false, false);
  // Unset idexpediteur and idadresse go out as 0 and unset flags as 'f'.
  EXPECT_EQ(modele.insert(), 0);

  // Each link carries its key in idconsigneexpediteurdestinataire and its address in idadresse:
  // the bulk writers read the key, ModifieConsigne by address reads the first idadresse.
  Liens const liens{objet(base, {{L"idconsigneexpediteurdestinataire", 4}, {L"idadresse", 301}}),
                    objet(base, {{L"idconsigneexpediteurdestinataire", 9}, {L"idadresse", 302}})};
  consigneexpediteurdestinataire::ModifieAutorisationDepose(liens, true);
  consigneexpediteurdestinataire::ModifieCle(liens, false);
  consigneexpediteurdestinataire::eraseListe(base, liens);
  // Every query answers id 3, so consignelivraison::id finds the text and inserts nothing.
  base->repondeur([](std::wstring const&) -> boost::shared_ptr<bd::Vue> {
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"id"}, std::vector<VueMemoire::Ligne>{{Variant(3)}});
  });
  // The % and _ of the text are escaped in the lookup pattern.
  consigneexpediteurdestinataire::ModifieConsigne(liens, L"100%_sûr", false);
  // By address, only the first link's idadresse 301 appears in the update.
  consigneexpediteurdestinataire::ModifieConsigne(liens, L"Sonner", true);
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"CALL insere_consigneexpediteurdestinataire('{12, 15}'::INTEGER[] , '{301, 302}', 7, 't', 'f');\n",
                L"CALL insere_consigneexpediteurdestinataire('{NULL}'::INTEGER[] , '{301, 302}', 7, 'f', 't');\n",
                L"CALL insere_consigneexpediteurdestinataire('{}'::INTEGER[] , '{}', 7, 'f', 'f');\n",
                L"INSERT INTO consigneexpediteurdestinataire(idconsignelivraison, idexpediteur, idadresse, "
                L"autorisationdepose, cle) VALUES(7, 0, 0, 'f', 'f');\n",
                L"UPDATE consigneexpediteurdestinataire SET autorisationdepose = 't' WHERE id IN (4, 9);",
                L"UPDATE consigneexpediteurdestinataire SET cle = 'f' WHERE id IN (4, 9);",
                L"DELETE FROM consigneexpediteurdestinataire WHERE id IN (4, 9);",
                L"SELECT id FROM consignelivraison WHERE description ILIKE '100\\%\\_sûr';",
                L"UPDATE consigneexpediteurdestinataire SET idconsignelivraison = 3 WHERE id IN (4, 9) "
                L"AND (idconsignelivraison <> 3 OR idconsignelivraison IS NULL);\n",
                L"SELECT id FROM consignelivraison WHERE description ILIKE 'Sonner';",
                L"UPDATE consigneexpediteurdestinataire SET idconsignelivraison = 3 WHERE idadresse = 301 "
                L"AND (idconsignelivraison <> 3 OR idconsignelivraison IS NULL);\n",
            }));
}

// An id that is not wholly a number throws VariantException from erase and from eraseListe, and
// nothing reaches the connection.
TEST(ConsignesEnregistre, IdentifiantsQuiNeSontPasDesNombres) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  auto o = boost::make_shared<consignelivraison>(base, false);
  o->set(L"id", L"4) OR (1=1");
  EXPECT_THROW(o->erase(), except::VariantException);
  EXPECT_THROW(consignelivraison::eraseListe(base, {o}), except::VariantException);
  EXPECT_TRUE(base->journal().empty());
}

class Consignes : public AvecDepot<Consignes> {
 protected:
  // Inserts an address whose reference and name are both nom and returns its key; the text goes
  // into the SQL as given.
  static int adresse(std::string const& nom, std::string const& ville = "LYON", std::string const& cp = "69001") {
    return std::stoi(valeur("INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays) VALUES ('" +
                            nom + "', '" + nom + "', '1 RUE', '" + cp + "', '" + ville + "', 'fr') RETURNING id"));
  }
  // The description goes in as given, so callers double their own quotes, as in l''étage.
  static int texte(std::string const& description) {
    return std::stoi(valeur("INSERT INTO consignelivraison (description) VALUES ('" + description + "') RETURNING id"));
  }
  // An object whose id field is the key, for the sender and address lists of insert.
  boost::shared_ptr<metier::Objet> avecId(int id) { return objet(sgbd_, {{L"id", id}}); }
};

TEST_F(Consignes, TexteTrouveEntierSansEgardALaCasse) {
  int const sonner = texte("Sonner deux fois");
  int const cinquante = texte("50% à l''étage");
  int const autre = texte("50X à l''étage");
  // The whole text in another case finds the stored row.
  EXPECT_EQ(consignelivraison::id(sgbd_, L"SONNER deux FOIS"), sonner);
  // The % of one stored text does not act as a wildcard, so two texts that differ only there keep
  // their own keys.
  EXPECT_EQ(consignelivraison::id(sgbd_, L"50X à l'étage"), autre);
  EXPECT_EQ(consignelivraison::id(sgbd_, L"50% à l'étage"), cinquante);
  // Three lookups, no new row.
  EXPECT_EQ(compte("SELECT count(*) FROM consignelivraison"), 3);
  // A trailing blank, or a wildcard that would match the others, is another text.
  int const blanc = consignelivraison::id(sgbd_, L"Sonner deux fois ");
  // _ is literal, so 50_ matches neither 50X nor 50% and a new row is inserted.
  int const joker = consignelivraison::id(sgbd_, L"50_ à l'étage");
  EXPECT_NE(blanc, sonner);
  // The appended | shows the trailing blank was stored.
  EXPECT_EQ(valeur("SELECT description || '|' FROM consignelivraison WHERE id = " + std::to_string(blanc)),
            "Sonner deux fois |");
  EXPECT_EQ(valeur("SELECT description FROM consignelivraison WHERE id = " + std::to_string(joker)), "50_ à l'étage");
  // The new text is then found in upper case too.
  EXPECT_EQ(consignelivraison::id(sgbd_, L"50_ À L'ÉTAGE"), joker);
  // Two new rows: one from the blank, one from the _.
  EXPECT_EQ(compte("SELECT count(*) FROM consignelivraison"), 5);
}

TEST_F(Consignes, CatalogueDesTextes) {
  consignelivraison nouveau(sgbd_, true);
  nouveau.set(L"description", L"Appeler l'accueil");
  // insert returns the new key, checked after the update below.
  int const id = nouveau.insert();
  // Differs from the inserted text only by case, so both match the L'ACCUEIL filter.
  texte("appeler l''accueil");
  for (int i = 0; i < 5; ++i) texte("Texte " + std::to_string(i));
  // numero is filled by the database; its text is fed back below as the filter.
  std::string const numero = valeur("SELECT numero FROM consignelivraison WHERE description = 'Texte 3'");
  int const stockes = compte("SELECT count(*) FROM consignelivraison");

  auto const tous = consignelivraison::Liste(sgbd_);
  ASSERT_EQ(tous.size(), static_cast<std::size_t>(stockes));
  // Numbers strictly increase along the list.
  for (std::size_t i = 1; i < tous.size(); ++i)
    EXPECT_LT(tous[i - 1]->get(L"numero").Entier(), tous[i]->get(L"numero").Entier());
  // The number filter finds that number, and that one only.
  auto const trouve = consignelivraison::Liste(sgbd_, versWide(numero), L"", false);
  ASSERT_EQ(trouve.size(), 1u);
  EXPECT_EQ(trouve.front()->Label(), L"Texte 3");
  auto const accueil = consignelivraison::Liste(sgbd_, L"", L"L'ACCUEIL", true);
  ASSERT_EQ(accueil.size(), 2u);
  // Descending order, so accueil[1] holds the smaller numero.
  EXPECT_GT(accueil[0]->get(L"numero").Entier(), accueil[1]->get(L"numero").Entier());
  EXPECT_EQ(consignelivraison::ListeDistinct(sgbd_).size(),
            static_cast<std::size_t>(compte("SELECT count(DISTINCT description) FROM consignelivraison")));

  // accueil[1] is the row inserted through nouveau, as the check on id below shows.
  auto const premier = accueil[1];
  premier->set(L"description", L"Appeler l'accueil au 12");
  premier->update();
  EXPECT_EQ(valeur("SELECT description FROM consignelivraison WHERE id = " + std::to_string(id)),
            "Appeler l'accueil au 12");
  premier->erase();
  // With premier, three rows go: both accueil texts and Texte 3.
  consignelivraison::eraseListe(sgbd_, {accueil[0], trouve[0]});
  EXPECT_EQ(compte("SELECT count(*) FROM consignelivraison"), stockes - 3);
  EXPECT_EQ(compte("SELECT count(*) FROM consignelivraison WHERE description ILIKE '%accueil%' OR description = 'Texte 3'"), 0);
}

TEST_F(Consignes, LiensEnMasseParExpediteurEtAdresse) {
  int const e1 = creeExpediteur(sgbd_, L"CONS1", L"Alpha");
  int const e2 = creeExpediteur(sgbd_, L"CONS2", L"Beta");
  int const a1 = adresse("DUPONT", "LYON", "69003");
  int const a2 = adresse("DURAND", "VILLEURBANNE", "69100");
  int const a3 = adresse("MARTIN", "PARIS", "75069");
  int const sonner = texte("Sonner");

  consigneexpediteurdestinataire modele(sgbd_, true);
  modele.set(L"idconsignelivraison", sonner);
  // Two senders by two addresses give four links, one per pair, all with depose on and key off.
  modele.insert({avecId(e1), avecId(e2)}, {avecId(a1), avecId(a2)}, true, false, false);
  EXPECT_EQ(valeur("SELECT string_agg(idexpediteur || '-' || idadresse, ',' ORDER BY idexpediteur, idadresse) "
                   "FROM consigneexpediteurdestinataire WHERE idconsignelivraison = " + std::to_string(sonner)),
            std::to_string(e1) + "-" + std::to_string(a1) + "," + std::to_string(e1) + "-" + std::to_string(a2) + "," +
                std::to_string(e2) + "-" + std::to_string(a1) + "," + std::to_string(e2) + "-" + std::to_string(a2));
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire WHERE autorisationdepose AND NOT cle"), 4);
  // Every sender: one link per address with a null sender, whatever senders are given.
  modele.insert({avecId(e1)}, {avecId(a2), avecId(a3)}, false, true, true);
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire WHERE idexpediteur IS NULL AND cle"), 2);

  // The filtered list of sender e2 keeps the links for every sender; the total counts every page.
  unsigned long long total = 0;
  // Sender e2 sees its own two links and the two null-sender links, 4 in all; sorted by name then
  // sender, a page of 2 after 1 row skips DUPONT and starts at DURAND.
  auto const page = consigneexpediteurdestinataire::Liste(
      sgbd_, e2, L"", L"", L"", L"", L"", consigneexpediteurdestinataire::DeposeIndifferente, total, 2, 1,
      {{L"destinataire_nom", metier::tri::Croissant}, {L"idexpediteur", metier::tri::Croissant}});
  EXPECT_EQ(total, 4u);
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0]->get(L"destinataire_nom").Chaine(), L"DURAND");
  // The view's id is the link key.
  EXPECT_EQ(page[0]->Label(), page[0]->get(L"idconsigneexpediteurdestinataire").Chaine());
  // Town containing villeur, postal code from 691, text containing SON, depose off: only the
  // null-sender link to DURAND passes.
  auto const villes = consigneexpediteurdestinataire::Liste(
      sgbd_, -1, L"", L"villeur", L"691", L"", L"SON", consigneexpediteurdestinataire::DeposeNonAutorisee, total, 0,
      0, {});
  EXPECT_EQ(total, 1u);
  ASSERT_EQ(villes.size(), 1u);
  EXPECT_FALSE(villes[0]->get(L"idexpediteur").DonneesPresentes());

  // A new text by address reaches every sender's link to that address, and only those.
  Liens const deA1{consigneexpediteurdestinataire::Liste(sgbd_, e1, L"DUPONT", L"", L"", L"", L"",
                                                          consigneexpediteurdestinataire::DeposeIndifferente, total,
                                                          0, 0, {})
                       .front()};
  // Both senders' links to a1 get the new text, which is added to the catalogue.
  consigneexpediteurdestinataire::ModifieConsigne(deA1, L"Laisser au gardien", true);
  std::string const gardien = valeur("SELECT id FROM consignelivraison WHERE description = 'Laisser au gardien'");
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire WHERE idconsignelivraison = " + gardien), 2);
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire WHERE idadresse = " + std::to_string(a1) +
                   " AND idconsignelivraison <> " + gardien),
            0);

  // 4 pair links plus 2 null-sender links.
  auto tous = consigneexpediteurdestinataire::Liste(sgbd_);
  ASSERT_EQ(tous.size(), 6u);
  Liens const deux{tous[0], tous[1]};
  consigneexpediteurdestinataire::ModifieCle(deux, true);
  consigneexpediteurdestinataire::ModifieAutorisationDepose(deux, false);
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire WHERE cle AND NOT autorisationdepose AND id IN (" +
                   toUtf8(tous[0]->Label()) + ", " + toUtf8(tous[1]->Label()) + ")"),
            2);
  // The upper-case text reuses the stored one instead of adding a row.
  consigneexpediteurdestinataire::ModifieConsigne(deux, L"LAISSER AU GARDIEN", false);
  EXPECT_EQ(compte("SELECT count(*) FROM consignelivraison WHERE description ILIKE 'laisser au gardien'"), 1);
  // 6 links less the 2 erased.
  consigneexpediteurdestinataire::eraseListe(sgbd_, deux);
  EXPECT_EQ(compte("SELECT count(*) FROM consigneexpediteurdestinataire"), 4);

  // One link written from its fields.
  consigneexpediteurdestinataire seul(sgbd_, true);
  seul.set(L"idconsignelivraison", sonner);
  seul.set(L"idexpediteur", e1);
  seul.set(L"idadresse", a3);
  seul.set(L"cle", true);
  // autorisationdepose is unset, so it is written as false; insert returns 0.
  EXPECT_EQ(seul.insert(), 0);
  EXPECT_EQ(valeur("SELECT cle::text || autorisationdepose::text FROM consigneexpediteurdestinataire "
                   "WHERE idexpediteur = " + std::to_string(e1) + " AND idadresse = " + std::to_string(a3)),
            "truefalse");
}

}  // namespace
}  // namespace zyl::test
