// The login check and the sender filter: the answer for right, wrong and
// hostile credentials, the journal of versions, the filter following the
// settings file, and no secret in the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/expediteur.h"
#include "zyl/bavrin/flux.h"
#include "zyl/bavrin/session.h"
#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/version.h"

namespace zyl::test {
namespace {

using bavrin::connexionOK;
using bavrin::session;

// Fixture shared by the TEST_F cases below; on top of the loader's suite setup it adds one sender
// whose login and password hold apostrophes and double quotes.
class Session : public AvecChargeur<Session> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    // This sender backs the "o'brien" cases: the check must keep the quotes inside the SQL
    // literals and still find the pair.
    creeExpediteur(base(), "o'brien", L"pa'ss \"x\"");
  }
};

TEST_F(Session, TheFilterNamesTheLoginAndTheDigestOnly) {
  // The filter calls idexpediteur with the login and the password's digest, never the clear
  // password; a second call must give the same text.
  std::wstring const filtre = session::instance().sqlIdExpediteur();
  EXPECT_EQ(filtre, L"idexpediteur('demo', '" + secrets::empreinteMotDePasse(L"demo") + L"')");
  EXPECT_EQ(session::instance().sqlIdExpediteur(), filtre);
  // Running the filter as a plain SELECT must yield the demo sender's id, so the text is valid
  // SQL.
  EXPECT_EQ(valeur("SELECT " + toUtf8(filtre)), std::to_string(demo()));
}

// A login check answers whether the database knows the pair; hostile texts
// stay inside their literals.
TEST_F(Session, TheLoginCheckAcceptsOnlyTheRightPassword) {
  struct Cas {
    std::wstring login, motDePasse;
    bool attendu;
  };
  // Wrong case, an empty password, a cut-down quoted password, injection texts and empty
  // credentials must all be refused.
  std::vector<Cas> const cas = {
      {L"demo", L"demo", true},
      {L"demo", L"Demo", false},
      {L"demo", L"", false},
      {L"o'brien", L"pa'ss \"x\"", true},
      {L"o'brien", L"pa'ss", false},
      {L"demo' OR '1'='1", L"x') OR ('1'='1", false},
      {L"", L"", false},
  };
  for (Cas const& c : cas) {
    // Names the failing pair in the report, since one loop runs every case.
    SCOPED_TRACE(toUtf8(c.login + L" / " + c.motDePasse));
    EXPECT_EQ(connexionOK(sgbd_, c.login, c.motDePasse), c.attendu);
  }
}

TEST_F(Session, AnAcceptedLoginIsJournaledWithTheVersionsOfTheFiles) {
  // Empties the journal so the count checked at the end covers only this test's logins.
  execute("DELETE FROM journalconnexion");
  ASSERT_TRUE(connexionOK(sgbd_, L"demo", L"demo"));
  std::wstring const binaires = toUtf16(std::getenv("ZYL_BIN_DIR"));
  // The expected versions are read from the built files, so a missing library fails here instead
  // of in the comparison.
  std::string const bavrin = toUtf8(version(binaires + L"/libbavrin.so").fileVersion());
  ASSERT_FALSE(bavrin.empty());
  std::string const chargeur = toUtf8(version(binaires + L"/modules/chargeur.so").fileVersion());
  ASSERT_FALSE(chargeur.empty());
  // The host's version is its program file's (empty while it is not built).
  std::string const pintral = toUtf8(version(binaires + L"/pintral").fileVersion());
  EXPECT_EQ(valeur("SELECT versions FROM journalconnexion WHERE idexpediteur = " + std::to_string(demo())),
            "chargeur : " + chargeur + " bavrin : " + bavrin + " Pintral : " + pintral);
  // A refused login writes no journal row: the count stays at the one accepted login.
  EXPECT_FALSE(connexionOK(sgbd_, L"demo", L"faux"));
  EXPECT_EQ(valeur("SELECT count(*) FROM journalconnexion"), "1");
}

TEST_F(Session, AClosedConnectionAnswersFalseWithoutThrowing) {
  // The check on a closed connection must report a refusal rather than let the connection's error
  // escape.
  sgbd_->Deconnecte();
  bool reponse = true;
  EXPECT_NO_THROW(reponse = connexionOK(sgbd_, L"demo", L"demo"));
  EXPECT_FALSE(reponse);
}

// Only exactly one row is an acceptance; a failing query is a refusal.
TEST(SessionEnregistree, OnlyOneRowAccepts) {
  Installation installation;
  // Row counts 0, 1 and 2 test that only one row accepts; -1 stands for a failing query.
  for (int lignes : {0, 1, 2, -1}) {
    SCOPED_TRACE(lignes);
    auto enregistreur = boost::make_shared<SgbdEnregistreur>();
    enregistreur->repondeur([lignes](std::wstring const&) {
      // A negative count is clamped to zero rows, so the -1 case relies on the registered failure
      // alone.
      std::vector<VueMemoire::Ligne> contenu(static_cast<std::size_t>(std::max(lignes, 0)), {Variant(7)});
      return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"idexpediteur"}, contenu);
    });
    if (lignes < 0) enregistreur->echec(L"idexpediteur");
    EXPECT_EQ(connexionOK(enregistreur, L"l'ogin", L"mot"), lignes == 1);
    // One login sends exactly one statement, even when it fails.
    ASSERT_EQ(enregistreur->journal().size(), 1u);
    std::wstring const& requete = enregistreur->journal()[0];
    // The apostrophe of the login is doubled and the password appears only as its digest, followed
    // by the versions text.
    EXPECT_TRUE(commencePar(requete, L"SELECT idexpediteur('l''ogin', '" + secrets::empreinteMotDePasse(L"mot") +
                                         L"', 'chargeur : "));
  }
}

// The filter reads the open settings file each time, so a change the
// settings form made through it counts before it is saved.
TEST_F(Session, TheFilterFollowsAnUnsavedChange) {
  ASSERT_EQ(bavrin::expediteur::Moi(sgbd_)->get(L"id").Entier(), demo());
  creeExpediteur(base(), "second", L"secret");
  // Writes the new credentials into the open settings object without saving it, so the next
  // lookups must read this object.
  params::param* const p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
  p->StartSection(L"connexion");
  p->AddValue(L"login", L"second");
  p->WriteCrypted(L"motdepasse", L"secret");
  p->EndAllSections();
  EXPECT_EQ(bavrin::expediteur::Moi(sgbd_)->get(L"id").Entier(), idExpediteur(base(), "second"));
  EXPECT_EQ(session::instance().sqlIdExpediteur(),
            L"idexpediteur('second', '" + secrets::empreinteMotDePasse(L"secret") + L"')");
}

TEST_F(Session, AMissingFileGivesAnEmptyLoginAndTwoWarnings) {
  // Resets the settings so the deleted file is reread as absent.
  params::Parametres::reinitialisePourTest();
  std::filesystem::remove(toUtf8(chemins::fichierConfiguration(L"chargeur.xml")));
  JournalDeTest journal;
  EXPECT_EQ(session::instance().sqlIdExpediteur(),
            L"idexpediteur('', '" + secrets::empreinteMotDePasse(L"") + L"')");
  int avertissements = 0;
  for (std::wstring const& ligne : journal.lignes()) {
    if (commencePar(ligne, L"ATTENTION Le champ ")) ++avertissements;
  }
  // Each of the two missing fields gives one warning.
  EXPECT_EQ(avertissements, 2);
  // With empty credentials no sender matches, so the lookup throws.
  EXPECT_THROW(bavrin::expediteur::Moi(sgbd_), std::out_of_range);
}

TEST_F(Session, TheDebugLogHoldsNoPasswordNorDigest) {
  JournalDeTest journal;
  ecritChargeur(L"demo", L"demo");
  EXPECT_EQ(bavrin::flux::Liste(sgbd_).size(), 2u);
  EXPECT_FALSE(connexionOK(sgbd_, L"demo", L"Sésame-ouvre-toi"));
  std::string const texte = journal.brut();
  EXPECT_NE(texte.find("vueflux"), std::string::npos) << "the statements are logged at DEBUG level";
  EXPECT_EQ(texte.find("Sésame"), std::string::npos);
  // Also checks the password's Latin-1 bytes, not only its UTF-8 form.
  EXPECT_EQ(texte.find("S\xE9same"), std::string::npos);
  // Any run of 32 hex digits counts as a leaked digest.
  EXPECT_FALSE(std::regex_search(texte, std::regex("[0-9a-fA-F]{32}")));
  EXPECT_EQ(texte.find(secrets::selMotDePasse()), std::string::npos);
}

}  // namespace
}  // namespace zyl::test
