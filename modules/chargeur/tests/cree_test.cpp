// The module as the host loads it: the built chargeur.so taken by the
// host's module list from the modules folder of the build, its login
// check against the test database with the identification dialog
// answered, the pair written back enciphered, and the panel in the host's
// main window with the sender's messages.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>

#include "Banc.h"
#include "FenetrePintral.h"
#include "Modules.h"
#include "hurnet/edit.h"
#include "vcl/testing/Fiches.h"
#include "zyl/except.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FenPanneau.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/params/paramsihm.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using zyl::modules::ListeModules;

// Each test loads the modules folder through charge() and leaves TearDown to free the module list.
// Both SetUp and TearDown reset the interface parameters, so no test sees values another one left
// behind.
class CreeTest : public zyl::test::AvecFichesChargeur<CreeTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    zyl::params::ParamsIHM::reinitialisePourTest();
  }
  // Panels are reached only through the module list, so they are deleted before
  // ListeModules::libere() drops that list.
  void TearDown() override {
    // The host never frees its panels; the test does.
    for (auto const& m : ListeModules::get()->modules()) delete m->panneau();
    ListeModules::libere();
    zyl::params::ParamsIHM::reinitialisePourTest();
    AvecFichesChargeur::TearDown();
  }

  static fs::path modules() { return zyl::toUtf8(zyl::chemins::get(L"modules")); }
  // Parametres is released before the path is returned, so the next Parametres::get, here or in
  // the module, reads the file anew.
  static fs::path fichier() {
    zyl::params::Parametres::release();
    return zyl::toUtf8(zyl::chemins::fichierConfiguration(L"chargeur.xml"));
  }
  // The password of the file, deciphered.
  static std::wstring motDePasse() {
    // ReadCrypted reads the enciphered "motdepasse" of the "connexion" section and gives it back
    // deciphered, so tests can compare it with the plain pair.
    zyl::params::param* p = zyl::params::Parametres::get(zyl::chemins::fichierConfiguration(L"chargeur.xml"));
    p->StartSection(L"connexion");
    return p->ReadCrypted(L"motdepasse");
  }
  // A value of "chargeur.xml" as xmllint reads it.
  static std::string xpath(std::string const& chemin) {
    // xmllint ends its output with a newline, which is stripped so "demo\n" compares equal to
    // "demo".
    std::string valeur = zyl::test::lance({"xmllint", "--xpath", "string(" + chemin + ")", fichier().string()});
    while (!valeur.empty() && valeur.back() == '\n') valeur.pop_back();
    return valeur;
  }

  // Loads the modules folder as the host does; the shipper's panel.
  TPanneau* charge() {
    // Returns nullptr when no loaded module is named "chargeur", which every caller checks with
    // ASSERT_NE.
    ListeModules::get()->charge(zyl::chemins::get(L"modules"));
    for (auto const& m : ListeModules::get()->modules())
      if (m->nom() == L"chargeur") return m->panneau();
    return nullptr;
  }
};

TEST_F(CreeTest, LeModuleExporteSonCreateur) {
  if (!zyl::test::programmeDisponible("nm")) GTEST_SKIP() << "nm is missing";
  // " T _Z4Creev" is the C++-mangled name of a function Cree() taking no arguments, defined in the
  // text section of the library's dynamic symbols.
  EXPECT_THAT(zyl::test::lance({"nm", "-D", "--defined-only", (modules() / "chargeur.so").string()}),
              HasSubstr(" T _Z4Creev\n"));
}

TEST_F(CreeTest, UnePaireAccepteeEstReecriteChiffreeSansDialogue) {
  if (!zyl::test::programmeDisponible("xmllint")) GTEST_SKIP() << "xmllint is missing";
  fs::path const f = fichier();
  // The password on a line of its own, as a hand edit leaves it, which the
  // reader takes as well: the accepted pair goes back in the writer's form,
  // so the file changes.
  std::string contenu = zyl::test::litFichier(f);
  std::size_t const fin = contenu.find("</motdepasse>");
  ASSERT_NE(fin, std::string::npos) << contenu;
  // Inserting "\n" before the closing tag leaves the password followed by a line break, which the
  // writer's form does not have.
  contenu.insert(fin, "\n");
  std::ofstream(f, std::ios::binary) << contenu;
  // The file's time is moved back a day so the rewrite shows as a later time even on file systems
  // with coarse timestamps.
  fs::last_write_time(f, fs::last_write_time(f) - std::chrono::hours(24));
  auto const avant = fs::last_write_time(f);

  // No answer is queued, so Vues() stays 0 only if the accepted pair opened no dialog.
  vcl::test::RepondeurFiches repondeur;
  TPanneau* panneau = charge();
  ASSERT_NE(panneau, nullptr);
  EXPECT_EQ(panneau->ordre(), 10);
  EXPECT_EQ(repondeur.Vues(), 0);

  EXPECT_GT(fs::last_write_time(f), avant);
  EXPECT_EQ(xpath("//connexion/login"), "demo");
  std::string const chiffre = xpath("//connexion/motdepasse");
  EXPECT_FALSE(chiffre.empty());
  // The stored text is not empty and does not contain the plain password, yet motDePasse()
  // deciphers it back to "demo".
  EXPECT_EQ(chiffre.find("demo"), std::string::npos);
  EXPECT_EQ(motDePasse(), L"demo");
  struct stat etat {};
  ASSERT_EQ(::stat(f.c_str(), &etat), 0);
  // Only the owner may read or write the file holding the enciphered pair.
  EXPECT_EQ(etat.st_mode & 0777, 0600u);
}

TEST_F(CreeTest, UnePaireRefuseePuisUneBonneSaisie) {
  if (!zyl::test::programmeDisponible("xmllint")) GTEST_SKIP() << "xmllint is missing";
  // A wrong password makes the first login fail, which brings up the error message and then the
  // identification dialog.
  zyl::test::ecritChargeur(L"demo", L"Mauvais-Secret7");
  std::wstring titre, texte;
  vcl::test::RepondeurFiches repondeur;
  // Answers are consumed in the order the forms appear: first the error message, then the dialog,
  // where the password is corrected to "demo".
  repondeur
      .Puis([&](vcl::TCustomForm* f) {
        auto* m = dynamic_cast<TFZYLMessage*>(f);
        ASSERT_NE(m, nullptr);
        titre = m->Titre->Caption();
        texte = m->LblMessage->Caption();
        vcl::test::CliqueSur(L"OK")(f);
      })
      .Puis([&](vcl::TCustomForm* f) {
        auto* d = dynamic_cast<TFIdentification*>(f);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->login->Text(), L"demo");
        EXPECT_EQ(d->motDePasse->Text(), L"Mauvais-Secret7");
        EXPECT_EQ(d->motDePasse->PasswordChar(), L'*');
        d->motDePasse->SetText(L"demo");
        vcl::test::CliqueSur(L"Valider")(f);
      });
  TPanneau* panneau = charge();
  ASSERT_NE(panneau, nullptr);
  EXPECT_EQ(repondeur.Vues(), 2);
  EXPECT_TRUE(repondeur.Epuise());
  EXPECT_THAT(titre, HasSubstr(L"Erreur de connexion"));
  // The message shows eight asterisks whatever the length of the password: "Mauvais-Secret7" has
  // 15 characters.
  EXPECT_EQ(texte, L"Impossible de se connecter avec le login 'demo' et le mot de passe '********' à la base essai.");
  EXPECT_EQ(xpath("//connexion/login"), "demo");
  EXPECT_EQ(motDePasse(), L"demo");
  EXPECT_THAT(journal.brut(), Not(HasSubstr("Mauvais-Secret7")));
}

TEST_F(CreeTest, DeuxRefusPuisAbandonLaissentLeFichierIntact) {
  zyl::test::ecritChargeur(L"demo", L"Mauvais-Secret7");
  fs::path const f = fichier();
  std::string const avant = zyl::test::litFichier(f);
  std::vector<std::wstring> textes;
  vcl::test::RepondeurFiches repondeur;
  auto message = [&](vcl::TCustomForm* fiche) {
    auto* m = dynamic_cast<TFZYLMessage*>(fiche);
    ASSERT_NE(m, nullptr);
    textes.push_back(m->LblMessage->Caption());
    vcl::test::CliqueSur(L"OK")(fiche);
  };
  // The sequence is refusal, new pair, refusal, then Annuler on the dialog reopened with the last
  // pair, four forms in all.
  repondeur.Puis(message)
      .Puis([](vcl::TCustomForm* fiche) {
        auto* d = dynamic_cast<TFIdentification*>(fiche);
        ASSERT_NE(d, nullptr);
        d->login->SetText(L"autre");
        d->motDePasse->SetText(L"Autre-Secret8");
        vcl::test::CliqueSur(L"Valider")(fiche);
      })
      .Puis(message)
      .Puis([](vcl::TCustomForm* fiche) {
        // Opened again with the pair typed last.
        auto* d = dynamic_cast<TFIdentification*>(fiche);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->login->Text(), L"autre");
        EXPECT_EQ(d->motDePasse->Text(), L"Autre-Secret8");
        vcl::test::CliqueSur(L"Annuler")(fiche);
      });
  // After Annuler, charge() must throw the connection error of the last pair tried; returning
  // normally is a failure.
  try {
    charge();
    ADD_FAILURE() << "no exception";
  } catch (zyl::except::BDException const& e) {
    EXPECT_EQ(std::wstring(e.getMessage()),
              L"Impossible de se connecter avec le login 'autre' et le mot de passe '********' à la base essai.");
  }
  EXPECT_EQ(repondeur.Vues(), 4);
  ASSERT_EQ(textes.size(), 2u);
  EXPECT_THAT(textes[0], HasSubstr(L"login 'demo'"));
  EXPECT_THAT(textes[1], HasSubstr(L"login 'autre'"));
  // No pair was accepted, so the file stays byte for byte as it was before loading.
  EXPECT_EQ(zyl::test::litFichier(fichier()), avant);
  std::string const log = journal.brut();
  EXPECT_THAT(log, HasSubstr("login 'autre' et le mot de passe '********'"));
  for (char const* secret : {"Mauvais-Secret7", "Autre-Secret8"}) EXPECT_THAT(log, Not(HasSubstr(secret)));
}

TEST_F(CreeTest, LeModuleDansLaFenetreDeLHote) {
  // The message starts an hour ago so it is already current when the window shows messages.
  execute("INSERT INTO message (idexpediteur, emetteur, type, corps, debut) VALUES (" + std::to_string(demo()) +
          ", 'ZYL', 'Information', 'Maintenance du service samedi de 6 h à 8 h.', now() - interval '1 hour')");
  {
    // The stream is scoped so it is flushed and closed before the module loads the params file.
    std::ofstream(zyl::toUtf8(zyl::chemins::fichierParams()))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params><General><MultiInstances>1</MultiInstances>"
           "</General><IHM><ImageFond></ImageFond><ImageFondEtendue>0</ImageFondEtendue>"
           "<TelephoneHotline>01 23 45 67 89</TelephoneHotline></IHM></params>\n";
  }
  vcl::test::RepondeurFiches repondeur;
  TPanneau* panneau = charge();
  ASSERT_NE(panneau, nullptr);
  EXPECT_EQ(repondeur.Vues(), 0);
  // The window places the panels and shows the messages; it frees the
  // panels with itself.
  auto* fenetre = new TPintralMainForm(nullptr);
  fenetre->SetWindowState(vcl::wsNormal);
  fenetre->SetBounds(0, 0, 900, 560);
  // One answer is queued for the window's own showing, so Vues() counts it as the only form shown.
  repondeur.Puis([](vcl::TCustomForm*) {});
  fenetre->Show();
  vcl::test::Traite();
  panneau->Deroule();
  vcl::test::Traite();
  EXPECT_EQ(panneau->Parent(), fenetre->Menu);
  EXPECT_TRUE(panneau->Visible());
  EXPECT_EQ(panneau->Height(), 289);
  // The seed's message and the carrier's, the first one hideable only.
  int blocs = 0;
  int liens = 0;
  // Only SPanel children count as message blocks. The bool comparison adds 1 for each "[Masquer]"
  // link.
  for (int i = 0; i < fenetre->MessagesPanel->ControlCount(); ++i) {
    auto* bloc = dynamic_cast<SPanel*>(fenetre->MessagesPanel->Controls(i));
    if (bloc == nullptr) continue;
    ++blocs;
    for (int j = 0; j < bloc->ControlCount(); ++j) liens += bloc->Controls(j)->Caption() == L"[Masquer]";
  }
  EXPECT_EQ(blocs, 2);
  EXPECT_EQ(liens, 1);
  // Nothing but the window itself was shown.
  EXPECT_EQ(repondeur.Vues(), 1);
  png(fenetre, "hote-chargeur.png");
  delete fenetre;
  vcl::test::Traite();
}

}  // namespace
