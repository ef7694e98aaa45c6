// Who a clerk is told holds what a bounded work waited for: the sessions
// found holding it once the bound is past, named by what they are (an
// import of this sender's file, of the depot's, another workstation), and
// the false positives: an import that holds nothing of it is not named,
// and a work whose rows are free runs at once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Attentes.h"
#include "zyl/bavrin/adressestatique.h"
#include "zyl/bavrin/attente.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/dossan/conteneur.h"
#include "zyl/except.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ImportArrete.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/listevilles.h"

namespace zyl::test {
namespace {

std::wstring const ImportDeLExpediteur =
    L"Un import de fichier de cet expéditeur est en cours et retient des lettres de voiture que cette opération "
    L"attend : rien n'a été enregistré. Réessayez une fois l'import terminé.";
std::wstring const AutrePoste =
    L"Un autre poste retient des lettres de voiture que cette opération attend (son lien avec le serveur est "
    L"peut-être coupé) : rien n'a été enregistré. Réessayez dans quelques minutes.";

class AttenteBornee : public AvecChargeur<AttenteBornee> {
 protected:
  void SetUp() override {
    AvecChargeur::SetUp();
    // The imports check the city on the list of the country.
    chargeVilles({"75011 PARIS"});
    sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    AvecChargeur::TearDown();
  }

  // The clerk's message of the work run under the bound, empty when it ran
  // through.
  std::wstring borne(std::function<void()> const& travail) {
    try {
      bavrin::attente::borne(sgbd_, L"rien n'a été enregistré", travail);
      return L"";
    } catch (except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Attente dépassée");
      return e.getMessage();
    }
  }

  // An open note of the sender to that consignee, committed.
  static std::string note(std::string const& destinataire) {
    ImportArrete(base(), {destinataire}).termine();
    return valeur("SELECT max(id) FROM lv");
  }
};

// The work changes one note, inside the clerk's transaction or alone; the
// note is held by another workstation cut off while an import of the
// sender's file serves another consignee, by that import, by an import
// that begins once the work has, or by nobody while the import runs; and
// the work queued behind another session that waits for the note too (a
// closing, another clerk), whose turn the server names in its refusal of
// the first in the queue only.
// Before, the message was chosen before the wait by whether any import of
// the sender ran: the workstation was taken for the import, and an import
// begun after the start of the work for another workstation; and a work
// queued second was told that nobody could be found, or was given an
// import that held only new addresses.
TEST_F(AttenteBornee, TheClerkIsToldWhoHoldsTheNoteAtTheTimeOut) {
  std::string const tenue = note("CLIENT TENU");
  std::string const change = "UPDATE lv SET message = 'attendu' WHERE id = " + tenue;
  enum class Qui { Poste, Import, ImportApres, Personne };
  struct {
    char const* cas;
    Qui qui;
    bool enFile;  // another session waits for the note before the work
    std::wstring message;
  } const cas[] = {
      {"a workstation cut off, an import of another consignee under way", Qui::Poste, false, AutrePoste},
      {"an import of the sender's file grouping onto the note", Qui::Import, false, ImportDeLExpediteur},
      {"an import begun once the work has", Qui::ImportApres, false, ImportDeLExpediteur},
      {"nobody, an import of another consignee under way", Qui::Personne, false, L""},
      {"the import, the work queued behind another waiter", Qui::Import, true, ImportDeLExpediteur},
      {"a workstation cut off, the work queued behind another waiter", Qui::Poste, true, AutrePoste},
  };
  Connexion observatrice = base().connecte();
  for (bool const dansUneTransaction : {true, false}) {
    for (auto const& c : cas) {
      SCOPED_TRACE(std::string(c.cas) + (dansUneTransaction ? ", in the clerk's transaction" : ", alone"));
      execute("UPDATE lv SET message = NULL");
      // An import of the sender under way that holds nothing of the note.
      ImportArrete const ailleurs(base(), {"CLIENT AILLEURS"});
      std::optional<Connexion> poste;
      std::unique_ptr<ImportArrete> import;
      if (c.qui == Qui::Poste) {
        poste.emplace(base().connecte());
        poste->execute("BEGIN; SELECT 1 FROM lv WHERE id = " + tenue + " FOR UPDATE");
      } else if (c.qui == Qui::Import) {
        import = std::make_unique<ImportArrete>(base(), std::stoi(tenue), 1);
      }
      // The first in the queue waits until the holder lets go.
      std::thread premier;
      if (c.enFile) {
        premier = std::thread([&] {
          base().connecte().execute("SET lock_timeout = '120s'; SELECT 1 FROM lv WHERE id = " + tenue + " FOR UPDATE");
        });
        EXPECT_TRUE(attendent(observatrice, 1));
      }
      if (dansUneTransaction) sgbd_->BeginTransaction();
      std::wstring const message = borne([&] {
        if (c.qui == Qui::ImportApres) import = std::make_unique<ImportArrete>(base(), std::stoi(tenue), 1);
        sgbd_->ExecSQL(toUtf16(change));
      });
      if (dansUneTransaction) {
        if (message.empty()) {
          sgbd_->Commit();
        } else {
          sgbd_->Rollback();
        }
      }
      import.reset();
      poste.reset();
      if (premier.joinable()) premier.join();
      EXPECT_EQ(message, c.message);
      EXPECT_EQ(valeur("SELECT COALESCE(message, '') FROM lv WHERE id = " + tenue),
                c.message.empty() ? "attendu" : "")
          << "stored only when not refused";
      EXPECT_FALSE(sgbd_->EnTransaction());
      auto const borneSession = sgbd_->OpenSQL(L"SELECT current_setting('lock_timeout') AS b");
      borneSession->Premier();
      EXPECT_EQ(borneSession->ValeurColonne(L"b").Chaine(), L"0") << "the session's own bound back";
    }
  }
}

// A frozen address that a depot file (kaldun) is inserting, stopped before
// its commit, with the texts the clerk's work inserts: the work waits for
// it and the clerk reads that an import of the depot's file holds the
// addresses it waits for. Before, the clerk read that another workstation
// held notes. A workstation of another base on the same server, made from
// the same template, inserting the same address at the same time holds the
// same table oid and the same lock keys there, and is not named: before, it
// was, as another workstation whose link may be cut.
TEST_F(AttenteBornee, ADepotFileHoldingAnAddressIsNamed) {
  DossierTemporaire dossier("kaldun");
  auto const importe = [&](boost::shared_ptr<bd::Sgbd> const& kaldun, std::string const& destinataire) {
    auto const vue = fichierCSV(dossier, "conteneur",
                                "expediteur_reference;expediteur_nom;destinataire_nom;destinataire_ligne1;"
                                "destinataire_codepostal;destinataire_ville;poids;numero;flux",
                                {"DEPOT-ATTENTE;Dépôt d'essai;" + destinataire + ";1 RUE;75011;PARIS;1;" +
                                 destinataire + ";ATTENTE"});
    int stockees = 0, rejetees = 0;
    std::wostringstream acceptes, rejetes;
    dossan::conteneur::importe(kaldun, vue.get(), stockees, rejetees, acceptes, rejetes, nullptr);
    ASSERT_EQ(rejetees, 0) << toUtf8(rejetes.str());
  };
  // kaldun's session, named as the program names it.
  auto kaldun = creePostgres(base(), L"kaldun");
  kaldun->Connecte(L"Kaldun 3.0.0.1");
  kaldun->BeginTransaction();
  importe(kaldun, "MODELE");
  kaldun->Commit();
  // The frozen address the file makes of a consignee: the model's texts
  // under the held consignee's name.
  Lignes const modele = connexion().execute(
      "SELECT reference, 'TENU', ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle "
      "FROM adressestatique WHERE nom = 'MODELE'");
  ASSERT_EQ(modele.size(), 1u);
  std::vector<std::wstring> textes;
  for (auto const& cellule : modele.front()) textes.push_back(sgbd_->EchappeChaine(toUtf16(cellule.value_or(""))));
  ASSERT_EQ(textes.size(), 12u);
  BaseDeTest voisine("AttenteBaseVoisine");
  auto poste = creePostgres(voisine, L"poste voisin");
  poste->Connecte(L"Pintral 3.0.0.1");
  poste->BeginTransaction();
  importe(poste, "TENU");
  kaldun->BeginTransaction();
  importe(kaldun, "TENU");
  for (bool const dansUneTransaction : {true, false}) {
    SCOPED_TRACE(dansUneTransaction ? "in the clerk's transaction" : "alone");
    if (dansUneTransaction) sgbd_->BeginTransaction();
    std::wstring const message = borne([&] {
      bavrin::adressestatique::id(sgbd_, textes[0], textes[1], textes[2], textes[3], textes[4], textes[5],
                                  textes[6], textes[7], textes[8], textes[9], textes[10], textes[11]);
    });
    if (dansUneTransaction) sgbd_->Rollback();
    EXPECT_EQ(message,
              L"Un import de fichier du dépôt est en cours et retient des adresses que cette opération attend : "
              L"rien n'a été enregistré. Réessayez une fois l'import terminé.");
  }
  kaldun->Commit();
  poste->Rollback();
  std::wstring const message = borne([&] {
    bavrin::adressestatique::id(sgbd_, textes[0], textes[1], textes[2], textes[3], textes[4], textes[5], textes[6],
                                textes[7], textes[8], textes[9], textes[10], textes[11]);
  });
  EXPECT_EQ(message, L"") << "the file committed, the address is found at once";
}

// The sentence for each set of holders: alone, several kinds at once, and
// none found (it let go before it could be asked), which the clerk is told
// as such.
TEST(PhraseDAttente, NamesEachKindOfHolderOnceOrSaysItCouldNotTell) {
  auto const suite = [](std::wstring const& quand) { return L"rien. Réessayez " + quand + L"."; };
  struct {
    std::vector<std::wstring> detenteurs;
    std::wstring phrase;
  } const cas[] = {
      {{L"1import expediteur 3 (Solmek 3.0.0.1)"},
       L"Un import de fichier de cet expéditeur est en cours et retient X : rien. Réessayez une fois l'import "
       L"terminé."},
      {{L"0import expediteur 4 (Solmek 3.0.0.1)"},
       L"Un import de fichier d'un autre expéditeur est en cours et retient X : rien. Réessayez une fois l'import "
       L"terminé."},
      {{L"0Kaldun 3.0.0.1"},
       L"Un import de fichier du dépôt est en cours et retient X : rien. Réessayez une fois l'import terminé."},
      {{L"0Solmek 3.0.0.1"}, L"Le programme Solmek retient X : rien. Réessayez dans quelques minutes."},
      {{L"0Pintral 3.0.0.1", L"0"},
       L"Un autre poste retient X (son lien avec le serveur est peut-être coupé) : rien. Réessayez dans quelques "
       L"minutes."},
      {{L"0Kaldun 3.0.0.1", L"1import expediteur 3 (Solmek 3.0.0.1)"},
       L"Un import de fichier du dépôt et un import de fichier de cet expéditeur retiennent X : rien. Réessayez "
       L"une fois l'import terminé."},
      {{L"1import expediteur 3 (Solmek 3.0.0.1)", L"0Pintral 3.0.0.1"},
       L"Un import de fichier de cet expéditeur et un autre poste (dont le lien avec le serveur est peut-être "
       L"coupé) retiennent X : rien. Réessayez dans quelques minutes."},
      {{},
       L"Une autre session retenait X, mais elle n'a pas pu être identifiée (elle a peut-être fini depuis) : rien. "
       L"Réessayez dans quelques minutes."},
  };
  for (auto const& c : cas) EXPECT_EQ(bavrin::attente::phrase(c.detenteurs, L"X", suite), c.phrase);
  EXPECT_EQ(bavrin::attente::detenteurs(L"1a\x1f" L"0b"), (std::vector<std::wstring>{L"1a", L"0b"}));
  EXPECT_TRUE(bavrin::attente::detenteurs(L"").empty());
}

}  // namespace
}  // namespace zyl::test
