// The consignees found on the notes of senders: the pickup flow's shipping
// address, the delivery address otherwise, one object per address.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/trisane/destinataire.h"

namespace zyl::test {
namespace {

using trisane::destinataire;

TEST(DestinataireEnregistre, RequeteEtEcrituresMuettes) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  destinataire::Liste(base, {});
  destinataire::Liste(base, {12, 40});
  std::wstring const debut =
      L"SELECT DISTINCT dest.*, dest.id AS id FROM lv JOIN fluxstatique ON lv.idflux = fluxstatique.id"
      L" JOIN adressestatique dest ON CASE WHEN fluxstatique.libelle = 'Enlèvement'"
      L" THEN lv.idadresseexpedition ELSE lv.idadressedestination END = dest.id ";
  EXPECT_EQ(base->journal(), (std::vector<std::wstring>{debut + L" ORDER BY nom ASC",
                                                        debut + L" WHERE lv.idexpediteur IN (12, 40) ORDER BY nom ASC"}));
  base->oublie();
  destinataire d(base, false);
  d.set(L"nom", L"Garage Central");
  d.set(L"ville", L"Lyon");
  EXPECT_EQ(d.Label(), L"Garage Central, Lyon");
  EXPECT_EQ(d.NomType(), L"");
  EXPECT_EQ(d.insert(), 0);
  d.update();
  d.erase();
  EXPECT_TRUE(base->journal().empty());
}

class Destinataires : public AvecDepot<Destinataires> {
 protected:
  static std::string adresse(std::string const& nom) {
    return valeur("INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays) VALUES ('" + nom +
                  "', '" + nom + "', '1 RUE', '69001', 'LYON', 'fr') RETURNING id");
  }
  static std::string flux(std::string const& libelle) {
    return valeur("INSERT INTO fluxstatique (libelle, impression) VALUES ('" + libelle +
                  "', 'Dépôt') ON CONFLICT (libelle, impression) DO UPDATE SET libelle = EXCLUDED.libelle RETURNING id");
  }
  static void note(int expediteur, std::string const& flux, std::string const& expedition,
                   std::string const& destination) {
    execute("INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, datecloture) VALUES (" +
            std::to_string(expediteur) + ", " + expedition + ", " + destination + ", " + flux + ", now())");
  }
  static std::wstring noms(std::vector<boost::shared_ptr<destinataire>> const& liste) {
    std::wstring resultat;
    for (auto const& d : liste) resultat += (resultat.empty() ? L"" : L"|") + d->get(L"nom").Chaine();
    return resultat;
  }
};

TEST_F(Destinataires, AdresseDuFluxEtUneLigneParAdresse) {
  int const e1 = creeExpediteur(sgbd_, L"DEST1", L"Un");
  int const e2 = creeExpediteur(sgbd_, L"DEST2", L"Deux");
  int const sansNote = creeExpediteur(sgbd_, L"DEST3", L"Trois");
  std::string const enlevement = flux("Enlèvement");
  std::string const enlevementSansAccent = flux("Enlevement");
  std::string const messagerie = flux("Messagerie");
  std::string const depot = adresse("DEPOT"), client = adresse("CLIENT"), usine = adresse("USINE"),
                    bureau = adresse("BUREAU"), quai = adresse("QUAI");
  note(e1, messagerie, depot, client);
  note(e1, messagerie, depot, client);
  note(e1, enlevement, usine, depot);
  note(e2, enlevementSansAccent, bureau, quai);

  EXPECT_EQ(noms(destinataire::Liste(sgbd_, {e1})), L"CLIENT|USINE");
  EXPECT_EQ(noms(destinataire::Liste(sgbd_, {})), L"CLIENT|QUAI|USINE");
  EXPECT_EQ(noms(destinataire::Liste(sgbd_, {e1, e2})), L"CLIENT|QUAI|USINE");
  EXPECT_TRUE(destinataire::Liste(sgbd_, {sansNote}).empty());
  auto const liste = destinataire::Liste(sgbd_, {e1});
  EXPECT_EQ(liste.front()->get(L"id").Chaine(), versWide(client));
  EXPECT_EQ(liste.front()->Label(), L"CLIENT, LYON");
}

}  // namespace
}  // namespace zyl::test
