// What two import files create at once: two shipper parcel imports (solmek's,
// the demo sender's), or one and a depot parcel import (kaldun's), each in
// its file's transaction on a workstation of its own, whose rows insert the
// same new frozen addresses or flows, and the false positive: files whose
// addresses all exist never wait for each other.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Attentes.h"
#include "zyl/bavrin/conteneur.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/PostesEnsemble.h"

namespace zyl::test {
namespace {

enum class Programme { Solmek, Kaldun };

// A parcel of 1 kg to a consignee in that street (1 RUE), 75011 PARIS, on a
// flow printed at the depot, carriage paid unless portdu: a shipper's row
// and a depot's row of the same consignee and flow make the same frozen
// address and flow.
struct Colis {
  std::string destinataire, numero;
  std::string flux = "CREATIONS";
  bool portdu = false;
  std::string rue = "1 RUE";
};

// The rows imported as the program does (the depot's from its sender
// DEPOT-CREATIONS), in a transaction of their own on that connection,
// committed: how many were stored, or -1 when one was rejected.
int importe(Programme programme, boost::shared_ptr<bd::Sgbd> const& sgbd, DossierTemporaire const& dossier,
            std::vector<Colis> const& colis, observateur* obs = nullptr) {
  bool const expediteur = programme == Programme::Solmek;
  std::vector<std::string> lignes;
  for (Colis const& c : colis) {
    std::string const adresse = c.destinataire + ";" + c.rue + ";75011;PARIS;1;" + c.numero + ";" + c.flux;
    lignes.push_back(expediteur ? adresse + ";Dépôt;" + (c.portdu ? "1" : "0")
                                : "DEPOT-CREATIONS;Dépôt d'essai;" + adresse);
  }
  std::string const colonnes = "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;"
                               "poids;numero;flux";
  auto const vue = expediteur ? fichierCSV(dossier, "conteneur", colonnes + ";fluximpression;portdu", lignes)
                              : fichierCSV(dossier, "conteneur", "expediteur_reference;expediteur_nom;" + colonnes,
                                           lignes);
  int stockees = 0, rejetees = 0;
  std::wostringstream acceptes, rejetes;
  sgbd->BeginTransaction();
  try {
    if (expediteur) {
      bavrin::conteneur::importe(sgbd, vue.get(), stockees, rejetees, acceptes, rejetes, obs);
    } else {
      dossan::conteneur::importe(sgbd, vue.get(), stockees, rejetees, acceptes, rejetes, obs);
    }
  } catch (...) {
    // Ended here, or the other workstation could wait for it for ever.
    sgbd->Rollback();
    throw;
  }
  sgbd->Commit();
  return rejetees == 0 ? stockees : -1;
}

char const* nom(Programme programme) { return programme == Programme::Solmek ? "solmek" : "kaldun"; }

class Creations : public AvecChargeur<Creations> {
 protected:
  void SetUp() override {
    AvecChargeur::SetUp();
    // Both imports check the city on the list of the country.
    chargeVilles({"75011 PARIS"});
    enLot_ = importcsv::envoiEnLot();
    // The sender's and the depot sender's shipping addresses, the flow and
    // the consignees the files share, made before: only what a case crosses
    // is new.
    for (Programme const p : {Programme::Solmek, Programme::Kaldun}) {
      ASSERT_EQ(importe(p, sgbd_, dossier_, {{"EXISTANT", std::string("AVANT-") + nom(p)}}), 1);
    }
  }
  void TearDown() override {
    importcsv::changeEnvoiEnLot(enLot_);
    utils::ListeVilles::reinitialisePourTest();
    AvecChargeur::TearDown();
  }

  // A connection of its own, whose run knows no address nor flow yet: each
  // row that meets a new one goes alone, and a barrier after the first row
  // comes before the second.
  static boost::shared_ptr<bd::Sgbd> poste(wchar_t const* nomPoste) {
    auto sgbd = creePostgres(base(), nomPoste);
    sgbd->Connecte(std::wstring(L"bavrin_test ") + nomPoste);
    return sgbd;
  }

  // How many rows hold these parcel numbers.
  static std::string stockes(std::vector<std::string> const& numeros) {
    std::string liste;
    for (std::string const& n : numeros) liste += (liste.empty() ? "'" : ", '") + n + "'";
    return valeur("SELECT count(*) FROM conteneur WHERE numero IN (" + liste + ")");
  }

  DossierTemporaire dossier_{"creations"};
  bool enLot_ = true;
};

// Two files whose rows make the same two new consignees' frozen addresses,
// the same two new streets of an existing consignee (same reference and
// name), or the same two new flows, in opposite orders: the second file,
// started on another workstation once the first stored its first row,
// waits for the first before its own first row; no deadlock, every row
// stored once, each address or flow made once. Two shipper files, and a
// shipper file and a depot file either way round, in batches and row by
// row. The fault guarded: the shipper import inserted what a row met as it
// met it, held to the commit (then, a new street of a consignee it knew),
// so that the first file held the first and waited for the second file's
// uncommitted second, the second file the reverse: "deadlock detected", the
// row run again and again, then the file rolled back.
TEST_F(Creations, FilesMakingTheSameNewAddressesOrFlowsInOppositeOrdersQueue) {
  enum class Croise { Destinataires, Rues, Flux };
  struct Cas {
    Programme premier, second;
    Croise croise;
  };
  std::vector<Cas> const cas = {
      {Programme::Solmek, Programme::Solmek, Croise::Destinataires},
      {Programme::Solmek, Programme::Solmek, Croise::Rues},
      {Programme::Solmek, Programme::Solmek, Croise::Flux},
      {Programme::Solmek, Programme::Kaldun, Croise::Destinataires},
      {Programme::Kaldun, Programme::Solmek, Croise::Destinataires},
      {Programme::Solmek, Programme::Kaldun, Croise::Rues},
      {Programme::Kaldun, Programme::Solmek, Croise::Rues},
      {Programme::Solmek, Programme::Kaldun, Croise::Flux},
      {Programme::Kaldun, Programme::Solmek, Croise::Flux},
  };
  auto const nomCroise = [](Croise c) {
    return c == Croise::Flux ? ", flows" : c == Croise::Rues ? ", streets of a consignee" : ", consignees";
  };
  int n = 0;
  for (bool const enLot : {true, false}) {
    importcsv::changeEnvoiEnLot(enLot);
    for (Cas const& c : cas) {
      std::string const quoi = std::string(nom(c.premier)) + " then " + nom(c.second) + nomCroise(c.croise) +
                               (enLot ? ", in batches" : ", row by row");
      SCOPED_TRACE(quoi);
      std::string const prefixe = "CROISE " + std::to_string(++n) + " ";
      std::string const un = prefixe + "UN", deux = prefixe + "DEUX";
      // The crossing column takes the new names; the rest exists.
      auto const colis = [&](std::string const& croise, std::string const& numero) {
        Colis k{"EXISTANT", numero};
        (c.croise == Croise::Flux ? k.flux : c.croise == Croise::Rues ? k.rue : k.destinataire) = croise;
        return k;
      };
      std::vector<std::string> const numeros = {prefixe + "P1", prefixe + "P2", prefixe + "S1", prefixe + "S2"};
      JournalDeTest const journal;
      Connexion observatrice = base().connecte();
      std::unique_ptr<PostesEnsemble> autre;
      ApresLaPremiereLigne barriere([&] {
        autre = std::make_unique<PostesEnsemble>(1, [&](int, std::function<void()> const& depart) {
          auto const sgbd = poste(L"second");
          DossierTemporaire dossier("creations-second");
          depart();
          if (importe(c.second, sgbd, dossier, {colis(deux, numeros[2]), colis(un, numeros[3])}) != 2)
            throw std::runtime_error("the second file was not stored whole");
        });
        autre->lache();
        EXPECT_TRUE(attendent(observatrice, 1)) << "the second file never waited";
      });
      int stockees = -1;
      try {
        stockees = importe(c.premier, poste(L"premier"), dossier_, {colis(un, numeros[0]), colis(deux, numeros[1])},
                           &barriere);
      } catch (except::ZYLException const& e) {
        ADD_FAILURE() << toUtf8(e.getMessage());
      }
      ASSERT_NE(autre, nullptr);
      EXPECT_EQ(autre->attend(), 0) << "the second file failed";
      EXPECT_EQ(stockees, 2);
      EXPECT_EQ(journal.brut().find("deadlock"), std::string::npos) << journal.brut();
      EXPECT_EQ(stockes(numeros), "4");
      std::string const faits = c.croise == Croise::Flux ? "SELECT count(*) FROM fluxstatique WHERE libelle"
                                : c.croise == Croise::Rues ? "SELECT count(*) FROM adressestatique WHERE ligne1"
                                                           : "SELECT count(*) FROM adressestatique WHERE nom";
      EXPECT_EQ(valeur(faits + " IN ('" + un + "', '" + deux + "')"), "2");
    }
  }
}

// The false positive of the locks a file takes before its first row: a
// file whose consignee, shipping address and flow all exist holds none of
// them, so another file of the same ones (here: the same consignee, onto
// another note, carriage forward) is stored whole while the first holds its
// transaction open after its first row; also a depot file, which locks the
// addresses it names whether they exist or not, and a shipper file after
// such a depot file.
TEST_F(Creations, FilesOfExistingAddressesAndFlowsDoNotWaitForEachOther) {
  struct Cas {
    Programme premier, second;
  };
  std::vector<Cas> const cas = {{Programme::Solmek, Programme::Solmek},
                                {Programme::Solmek, Programme::Kaldun},
                                {Programme::Kaldun, Programme::Solmek}};
  // The notes each file groups onto, open before.
  ASSERT_EQ(importe(Programme::Solmek, sgbd_, dossier_, {{"EXISTANT", "PORTDU", "CREATIONS", true}}), 1);
  int n = 0;
  for (bool const enLot : {true, false}) {
    importcsv::changeEnvoiEnLot(enLot);
    for (Cas const& c : cas) {
      SCOPED_TRACE(std::string(nom(c.premier)) + " then " + nom(c.second) +
                   (enLot ? ", in batches" : ", row by row"));
      std::string const prefixe = "EXISTANT " + std::to_string(++n) + " ";
      std::string const secondFait = "SELECT count(*) FROM conteneur WHERE numero = '" + prefixe + "S1'";
      ApresLaPremiereLigne barriere([&] {
        PostesEnsemble autre(1, [&](int, std::function<void()> const& depart) {
          auto const sgbd = poste(L"second");
          // It waits at most this long for a lock, then fails.
          sgbd->ExecSQL(L"SET lock_timeout = '10s'");
          DossierTemporaire dossier("creations-second");
          depart();
          if (importe(c.second, sgbd, dossier, {{"EXISTANT", prefixe + "S1", "CREATIONS", true}}) != 1)
            throw std::runtime_error("the second file was not stored whole");
        });
        // Stored while the first file's transaction is still open.
        EXPECT_EQ(autre.attend(), 0) << "the second file failed";
        EXPECT_EQ(valeur(secondFait), "1") << "the second file waited";
      });
      int const stockees = importe(c.premier, poste(L"premier"), dossier_,
                                   {{"EXISTANT", prefixe + "P1"}, {"EXISTANT", prefixe + "P2"}}, &barriere);
      EXPECT_EQ(stockees, 2);
    }
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM adressestatique WHERE nom = 'EXISTANT' AND ligne1 = '1 RUE'"), "1");
}

}  // namespace
}  // namespace zyl::test
