/*
 * Tests the path table in chemins, which `init` builds from a program folder and a data root and
 * which `get`, `etat`, `etatExistant` and `log` read afterwards. The table starts from defaults. A
 * local chemins.xml in the working folder, the user's chemins.xml and a registry key can then
 * replace those defaults. `%NAME%` variables are expanded, and the results are normalised to
 * absolute paths ending in '/'. The fixture moves the working folder into a temporary folder and
 * removes the user's file and the registry key before and after each test. It also resets chemins
 * after each test, so every test must call `init` itself before `get`. A `JournalTemporaire`
 * captures the log lines so tests can compare them.
 */
#include "zyl/chemins.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zylwin/except.h"
#include "zylwin/kernel.h"
#include "zylwin/registry.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using zyl::chemins;
using zyl::test::versWide;

using Valeurs = std::vector<std::pair<std::string, std::string>>;

// The registry key that holds path overrides. `nettoie` deletes it around every test, so values
// written in one test or case cannot leak into the next.
constexpr wchar_t kCleRegistre[] = L"\\Software\\Brenic\\3.0\\Chemins";
// The program folder. Per the expectations below, `binaires`, `connecteurs`, `modules` and
// `filtres` derive from it rather than from the data root.
constexpr wchar_t kProgramme[] = L"/opt/zyl";

// Turns wide names into UTF-8 so gtest can print them in failure messages.
std::string u8(std::wstring const& texte) { return zylwin::wideVersUtf8(texte); }

// Builds a chemins.xml body with one child element per pair, in the given order. For example,
// `{{"logs", "/srv/x"}}` gives the line `  <logs>/srv/x</logs>` between the `<chemins.xml>` tags.
std::string fichierChemins(Valeurs const& valeurs) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml>\n";
  for (auto const& [nom, valeur] : valeurs) xml += "  <" + nom + ">" + valeur + "</" + nom + ">\n";
  return xml + "</chemins.xml>\n";
}

// The private home as the suite sees it: APPDATA defaults to the XDG data
// home there.
fs::path appData() { return zylwin::GetEnv(L"APPDATA").value(); }

// `SetUp` and `TearDown` undo each other. The working folder is saved and restored, and the
// overrides are removed on both sides. The chemins state is reset last, so each test sees only the
// sources it writes itself.
class CheminsTest : public ::testing::Test {
 protected:
  // The local chemins.xml and any relative root are looked up from the current folder, so tests
  // point it at `travail_`. `racine_` is the data root without a trailing '/', which is why
  // expectations append "/" to it.
  void SetUp() override {
    ancienDossier_ = fs::current_path();
    fs::current_path(travail_.chemin());
    racine_ = versWide(donnees_.chemin());
    // Clears anything an earlier, aborted run left behind.
    nettoie();
  }
  // The old working folder is restored first, because `travail_` is destroyed along with the
  // fixture.
  void TearDown() override {
    fs::current_path(ancienDossier_);
    nettoie();
    chemins::reinitialisePourTest();
  }

  // The user's override file, placed under the user's private data home.
  static fs::path fichierUtilisateur() { return appData() / "ZYL" / "pintral" / "chemins.xml"; }

  // `fs::remove` returns false rather than throwing when the file is absent, so cleaning an
  // already-clean state is fine.
  static void nettoie() {
    fs::remove(fichierUtilisateur());
    vcl::TRegistry().DeleteKey(kCleRegistre);
  }

  // Writes the local override into the working folder, where `SetUp` made `init` look for it.
  void ecritLocal(Valeurs const& valeurs) const { travail_.ecrit("chemins.xml", fichierChemins(valeurs)); }
  // The parent folders are created first. Binary mode writes the XML bytes without any newline
  // translation.
  static void ecritUtilisateur(Valeurs const& valeurs) {
    fs::create_directories(fichierUtilisateur().parent_path());
    std::ofstream(fichierUtilisateur(), std::ios::binary) << fichierChemins(valeurs);
  }
  // `ASSERT_TRUE` in a void helper only returns from this helper; the calling test keeps running.
  // `OpenKey` with true creates the key when it is missing.
  static void ecritRegistre(Valeurs const& valeurs) {
    vcl::TRegistry registre;
    ASSERT_TRUE(registre.OpenKey(kCleRegistre, true));
    for (auto const& [nom, valeur] : valeurs)
      registre.WriteString(zylwin::utf8VersWide(nom), zylwin::utf8VersWide(valeur));
  }

  // Becomes the working folder, so it is where the local chemins.xml lives.
  zyl::test::DossierTemporaire travail_{"travail"};
  // Serves as the data root passed to `init` in most tests.
  zyl::test::DossierTemporaire donnees_{"donnees"};
  fs::path ancienDossier_;
  std::wstring racine_;
  // Collects every log line written while the fixture lives, so tests can assert on warnings and
  // info lines.
  zyl::test::JournalTemporaire journal_;
};

// With an empty root, `init` falls back to APPDATA/ZYL/pintral/. Program-based names sit under
// /opt/zyl/, `villes` maps to bd/, and `FichierParams` is params.xml inside the config folder.
// Resolving the defaults logs nothing.
TEST_F(CheminsTest, ValeursParDefautSousLeDossierDeDonneesDeLUtilisateur) {
  chemins::init(kProgramme, L"");
  std::wstring const racine = versWide(appData()) + L"/ZYL/pintral/";
  std::map<std::wstring, std::wstring> const attendus = {
      {L"root", racine},
      {L"binaires", L"/opt/zyl/"},
      {L"connecteurs", L"/opt/zyl/connecteurs/"},
      {L"modules", L"/opt/zyl/modules/"},
      {L"filtres", L"/opt/zyl/filtres/"},
      {L"config", racine + L"conf/"},
      {L"FichierParams", racine + L"conf/params.xml"},
      {L"etats", racine + L"etats/"},
      {L"images", racine + L"images/"},
      {L"imports", racine + L"imports/"},
      {L"listes", racine + L"listes/"},
      {L"logs", racine + L"logs/"},
      {L"scripts", racine + L"scripts/"},
      {L"villes", racine + L"bd/"},
  };
  for (auto const& [nom, valeur] : attendus) EXPECT_EQ(chemins::get(nom), valeur) << u8(nom);
  EXPECT_EQ(chemins::fichierParams(), racine + L"conf/params.xml");
  // `fichierConfiguration` joins a bare file name onto the config folder.
  EXPECT_EQ(chemins::fichierConfiguration(L"chargeur.xml"), racine + L"conf/chargeur.xml");
  EXPECT_TRUE(journal_.lignes().empty());
}

// Unknown names, including a known name in another case, return an empty text and log one
// ATTENTION line each, in call order.
TEST_F(CheminsTest, UnNomInconnuDonneUnAvertissementEtUnTexteVide) {
  chemins::init(kProgramme, racine_);
  EXPECT_EQ(chemins::get(L"inconnu"), L"");
  EXPECT_EQ(chemins::get(L"Logs"), L"");  // names are case-sensitive
  EXPECT_EQ(journal_.lignes(), (std::vector<std::wstring>{L"ATTENTION Le chemin inconnu est vide ou n'existe pas.",
                                                          L"ATTENTION Le chemin Logs est vide ou n'existe pas."}));
}

// One scenario of the source table. An absent optional means that source is not written at all,
// which differs from an empty list.
struct CasSources {
  char const* description;
  std::optional<Valeurs> local;
  std::optional<Valeurs> utilisateur;
  std::optional<Valeurs> registre;
  // Expected get values; "@" stands for the data root (without its '/').
  std::map<std::string, std::string> attendus;
};

// Only a leading '@' is replaced. For example, "@/logs/" with root "/tmp/d" gives "/tmp/d/logs/",
// while values without '@' pass through unchanged.
std::wstring remplaceRacine(std::string const& attendu, std::wstring const& racine) {
  std::wstring texte = zylwin::utf8VersWide(attendu);
  if (!texte.empty() && texte.front() == L'@') texte.replace(0, 1, racine);
  return texte;
}

// The cases show the precedence: defaults first, then the local file, then the user's file. When
// the user's file exists, the registry is ignored entirely, so its logs value stays at the
// default. Without a user's file, registry values apply after the local file. Each value gains a
// trailing '/', backslashes become '/', relative values go under the root, and an empty registry
// value gives the root itself.
TEST_F(CheminsTest, OrdreDesSourcesQuiRemplacentLesValeursParDefaut) {
  // One variable expands to an absolute path and one to a relative path; both are removed again
  // after the loop.
  zylwin::SetEnv(L"ZYL_T_VAR", L"/srv/var");
  zylwin::SetEnv(L"ZYL_T_REL", L"relatif");
  CasSources const cas[] = {
      {"aucune source", {}, {}, {}, {{"logs", "@/logs/"}, {"etats", "@/etats/"}}},
      {"fichier local seul", Valeurs{{"logs", "/srv/local/logs"}}, {}, {},
       {{"logs", "/srv/local/logs/"}, {"etats", "@/etats/"}}},
      {"fichier de l'utilisateur seul", {}, Valeurs{{"logs", "/srv/utilisateur/logs"}}, {},
       {{"logs", "/srv/utilisateur/logs/"}, {"etats", "@/etats/"}}},
      {"clé du registre seule, qui ne change que ce qu'elle tient", {}, {}, Valeurs{{"logs", "/srv/registre/logs"}},
       {{"logs", "/srv/registre/logs/"}, {"etats", "@/etats/"}, {"config", "@/conf/"},
        {"FichierParams", "@/conf/params.xml"}, {"connecteurs", "/opt/zyl/connecteurs/"}}},
      {"le fichier local puis celui de l'utilisateur",
       Valeurs{{"logs", "/srv/local/logs"}, {"etats", "/srv/local/etats"}},
       Valeurs{{"logs", "/srv/utilisateur/logs"}, {"images", "/srv/utilisateur/images"}}, {},
       {{"logs", "/srv/utilisateur/logs/"}, {"etats", "/srv/local/etats/"}, {"images", "/srv/utilisateur/images/"}}},
      {"le fichier de l'utilisateur écarte le registre", {}, Valeurs{{"images", "/srv/utilisateur/images"}},
       Valeurs{{"logs", "/srv/registre/logs"}}, {{"logs", "@/logs/"}, {"images", "/srv/utilisateur/images/"}}},
      {"le fichier local puis le registre", Valeurs{{"logs", "/srv/local/logs"}, {"etats", "/srv/local/etats"}}, {},
       Valeurs{{"logs", "/srv/registre/logs"}}, {{"logs", "/srv/registre/logs/"}, {"etats", "/srv/local/etats/"}}},
      {"une valeur vide du registre donne la racine", {}, {}, Valeurs{{"logs", ""}}, {{"logs", "@/"}}},
      {"une valeur relative reste sous la racine", Valeurs{{"logs", "journaux\\2024"}}, {}, {},
       {{"logs", "@/journaux/2024/"}}},
      {"connecteurs en minuscules ne change rien", Valeurs{{"connecteurs", "/srv/c"}}, {}, {},
       {{"connecteurs", "/opt/zyl/connecteurs/"}}},
      {"Connecteurs avec sa capitale", Valeurs{{"Connecteurs", "/srv/c"}}, {}, {}, {{"connecteurs", "/srv/c/"}}},
      {"FichierParams suit le dossier config", Valeurs{{"FichierParams", "\\autre.xml"}}, {}, {},
       {{"FichierParams", "@/conf/autre.xml"}}},
      {"FichierParams suit le dossier config remplacé", Valeurs{{"config", "/srv/conf"}},
       Valeurs{{"FichierParams", "\\autre.xml"}}, {}, {{"config", "/srv/conf/"}, {"FichierParams", "/srv/conf/autre.xml"}}},
      {"sans FichierParams, le fichier principal reste sous la racine", Valeurs{{"config", "/srv/conf"}}, {}, {},
       {{"config", "/srv/conf/"}, {"FichierParams", "@/conf/params.xml"}}},
      {"une autre racine", {}, Valeurs{{"root", "/srv/donnees"}}, {},
       {{"root", "/srv/donnees/"}, {"logs", "/srv/donnees/logs/"}, {"binaires", "/opt/zyl/"}}},
      {"les variables sont remplacées en dernier",
       Valeurs{{"logs", "%ZYL_T_VAR%\\x"}, {"etats", "%ZYL_T_REL%\\e"}, {"images", "%ZYL_T_VAR%"}}, {},
       Valeurs{{"images", "%ZYL_T_VAR%\\registre"}},
       {{"logs", "/srv/var/x/"}, {"etats", "@/relatif/e/"}, {"images", "/srv/var/registre/"}}},
      {"une racine tirée d'une variable", {}, {}, Valeurs{{"root", "%ZYL_T_VAR%\\donnees"}},
       {{"logs", "/srv/var/donnees/logs/"}, {"villes", "/srv/var/donnees/bd/"}}},
  };
  std::wstring const racine = racine_;
  // The cases run in one test. Each case rebuilds its sources from scratch and calls `init` again
  // on the same state, which also checks that a later `init` replaces the earlier table.
  for (auto const& c : cas) {
    SCOPED_TRACE(c.description);
    nettoie();
    // `nettoie` leaves the local file alone, so it is removed here to keep a previous case's local
    // overrides out of this one.
    fs::remove(travail_.chemin() / "chemins.xml");
    if (c.local) ecritLocal(*c.local);
    if (c.utilisateur) ecritUtilisateur(*c.utilisateur);
    if (c.registre) ecritRegistre(*c.registre);
    chemins::init(kProgramme, racine);
    for (auto const& [nom, attendu] : c.attendus)
      EXPECT_EQ(chemins::get(zylwin::utf8VersWide(nom)), remplaceRacine(attendu, racine)) << nom;
  }
  // Leaves no local file or test variables behind for later tests.
  fs::remove(travail_.chemin() / "chemins.xml");
  zylwin::SetEnv(L"ZYL_T_VAR", std::nullopt);
  zylwin::SetEnv(L"ZYL_T_REL", std::nullopt);
}

// Both an undefined variable and a lone '%' with no closing mark make `init` throw. Each pass
// overwrites the local file, so the two values are tested separately.
TEST_F(CheminsTest, UneVariableInconnueArreteInit) {
  zylwin::SetEnv(L"ZYL_T_ABSENTE", std::nullopt);
  for (std::string const valeur : {"%ZYL_T_ABSENTE%\\logs", "100%"}) {
    ecritLocal({{"logs", valeur}});
    EXPECT_THROW(chemins::init(kProgramme, racine_), zyl::except::ZYLException) << valeur;
  }
}

// The local file has an unclosed `<logs>`. The parse error escapes `init`, and the file's bytes
// are left exactly as written.
TEST_F(CheminsTest, UnFichierDeRemplacementMalFormeEstSignaleEtLaisseIntact) {
  std::string const contenu = "<chemins.xml><logs>/srv/x</chemins.xml>";
  travail_.ecrit("chemins.xml", contenu);
  EXPECT_THROW(chemins::init(kProgramme, racine_), vcl::EDOMParseError);
  EXPECT_EQ(zyl::test::litFichier(travail_.chemin() / "chemins.xml"), contenu);
}

// A folder standing at both override paths counts as unreadable and is skipped. Because no
// readable user's file exists, the registry is still applied.
TEST_F(CheminsTest, UnFichierDeRemplacementIlisibleEstIgnore) {
  fs::create_directory(travail_.chemin() / "chemins.xml");
  fs::create_directories(fichierUtilisateur());
  ecritRegistre({{"logs", "/srv/registre/logs"}});
  chemins::init(kProgramme, racine_);
  EXPECT_EQ(chemins::get(L"logs"), L"/srv/registre/logs/");
  EXPECT_TRUE(fs::is_directory(travail_.chemin() / "chemins.xml"));
  // Removes the folder made at the user's file path.
  fs::remove(fichierUtilisateur());
}

// A FIFO named chemins.xml (here, and as the user's file) is an unreadable
// override: skipped, never waited on; a hang fails by the test's time-out.
TEST_F(CheminsTest, UnTubeNommeCheminsXmlEstUnRemplacementIlisible) {
  // Opening a FIFO for reading with no writer would block, so this checks that `init` skips such a
  // file instead of opening it.
  ASSERT_EQ(::mkfifo((travail_.chemin() / "chemins.xml").c_str(), 0600), 0);
  fs::create_directories(fichierUtilisateur().parent_path());
  ASSERT_EQ(::mkfifo(fichierUtilisateur().c_str(), 0600), 0);
  ecritRegistre({{"logs", "/srv/registre/logs"}});
  chemins::init(kProgramme, racine_);
  EXPECT_EQ(chemins::get(L"logs"), L"/srv/registre/logs/");
  // Names the registry does not set keep their defaults under the root.
  EXPECT_EQ(chemins::get(L"etats"), racine_ + L"/etats/");
  EXPECT_TRUE(fs::is_fifo(travail_.chemin() / "chemins.xml"));
  fs::remove(fichierUtilisateur());
}

// "donnees" is resolved against the current folder, which `SetUp` made `travail_`.
TEST_F(CheminsTest, UneRacineRelativePartDuDossierCourant) {
  chemins::init(kProgramme, L"donnees");
  EXPECT_EQ(chemins::get(L"root"), versWide(travail_.chemin()) + L"/donnees/");
  EXPECT_EQ(chemins::get(L"logs"), versWide(travail_.chemin()) + L"/donnees/logs/");
}

// With an empty program folder, the program-based names fall back under the data root.
TEST_F(CheminsTest, UnDossierDeProgrammeVideResteSousLaRacine) {
  chemins::init(L"", racine_);
  EXPECT_EQ(chemins::get(L"binaires"), racine_ + L"/");
  EXPECT_EQ(chemins::get(L"connecteurs"), racine_ + L"/connecteurs/");
}

// A template named in the settings is a plain name of the reports folder:
// the lookup itself refuses any other, even when a file lies where it
// points. A name written in another case, or with a folder at its exact
// name, finds the lower-case file.
TEST_F(CheminsTest, UnEtatEstUnNomSimpleDuDossierDesEtats) {
  // The tree holds a folder "a" with b.xml inside it, a folder named ETIQUETTE.XML, and a file
  // whose name literally contains a backslash. It also holds x.xml one level above etats. These
  // files exist so that a refusal cannot come from a missing file.
  chemins::init(kProgramme, racine_);
  fs::path const etats = donnees_.chemin() / "etats";
  fs::create_directories(etats / "a");
  fs::create_directories(etats / "ETIQUETTE.XML");
  for (fs::path const& f : {etats / "etiquette.xml", etats / "a" / "b.xml", etats / "a\\b.xml",
                            donnees_.chemin() / "x.xml"})
    std::ofstream(f) << "<x/>";
  // The etats folder as returned by `get`, ending in '/'.
  std::wstring const dossier = chemins::get(L"etats");
  std::wstring const etiquette = dossier + L"etiquette.xml";
  struct Cas {
    std::wstring nom;
    std::optional<std::wstring> trouve;  // the path found, or the name refused
  };
  std::vector<Cas> const cas = {
      {L"etiquette.xml", etiquette},
      {L"Etiquette.XML", etiquette},
      {L"ETIQUETTE.XML", etiquette},  // the folder at the exact name is no template
      {L"../x.xml", std::nullopt},
      {L"a/b.xml", std::nullopt},
      {L"a\\b.xml", std::nullopt},
      {L".", std::nullopt},
      {L"..", std::nullopt},
  };
  // For names that are accepted, `etatExistant` and `etat` return the same path. For names that
  // are refused, `etatExistant` returns nullopt and `etat` throws a ZYLException that quotes the
  // name.
  for (Cas const& c : cas) {
    SCOPED_TRACE(u8(c.nom));
    EXPECT_EQ(chemins::etatExistant(c.nom), c.trouve);
    if (c.trouve) {
      EXPECT_EQ(chemins::etat(c.nom), *c.trouve);
      continue;
    }
    try {
      chemins::etat(c.nom);
      ADD_FAILURE() << "accepted";
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Nom d'état invalide : " + c.nom);
    }
  }
  // No name names the folder itself, which no report loads from.
  EXPECT_FALSE(chemins::etatExistant(L""));
  // The empty name is not refused as invalid. It raises `EtatInexistant`, whose message names the
  // folder path itself.
  try {
    chemins::etat(L"");
    ADD_FAILURE() << "accepted";
  } catch (zyl::except::EtatInexistant const& e) {
    EXPECT_EQ(std::wstring(e.getMessage()), L"L'état " + dossier + L" n'existe pas.");
  }
  // A plain name that matches nothing is the name as written.
  EXPECT_EQ(chemins::etat(L"Absent.XML"), dossier + L"Absent.XML");
  EXPECT_FALSE(chemins::etatExistant(L"Absent.XML"));
}

// The expected order is byte order, so "FichierParams" comes first, before the lower-case names.
// Logged paths carry no trailing '/', even though `get` adds one.
TEST_F(CheminsTest, LeJournalReçoitUneLigneParNomDansLOrdreDesNoms) {
  chemins::init(kProgramme, racine_);
  chemins::log();
  std::wstring const r = racine_ + L"/";
  EXPECT_EQ(journal_.lignes(), (std::vector<std::wstring>{
                                   L"INFO Le chemin FichierParams a été résolu en " + r + L"conf/params.xml",
                                   L"INFO Le chemin binaires a été résolu en /opt/zyl",
                                   L"INFO Le chemin config a été résolu en " + r + L"conf",
                                   L"INFO Le chemin connecteurs a été résolu en /opt/zyl/connecteurs",
                                   L"INFO Le chemin etats a été résolu en " + r + L"etats",
                                   L"INFO Le chemin filtres a été résolu en /opt/zyl/filtres",
                                   L"INFO Le chemin images a été résolu en " + r + L"images",
                                   L"INFO Le chemin imports a été résolu en " + r + L"imports",
                                   L"INFO Le chemin listes a été résolu en " + r + L"listes",
                                   L"INFO Le chemin logs a été résolu en " + r + L"logs",
                                   L"INFO Le chemin modules a été résolu en /opt/zyl/modules",
                                   L"INFO Le chemin root a été résolu en " + racine_,
                                   L"INFO Le chemin scripts a été résolu en " + r + L"scripts",
                                   L"INFO Le chemin villes a été résolu en " + r + L"bd",
                               }));
}

}  // namespace
