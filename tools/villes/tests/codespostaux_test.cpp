// The city file made from codes-postaux.json: names in the city files'
// form, one entry per distinct pair in postcode order, each key the suite's
// Phonex key of its name; sources that are not the package's format refused
// with the reason, the destination untouched. With the package in the
// cache, the whole French list.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "codespostaux.h"
#include "zyl/listevilles.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using zyl::utils::ListeVilles;
using zyl::villes::ErreurCodesPostaux;

std::vector<std::string> lignes(fs::path const& fichier) {
  // getline removes the LF, and the file is read in binary with no decoding, so names compare as
  // the UTF-8 bytes the file holds.
  std::ifstream entree(fichier, std::ios::binary);
  std::vector<std::string> r;
  for (std::string ligne; std::getline(entree, ligne);) r.push_back(ligne);
  return r;
}

// Each line "postcode NAME KEY", the key the Phonex key of the name.
void verifieCles(std::vector<std::string> const& entrees) {
  for (std::string const& ligne : entrees) {
    std::wstring const entree = zylwin::utf8VersWide(ligne);
    EXPECT_TRUE(ListeVilles::EstUnCp(ListeVilles::CP(entree))) << ligne;
    EXPECT_EQ(ListeVilles::Phonex(entree), ListeVilles::CalculePhonex(ListeVilles::Nom(entree))) << ligne;
    // Exactly two blanks, between postcode, name and key, which only holds if every name was
    // joined with hyphens.
    EXPECT_EQ(std::count(ligne.begin(), ligne.end(), ' '), 2) << ligne;
  }
}

struct Cas {
  // A label as the package writes it, and the name nomDeVille must give for it.
  char const* libelle;
  wchar_t const* nom;
};

TEST(CodesPostaux, LesLibellesPrennentLaFormeDesFichiersDeVilles) {
  const Cas cas[] = {
      {"LYON", L"LYON"},
      {"Lyon", L"LYON"},
      {"ST ETIENNE", L"ST-ETIENNE"},
      {"SAINT-DENIS-LES-BOURG", L"ST-DENIS-LES-BOURG"},
      {"SAINTE-CROIX", L"STE-CROIX"},
      {"SAINT CHAFFREY 05330", L"ST-CHAFFREY"},
      {"ROCHE SUR YON (LA)", L"LA-ROCHE-SUR-YON"},
      {"RUSSEY (LE)", L"LE-RUSSEY"},
      {"ISLE ADAM (L')", L"L-ISLE-ADAM"},
      {"ABERGEMENT (L )", L"L-ABERGEMENT"},
      {"L'ILE ROUSSE", L"L-ILE-ROUSSE"},
      {"SAINT-MAURICE-D' IBIE", L"ST-MAURICE-D-IBIE"},
      {"LA  ROCHE SUR GRANE ", L"LA-ROCHE-SUR-GRANE"},
      {"PARIS 16", L"PARIS"},
      {"MARSEILLE 6EME", L"MARSEILLE"},
      {"CANJUERS CEDEX", L"CANJUERS"},
      {"LES CHATELLIERS N. DAME", L"LES-CHATELLIERS-N-DAME"},
      {"CASTILLON (CANTON ARTHEZ BEARN", L"CASTILLON-CANTON-ARTHEZ-BEARN"},
      {"CHALONS/MARNE", L"CHALONS-SUR-MARNE"},
  };
  for (Cas const& c : cas) EXPECT_EQ(zyl::villes::nomDeVille(c.libelle), c.nom) << c.libelle;
  // Each of these breaks a different rule. "" and "16" leave no word, MÂCON holds non-ASCII bytes,
  // and the tab and semicolon are outside the allowed set. "()" turns into blanks only.
  for (char const* refuse : {"", "16", "MÂCON", "LYON\t2", "LYON;", "()"})
    EXPECT_THROW(zyl::villes::nomDeVille(refuse), ErreurCodesPostaux) << refuse;
}

TEST(CodesPostaux, UneEntreeParPaireDistincteDansLOrdreDesCodesPostaux) {
  zyl::test::DossierTemporaire dossier;
  // Nine records give seven entries. Under 42000, ST ETIENNE and SAINT-ETIENNE both become
  // ST-ETIENNE; under 75016, PARIS 16 loses its numbered word and equals PARIS. The other fields
  // of each record are ignored.
  const fs::path source = dossier.ecrit("codes-postaux.json", R"([
    {"codePostal":"69002","codeCommune":"69382","nomCommune":"Lyon 2e Arrondissement","libelleAcheminement":"LYON"},
    {"codePostal":"42000","codeCommune":"42218","nomCommune":"Saint-Étienne","libelleAcheminement":"ST ETIENNE"},
    {"codePostal":"01000","codeCommune":"01053","nomCommune":"Bourg-en-Bresse","libelleAcheminement":"BOURG EN BRESSE"},
    {"codePostal":"69001","codeCommune":"69381","nomCommune":"Lyon 1er Arrondissement","libelleAcheminement":"LYON"},
    {"codePostal":"42000","codeCommune":"42218","nomCommune":"Saint-Étienne","libelleAcheminement":"SAINT-ETIENNE"},
    {"codePostal":"75016","codeCommune":"75116","nomCommune":"Paris 16e Arrondissement","libelleAcheminement":"PARIS"},
    {"codePostal":"75016","codeCommune":"75116","nomCommune":"Paris 16e Arrondissement","libelleAcheminement":"PARIS 16"},
    {"codePostal":"42300","codeCommune":"42187","nomCommune":"Roanne","libelleAcheminement":"ROANNE"},
    {"codePostal":"42300","codeCommune":"42127","nomCommune":"Mably","libelleAcheminement":"MABLY"}
  ])");
  const fs::path villes = dossier.chemin() / "fr.villes";
  EXPECT_EQ(zyl::villes::convertit(source, villes), 7u);
  // Sorted by postcode then name, so MABLY comes before ROANNE under 42300 whatever the source
  // order. verifieCles checks the keys again below.
  const std::vector<std::string> attendues = {
      "01000 BOURG-EN-BRESSE F3RG-1-FRYSE", "42000 ST-ETIENNE S4-YTI1NE", "42300 MABLY NOFLI", "42300 ROANNE RO1NE",
      "69001 LYON LION",                    "69002 LYON LION",            "75016 PARIS TORIS"};
  const std::vector<std::string> ecrites = lignes(villes);
  EXPECT_EQ(ecrites, attendues);
  verifieCles(ecrites);
  // Only the city file is left in the folder, readable by the list.
  EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()), 2);
  ListeVilles liste;
  // Charge reads the written file back as the suite does. Propose must then put 42300 ROANNE first
  // for that name.
  liste.Charge(zylwin::utf8VersWide(villes.string()));
  EXPECT_TRUE(liste.Existe(L"69002 LYON"));
  std::vector<std::wstring> propositions;
  liste.Propose(L"ROANNE", propositions, L"fr");
  ASSERT_FALSE(propositions.empty());
  EXPECT_EQ(propositions.front(), L"42300 ROANNE");
}

struct Refus {
  // A source that must be refused, with a part of the reason its message must contain.
  char const* nom;
  std::string json;
  char const* raison;
};

TEST(CodesPostaux, UneSourceHorsDuFormatEstRefuseeAvecSaRaisonEtLaDestinationGardee) {
  // 100,000 nested brackets, far beyond the format's two levels, which profondeur refuses before
  // the parser sees them.
  const std::string profond = std::string(100000, '[') + std::string(100000, ']');
  // code enorme is a number too large for JSON parsing. libelle accentue carries an escaped accent
  // that the parser turns into non-ASCII bytes for nomDeVille to refuse. second record checks that
  // the message names the record that failed.
  const Refus refus[] = {
      {"pas du JSON", "[{\"codePostal\":\"69002\",", "n'est pas un JSON valide"},
      {"racine objet", "{\"codePostal\":\"69002\"}", "la racine n'est pas un tableau"},
      {"record texte", "[\"69002 LYON\"]", "enregistrement 1 : pas un objet"},
      {"code nombre", "[{\"codePostal\":69002,\"libelleAcheminement\":\"LYON\"}]", "codePostal absent ou pas un texte"},
      {"code enorme", "[{\"codePostal\":1e999,\"libelleAcheminement\":\"LYON\"}]", "n'est pas un JSON valide"},
      {"code court", "[{\"codePostal\":\"6900\",\"libelleAcheminement\":\"LYON\"}]", "n'a pas cinq chiffres"},
      {"code long", "[{\"codePostal\":\"690021\",\"libelleAcheminement\":\"LYON\"}]", "n'a pas cinq chiffres"},
      {"libelle absent", "[{\"codePostal\":\"69002\"}]", "libelleAcheminement absent"},
      {"libelle nul", "[{\"codePostal\":\"69002\",\"libelleAcheminement\":null}]", "libelleAcheminement absent"},
      {"libelle long", "[{\"codePostal\":\"69002\",\"libelleAcheminement\":\"" + std::string(101, 'A') + "\"}]",
       "de plus de 100 caractères"},
      {"libelle accentue", "[{\"codePostal\":\"71000\",\"libelleAcheminement\":\"M\\u00c2CON\"}]",
       "enregistrement 1 : caractère interdit"},
      {"second record", "[{\"codePostal\":\"69002\",\"libelleAcheminement\":\"LYON\"},{\"codePostal\":\"x\"}]",
       "enregistrement 2"},
      {"tableau vide", "[]", "aucune ville"},
      {"imbrication", profond, "imbrication plus profonde"},
  };
  for (Refus const& r : refus) {
    // A fresh folder for each case, with a city file already in place, so each case shows the
    // destination kept.
    zyl::test::DossierTemporaire dossier;
    const fs::path source = dossier.ecrit("codes-postaux.json", r.json);
    const fs::path villes = dossier.ecrit("fr.villes", "69002 LYON LION\n");
    try {
      zyl::villes::convertit(source, villes);
      ADD_FAILURE() << r.nom << " : accepté";
    } catch (ErreurCodesPostaux const& e) {
      EXPECT_NE(std::string(e.what()).find(r.raison), std::string::npos) << r.nom << " : " << e.what();
    }
    EXPECT_EQ(zyl::test::litFichier(villes), "69002 LYON LION\n") << r.nom;
    // Still two files, because every one of these sources is refused while being read, before
    // ecritFichierVilles makes any temporary.
    EXPECT_EQ(std::distance(fs::directory_iterator(dossier.chemin()), fs::directory_iterator()), 2) << r.nom;
  }
}

TEST(CodesPostaux, UneSourceQuiNEstPasUnFichierEstRefusee) {
  zyl::test::DossierTemporaire dossier;
  // A directory opens, but fstat shows it is not a regular file, while the absent file fails at
  // open. Neither run creates the destination.
  fs::create_directory(dossier.chemin() / "dossier.json");
  EXPECT_THROW(zyl::villes::convertit(dossier.chemin() / "dossier.json", dossier.chemin() / "fr.villes"),
               ErreurCodesPostaux);
  EXPECT_THROW(zyl::villes::convertit(dossier.chemin() / "absent.json", dossier.chemin() / "fr.villes"),
               ErreurCodesPostaux);
  EXPECT_FALSE(fs::exists(dossier.chemin() / "fr.villes"));
}

// Another country's list, "postcode name" lines: a city file the list
// reads, its postcodes of any length, its names in the files' form (a name
// written with blanks is found as typed); a line it cannot take is refused
// with its number, and the destination kept.
TEST(CodesPostaux, UneListeDUnAutrePaysDonneSonFichierDeVilles) {
  zyl::test::DossierTemporaire dossier;
  // The text has a CR LF ending, an empty line, leading blanks, lower case, and a Bruxelles that
  // repeats 1000 BRUXELLES once in capitals. Three entries remain, in postcode order.
  const fs::path source = dossier.ecrit("be.txt", "9100 Sint Niklaas\r\n\n  1000 BRUXELLES\n4000 liege\n1000 Bruxelles\n");
  const fs::path villes = dossier.chemin() / "be.villes";
  EXPECT_EQ(zyl::villes::convertitPaires(source, villes), 3u);
  const std::vector<std::string> ecrites = lignes(villes);
  ASSERT_EQ(ecrites.size(), 3u);
  // rfind from position 0 only tests the prefix and leaves the key to the loop below.
  EXPECT_EQ(ecrites[0].rfind("1000 BRUXELLES ", 0), 0u) << ecrites[0];
  EXPECT_EQ(ecrites[1].rfind("4000 LIEGE ", 0), 0u) << ecrites[1];
  EXPECT_EQ(ecrites[2].rfind("9100 SINT-NIKLAAS ", 0), 0u) << ecrites[2];
  for (std::string const& ligne : ecrites) {
    const std::wstring entree = zylwin::utf8VersWide(ligne);
    EXPECT_EQ(ListeVilles::Phonex(entree), ListeVilles::CalculePhonex(ListeVilles::Nom(entree))) << ligne;
  }
  ListeVilles liste;
  liste.Charge(zylwin::utf8VersWide(villes.string()));
  EXPECT_TRUE(liste.Existe(L"9100 SINT-NIKLAAS"));
  std::vector<std::wstring> propositions;
  liste.Propose(L"LIEGE", propositions, L"be");
  // With the be country, Propose must give exactly the one Liege entry.
  EXPECT_EQ(propositions, std::vector<std::wstring>{L"4000 LIEGE"});

  // Line numbers refer to each case's own text. The destination holds the three entries above and
  // must keep them through every refusal.
  const Refus refus[] = {
      {"sans nom", "1000 BRUXELLES\n9100\n", "ligne 2 : pas de nom"},
      {"code", "91-00 SINT-NIKLAAS\n", "ligne 1 : le code postal « 91-00 »"},
      {"code long", "12345678901 X\n", "ligne 1 : le code postal"},
      {"tabulation", "1000\tBRUXELLES\n", "ligne 1 : le code postal"},
      // The city field parts a postcode from the name only after digits:
      // a town of such a postcode could never be typed.
      {"lettres", "1000 BRUXELLES\nK1A0B1 OTTAWA\n",
       "ligne 2 : le code postal « K1A0B1 » n'est pas fait de 1 à 10 chiffres"},
      {"minuscules", "h2x3y7 montreal\n", "ligne 1 : le code postal « h2x3y7 »"},
      {"accent", "1000 BRUXELLES\n4000 LI\xc3\x88GE\n", "ligne 2 : caractère interdit"},
      {"vide", "\n  \n", "aucune ville"},
  };
  for (Refus const& r : refus) {
    // mauvaise.txt is written again for each case, in the same folder as the destination.
    const fs::path mauvaise = dossier.ecrit("mauvaise.txt", r.json);
    try {
      zyl::villes::convertitPaires(mauvaise, villes);
      ADD_FAILURE() << r.nom << " : acceptée";
    } catch (ErreurCodesPostaux const& e) {
      EXPECT_NE(std::string(e.what()).find(r.raison), std::string::npos) << r.nom << " : " << e.what();
    }
    EXPECT_EQ(lignes(villes), ecrites) << r.nom;
  }
}

int lance(std::string const& commande) {
  // std::system's status is decoded into the exit code when the shell ended normally, and -1
  // otherwise, such as after a signal.
  int const statut = std::system(commande.c_str());
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

TEST(CodesPostaux, LeProgrammeDitCeQuIlAEcritOuPourquoiIlRefuse) {
  zyl::test::DossierTemporaire dossier;
  const fs::path bon = dossier.ecrit("bon.json", R"([{"codePostal":"69002","libelleAcheminement":"LYON"}])");
  const fs::path mauvais = dossier.ecrit("mauvais.json", "[{");
  const fs::path villes = dossier.chemin() / "fr.villes";
  const fs::path sortie = dossier.chemin() / "sortie.txt";
  // ZYLVILLES holds the program's path, and every path is wrapped in single quotes for the shell.
  const std::string programme = "'" + std::string(ZYLVILLES) + "' ";
  ASSERT_EQ(lance(programme + "'" + bon.string() + "' '" + villes.string() + "' > '" + sortie.string() + "'"), 0);
  // One city gives the singular wording.
  EXPECT_EQ(zyl::test::litFichier(sortie), "1 ville écrite dans " + villes.string() + "\n");
  EXPECT_EQ(zyl::test::litFichier(villes), "69002 LYON LION\n");
  ASSERT_EQ(lance(programme + "'" + mauvais.string() + "' '" + villes.string() + "' 2> '" + sortie.string() + "'"), 1);
  EXPECT_EQ(zyl::test::litFichier(sortie).rfind("zylvilles : codes-postaux.json n'est pas un JSON valide", 0), 0u)
      << zyl::test::litFichier(sortie);
  EXPECT_EQ(zyl::test::litFichier(villes), "69002 LYON LION\n");
  // No arguments, and --paires with a single path, are both wrong command lines, so the exit code
  // is 2.
  EXPECT_EQ(lance(programme + "2> /dev/null"), 2);
  EXPECT_EQ(lance(programme + "--paires '" + bon.string() + "' 2> /dev/null"), 2);

  const fs::path belges = dossier.ecrit("be.txt", "9100 SINT-NIKLAAS\n1000 BRUXELLES\n");
  const fs::path be = dossier.chemin() / "be.villes";
  ASSERT_EQ(lance(programme + "--paires '" + belges.string() + "' '" + be.string() + "' > '" + sortie.string() + "'"),
            0);
  // Two cities give the plural wording.
  EXPECT_EQ(zyl::test::litFichier(sortie), "2 villes écrites dans " + be.string() + "\n");
  EXPECT_EQ(lignes(be).size(), 2u);
}

// The package itself, when scripts/setup has put it in the cache: every
// distinct pair of it is one entry, none more.
TEST(CodesPostaux, LePaquetEntierDonneUneEntreeParPaireNormalisee) {
  const char* archive = std::getenv("ZYL_CODES_POSTAUX");
  // ZYL_CODES_POSTAUX names the package archive. Without it the test is skipped, not failed.
  if (archive == nullptr || !fs::is_regular_file(archive)) GTEST_SKIP() << "codes-postaux 4.1.2 absent du cache";
  zyl::test::DossierTemporaire dossier;
  const fs::path json = dossier.chemin() / "codes-postaux.json";
  // tar's O option writes the member to standard output, which is redirected into the JSON file
  // the conversion reads.
  ASSERT_EQ(lance("tar -xzOf '" + std::string(archive) + "' package/codes-postaux.json > '" + json.string() + "'"), 0);
  const fs::path villes = dossier.chemin() / "fr.villes";
  const std::size_t entrees = zyl::villes::convertit(json, villes);

  // The records are read again here, apart from lisCodesPostaux, to compute what the file should
  // hold.
  const nlohmann::json records = nlohmann::json::parse(zyl::test::litFichier(json));
  std::set<std::pair<std::string, std::string>> brutes;
  std::set<std::pair<std::wstring, std::wstring>> normalisees;
  for (auto const& r : records) {
    const std::string cp = r.at("codePostal").get<std::string>();
    const std::string libelle = r.at("libelleAcheminement").get<std::string>();
    brutes.emplace(cp, libelle);
    normalisees.emplace(zylwin::utf8VersWide(cp), zyl::villes::nomDeVille(libelle));
  }
  // 35,684 records hold 35,636 distinct raw pairs. The entries must equal the distinct pairs after
  // nomDeVille, which can merge further.
  EXPECT_EQ(records.size(), 35684u);
  EXPECT_EQ(brutes.size(), 35636u);
  EXPECT_EQ(entrees, normalisees.size());

  // The file's pairs are exactly the package's, each once, in order.
  const std::vector<std::string> ecrites = lignes(villes);
  ASSERT_EQ(ecrites.size(), entrees);
  // Lines that are sorted with no two equal neighbours appear once each.
  EXPECT_TRUE(std::is_sorted(ecrites.begin(), ecrites.end()));
  EXPECT_EQ(std::adjacent_find(ecrites.begin(), ecrites.end()), ecrites.end());
  verifieCles(ecrites);
  std::set<std::pair<std::wstring, std::wstring>> fichier;
  for (std::string const& ligne : ecrites) {
    const std::wstring entree = zylwin::utf8VersWide(ligne);
    fichier.emplace(ListeVilles::CP(entree), ListeVilles::Nom(entree));
  }
  // Equal sets mean the file has every normalised pair of the package and none besides.
  EXPECT_TRUE(fichier == normalisees);
  ListeVilles liste;
  liste.Charge(zylwin::utf8VersWide(villes.string()));
  // These pairs come from labels that went through the name rules: a saint prefix, a moved
  // article, a numbered district, an apostrophe.
  for (wchar_t const* paire : {L"69002 LYON", L"42000 ST-ETIENNE", L"85000 LA-ROCHE-SUR-YON", L"75016 PARIS",
                               L"13002 MARSEILLE", L"20220 L-ILE-ROUSSE"})
    EXPECT_TRUE(liste.Existe(paire)) << zylwin::wideVersUtf8(paire);
}

}  // namespace
