// Windows paths and names turned into Linux ones.
#include "zylwin/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

#include "Compagnons.h"

namespace {

using zylwin::SorteModule;

using zylwin::test::w;

struct CasChemin {
  const wchar_t* entree;
  const wchar_t* attendu;
};

TEST(NativePath, SeparateursEtDoublons) {
  const CasChemin cas[] = {
      {L"a\\b\\c.txt", L"a/b/c.txt"},
      {L"/var/zyl\\logs\\\\jour.log", L"/var/zyl/logs/jour.log"},  // doubled '\' after a join
      {L"/var/zyl/\\logs", L"/var/zyl/logs"},                      // folder ending with '/' + "\name"
      {L"//var///zyl//", L"/var/zyl/"},
      {L"conf\\", L"conf/"},
      {L"", L""},
      {L"C:\\Program Files\\ZYL", L"C:\\Program Files\\ZYL"},  // drive letter: untouched
      {L"d:/data//x", L"d:/data//x"},
      {L"\\\\serveur\\partage\\f.txt", L"\\\\serveur\\partage\\f.txt"},  // UNC: untouched
  };
  for (const CasChemin& c : cas) EXPECT_EQ(zylwin::nativePath(c.entree), c.attendu) << c.entree;
}

TEST(NativePath, JoinPath) {
  struct Cas {
    const wchar_t* dossier;
    const wchar_t* nom;
    const wchar_t* attendu;
  };
  const Cas cas[] = {
      {L"/opt/zyl/", L"params.xml", L"/opt/zyl/params.xml"},
      {L"/opt/zyl", L"params.xml", L"/opt/zyl/params.xml"},
      {L"/opt/zyl\\", L"\\conf\\params.xml", L"/opt/zyl/conf/params.xml"},
      {L"", L"params.xml", L"params.xml"},
  };
  for (const Cas& c : cas) EXPECT_EQ(zylwin::joinPath(c.dossier, c.nom), c.attendu) << c.nom;
}

TEST(NomFichierLinux, Table) {
  struct Cas {
    const wchar_t* windows;
    SorteModule sorte;
    const wchar_t* linux;
  };
  const Cas cas[] = {
      {L"Pintral.exe", SorteModule::Bibliotheque, L"pintral"},
      {L"KALDUN.EXE", SorteModule::Greffon, L"kaldun"},
      {L"ZylOutils.dll", SorteModule::Bibliotheque, L"libzyloutils.so"},
      {L"Vessor.dll", SorteModule::Greffon, L"Vessor.so"},
      {L"chargeur.DLL", SorteModule::Greffon, L"chargeur.so"},
      {L"zyl3_metier.dll", SorteModule::Bibliotheque, L"libmellune.so"},
      {L"ZYL3_METIER.DLL", SorteModule::Greffon, L"libmellune.so"},
      {L"*.dll", SorteModule::Greffon, L"*.so"},
      {L"/opt/zyl\\connecteurs\\Postgres.dll", SorteModule::Greffon, L"/opt/zyl/connecteurs/Postgres.so"},
      {L"bin\\Tarvik.exe", SorteModule::Bibliotheque, L"bin/tarvik"},
      {L"libmellune.so", SorteModule::Bibliotheque, L"libmellune.so"},
      {L"notes.txt", SorteModule::Bibliotheque, L"notes.txt"},
      {L"dll", SorteModule::Bibliotheque, L"dll"},
  };
  for (const Cas& c : cas) EXPECT_EQ(zylwin::nomFichierLinux(c.windows, c.sorte), c.linux) << c.windows;
}

TEST(EstNomSimple, Table) {
  struct Cas {
    std::wstring nom;
    bool simple;
  };
  const Cas cas[] = {
      {L"FR.villes", true},  {L"etiquette.fr3", true}, {L".cache", true},
      {L"", false},          {L".", false},            {L"..", false},
      {L"../x", false},      {L"a/b", false},          {L"a\\b", false},
      {L"/etc", false},      {std::wstring(L"a\0b", 3), false},
  };
  for (const Cas& c : cas) EXPECT_EQ(zylwin::estNomSimple(c.nom), c.simple) << c.nom;
}

class TrouveFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* nom : {"FR.villes", "fr.modele", "modele.xml", "Logo.PNG", "Dup.txt", "DUP.TXT",
                            "etiquette.xml", "Photo.Jpg", "cible.txt", "casse.xml"})
      dossier_.ecrit(nom, nom);
    // Folders named like files: "ETIQUETTE.XML" beside etiquette.xml,
    // "PHOTO.JPG" beside Photo.Jpg, "seul.xml" alone.
    for (const char* nom : {"ETIQUETTE.XML", "PHOTO.JPG", "seul.xml"})
      std::filesystem::create_directory(dossier_.chemin() / nom);
    // Links: one to a file (an installation sharing its templates), one to
    // nothing beside a real file of the lower-case name.
    std::filesystem::create_symlink(dossier_.chemin() / "cible.txt", dossier_.chemin() / "Lien.txt");
    std::filesystem::create_symlink(dossier_.chemin() / "nulle-part.xml", dossier_.chemin() / "Casse.xml");
  }
  std::wstring dossier() const { return w(dossier_.chemin()); }
  zyl::test::DossierTemporaire dossier_;
};

TEST_F(TrouveFichier, ExactPuisMinusculesPuisUniqueSansCasse) {
  struct Cas {
    const wchar_t* nom;
    std::optional<std::wstring> trouve;  // name found in the folder
  };
  const Cas cas[] = {
      {L"FR.villes", L"FR.villes"},     // exact, although "fr.villes" does not exist
      {L"Modele.XML", L"modele.xml"},   // lower-case name
      {L"FR.MODELE", L"fr.modele"},     // lower-case name
      {L"logo.png", L"Logo.PNG"},       // the one match ignoring case
      {L"Dup.txt", L"Dup.txt"},         // exact wins over the ambiguity
      {L"dup.Txt", std::nullopt},       // two matches: none
      {L"absent.xml", std::nullopt},
      {L"../FR.villes", std::nullopt},  // not a plain name
      // Only a regular file is found: a folder at a candidate's name counts
      // as missing and the lookup goes on.
      {L"ETIQUETTE.XML", L"etiquette.xml"},  // a folder at the exact name
      {L"photo.jpg", L"Photo.Jpg"},          // a folder is no second match
      {L"Seul.XML", std::nullopt},           // a folder at the lower-case name
      {L"seul.xml", std::nullopt},
      {L"Casse.xml", L"casse.xml"},          // a link to nothing at the exact name
      // What the rule must not refuse: a link to a file is that file.
      {L"Lien.txt", L"Lien.txt"},
      {L"LIEN.TXT", L"Lien.txt"},
  };
  for (const Cas& c : cas) {
    const std::optional<std::wstring> r = zylwin::trouveFichier(dossier(), c.nom);
    if (c.trouve)
      EXPECT_EQ(r, zylwin::joinPath(dossier(), *c.trouve)) << c.nom;
    else
      EXPECT_FALSE(r) << c.nom;
  }
}

TEST_F(TrouveFichier, DossierAvecSeparateursWindows) {
  const std::wstring windows = dossier() + L"\\\\";
  EXPECT_EQ(zylwin::trouveFichier(windows, L"LOGO.png"), zylwin::joinPath(dossier(), L"Logo.PNG"));
  EXPECT_FALSE(zylwin::trouveFichier(dossier() + L"/absent", L"logo.png"));
}

}  // namespace
