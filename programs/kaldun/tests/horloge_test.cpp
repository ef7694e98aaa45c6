// One clock for the times the suite writes: a kaldun pass run as a process
// and the closing of a note by the shipper library, with the machine and
// the database's sessions in different time zones, each way round. The
// reprint list of the shipper module and the closed batches show each one
// at one time, the machine's local time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zyl/bavrin/impressions.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Vue.h"
#include "zyl/datetime.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/Programme.h"
#include "zyltest/Horloge.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

std::string const ColonnesLv =
    "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;destinataire_nom;"
    "destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs;flux";

class UneHorloge : public AvecChargeur<UneHorloge> {
 protected:
  void SetUp() override {
    AvecChargeur::SetUp();
    ecritParams(racine_, base().nom());
    fs::create_directories(racine_.chemin() / "imports");
  }

  // The reprint list's rows of a flow: the time of each.
  std::vector<datetime> impressionsDuFlux(std::wstring const& flux) const {
    std::vector<datetime> dates;
    for (auto const& ligne : bavrin::impressions::ListeDernieres(sgbd_, 100)) {
      if (ligne->get(L"flux").Chaine() == flux) dates.push_back(ligne->get(L"date").DateTime());
    }
    return dates;
  }
  // The closing time of the batch of a note, read through the connection.
  datetime lotDe(std::wstring const& condition) const {
    boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(
        L"SELECT datecloture FROM lotcloture WHERE numerolot = (SELECT numerolot FROM lv WHERE " + condition + L")");
    if (vue->NombreLignes() != 1) return datetime::DateNulle();
    return vue->ValeurColonne(0).DateTime();
  }
  datetime dateDe(std::wstring const& sql) const {
    boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(sql);
    if (vue->NombreLignes() < 1) return datetime::DateNulle();
    return vue->ValeurColonne(0).DateTime();
  }

  DossierTemporaire racine_{"racine"};
  DossierTemporaire travail_{"travail"};
};

::testing::AssertionResult entre(datetime const& lue, datetime const& avant, datetime const& apres) {
  if (!(lue < avant) && !(apres < lue)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << toUtf8(lue.ToString()) << " read, the machine's clock said "
                                       << toUtf8(avant.ToString()) << " to " << toUtf8(apres.ToString());
}

TEST_F(UneHorloge, UnePasseDeKaldunEtUneClotureSeLisentALHeureDuPoste) {
  struct Cas {
    char const* poste;
    char const* serveur;
  } const cas[] = {{"UTC", "Europe/Paris"}, {"Europe/Paris", "UTC"}};
  int rang = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.poste);
    std::string const n = std::to_string(++rang);
    BaseDeTest::administre("ALTER DATABASE " + base().nom() + " SET timezone TO '" + c.serveur + "'");
    FuseauDeTest const fuseau(c.poste);
    // The program's own connection, made in the machine's zone.
    sgbd_->Deconnecte();
    sgbd_->Connecte(L"horloge_test");

    // A kaldun pass: one note without a closing date, closed when imported.
    std::string const fluxImport = "Import " + n;
    std::ofstream(racine_.chemin() / "imports" / "notes.csv", std::ios::binary)
        << enTeteZYL3("lv", ColonnesLv) << "EXP001;Démo Expéditions;1 RUE DE LA GARE;69007;LYON;MARTIN;1 RUE HAUTE;"
        << "13002;MARSEILLE;HOR" << n << ";HC" << n << "#2500#;" << fluxImport << "\r\n";
    datetime const avantPasse;
    ASSERT_EQ(zyl::test::execute(programme("kaldun"), {racine_.chemin().string()}, travail_.chemin()), 0);
    datetime const apresPasse;
    std::vector<datetime> const passe = impressionsDuFlux(toUtf16(fluxImport));
    ASSERT_EQ(passe.size(), 1u) << "the pass shows once";
    EXPECT_TRUE(entre(passe[0], avantPasse, apresPasse));
    EXPECT_EQ(lotDe(L"numero = 'HOR" + toUtf16(n) + L"'"), passe[0]);
    // Its tracking report, dated by the server, the same clock.
    EXPECT_TRUE(entre(dateDe(L"SELECT t.date FROM tracereport t JOIN lv ON lv.id = t.idlv WHERE lv.numero = 'HOR" +
                               toUtf16(n) + L"'"),
                      avantPasse, apresPasse));

    // A closing of the sender's open note.
    NoteDeTest note;
    note.flux = "Clôture " + n;
    note.dateCloturePrevue = "localtimestamp - interval '1 day'";
    int const id = creeNote(connexion(), note);
    datetime const avantCloture;
    bavrin::lv::cloture(bavrin::lv::Cherche(sgbd_, id));
    datetime const apresCloture;
    std::vector<datetime> const cloture = impressionsDuFlux(toUtf16(note.flux));
    ASSERT_EQ(cloture.size(), 1u);
    EXPECT_TRUE(entre(cloture[0], avantCloture, apresCloture));
    EXPECT_EQ(lotDe(L"id = " + std::to_wstring(id)), cloture[0]);
  }
  BaseDeTest::administre("ALTER DATABASE " + base().nom() + " RESET timezone");
}

}  // namespace
}  // namespace zyl::test
