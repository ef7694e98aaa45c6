// zylchiffre: the secret read from its input, stored enciphered under the
// sections named, the rest of the file kept, a new file private to its
// owner, and a secret the cipher cannot store refused without a change.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;

// Runs zylchiffre with the secret on its input; its exit code.
int chiffre(std::string const& secret, fs::path const& fichier, std::string const& sections, std::string const& cle) {
  // The secret reaches the tool through a file redirected to its standard input; the added newline
  // is the line end the tool drops.
  zyl::test::DossierTemporaire entree;
  const fs::path source = entree.ecrit("secret", secret + "\n");
  // Each argument is single-quoted for the shell, and the standard error is discarded.
  const std::string commande = "'" + std::string(ZYLCHIFFRE) + "' '" + fichier.string() + "' '" + sections + "' '" +
                               cle + "' < '" + source.string() + "' 2>/dev/null";
  const int statut = std::system(commande.c_str());
  // A run that did not exit normally gives -1, which matches no expected code.
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

std::wstring relit(fs::path const& fichier, std::wstring const& section, std::wstring const& cle) {
  // Reads the stored value back through the library from one top-level section, then resets
  // Parametres as each test does after its own get.
  zyl::params::param* p = zyl::params::Parametres::get(zylwin::utf8VersWide(fichier.string()));
  p->StartSection(section);
  const std::wstring clair = p->ReadCrypted(cle);
  zyl::params::Parametres::reinitialisePourTest();
  return clair;
}

TEST(Chiffre, UnNouveauFichierPriveGardeLeSecretChiffre) {
  zyl::test::DossierTemporaire dossier;
  const fs::path fichier = dossier.chemin() / "conf" / "params.xml";
  // The secret mixes an accented letter with XML's special characters, and the path asks for three
  // nested sections.
  ASSERT_EQ(chiffre("Mot de passe é\"'<&>", fichier, "BDD/Bases/zyl", "Password"), 0);
  // Only the owner's read and write bits may be set.
  EXPECT_EQ((fs::status(fichier).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
  zyl::params::param* p = zyl::params::Parametres::get(zylwin::utf8VersWide(fichier.string()));
  p->StartSection(L"BDD");
  p->StartSection(L"Bases");
  p->StartSection(L"zyl");
  EXPECT_EQ(p->ReadCrypted(L"Password"), L"Mot de passe é\"'<&>");
  const std::wstring stocke = p->ReadValue(L"Password");
  // Hexadecimal digits and spaces only: a stored clear text would fail this check.
  EXPECT_EQ(stocke.find_first_not_of(L"0123456789ABCDEF "), std::wstring::npos) << "stored enciphered, never in clear";
  zyl::params::Parametres::reinitialisePourTest();
}

TEST(Chiffre, LeResteDuFichierEstGardeEtUnSecretImpossibleEstRefuse) {
  zyl::test::DossierTemporaire dossier;
  // Another key in the same section and another section, both of which must survive the write.
  const fs::path fichier = dossier.ecrit("chargeur.xml",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chargeur.xml><connexion><login>"
                                         "demo</login></connexion><encours><cloture>1</cloture></encours>"
                                         "</chargeur.xml>\n");
  ASSERT_EQ(chiffre("demo", fichier, "connexion", "motdepasse"), 0);
  EXPECT_EQ(relit(fichier, L"connexion", L"motdepasse"), L"demo");
  zyl::params::param* p = zyl::params::Parametres::get(zylwin::utf8VersWide(fichier.string()));
  EXPECT_EQ(p->ReadValue(L"connexion", L"login"), L"demo");
  EXPECT_EQ(p->ReadValue(L"encours", L"cloture"), L"1");
  zyl::params::Parametres::reinitialisePourTest();

  // The euro sign lies above U+00FF, so the cipher cannot store it: the tool exits with 1 and the
  // earlier value stays readable.
  EXPECT_EQ(chiffre("prix en €", fichier, "connexion", "motdepasse"), 1);
  EXPECT_EQ(relit(fichier, L"connexion", L"motdepasse"), L"demo") << "nothing written";
}

}  // namespace
