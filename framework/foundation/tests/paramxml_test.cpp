#include "zyl/params/paramxml.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "xmllint.h"
#include "zyl/except.h"
#include "zyl/secrets.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/except.h"
#include "zylwin/files.h"
#include "zylwin/kernel.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using zyl::except::ZYLException;
using zyl::params::ParamXml;
using zyl::test::litFichier;
using zyl::test::versWide;
using zyl::test::xpath;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

unsigned mode(fs::path const& fichier) {
  struct stat infos {};
  if (::stat(fichier.c_str(), &infos) != 0) throw std::runtime_error("stat " + fichier.string());
  return infos.st_mode & 07777;
}

unsigned modeCommun() {
  mode_t const masque = ::umask(0);
  ::umask(masque);
  return 0666 & ~masque;
}

class ParamXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zylwin::SetEnv(L"ZYL_CLE_CHIFFREMENT", L"ABCDEFGHIJKLMNOPQRSTUVWXYZA");
    zyl::secrets::reinitialisePourTest();
  }
  void TearDown() override {
    zylwin::SetEnv(L"ZYL_CLE_CHIFFREMENT", std::nullopt);
    zyl::secrets::reinitialisePourTest();
  }

  std::wstring chemin(std::string const& nom) const { return versWide(dossier.chemin() / nom); }

  zyl::test::DossierTemporaire dossier;
  zyl::test::JournalTemporaire journal;
};

TEST_F(ParamXmlTest, LeFichierEcritSeLitAvecXmllint) {
  fs::path const fichier = dossier.chemin() / "conf" / "params.xml";
  {
    ParamXml jeu;
    jeu.Load(versWide(fichier));
    jeu.StartSection(L"BDD");
    jeu.AddValue(L"General", L"Defaut", L"principale");
    jeu.StartSection(L"Bases");
    jeu.StartSection(L"principale");
    jeu.AddValue(L"Serveur", L"localhost");
    jeu.AddValue(L"Port", L"5432");
    jeu.WriteCrypted(L"Password", L"Zyl");
    jeu.EndAllSections();
    jeu.AddValue(L"General", L"NiveauLogMini", L"1");
    jeu.AddValue(L"IHM", L"ImageFond", L"fond d'écran <été> & \"hiver\".png");
    jeu.Save();
  }
  struct Cas {
    std::string expression;
    std::string attendu;
  } const cas[] = {
      {"name(/*)", "params.xml"},
      {"count(/params.xml/*)", "3"},
      {"name(/params.xml/*[1])", "BDD"},
      {"name(/params.xml/*[2])", "General"},
      {"name(/params.xml/*[3])", "IHM"},
      {"string(/params.xml/BDD/General/Defaut)", "principale"},
      {"string(/params.xml/BDD/Bases/principale/Serveur)", "localhost"},
      {"string(/params.xml/BDD/Bases/principale/Port)", "5432"},
      {"string(/params.xml/BDD/Bases/principale/Password)", "1B3B2F"},
      {"string(/params.xml/General/NiveauLogMini)", "1"},
      {"string(/params.xml/IHM/ImageFond)", "fond d'écran <été> & \"hiver\".png"},
  };
  for (auto const& c : cas) EXPECT_EQ(xpath(fichier, c.expression), c.attendu) << c.expression;

  // UTF-8 with its declaration, no indentation.
  std::string const octets = litFichier(fichier);
  EXPECT_EQ(octets.rfind(kDeclaration, 0), 0u);
  EXPECT_EQ(octets.find("\n ", 0), std::string::npos);
  EXPECT_EQ(octets.find("\n<", std::string(kDeclaration).size()), std::string::npos);
  // It holds a password: owner only.
  EXPECT_EQ(mode(fichier), 0600u);
}

// Blank values come back as written; a control character is refused with
// the key and the code point, before anything is added; the file stays one
// that xmllint reads.
TEST_F(ParamXmlTest, ValeursBlanchesEtCaracteresInterdits) {
  fs::path const fichier = dossier.chemin() / "params.xml";
  {
    ParamXml jeu;
    jeu.Load(versWide(fichier));
    jeu.AddValue(L"CSV", L"Separateur", L" ");
    jeu.AddValue(L"CSV", L"Marge", L"  \t");
    jeu.StartSection(L"CSV");
    try {
      jeu.AddValue(L"Guillemet", std::wstring(L"\x01\"", 2));
      ADD_FAILURE() << "accepté";
    } catch (vcl::Exception const& e) {
      EXPECT_NE(e.Message.find(L"Guillemet"), std::wstring::npos) << e.what();
      EXPECT_NE(e.Message.find(L"U+0001"), std::wstring::npos) << e.what();
    }
    EXPECT_FALSE(jeu.SectionExists(L"Guillemet"));
    jeu.EndAllSections();
    jeu.Save();
  }
  EXPECT_EQ(xpath(fichier, "count(/params.xml/CSV/*)"), "2");
  EXPECT_EQ(xpath(fichier, "string(/params.xml/CSV/Separateur)"), " ");
  ParamXml relu;
  relu.Load(versWide(fichier));
  EXPECT_EQ(relu.ReadValue(L"CSV", L"Separateur"), L" ");
  EXPECT_EQ(relu.ReadValue(L"CSV", L"Marge"), L"  \t");
}

TEST_F(ParamXmlTest, UnFichierEcritALaMainSeLit) {
  std::string const contenu =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<!-- réglages de l'import -->\r\n"
      "<depot_import.xml>\r\n"
      "  <General version=\"2\" mode=\"auto\">\r\n"
      "    <Dossier>/srv/imports/dépôt</Dossier>\r\n"
      "    <Actif>1</Actif>\r\n"
      "    <Vide></Vide>\r\n"
      "    <Actif>0</Actif>\r\n"
      "  </General>\r\n"
      "  <Clients><Client1><Nom>Dupont &amp; fils</Nom></Client1></Clients>\r\n"
      "</depot_import.xml>\r\n";
  fs::path const fichier = dossier.ecrit("depot_import.xml", contenu);
  ParamXml jeu;
  ASSERT_TRUE(jeu.Load(versWide(fichier)));
  EXPECT_EQ(jeu.Sections(), 2);
  EXPECT_EQ(jeu.Section(0), L"General");
  EXPECT_EQ(jeu.Section(1), L"Clients");
  EXPECT_THROW(jeu.Section(2), std::out_of_range);

  jeu.StartSection(L"General");
  EXPECT_EQ(jeu.Attributs(), (std::vector<std::wstring>{L"version", L"mode"}));
  EXPECT_EQ(jeu.Fils(), (std::vector<std::wstring>{L"Dossier", L"Actif", L"Vide", L"Actif"}));
  EXPECT_EQ(jeu.ReadValue(L"Dossier"), L"/srv/imports/dépôt");
  EXPECT_EQ(jeu.ReadValue(L"Actif"), L"1");  // the first of a name wins
  EXPECT_EQ(jeu.ReadValue(L"Vide"), L"");
  EXPECT_TRUE(jeu.SectionExists(L"Vide"));
  jeu.EndSection();
  EXPECT_EQ(jeu.ReadValue(L"Clients", L"Client1"), L"");  // a section has no text of its own
  jeu.StartSection(L"Clients");
  EXPECT_EQ(jeu.ReadValue(L"Client1", L"Nom"), L"Dupont & fils");
  EXPECT_TRUE(journal.lignes().empty());
  // Reading wrote nothing.
  EXPECT_EQ(litFichier(fichier), contenu);
}

TEST_F(ParamXmlTest, UnFichierAbsentEstCreeAvecSaRacineVide) {
  fs::path const fichier = dossier.chemin() / "nouveau" / "x.xml";
  ParamXml jeu;
  ASSERT_TRUE(jeu.Load(versWide(fichier)));
  EXPECT_EQ(litFichier(fichier), std::string(kDeclaration) + "<x.xml>\n</x.xml>\n");
  EXPECT_EQ(xpath(fichier, "count(/x.xml/*)"), "0");
  EXPECT_EQ(jeu.Sections(), 0);
  EXPECT_EQ(jeu.Fichier(), versWide(fichier));
  EXPECT_EQ(mode(fichier), modeCommun());
}

TEST_F(ParamXmlTest, NewRemplaceLeFichierParUnDocumentVide) {
  fs::path const fichier = dossier.ecrit("x.xml", "<x.xml><a>1</a></x.xml>");
  ParamXml jeu;
  jeu.Load(versWide(fichier));
  ASSERT_TRUE(jeu.New(versWide(fichier)));
  EXPECT_EQ(jeu.Sections(), 0);
  EXPECT_EQ(litFichier(fichier), std::string(kDeclaration) + "<x.xml>\n</x.xml>\n");
  // A file name that cannot be an element's names the root as near as an
  // element's name can: any file can be written.
  ASSERT_TRUE(jeu.New(chemin("1 autre nom.xml")));
  jeu.AddValue(L"a", L"1");
  jeu.Save();
  EXPECT_EQ(litFichier(dossier.chemin() / "1 autre nom.xml"),
            std::string(kDeclaration) + "<_1_autre_nom.xml><a>1</a></_1_autre_nom.xml>\n");
}

TEST_F(ParamXmlTest, LectureDUneValeurAbsente) {
  ParamXml jeu;
  jeu.Load(chemin("params.xml"));
  jeu.StartSection(L"General");
  EXPECT_EQ(jeu.ReadValue(L"Imprimante"), L"");
  EXPECT_EQ(journal.lignes(),
            (std::vector<std::wstring>{L"ATTENTION Le champ Imprimante n'existe pas dans le fichier " +
                                       chemin("params.xml") + L" section General"}));
  EXPECT_FALSE(jeu.SectionExists(L"Imprimante"));
  EXPECT_EQ(jeu.Sections(), 0);
}

TEST_F(ParamXmlTest, SectionsEtValeurs) {
  fs::path const fichier = dossier.chemin() / "s.xml";
  ParamXml jeu;
  jeu.Load(versWide(fichier));
  jeu.AddValue(L"Valeur", L"v");
  jeu.StartSection(L"Section");
  jeu.EndSection();
  jeu.StartSection(L"Vide");
  jeu.EndSection();
  EXPECT_EQ(jeu.Sections(), 3);
  EXPECT_TRUE(jeu.SectionExists(L"Valeur"));
  EXPECT_TRUE(jeu.SectionExists(L"Section"));
  EXPECT_FALSE(jeu.SectionExists(L"valeur"));  // names are case-sensitive

  jeu.AddValue(L"Valeur", L"w");  // replaces, adds nothing
  EXPECT_EQ(jeu.Sections(), 3);
  jeu.RemoveSection(L"Section");
  jeu.RemoveSection(L"Absente");
  EXPECT_EQ(jeu.Fils(), (std::vector<std::wstring>{L"Valeur", L"Vide"}));

  // EndSection at the root element stays there; EndAllSections climbs all.
  jeu.EndSection();
  jeu.StartSection(L"A");
  jeu.StartSection(L"B");
  jeu.AddValue(L"C", L"profond");
  jeu.EndAllSections();
  EXPECT_EQ(jeu.Sections(), 3);
  jeu.Save();

  EXPECT_EQ(xpath(fichier, "string(/s.xml/Valeur)"), "w");
  EXPECT_EQ(xpath(fichier, "count(/s.xml/Vide)"), "1");
  EXPECT_EQ(xpath(fichier, "count(/s.xml/Vide/node())"), "0");
  EXPECT_EQ(xpath(fichier, "count(/s.xml/Section)"), "0");
  EXPECT_EQ(xpath(fichier, "string(/s.xml/A/B/C)"), "profond");
}

TEST_F(ParamXmlTest, UnFichierMalFormeDonneLErreurDeLAnalyseurEtResteIntact) {
  std::string const contenu = "<chargeur.xml><Login>dupont</Login><Password>1B3B</chargeur.xml>";
  fs::path const fichier = dossier.ecrit("chargeur.xml", contenu);
  fs::path const autre = dossier.ecrit("autre.xml", "<autre.xml><a>1</a></autre.xml>");
  ParamXml jeu;
  jeu.Load(versWide(autre));
  try {
    jeu.Load(versWide(fichier));
    ADD_FAILURE() << "chargé";
  } catch (vcl::EDOMParseError const& e) {
    EXPECT_EQ(e.URL, versWide(fichier));
  }
  EXPECT_EQ(litFichier(fichier), contenu);
  // The set is as it was: saving cannot touch the malformed file.
  EXPECT_EQ(jeu.Fichier(), versWide(autre));
  EXPECT_EQ(jeu.ReadValue(L"a"), L"1");
  jeu.Save();
  EXPECT_EQ(litFichier(fichier), contenu);
}

TEST_F(ParamXmlTest, UnFichierIlisibleNEstNiRemplaceNiSupprime) {
  // A folder where the file should be: unreadable even for root.
  fs::path const fichier = dossier.chemin() / "chargeur.xml";
  fs::create_directory(fichier);
  fs::path const dedans = dossier.ecrit("chargeur.xml/garde.txt", "ne pas toucher");
  ParamXml jeu;
  try {
    jeu.Load(versWide(fichier));
    ADD_FAILURE() << "chargé";
  } catch (ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Impossible de lire le fichier de paramètres");
    EXPECT_EQ(e.getMessage(), versWide(fichier));
  }
  EXPECT_TRUE(fs::is_directory(fichier));
  EXPECT_EQ(litFichier(dedans), "ne pas toucher");
  EXPECT_TRUE(jeu.Fichier().empty());
}

// A FIFO without writer or a device where the file should be: refused at
// once with the usual error, left as it is.
TEST_F(ParamXmlTest, UnTubeOuUnPeripheriqueNEstPasLuEtNeBloquePas) {
  fs::path const tube = dossier.chemin() / "params.xml";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  for (fs::path const& fichier : {tube, fs::path("/dev/zero")}) {
    ParamXml jeu;
    try {
      jeu.Load(versWide(fichier));
      ADD_FAILURE() << "chargé : " << fichier;
    } catch (ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Impossible de lire le fichier de paramètres");
      EXPECT_EQ(e.getMessage(), versWide(fichier));
      EXPECT_EQ(std::wstring(e.getDebug()), L"ce n'est pas un fichier ordinaire");
    }
    EXPECT_TRUE(jeu.Fichier().empty());
  }
  EXPECT_TRUE(fs::is_fifo(tube));
}

TEST_F(ParamXmlTest, UnEnregistrementImpossibleEstSignale) {
  dossier.ecrit("fichier", "x");
  ParamXml jeu;
  jeu.Load(chemin("x.xml"));
  try {
    jeu.Save(chemin("fichier/dessous.xml"));
    ADD_FAILURE() << "enregistré";
  } catch (ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Impossible d'écrire le fichier de paramètres");
    EXPECT_EQ(e.getMessage(), chemin("fichier/dessous.xml"));
  }
  EXPECT_EQ(litFichier(dossier.chemin() / "fichier"), "x");
}

TEST_F(ParamXmlTest, LesFichiersQuiGardentUnMotDePasseSontCreesPourLeSeulProprietaire) {
  struct Cas {
    std::string nom;
    bool chiffre;
    unsigned attendu;
  } const cas[] = {
      {"params.xml", false, 0600u},
      {"chargeur.xml", false, 0600u},
      {"chargeurmt.xml", true, 0600u},   // created, then a password written
      {"depot_impression.xml", false, modeCommun()},
  };
  for (auto const& c : cas) {
    fs::path const fichier = dossier.chemin() / c.nom;
    ParamXml jeu;
    jeu.Load(versWide(fichier));
    if (c.chiffre) jeu.WriteCrypted(L"Password", L"secret");
    jeu.Save();
    EXPECT_EQ(mode(fichier), c.attendu) << c.nom;
  }
  // A file made by someone else keeps its mode.
  fs::path const existant = dossier.ecrit("existant.xml", "<existant.xml/>");
  fs::permissions(existant, fs::perms(0644));
  ParamXml jeu;
  jeu.Load(versWide(existant));
  jeu.WriteCrypted(L"Password", L"secret");
  jeu.Save();
  EXPECT_EQ(mode(existant), 0644u);
}

// A save writes what the set changed since it read the file, over the file
// as another program left it meanwhile: that program's changes stay, the
// set's own win where both changed one value, what the set removed goes.
// The set then holds the file as written, still at its position.
TEST_F(ParamXmlTest, UnEnregistrementNEcritQueLesChangementsDuJeu) {
  fs::path const fichier = dossier.ecrit(
      "chargeur.xml", "<chargeur.xml><a>1</a><b><c>2</c><d>3</d></b><e>4</e><f><g>5</g></f></chargeur.xml>");
  ParamXml jeu;
  jeu.Load(versWide(fichier));
  jeu.AddValue(L"a", L"10");
  jeu.RemoveSection(L"e");
  jeu.AddValue(L"h", L"i", L"6");
  jeu.AddValue(L"f", L"g", L"50");
  jeu.StartSection(L"b");
  jeu.AddValue(L"d", L"30");
  // Meanwhile another program changed, added and removed keys of its own.
  dossier.ecrit("chargeur.xml",
                "<chargeur.xml><a>1</a><b><c>20</c><d>3</d></b><e>4</e><j>7</j><f><g>55</g></f></chargeur.xml>");
  jeu.Save();
  EXPECT_EQ(litFichier(fichier),
            std::string(kDeclaration) +
                "<chargeur.xml><a>10</a><b><c>20</c><d>30</d></b><j>7</j><f><g>50</g></f><h><i>6</i></h></chargeur.xml>\n");
  EXPECT_EQ(jeu.ReadValue(L"c"), L"20");
  jeu.EndAllSections();
  EXPECT_EQ(jeu.ReadValue(L"j"), L"7");
  // Nothing changed since: nothing written, even over a file changed again.
  std::string const autre = "<?xml version=\"1.0\"?>\n<!-- à la main -->\n<chargeur.xml>\n  <a>11</a>\n</chargeur.xml>\n";
  dossier.ecrit("chargeur.xml", autre);
  jeu.Save();
  EXPECT_EQ(litFichier(fichier), autre);
}

// The file gone, not well-formed or unreadable when the set saves: a file
// removed gets the set's changes alone; one that cannot be read is left as
// it is, the failure said, and the set keeps its changes for a later save.
TEST_F(ParamXmlTest, UnFichierPerduOuAbimeEntreTemps) {
  fs::path const fichier = dossier.ecrit("chargeur.xml", "<chargeur.xml><a>1</a><b>2</b></chargeur.xml>");
  ParamXml jeu;
  jeu.Load(versWide(fichier));
  jeu.AddValue(L"a", L"10");
  fs::remove(fichier);
  jeu.Save();
  EXPECT_EQ(litFichier(fichier), std::string(kDeclaration) + "<chargeur.xml><a>10</a></chargeur.xml>\n");
  EXPECT_EQ(mode(fichier), 0600u);

  jeu.AddValue(L"b", L"20");
  for (std::string const abime : {"<chargeur.xml><a>1</a>", ""}) {
    dossier.ecrit("chargeur.xml", abime);
    try {
      jeu.Save();
      ADD_FAILURE() << "enregistré sur : " << abime;
    } catch (ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Impossible d'écrire le fichier de paramètres");
      EXPECT_EQ(e.getMessage(), versWide(fichier));
    }
    EXPECT_EQ(litFichier(fichier), abime);
  }
  dossier.ecrit("chargeur.xml", "<chargeur.xml><a>10</a><c>3</c></chargeur.xml>");
  jeu.Save();
  EXPECT_EQ(litFichier(fichier), std::string(kDeclaration) + "<chargeur.xml><a>10</a><c>3</c><b>20</b></chargeur.xml>\n");
}

// Another program holding the file's lock is waited for: the save writes
// after it, over what it wrote.
TEST_F(ParamXmlTest, UnEnregistrementAttendLeProgrammeQuiEcrit) {
  fs::path const fichier = dossier.ecrit("params.xml", "<params.xml><a>1</a></params.xml>");
  ParamXml jeu;
  jeu.Load(versWide(fichier));
  jeu.AddValue(L"b", L"2");
  std::promise<void> tenu;
  std::thread autre([&] {
    zylwin::VerrouFichier const verrou(versWide(fichier), std::chrono::seconds(5));
    tenu.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    dossier.ecrit("params.xml", "<params.xml><a>1</a><c>3</c></params.xml>");
  });
  tenu.get_future().wait();
  jeu.Save();
  autre.join();
  EXPECT_EQ(litFichier(fichier), std::string(kDeclaration) + "<params.xml><a>1</a><c>3</c><b>2</b></params.xml>\n");
}

}  // namespace
