// The city list: Phonex keys, entry fields, name rules, loading, proposals
// and the automatic correction of a postcode and city, on small city files
// written by the tests.
#include "zyl/listevilles.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "journal_temporaire.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using zyl::test::litFichier;
using zyl::test::versWide;
using zyl::utils::ListeVilles;

TEST(CalculePhonex, Cles) {
  struct Cas {
    std::wstring nom, cle;
  };
  std::vector<Cas> const cas = {
      // Saint and its abbreviation give one key.
      {L"SAINT-ETIENNE", L"S4-YTI1NE"},
      {L"ST-ETIENNE", L"S4-YTI1NE"},
      {L"SAINTS-GEOSMES", L"S4-GEOSNES"},
      {L"SAINTE-MARIE", L"S4TE-NORIE"},
      // The H rule: kept in second position, dropped first and after C, P, S.
      {L"CHARTRES", L"5ORTRES"},
      {L"ROCHE", L"ROSE"},
      {L"HAGUENAU", L"OKENO"},
      {L"PHILIPPE", L"FILITE"},
      {L"STEPHANE", L"STETONE"},
      // An S between vowel sounds, final AN kept, final T and X dropped.
      {L"ROSE", L"ROZE"},
      {L"JEAN", L"GEON"},
      {L"PARIS", L"TORIS"},
      {L"BORDEAUX", L"FORTO"},
      {L"NANTES", L"N1TES"},
      {L"CAEN", L"KOEN"},
      {L"VANNES", L"F1NES"},
      {L"SAINTES", L"S4TES"},
      {L"BEAUVAIS", L"FOFYS"},
      {L"MARSEILLE", L"NORSYLE"},
      {L"QUIMPER", L"KUINTYR"},
      {L"LYON", L"LION"},
      {L"AIX-EN-PROVENCE", L"YX-1-TROF1SE"},
      // AIN before a vowel sounds like YN; before anything else like 4.
      {L"FONTAINE", L"FONTYNE"},
      {L"LORRAINE", L"LORYNE"},
      // Nothing left.
      {L"H", L""},
      {L"HH", L""},
      {L"", L""},
      {L"T", L""},
      // Characters no rule names pass through.
      {L"ÉPINAL", L"ÉTINOL"},
      {L"paris", L"paris"},
  };
  for (auto const& c : cas) EXPECT_EQ(ListeVilles::CalculePhonex(c.nom), c.cle) << c.nom;
}

TEST(ListeVilles, ChampsDUneEntree) {
  struct Cas {
    std::wstring entree, cp, nom, phonex, formate;
  };
  std::vector<Cas> const cas = {
      {L"75001 PARIS TORIS", L"75001", L"PARIS", L"TORIS", L"75001 PARIS"},
      {L"75001 PARIS", L"75001", L"PARIS", L"PARIS", L"75001 PARIS"},
      {L"75001", L"75001", L"75001", L"75001", L"75001 75001"},
      {L"93200 ST DENIS S4-TENIS", L"93200", L"ST DENIS", L"S4-TENIS", L"93200 ST DENIS"},
      {L"", L"", L"", L"", L" "},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(ListeVilles::CP(c.entree), c.cp) << c.entree;
    EXPECT_EQ(ListeVilles::Nom(c.entree), c.nom) << c.entree;
    EXPECT_EQ(ListeVilles::Phonex(c.entree), c.phonex) << c.entree;
    EXPECT_EQ(ListeVilles::Formate(c.entree), c.formate) << c.entree;
  }
}

TEST(ListeVilles, FormesDesCodes) {
  struct Cas {
    std::wstring texte;
    bool cp, departement, nom;
    std::wstring dep;
  };
  std::vector<Cas> const cas = {
      {L"75001", true, false, false, L"75"}, {L"7500A", false, false, false, L"75"},
      {L"750010", false, false, false, L"75"}, {L"42", false, true, false, L"42"},
      {L"2A", false, false, false, L"2A"},   {L"4", false, false, false, L"4"},
      {L"", false, false, true, L""},        {L"PARIS", false, false, true, L"PA"},
      {L"PARIS 15", false, false, false, L"PA"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(ListeVilles::EstUnCp(c.texte), c.cp) << c.texte;
    EXPECT_EQ(ListeVilles::EstUnDepartement(c.texte), c.departement) << c.texte;
    EXPECT_EQ(ListeVilles::EstUnNomDeVille(c.texte), c.nom) << c.texte;
    EXPECT_EQ(ListeVilles::Departement(c.texte), c.dep) << c.texte;
  }
}

bool estVoyelle(wchar_t c) { return std::wstring_view(L"AEIOU").find(c) != std::wstring_view::npos; }
bool nEstPasVoyelle(wchar_t c) { return !estVoyelle(c); }

TEST(ListeVilles, Remplacements) {
  struct Cas {
    std::wstring texte, de, vers, attendu;
  };
  // Searching again from the start: a replacement that completes a new
  // occurrence before it is replaced too.
  std::vector<Cas> const toujours = {
      {L"AAB", L"AB", L"B", L"B"},
      {L"PHPH", L"PH", L"F", L"FF"},
      {L"ABC", L"X", L"Y", L"ABC"},
      {L"ABC", L"", L"Y", L"ABC"},
      // A replacement holding its own pattern would never end: once each.
      {L"AXA", L"A", L"AA", L"AAXAA"},
  };
  for (auto c : toujours) {
    ListeVilles::replace(c.texte, c.de, c.vers);
    EXPECT_EQ(c.texte, c.attendu) << c.de;
  }

  // The first occurrence that does not qualify ends the operation.
  std::vector<Cas> const saufSi = {
      {L"AINAAINE", L"AIN", L"YN", L"YNAYNE"},
      {L"AINTAINE", L"AIN", L"YN", L"AINTAINE"},
      {L"SAIN", L"AIN", L"YN", L"SAIN"},
      {L"EINE-AIN", L"AIN", L"YN", L"EINE-AIN"},
      {L"AINE", L"AIN", L"AINAIN", L"AINAINE"},
  };
  for (auto c : saufSi) {
    ListeVilles::replace_sauf_si(c.texte, c.de, c.vers, nEstPasVoyelle);
    EXPECT_EQ(c.texte, c.attendu) << c.texte;
  }

  std::wstring texte = L"CQUGU";
  ListeVilles::replace(texte, std::vector<std::wstring>{L"C", L"Q", L"GU"}, L"K");
  EXPECT_EQ(texte, L"KKUK");
}

TEST(ListeVilles, RegleDesNoms) {
  struct Cas {
    std::wstring nom, attendu;
  };
  std::vector<Cas> const cas = {
      {L"SAINT-DENIS CEDEX", L"ST-DENIS CEDEX"},
      {L"SAINT-DENIS-CEDEX", L"ST-DENIS"},
      {L"CHALONS/MARNE", L"CHALONS-SUR-MARNE"},
      {L"CHALONS-/-MARNE", L"CHALONS-SUR-MARNE"},
      {L"PARIS 15", L"PARIS 15"},
      {L" \tSAINTE-FOY-LES-LYON\r\n", L"STE-FOY-LES-LYON"},
      {L"SAINTS-GEOSMES", L"STS-GEOSMES"},
      {L"VILLERS-SAINT-PAUL-SAINTE-ANNE", L"VILLERS-ST-PAUL-STE-ANNE"},
      {L"saint-denis", L"saint-denis"},
      {L"SAINT DENIS", L"SAINT DENIS"},
  };
  for (auto const& c : cas) {
    std::wstring nom = c.nom;
    ListeVilles::get()->normaliseVille(nom);
    EXPECT_EQ(nom, c.attendu) << c.nom;
  }
}

// A list that starts empty and ends empty, with its own folder and log.
class ListeVillesTest : public ::testing::Test {
 protected:
  void SetUp() override { ListeVilles::reinitialisePourTest(); }
  void TearDown() override { ListeVilles::reinitialisePourTest(); }

  std::wstring ecrit(std::string const& nom, std::string const& contenu) {
    return versWide(dossier.ecrit(nom, contenu));
  }
  std::wstring charge(std::string const& contenu) {
    std::wstring const fichier = ecrit("fr.villes", contenu);
    liste.Charge(fichier);
    return fichier;
  }

  zyl::test::DossierTemporaire dossier;
  zyl::test::JournalTemporaire journal;
  ListeVilles& liste = *ListeVilles::get();
};

TEST_F(ListeVillesTest, ChargeLesLignesNonVides) {
  // CR LF or LF, empty lines skipped, a last line without line end.
  std::wstring const fichier =
      charge("75001 PARIS TORIS\r\n\r\n\n42000 ST-ETIENNE S4-YTI1NE\n42100 ST-ETIENNE S4-YTI1NE");
  EXPECT_THAT(liste.getVilles(L""), ElementsAre(L"75001 PARIS", L"42000 ST-ETIENNE", L"42100 ST-ETIENNE"));
  EXPECT_TRUE(liste.Existe(L"42100 ST-ETIENNE"));
  EXPECT_EQ(liste.source(), fichier);
  ASSERT_EQ(journal.lignes().size(), 1u);
  EXPECT_THAT(journal.lignes()[0], ::testing::StartsWith(L"INFO Chargement de la liste des villes du fichier " +
                                                          fichier + L"... "));
  EXPECT_THAT(journal.lignes()[0], ::testing::EndsWith(L" ms"));
}

TEST_F(ListeVillesTest, UnFichierEnUtf8OuEnLatin1) {
  liste.Charge(ecrit("utf8.villes", "01400 L'ABERGEMENT-CL\xC3\x89MENCIAT X\n"));
  EXPECT_THAT(liste.getVilles(L""), ElementsAre(L"01400 L'ABERGEMENT-CLÉMENCIAT"));
  liste.Charge(ecrit("latin1.villes", "01400 L'ABERGEMENT-CL\xC9MENCIAT X\n"));
  EXPECT_THAT(liste.getVilles(L""), ElementsAre(L"01400 L'ABERGEMENT-CLÉMENCIAT"));
}

// A file saved as "UTF-8 with BOM" by an editor or a spreadsheet: the
// mark stuck to the first postcode, whose town was then never found.
TEST_F(ListeVillesTest, LaMarqueUtf8EnTeteDuFichierNEstPasLue) {
  charge("\xEF\xBB\xBF" "72000 LE-MANS LE1N\n17000 LA-ROCHELLE LAROCHELE\n");
  EXPECT_TRUE(liste.Existe(L"72000 LE-MANS"));
  EXPECT_TRUE(liste.Existe(L"17000 LA-ROCHELLE"));
}

TEST_F(ListeVillesTest, LeFichierCourantNEstPasRelu) {
  std::wstring const fichier = charge("75001 PARIS TORIS\n");
  ecrit("fr.villes", "13001 MARSEILLE NORSYLE\n");
  liste.Charge(fichier);
  EXPECT_THAT(liste.getVilles(L""), ElementsAre(L"75001 PARIS"));
  EXPECT_EQ(liste.source(), fichier);
  EXPECT_EQ(journal.lignes().size(), 1u) << "one stopwatch line, for the first load only";
}

TEST_F(ListeVillesTest, UnFichierAbsentVideLaListeEtEstReessaye) {
  charge("75001 PARIS TORIS\n");
  std::wstring const absent = versWide(dossier.chemin() / "be.villes");
  liste.Charge(absent);
  EXPECT_THAT(liste.getVilles(L""), IsEmpty());
  EXPECT_EQ(liste.source(), L"");
  EXPECT_FALSE(liste.Existe(L"75001 PARIS"));

  // The file appears: the same name is read this time.
  ecrit("be.villes", "1000 BRUXELLES FRUXELES\n");
  liste.Charge(absent);
  EXPECT_THAT(liste.getVilles(L""), ElementsAre(L"1000 BRUXELLES"));
  EXPECT_EQ(liste.source(), absent);

  // A folder is no city file either.
  liste.Charge(versWide(dossier.chemin()));
  EXPECT_THAT(liste.getVilles(L""), IsEmpty());
}

// A FIFO without writer or a device reads as an unreadable file: the list
// is emptied at once, nothing is waited on.
TEST_F(ListeVillesTest, UnTubeOuUnPeripheriqueNEstPasUneListe) {
  std::wstring const tube = versWide(dossier.chemin() / "tube.villes");
  ASSERT_EQ(::mkfifo(zylwin::wideVersUtf8(tube).c_str(), 0600), 0);
  for (std::wstring const& fichier : {tube, std::wstring(L"/dev/zero"), std::wstring(L"/dev/null")}) {
    charge("75001 PARIS TORIS\n");
    liste.Charge(fichier);
    EXPECT_THAT(liste.getVilles(L""), IsEmpty()) << zylwin::wideVersUtf8(fichier);
    EXPECT_EQ(liste.source(), L"");
  }
}

TEST_F(ListeVillesTest, ExisteComparesLaPaireExactement) {
  charge("75001 PARIS TORIS\n93200 ST-DENIS S4-TENIS\n");
  EXPECT_TRUE(liste.Existe(L"75001 PARIS"));
  EXPECT_TRUE(liste.Existe(L"93200", L"ST-DENIS"));
  EXPECT_FALSE(liste.Existe(L"75001 paris"));
  EXPECT_FALSE(liste.Existe(L"75001 PARI"));
  EXPECT_FALSE(liste.Existe(L"75001 PARIS TORIS"));
  EXPECT_FALSE(liste.Existe(L"75001"));
}

// A small list in postcode order.
std::string const villes =
    "42000 ST-ETIENNE S4-YTI1NE\n"
    "42100 ST-ETIENNE S4-YTI1NE\n"
    "42100 ST-ETIENNE-DE-BAS S4-YTI1NE-TE-FOS\n"
    "42300 ROANNE RO1NE\n"
    "42000 ST-ETIENNE S4-YTI1NE\n"
    "42400 ST-CHAMOND S4-5ONON\n"
    "43000 LE-PUY-EN-VELAY LE-TUI-1-FELY\n"
    "44000 NANTES N1TES\n"
    "69001 LYON LION\n"
    "69120 VAULX-EN-VELIN FOLX-1-FELIN\n"
    "88000 EPINAL ETINOL\n";

TEST_F(ListeVillesTest, ProposeParNomEnQuatreGroupes) {
  charge(villes + "99999 XX-S4-YTI1NE XX-S4-YTI1NE\n99998 OTHER S4-YTI1NEX\n");
  std::vector<std::wstring> propositions{L"déjà là"};
  int const nombre = liste.Propose(L"SAINT-ETIENNE", propositions, L"be");
  EXPECT_THAT(propositions, ElementsAre(L"déjà là",
                                        // the name itself, sorted, once each
                                        L"42000 ST-ETIENNE", L"42100 ST-ETIENNE",
                                        // the key begins with the input's
                                        L"42100 ST-ETIENNE-DE-BAS", L"99998 OTHER",
                                        // the key holds it further on
                                        L"99999 XX-S4-YTI1NE"));
  EXPECT_EQ(nombre, 6);
}

TEST_F(ListeVillesTest, ProposeUnNomPhonetique) {
  charge(villes);
  // Same key, another spelling: group 2, then key beginnings.
  EXPECT_THAT(liste.getVilles(L"NANTE"), ElementsAre(L"44000 NANTES"));
  EXPECT_THAT(liste.getVilles(L"LION"), ElementsAre(L"69001 LYON"));
  EXPECT_THAT(liste.getVilles(L"ROUANE"), IsEmpty());
  // Lower case is not folded.
  EXPECT_THAT(liste.getVilles(L"nantes"), IsEmpty());
}

// The list proposes for every key as it always has: an empty key begins
// every key, so the empty text gives every entry, and a key of one sound
// gives the keys that hold it. It proposed nothing for the empty text and,
// for a key of one sound or none, only the towns of that name or key: a
// rule of the city field, which keeps short keys to those (the module's
// tests), made the list's own for every caller.
TEST_F(ListeVillesTest, UneCleCourteProposeCommeLesAutres) {
  charge(villes + "20112 ZOZA ZOZO\n33550 HAUX O\n44115 HAUTE-GOULAINE OTE-G3LYNE\n84400 APT O\n");
  std::vector<std::wstring> toutes;
  int const nombre = liste.Propose(L"", toutes, L"fr");
  std::vector<std::wstring> attendues = liste.getVilles(L"");
  std::sort(attendues.begin(), attendues.end());
  attendues.erase(std::unique(attendues.begin(), attendues.end()), attendues.end());
  EXPECT_EQ(toutes, attendues) << "every entry, once, sorted";
  EXPECT_EQ(nombre, 14) << "15 entries, 42000 ST-ETIENNE twice";
  struct Cas {
    std::wstring texte;
    std::vector<std::wstring> attendu;
  } const cas[] = {
      {L"ZZZZ", {L"20112 ZOZA"}},  // key Z, held by ZOZO
      // key O: the name, the key, the keys that begin with it, those that
      // hold it further on
      {L"HAUX", {L"33550 HAUX", L"84400 APT", L"44115 HAUTE-GOULAINE", L"20112 ZOZA", L"42100 ST-ETIENNE-DE-BAS",
                 L"42300 ROANNE", L"42400 ST-CHAMOND", L"69001 LYON", L"69120 VAULX-EN-VELIN", L"88000 EPINAL"}},
      {L"HAUTE", {L"44115 HAUTE-GOULAINE"}},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(liste.getVilles(c.texte), c.attendu) << zylwin::wideVersUtf8(c.texte);
  }
  // No key at all ("XXXX": the final X goes): every entry as well.
  EXPECT_EQ(liste.getVilles(L"XXXX"), attendues);
}

TEST_F(ListeVillesTest, ProposeParCodePostalEtParDepartement) {
  charge(villes);
  EXPECT_THAT(liste.getVilles(L"42"), ElementsAre(L"42000 ST-ETIENNE", L"42100 ST-ETIENNE", L"42100 ST-ETIENNE-DE-BAS",
                                                  L"42300 ROANNE", L"42000 ST-ETIENNE", L"42400 ST-CHAMOND"));
  EXPECT_THAT(liste.getVilles(L"42000"), ElementsAre(L"42000 ST-ETIENNE", L"42000 ST-ETIENNE"));
  EXPECT_THAT(liste.getVilles(L"4"), IsEmpty());
  EXPECT_THAT(liste.getVilles(L"2A"), IsEmpty());
}

TEST_F(ListeVillesTest, CodePostalDUnNom) {
  charge(villes);
  EXPECT_EQ(liste.codePostal(L"ST-ETIENNE", L""), L"42000 ST-ETIENNE");
  EXPECT_EQ(liste.codePostal(L"ST-ETIENNE", L"42"), L"42000 ST-ETIENNE");
  EXPECT_EQ(liste.codePostal(L"ROANNE", L"69"), L"");
  EXPECT_EQ(liste.codePostal(L"LYON", L"69"), L"69001 LYON");
}

TEST_F(ListeVillesTest, NormaliseCorrigeDansLeDepartement) {
  struct Cas {
    std::wstring cp, nom;
    bool resultat;
    std::wstring cpApres, nomApres;
    std::vector<std::wstring> journal;
  };
  std::vector<Cas> const cas = {
      {L"42300", L"ROANNE", true, L"42300", L"ROANNE", {}},
      // Blanks, apostrophes, saints and a CEDEX suffix, no upper-casing.
      {L"42400", L"SAINT CHAMOND CEDEX", true, L"42400", L"ST-CHAMOND",
       {L"INFO Le nom de la ville SAINT CHAMOND CEDEX a été normalisé en ST-CHAMOND."}},
      {L"93200", L"saint denis", false, L"93200", L"saint-denis",
       {L"INFO Le nom de la ville saint denis a été normalisé en saint-denis.",
        L"INFO La ville 93200 saint-denis n'existe pas, tentative de correction automatique.",
        L"INFO Aucune ville ne s'appelle saint-denis dans le département 93",
        L"ERREUR Correction automatique impossible, aucune ville n'a pour code postal 93200 et a pour phonex saint-denis"}},
      // A name unique in its département: the postcode is corrected.
      {L"42000", L"ROANNE", true, L"42300", L"ROANNE",
       {L"INFO Le nom de la ville ROANNE a été normalisé en ROANNE.",
        L"INFO La ville 42000 ROANNE n'existe pas, tentative de correction automatique.",
        L"INFO La ville 42000 ROANNE a été corrigée en 42300 ROANNE"}},
      // Homonyms in the département: nothing is chosen.
      {L"42400", L"ST-ETIENNE", false, L"42400", L"ST-ETIENNE",
       {L"INFO Le nom de la ville ST-ETIENNE a été normalisé en ST-ETIENNE.",
        L"INFO La ville 42400 ST-ETIENNE n'existe pas, tentative de correction automatique.",
        L"ERREUR Correction automatique impossible, 2 villes au moins s'appellent ST-ETIENNE dans le département 42"}},
      // The name exists, but in another département.
      {L"69120", L"ROANNE", false, L"69120", L"ROANNE",
       {L"INFO Le nom de la ville ROANNE a été normalisé en ROANNE.",
        L"INFO La ville 69120 ROANNE n'existe pas, tentative de correction automatique.",
        L"INFO Aucune ville ne s'appelle ROANNE dans le département 69",
        L"ERREUR Correction automatique impossible, aucune ville n'a pour code postal 69120 et a pour phonex RO1NE"}},
      // Misspelt: the entry of that very postcode with the same key.
      {L"69120", L"VAULX EN VELLIN", true, L"69120", L"VAULX-EN-VELIN",
       {L"INFO Le nom de la ville VAULX EN VELLIN a été normalisé en VAULX-EN-VELLIN.",
        L"INFO La ville 69120 VAULX-EN-VELLIN n'existe pas, tentative de correction automatique.",
        L"INFO Aucune ville ne s'appelle VAULX-EN-VELLIN dans le département 69",
        L"INFO La ville 69120 VAULX-EN-VELLIN a été corrigée en 69120 VAULX-EN-VELIN"}},
      // Accents are not folded: an accented name finds no key.
      {L"88000", L"ÉPINAL", false, L"88000", L"ÉPINAL",
       {L"INFO Le nom de la ville ÉPINAL a été normalisé en ÉPINAL.",
        L"INFO La ville 88000 ÉPINAL n'existe pas, tentative de correction automatique.",
        L"INFO Aucune ville ne s'appelle ÉPINAL dans le département 88",
        L"ERREUR Correction automatique impossible, aucune ville n'a pour code postal 88000 et a pour phonex ÉTINOL"}},
      // Digits go; a postcode of the right département is corrected.
      {L"43100", L"LE PUY EN VELAY 2", true, L"43000", L"LE-PUY-EN-VELAY",
       {L"INFO Le nom de la ville LE PUY EN VELAY 2 a été normalisé en LE-PUY-EN-VELAY.",
        L"INFO La ville 43100 LE-PUY-EN-VELAY n'existe pas, tentative de correction automatique.",
        L"INFO La ville 43100 LE-PUY-EN-VELAY a été corrigée en 43000 LE-PUY-EN-VELAY"}},
  };
  charge(villes);
  for (auto const& c : cas) {
    zyl::test::JournalTemporaire journalCas;
    std::wstring cp = c.cp, nom = c.nom;
    EXPECT_EQ(liste.normalise(cp, nom), c.resultat) << c.cp << L" " << c.nom;
    EXPECT_EQ(cp, c.cpApres) << c.nom;
    EXPECT_EQ(nom, c.nomApres) << c.nom;
    EXPECT_THAT(journalCas.lignes(), ElementsAreArray(c.journal)) << c.nom;
  }
}

// The blanks and dashes a name copied from a web page, a spreadsheet or
// two lines holds: a non-breaking space, an en dash, a line break. They
// stayed, and the town was not found.
TEST_F(ListeVillesTest, NormaliseLitLesBlancsEtLesTraitsCopies) {
  charge(villes);
  struct Cas {
    std::wstring cp, nom, nomApres;
  };
  std::vector<Cas> const cas = {
      {L"43000", L"LE\u00A0PUY\u2013EN\u202FVELAY", L"LE-PUY-EN-VELAY"},
      {L"69120", L"VAULX\u2011EN\u2028VELIN\r\n", L"VAULX-EN-VELIN"},
      {L"42400", L"SAINT\u0085CHAMOND\u2029", L"ST-CHAMOND"},
      {L"42000", L"SAINT\u3000ETIENNE", L"ST-ETIENNE"},
  };
  for (auto const& c : cas) {
    std::wstring cp = c.cp, nom = c.nom;
    EXPECT_TRUE(liste.normalise(cp, nom)) << zyl::toUtf8(c.nom);
    EXPECT_EQ(cp, c.cp);
    EXPECT_EQ(nom, c.nomApres) << zyl::toUtf8(c.nom);
  }
}

TEST_F(ListeVillesTest, NormaliseSansListe) {
  std::wstring cp = L"75001", nom = L"PARIS";
  EXPECT_FALSE(liste.normalise(cp, nom));
  ASSERT_FALSE(journal.lignes().empty());
  EXPECT_EQ(journal.lignes()[0], L"ERREUR Aucun fichier de villes chargé.");
}

TEST_F(ListeVillesTest, AjoutePhonexEcritUneLigneParPaire) {
  std::wstring const source = ecrit("paires.txt", "75001 PARIS\n42000\tSAINT-ETIENNE\n\n  44000   NANTES  \n69001");
  std::wstring const destination = versWide(dossier.chemin() / "fr.villes");
  ListeVilles::AjoutePhonex(source, destination);
  EXPECT_EQ(litFichier(dossier.chemin() / "fr.villes"),
            "75001 PARIS TORIS\n42000 SAINT-ETIENNE S4-YTI1NE\n44000 NANTES N1TES\n");

  // Its output is a city file.
  liste.Charge(destination);
  EXPECT_TRUE(liste.Existe(L"42000 SAINT-ETIENNE"));

  ListeVilles::AjoutePhonex(versWide(dossier.chemin() / "absent.txt"), destination);
  EXPECT_EQ(litFichier(dossier.chemin() / "fr.villes"), "");

  // A destination below a regular file cannot be written.
  EXPECT_THROW(ListeVilles::AjoutePhonex(source, destination + L"/x.villes"), zyl::except::ZYLException);
}

TEST_F(ListeVillesTest, FichierDUnPays) {
  std::wstring const bd = versWide(dossier.chemin() / "bd");
  ecrit("bd/fr.villes", "75001 PARIS TORIS\n");
  ecrit("bd/BE.villes", "1000 BRUXELLES FRUXELES\n");
  ecrit("bd/Ch.villes", "1200 GENEVE GENEFE\n");
  // A folder at the exact name is no city file: the lower-case file is.
  ecrit("bd/de.villes", "10115 BERLIN PERLIN\n");
  fs::create_directory(dossier.chemin() / "bd" / "DE.villes");
  struct Cas {
    std::wstring pays, fichier;
  };
  std::vector<Cas> const cas = {
      {L"fr", bd + L"/fr.villes"},   {L"FR", bd + L"/fr.villes"},   {L"BE", bd + L"/BE.villes"},
      {L"be", bd + L"/BE.villes"},   {L"ch", bd + L"/Ch.villes"},   {L"it", bd + L"/it.villes"},
      {L"ITA", bd + L"/ITA.villes"}, {L"../../etc/x", L""},         {L"f", L""},
      {L"FRAN", L""},                {L"f1", L""},                  {L"f/", L""},
      {L"..", L""},                  {L"", L""},                    {L"fé", L""},
      {L"DE", bd + L"/de.villes"},
  };
  for (auto const& c : cas) EXPECT_EQ(ListeVilles::fichierVilles(bd, c.pays), c.fichier) << c.pays;

  // With the named folder "villes".
  zyl::chemins::init(versWide(dossier.chemin() / "programme"), versWide(dossier.chemin()));
  liste.Charge(ListeVilles::fichierVilles(L"FR"));
  EXPECT_TRUE(liste.Existe(L"75001 PARIS"));
  // A country that could leave the folder loads nothing.
  liste.Charge(ListeVilles::fichierVilles(L"../bd/fr"));
  EXPECT_THAT(liste.getVilles(L""), IsEmpty());
  zyl::chemins::reinitialisePourTest();
}

}  // namespace
