// The settings file "chargeur.xml": each accessor against a missing, empty,
// "0", "1" and "2" value; what reaches the disk, and when; files that must
// be left as they are.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "zyl/chemins.h"
#include "zyl/params/chargeur.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace fs = std::filesystem;
namespace ch = zyl::params::chargeur;
using zyl::test::versWide;

namespace {

// Converts the wide path from ch::fichier() to a UTF-8 filesystem path, so that every helper and
// check below works on the same file the accessors use.
fs::path fichierChargeur() { return fs::path(zyl::toUtf8(ch::fichier())); }

// The file as an editor would leave it: the declaration and a root holding
// `contenu`.
void ecritFichier(std::string const& contenu) {
  // Reset first so that the accessors called next load the bytes written below. The table test
  // depends on this to keep each of its five values apart from the one before.
  zyl::params::Parametres::reinitialisePourTest();
  // On the first write the folder may not exist yet, and the ofstream below would then fail
  // without an error.
  fs::create_directories(fichierChargeur().parent_path());
  // Binary mode writes the bytes exactly as given. The temporary stream is closed, and so flushed,
  // at the end of this statement, before any accessor reads the file.
  std::ofstream(fichierChargeur(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chargeur.xml>" << contenu << "</chargeur.xml>\n";
}

// Gives the raw bytes, so tests can compare the file before and after an action.
std::string litChargeur() { return zyl::test::litFichier(fichierChargeur()); }

// Looks for a substring in each logged line and returns true at the first match; an empty log
// gives false.
bool journalContient(zyl::test::JournalDeTest const& journal, std::wstring const& morceau) {
  for (auto const& ligne : journal.lignes()) {
    if (ligne.find(morceau) != std::wstring::npos) return true;
  }
  return false;
}

// Each test gets its own installation and log through the members. TearDown resets the parameters
// so that a file loaded in one test is not seen by the next.
class Parametres : public ::testing::Test {
 protected:
  void TearDown() override { zyl::params::Parametres::reinitialisePourTest(); }
  zyl::test::Installation installation_;
  zyl::test::JournalDeTest journal_;
};

// What a key reads for each stored value: absent, "", "0", "1", "2".
struct Cas {
  // For an empty section the element is written directly under the root, as for utiliseBAN.
  char const* section;  // empty: a key of the root
  char const* cle;
  std::function<std::wstring()> lit;
  std::wstring attendu[5];
};

// Turns a bool accessor into "vrai"/"faux", so bool keys and text keys share one column of wide
// strings.
std::function<std::wstring()> b(bool (*f)()) {
  return [f] { return f() ? L"vrai" : L"faux"; };
}
// Only wraps the function pointer so it fits the `lit` field.
std::function<std::wstring()> t(std::wstring (*f)()) { return f; }


TEST_F(Parametres, ChaqueAccesseurLitSaValeur) {
  std::wstring const F = L"faux", V = L"vrai";
  // Booleans read true only for "1", so "2" reads false. poidsSaisieTotal is true for all five
  // values. poidsDefaut gives 1000 only when the key is absent; an empty value reads 0.
  // triDestinataire and paysDefaut keep their defaults for both absent and empty.
  Cas const cas[] = {
      {"connexion", "login", t(ch::login), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "etiquette", t(ch::etatEtiquette), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "lv", t(ch::etatLv), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "journal", t(ch::etatJournal), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "controleRamasse", t(ch::etatControleRamasse), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "demandeEnlevement", t(ch::etatDemandeEnlevement), {L"", L"", L"0", L"1", L"2"}},
      {"etats", "impressionDemandeEnlevement", b(ch::impressionDemandeEnlevement), {F, F, F, V, F}},
      {"operateur", "present", b(ch::operateurPresent), {F, F, F, V, F}},
      {"operateur", "autocomplete", b(ch::operateurAutocomplete), {F, F, F, V, F}},
      {"operateur", "obligatoire", b(ch::operateurObligatoire), {F, F, F, V, F}},
      {"reference", "present", b(ch::referencePresent), {F, F, F, V, F}},
      {"reference", "obligatoire", b(ch::referenceObligatoire), {F, F, F, V, F}},
      {"reference", "unique", b(ch::referenceUnique), {F, F, F, V, F}},
      {"marchandise", "autocomplete", b(ch::marchandiseAutocomplete), {F, F, F, V, F}},
      {"marchandise", "defaut", t(ch::marchandiseDefaut), {L"", L"", L"0", L"1", L"2"}},
      {"poids", "saisie", b(ch::poidsSaisieTotal), {V, V, V, V, V}},
      {"poids", "choixsaisie", b(ch::poidsChoixSaisie), {F, F, F, V, F}},
      {"poids", "defaut", [] { return std::to_wstring(ch::poidsDefaut()); }, {L"1000", L"0", L"0", L"1", L"2"}},
      {"historique", "limit", [] { return std::to_wstring(ch::historiqueLimit()); }, {L"0", L"0", L"0", L"1", L"2"}},
      {"historique", "champsExport", t(ch::champsExportHistorique), {L"", L"", L"0", L"1", L"2"}},
      {"dispor", "generationCloture", b(ch::disporGenerationCloture), {F, F, F, V, F}},
      {"dispor", "dossier", t(ch::disporDossier), {L"", L"", L"0", L"1", L"2"}},
      {"dispor", "script", t(ch::disporScript), {L"", L"", L"0", L"1", L"2"}},
      {"encours", "cloture", b(ch::encoursCloture), {F, F, F, V, F}},
      {"encours", "clotureFluxUnique", b(ch::encoursClotureFluxUnique), {F, F, F, V, F}},
      {"encours", "impressionJournalEnPlus", b(ch::impressionJournalEnPlus), {F, F, F, V, F}},
      {"encours", "cleTriImpression", t(ch::cleTriImpression), {L"", L"", L"0", L"1", L"2"}},
      {"saisieLv", "triDestinataire", t(ch::triDestinataire), {L"nomcomplet", L"nomcomplet", L"0", L"1", L"2"}},
      {"saisieLv", "fluxAutoSelect", b(ch::fluxAutoSelect), {F, F, F, V, F}},
      {"saisieLv", "tagConteneur", b(ch::tagConteneur), {F, F, F, V, F}},
      {"saisieLv", "autocompletionDestinataire", b(ch::autocompletionDestinataire), {F, F, F, V, F}},
      {"saisieLv", "tag2Ref", b(ch::tag2Ref), {F, F, F, V, F}},
      {"carnet", "modificationInterdite", b(ch::modificationCarnetInterdite), {F, F, F, V, F}},
      {"pays", "defaut", t(ch::paysDefaut), {L"fr", L"fr", L"0", L"1", L"2"}},
      {"", "utiliseBAN", b(ch::utiliseBAN), {F, F, F, V, F}},
  };
  // nullptr means no element is written at all, not an empty one.
  char const* const valeurs[] = {nullptr, "", "0", "1", "2"};
  for (auto const& c : cas) {
    for (int i = 0; i < 5; ++i) {
      std::string element;
      // For example, cle "lv" with value "0" gives "<lv>0</lv>". When the key is absent, `element`
      // stays empty and the section is written as "<etats></etats>".
      if (valeurs[i] != nullptr) element = std::string("<") + c.cle + ">" + valeurs[i] + "</" + c.cle + ">";
      std::string const sect = c.section;
      ecritFichier(sect.empty() ? element : "<" + sect + ">" + element + "</" + sect + ">");
      // The message names the section, key and stored value, so a failing row of the table can be
      // identified.
      EXPECT_EQ(c.lit(), c.attendu[i]) << c.section << "/" << c.cle << " = " << (valeurs[i] ? valeurs[i] : "(absent)");
    }
  }
}

TEST_F(Parametres, CasParticuliers) {
  // Only "unitaire", exactly, means one weight per parcel.
  ecritFichier("<poids><saisie>unitaire</saisie></poids>");
  // The match is case-sensitive, so "Unitaire" below still reads as a total weight.
  EXPECT_FALSE(ch::poidsSaisieTotal());
  ecritFichier("<poids><saisie>Unitaire</saisie></poids>");
  EXPECT_TRUE(ch::poidsSaisieTotal());
  // The setter and getter round-trip in memory in both directions.
  ch::setPoidsSaisieTotal(false);
  EXPECT_FALSE(ch::poidsSaisieTotal());
  ch::setPoidsSaisieTotal(true);
  EXPECT_TRUE(ch::poidsSaisieTotal());

  // The address service only from a key of the root itself.
  ecritFichier("<carnet><utiliseBAN>1</utiliseBAN></carnet>");
  // utiliseBAN is read only as a direct child of the root; the same key under a section is
  // ignored.
  EXPECT_FALSE(ch::utiliseBAN());

  // Sort texts that would change the query fall back to their defaults.
  ecritFichier(
      "<saisieLv><triDestinataire>nom; DELETE FROM tiers</triDestinataire></saisieLv>"
      "<encours><cleTriImpression>numero DESC, (SELECT 1)</cleTriImpression></encours>");
  // Each rejected text falls back to its own default, and the log names the section and key.
  EXPECT_EQ(ch::triDestinataire(), L"nomcomplet");
  EXPECT_EQ(ch::cleTriImpression(), L"");
  EXPECT_TRUE(journalContient(journal_, L"Clé de tri invalide dans saisieLv/triDestinataire"));
  ecritFichier("<encours><cleTriImpression>SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC</cleTriImpression></encours>");
  // A function call, commas and ASC/DESC are accepted and returned unchanged.
  EXPECT_EQ(ch::cleTriImpression(), L"SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC");

  // A page size written negative by hand reads as none.
  ecritFichier("<historique><limit>-5</limit></historique>");
  // The getter is unsigned, and a negative text reads as 0.
  EXPECT_EQ(ch::historiqueLimit(), 0u);

  // A missing key: the framework's warning.
  ecritFichier("");
  EXPECT_EQ(ch::etatLv(), L"");
  // Reading a missing key still returns the default, and the warning goes to the log.
  EXPECT_TRUE(journalContient(journal_, L"Le champ lv n'existe pas"));
}

// Setters change only the loaded copy. The file on disk changes when another file is opened
// through Parametres::get, which writes back the current one.
TEST_F(Parametres, EcrituresAuDisqueALaLiberationSeulement) {
  ecritFichier("");
  std::string const avant = litChargeur();
  EXPECT_EQ(ch::poidsDefaut(), 1000);
  ch::setLogin(L"dupont");
  ch::setMotDePasse(L"secret-é");
  ch::setOperateurPresent(true);
  ch::setReferenceObligatoire(false);
  ch::setPoidsDefaut(2500);
  ch::setEtatLv(L"lv.xml");
  ch::setDisporDossier(L"/srv/dispor");
  // The largest 64-bit value, so that the round-trip in memory and to disk is checked without
  // truncation.
  ch::setHistoriqueLimit(18446744073709551615ull);
  // Setters and getters alone leave the disk as it was.
  EXPECT_EQ(ch::motDePasse(), L"secret-é");
  EXPECT_EQ(ch::poidsDefaut(), 2500);
  EXPECT_EQ(ch::historiqueLimit(), 18446744073709551615ull);
  EXPECT_EQ(litChargeur(), avant);

  // Opening another parameter file writes it back.
  zyl::test::DossierTemporaire autre("autre");
  // Opening a different path makes the loaded chargeur.xml get written to disk.
  zyl::params::Parametres::get(versWide(autre.chemin() / "autre.xml"));
  std::string const apres = litChargeur();
  EXPECT_NE(apres, avant);
  // The plain password must not appear anywhere in the file.
  EXPECT_EQ(apres.find("secret"), std::string::npos) << "the password is stored enciphered only";

  // The XPath checks need xmllint. When it is missing, the test skips only after the in-memory and
  // byte checks have run.
  if (!zyl::test::programmeDisponible("xmllint")) GTEST_SKIP() << "xmllint is missing";
  auto xpath = [](std::string const& expression) {
    int code = 0;
    std::string const sortie =
        zyl::test::lance({"xmllint", "--xpath", expression, fichierChargeur().string()}, &code);
    EXPECT_EQ(code, 0) << expression;
    // Strips the trailing newlines of the xmllint output before comparing.
    return sortie.substr(0, sortie.find_last_not_of('\n') + 1);
  };
  EXPECT_EQ(xpath("string(/chargeur.xml/connexion/login)"), "dupont");
  EXPECT_EQ(xpath("string(/chargeur.xml/operateur/present)"), "1");
  EXPECT_EQ(xpath("string(/chargeur.xml/reference/obligatoire)"), "0");
  EXPECT_EQ(xpath("string(/chargeur.xml/poids/defaut)"), "2500");
  EXPECT_EQ(xpath("string(/chargeur.xml/etats/lv)"), "lv.xml");
  EXPECT_EQ(xpath("string(/chargeur.xml/dispor/dossier)"), "/srv/dispor");
  EXPECT_EQ(xpath("string(/chargeur.xml/historique/limit)"), "18446744073709551615");
  std::string const chiffre = xpath("string(/chargeur.xml/connexion/motdepasse)");
  EXPECT_FALSE(chiffre.empty());
  EXPECT_EQ(chiffre.find("secret"), std::string::npos);
}

TEST_F(Parametres, PoidsParDefautEcritSeulementQuandAbsent) {
  // An empty value reads 0 and, since nothing changed, release leaves the bytes as they were.
  ecritFichier("<poids><defaut></defaut></poids>");
  std::string const vide = litChargeur();
  EXPECT_EQ(ch::poidsDefaut(), 0);
  zyl::params::Parametres::release();
  EXPECT_EQ(litChargeur(), vide) << "nothing changed, nothing written";

  ecritFichier("");
  // When the key is absent, reading gives 1000, and the following release writes that default into
  // the file.
  EXPECT_EQ(ch::poidsDefaut(), 1000);
  zyl::params::Parametres::release();
  EXPECT_NE(litChargeur().find("<defaut>1000</defaut>"), std::string::npos) << litChargeur();
}

TEST_F(Parametres, FichierCreePriveASonProprietaire) {
  zyl::params::Parametres::reinitialisePourTest();
  // Precondition: the file must not exist yet, so that the mode checked below is the one given by
  // the release that creates it.
  ASSERT_FALSE(fs::exists(fichierChargeur()));
  EXPECT_EQ(ch::paysDefaut(), L"fr");
  ch::setMotDePasse(L"demo");
  zyl::params::Parametres::release();
  struct stat etat {};
  ASSERT_EQ(::stat(fichierChargeur().c_str(), &etat), 0);
  // Masking with 0777 keeps only the permission bits, which must be read and write for the owner
  // alone.
  EXPECT_EQ(etat.st_mode & 0777, 0600u);
}

TEST_F(Parametres, FichiersIllisiblesLaissesTelsQuels) {
  // A file that does not parse: the error passes out, the file stays.
  zyl::params::Parametres::reinitialisePourTest();
  fs::create_directories(fichierChargeur().parent_path());
  // The <lv> element is never closed, so the file cannot be parsed.
  std::string const casse = "<?xml version=\"1.0\"?>\n<chargeur.xml><etats><lv>x</etats>";
  std::ofstream(fichierChargeur(), std::ios::binary) << casse;
  // Both the getter and the setter let the parse error escape, and the release after them must not
  // rewrite the broken bytes.
  EXPECT_ANY_THROW(ch::etatLv());
  EXPECT_ANY_THROW(ch::setEtatLv(L"y"));
  zyl::params::Parametres::release();
  EXPECT_EQ(litChargeur(), casse);

  // A folder where the file should be: refused, and its content kept.
  fs::remove(fichierChargeur());
  // A directory now sits at the file's path. The setter must throw, and release must leave the
  // directory and its content untouched.
  fs::create_directories(fichierChargeur());
  std::ofstream(fichierChargeur() / "garde.txt") << "ne pas toucher";
  EXPECT_ANY_THROW(ch::setLogin(L"x"));
  zyl::params::Parametres::release();
  EXPECT_TRUE(fs::is_directory(fichierChargeur()));
  EXPECT_EQ(zyl::test::litFichier(fichierChargeur() / "garde.txt"), "ne pas toucher");
}

}  // namespace
