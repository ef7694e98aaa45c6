// The customer import on a fresh multi-carrier database: each row a
// customer with its "Siège" default site, the city check that rejects, the
// column defaults, short rows and missing columns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Import.h"
#include "zyl/except.h"
#include "zyl/quirel/ihm/client.h"
#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/JournalDeTest.h"

namespace zyl::quirel::test {
namespace {

using ihm::client;

class ImportClients : public BaseExpedition<ImportClients> {
 protected:
  void SetUp() override {
    BaseExpedition<ImportClients>::SetUp();
    utils::ListeVilles::reinitialisePourTest();
    ecritVilles({"13002 MARSEILLE", "69003 LYON", "75011 PARIS", "95290 L-ISLE-ADAM"});
    execute("DELETE FROM ihm.client WHERE reference <> 'CLI001'");
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    BaseExpedition<ImportClients>::TearDown();
  }

  void importe(std::string const& colonnes, std::vector<std::string> const& lignes, observateur* obs = nullptr) {
    auto const vue = fichierCSV(dossier_, "client", colonnes, lignes);
    client::importe(sgbd_, vue.get(), importes_, echecs_, fluxEchecs_, obs);
  }
  // The customer of that reference: reference, name, then its default
  // site's name and address.
  static std::string client(std::string const& reference) {
    return valeur(
        "SELECT concat_ws('|', c.nom, s.nom, a.nom, a.ligne1, a.ligne2, a.codepostal, a.ville, a.pays, "
        "a.contact_telephone, a.contact_email) FROM ihm.client c JOIN ihm.site_client s ON s.id = c.idsiteclientdefaut"
        " JOIN ihm.adresse_site a ON a.id = s.idadresse WHERE c.reference = '" +
        reference + "'");
  }

  zyl::test::DossierTemporaire dossier_{"clients"};
  zyl::test::JournalDeTest journal_;
  int importes_ = 0;
  int echecs_ = 0;
  std::wostringstream fluxEchecs_;
};

TEST_F(ImportClients, EachRowIsACustomerWithItsDefaultSite) {
  std::string const nom50(50, 'N');
  importes_ = 5;
  echecs_ = 2;
  ObservateurDeTest obs;
  importe("reference;nom;codepostal;ville;ligne1;adresse_pays;telfixe;mail",
          {"C1;Épicerie \xC3\xA9t\xC3\xA9;75011;PARIS;1 RUE;fr;0102;a@b.example",
           "C2;" + nom50 + ";13002;MARSEILLE;2 RUE;fr;;",
           "C3;Inconnu;99999;NULLE-PART;3 RUE;fr;;",
           "C4;Cave \xE9t\xE9;95290;L'ISLE-ADAM;;fr;;"},
          &obs);
  EXPECT_EQ(importes_, 8);
  EXPECT_EQ(echecs_, 3);
  EXPECT_EQ(fluxEchecs_.str(), L"C3;Inconnu;99999;NULLE-PART;3 RUE;fr;;;\n");
  EXPECT_TRUE(journal_.contient(
      L"ERREUR Pas de correspondance trouvée pour la ville 99999 NULLE-PART, ce destinataire ne sera pas importé. : ?"));
  EXPECT_EQ(client("C1"), "Épicerie été|Siège|Épicerie été|1 RUE||75011|PARIS|fr|0102|a@b.example");
  // A 50-character name fits both the customer and its site's address.
  EXPECT_EQ(client("C2"), nom50 + "|Siège|" + nom50 + "|2 RUE||13002|MARSEILLE|fr||");
  // The city as the list corrects it; an empty first line stays empty.
  EXPECT_EQ(client("C4"), "Cave été|Siège|Cave été|||95290|L-ISLE-ADAM|fr||");
  // Every default site is the customer's one "Siège", and its address is
  // seen in base.adresse too.
  EXPECT_EQ(valeur("SELECT count(*) FROM ihm.client c JOIN ihm.site_client s ON s.id = c.idsiteclientdefaut"
                   " AND s.idclient = c.id AND s.nom = 'Siège' JOIN base.adresse a ON a.id = s.idadresse"
                   " WHERE c.reference IN ('C1', 'C2', 'C4')"),
            "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM ihm.site_client s JOIN ihm.client c ON c.id = s.idclient"
                   " WHERE c.reference IN ('C1', 'C2', 'C4')"),
            "3");
  EXPECT_EQ(obs.messages.size(), 4u);
  EXPECT_EQ(obs.messages[2], L"Import du destinataire 3 (référence C3)");
  EXPECT_EQ(obs.avancements, (std::vector<int>{0, 25, 50, 75}));
}

TEST_F(ImportClients, DefaultsOfTheOptionalColumns) {
  // No "ligne1": "."; a column "pays" is not read: "FR"; the postcode as
  // read even when the list corrects the pair.
  importe("reference;nom;codepostal;ville;pays", {"D1;Sans ligne;75011;PARIS;de", "D2;Corrigé;75012;PARIS;de"});
  EXPECT_EQ(client("D1"), "Sans ligne|Siège|Sans ligne|.||75011|PARIS|FR||");
  EXPECT_EQ(client("D2"), "Corrigé|Siège|Corrigé|.||75012|PARIS|FR||");
  EXPECT_EQ(importes_, 2);
}

// A short row (here the only one, so the copy spans its three cells) is
// rejected with its reason and the file goes on.
TEST_F(ImportClients, AShortRowIsRejectedWithItsReason) {
  importe("reference;nom;codepostal;ville", {"A;B;"});
  EXPECT_EQ(fluxEchecs_.str(), L"A;B;;\n");
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 3 colonnes au lieu de 4"));
  importe("reference;nom;codepostal;ville", {"E1;Un;75011;PARIS", "E2;Deux", "E3;Trois;69003;LYON"});
  EXPECT_EQ(importes_, 2);
  EXPECT_EQ(echecs_, 2);
  EXPECT_EQ(fluxEchecs_.str(), L"A;B;;\nE2;Deux;;;\n");
}

TEST_F(ImportClients, AMissingColumnRefusesTheFileBeforeAnyRow) {
  std::vector<std::pair<std::string, std::wstring>> const cas = {
      {"nom;codepostal;ville", L"Le champs obligatoire reference n'est pas présent"},
      {"reference;codepostal", L"Le champs obligatoire nom n'est pas présent"},
      {"reference;nom;ville", L"Le champs obligatoire codepostal n'est pas présent"},
      {"reference;nom;codepostal", L"Le champs obligatoire ville n'est pas présent"},
  };
  for (auto const& [colonnes, message] : cas) {
    Erreur const e = erreurDe([&] { importe(colonnes, {"A;B;C;D"}); });
    EXPECT_EQ(e.titre, L"Erreur à l'importation");
    EXPECT_EQ(e.message, message);
  }
  EXPECT_EQ(importes_ + echecs_, 0);
  EXPECT_TRUE(fluxEchecs_.str().empty());
  EXPECT_EQ(valeur("SELECT count(*) FROM ihm.client"), "1");
}

// A row longer than the header whose extra cells hold something is refused
// with its reason.
TEST_F(ImportClients, ARowTooLongIsRejected) {
  importe("reference;nom;codepostal;ville", {"L1;Un;75011;PARIS", "L2;De;ux;75011;PARIS", "L3;Trois;75011;PARIS;"});
  EXPECT_EQ(importes_, 2);
  EXPECT_EQ(echecs_, 1);
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne trop longue : 5 colonnes au lieu de 4"));
}

// A NUL or a bare TAB ends the name's cell, so "75011" would be the postal
// code and the cell of the postal code the city: the row is rejected with
// its reason and its line, with or without trailing ";"; its neighbours are
// stored.
TEST_F(ImportClients, ACutCellRejectsItsRow) {
  zyl::test::FichierCoupe const f = zyl::test::fichierCoupe(
      "Q1;Un;75011;PARIS",
      [](std::string const& n, zyl::test::CelluleCoupee const& c) { return "Z" + n + ";Un" + c.caractere + "75011;PARIS;" + c.fin; },
      "Q2;Deux;75011;PARIS");
  auto const vue = fichierCSV(dossier_, "client", "reference;nom;codepostal;ville", f.lignes);
  client::importe(sgbd_, vue.get(), importes_, echecs_, fluxEchecs_, nullptr);
  EXPECT_EQ(importes_, 2);
  EXPECT_EQ(echecs_, 4);
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',' ORDER BY reference) FROM ihm.client WHERE reference LIKE 'Q_' "
                   "OR reference LIKE 'Z_'"),
            "Q1,Q2");
  zyl::test::attendRejetsParLigne(journal_, vue->NomFichier(), f.motifs, 9);
}

}  // namespace
}  // namespace zyl::quirel::test
