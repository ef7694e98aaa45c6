// The settings file "chargeurmt.xml": each accessor against a missing,
// empty and set value; the default weight written when absent; sort texts
// checked where they are read; setters that reach the disk.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "zyl/params/chargeurmt.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyltest/Outils.h"

namespace fs = std::filesystem;
namespace mt = zyl::params::chargeurmt;

namespace {

// The settings file's path, turned from the wide text `mt::fichier()` gives into UTF-8; the writes
// and the read-backs below both go through it.
fs::path fichierMT() { return fs::path(zyl::toUtf8(mt::fichier())); }

// The file as an editor would leave it: the declaration and a root holding
// `contenu`.
void ecritFichier(std::string const& contenu) {
  // Reset before each write, so no case's reads start from the settings state a previous case
  // left.
  zyl::params::Parametres::reinitialisePourTest();
  fs::create_directories(fichierMT().parent_path());
  // Binary mode writes each "\n" as one byte, with no platform newline translation.
  std::ofstream(fichierMT(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chargeurmt.xml>" << contenu << "</chargeurmt.xml>\n";
}

// An element at a section path "a/b" holding `element`.
std::string dans(std::string const& chemin, std::string const& element) {
  // Builds the sections by recursion on the first path segment: "saisieOT/poids" with "<x/>" gives
  // premier "saisieOT" and reste "poids", then "<saisieOT><poids><x/></poids></saisieOT>". An
  // empty path returns the element itself.
  if (chemin.empty()) return element;
  std::size_t const barre = chemin.find('/');
  std::string const premier = chemin.substr(0, barre);
  // With no '/', reste is empty and the next call ends the recursion.
  std::string const reste = barre == std::string::npos ? "" : chemin.substr(barre + 1);
  return "<" + premier + ">" + dans(reste, element) + "</" + premier + ">";
}

// Each test resets the settings on the way out, so later tests read only the files they write.
class ChargeurMT : public ::testing::Test {
 protected:
  void TearDown() override { zyl::params::Parametres::reinitialisePourTest(); }
  zyl::test::Installation installation_;
  zyl::test::JournalDeTest journal_;
};

// Each accessor's result is given as text, so boolean, numeric and text accessors compare the same
// way against the five expected values.
struct Cas {
  char const* section;
  char const* cle;
  std::function<std::wstring()> lit;
  // Read for: absent, "", "0", "1", "unitaire".
  std::wstring attendu[5];
};

// Turns a boolean accessor into "vrai" or "faux".
std::function<std::wstring()> b(bool (*f)()) {
  return [f] { return f() ? L"vrai" : L"faux"; };
}
std::function<std::wstring()> t(std::wstring (*f)()) { return f; }

// Counts journal lines that begin with the sort-key error; `rfind(prefix, 0) == 0` is a
// starts-with test.
int erreursDeTri(zyl::test::JournalDeTest const& journal) {
  int n = 0;
  for (std::wstring const& l : journal.lignes())
    if (l.rfind(L"ERREUR Clé de tri invalide dans ", 0) == 0) ++n;
  return n;
}


TEST_F(ChargeurMT, ChaqueAccesseurLitSaValeur) {
  std::wstring const F = L"faux", V = L"vrai";
  // Text accessors read "" when the key is absent or empty, and the raw text otherwise.
  std::wstring const T[5] = {L"", L"", L"0", L"1", L"unitaire"};
  auto const texte = [&](char const* s, char const* c, std::wstring (*f)()) {
    return Cas{s, c, t(f), {T[0], T[1], T[2], T[3], T[4]}};
  };
  // With `faux`, only "1" reads true. With `vrai`, absent and empty read true, "1" reads true, and
  // "0" or "unitaire" read false.
  auto const faux = [&](char const* s, char const* c, bool (*f)()) { return Cas{s, c, b(f), {F, F, F, V, F}}; };
  auto const vrai = [&](char const* s, char const* c, bool (*f)()) { return Cas{s, c, b(f), {V, V, F, V, F}}; };
  Cas const cas[] = {
      texte("etats", "controleRamasse", mt::etatControleRamasse),
      texte("etats", "demandeEnlevement", mt::etatDemandeEnlevement),
      texte("etats", "etiquette", mt::etatEtiquette),
      texte("etats", "lv", mt::etatLv),
      texte("etats", "listing", mt::etatListing),
      texte("etats", "listingConsignation", mt::etatListingConsignation),
      faux("etats", "impressionSaisieRetour", mt::impressionSaisieRetour),
      vrai("etats", "impressionListingClotureRetour", mt::impressionListingClotureRetour),
      faux("saisieOT/operateur", "present", mt::operateurPresent),
      faux("saisieOT/operateur", "autocomplete", mt::operateurAutocomplete),
      faux("saisieOT/operateur", "obligatoire", mt::operateurObligatoire),
      vrai("saisieOT/marchandise", "autocomplete", mt::marchandiseAutocomplete),
      texte("saisieOT/marchandise", "defaut", mt::marchandiseDefaut),
      faux("saisieOT/reference", "present", mt::referencePresent),
      faux("saisieOT/reference", "obligatoire", mt::referenceObligatoire),
      faux("saisieOT/reference", "unique", mt::referenceUnique),
      faux("saisieOT/reference", "controle", mt::referenceControle),
      {"saisieOT/poids", "saisie", b(mt::poidsSaisieTotale), {V, V, V, V, F}},
      faux("saisieOT/poids", "choixsaisie", mt::poidsChoixSaisie),
      {"saisieOT/poids", "defaut", [] { return std::to_wstring(mt::poidsDefaut()); }, {L"1000", L"0", L"0", L"1", L"0"}},
      {"saisieOT", "triDestinataire", t(mt::triDestinataire), {L"nomcomplet", L"nomcomplet", L"0", L"1", L"unitaire"}},
      vrai("saisieOT", "PremiereTourneeAutoSelect", mt::premiereTourneeAutoSelect),
      vrai("saisieOT", "autocompletionDestinataire", mt::autocompletionDestinataire),
      {"historique", "limit", [] { return std::to_wstring(mt::historiqueLimit()); }, {L"0", L"0", L"0", L"1", L"0"}},
      texte("historique", "champsExport", mt::champsExportHistorique),
      faux("inovert", "generationCloture", mt::inovertGenerationCloture),
      texte("inovert", "dossier", mt::inovertDossier),
      texte("inovert", "script", mt::inovertScript),
      vrai("encours", "cloture", mt::encoursCloture),
      faux("encours", "clotureFluxUnique", mt::encoursClotureFluxUnique),
      faux("encours", "impressionJournalEnPlus", mt::impressionJournalEnPlus),
      texte("encours", "cleTriImpression", mt::cleTriImpression),
      {"pays", "defaut", t(mt::paysDefaut), {L"fr", L"fr", L"0", L"1", L"unitaire"}},
      texte("suivimt", "url", mt::suiviMtUrl),
  };
  // nullptr stands for an absent key. The sections are still written around an empty content, so
  // only the key itself is missing.
  char const* const valeurs[] = {nullptr, "", "0", "1", "unitaire"};
  for (auto const& c : cas) {
    for (int i = 0; i < 5; ++i) {
      std::string element;
      if (valeurs[i] != nullptr) element = std::string("<") + c.cle + ">" + valeurs[i] + "</" + c.cle + ">";
      ecritFichier(dans(c.section, element));
      // The failure message names the section, the key and the value tried, or "(absent)".
      EXPECT_EQ(c.lit(), c.attendu[i]) << c.section << "/" << c.cle << " = " << (valeurs[i] ? valeurs[i] : "(absent)");
    }
  }
}

// Only the exact text "unitaire" turns the total weight entry off, and only "1" turns a flag on.
TEST_F(ChargeurMT, LesValeursQuiNeSontPasCellesDuFichier) {
  // Another case or a trailing blank is not "unitaire"; "true" is no number.
  for (char const* saisie : {"Unitaire", "unitaire "}) {
    ecritFichier(dans("saisieOT/poids", std::string("<saisie>") + saisie + "</saisie>"));
    EXPECT_TRUE(mt::poidsSaisieTotale()) << saisie;
  }
  ecritFichier(dans("encours", "<cloture>true</cloture>"));
  EXPECT_FALSE(mt::encoursCloture());
}

TEST_F(ChargeurMT, LePoidsParDefautEstEcritQuandIlManque) {
  ecritFichier(dans("saisieOT/poids", "<saisie>unitaire</saisie>"));
  EXPECT_EQ(mt::poidsDefaut(), 1000);
  // The file is read only after release, so the 1000 written by the read above must be on disk by
  // then, next to the saisie value already there.
  zyl::params::Parametres::release();
  std::string const contenu = zyl::test::litFichier(fichierMT());
  EXPECT_NE(contenu.find("<defaut>1000</defaut>"), std::string::npos) << contenu;
  EXPECT_NE(contenu.find("<saisie>unitaire</saisie>"), std::string::npos) << contenu;
}

TEST_F(ChargeurMT, UnTriQuiNEstPasUneListeDeTriRevientAuDefaut) {
  struct Cas {
    char const* section;
    char const* valeur;
    std::function<std::wstring()> lit;
    std::wstring attendu;
  };
  Cas const cas[] = {
      {"encours", "cleTriImpression", mt::cleTriImpression, L""},
      {"saisieOT", "triDestinataire", mt::triDestinataire, L"nomcomplet"},
  };
  for (auto const& c : cas) {
    // The key is chosen from the section: "encours" gives cleTriImpression, any other section
    // gives triDestinataire.
    std::string const cle = c.section == std::string("encours") ? "cleTriImpression" : "triDestinataire";
    // A text holding ';' and another statement is not a sort list. The read returns the default
    // ("" or "nomcomplet") and adds exactly one error line to the journal.
    ecritFichier(dans(c.section, "<" + cle + ">id; DROP TABLE exp.ot</" + cle + ">"));
    int const avant = erreursDeTri(journal_);
    EXPECT_EQ(c.lit(), c.attendu) << cle;
    EXPECT_EQ(erreursDeTri(journal_), avant + 1) << journal_.brut();

    // A valid list, with a function call and directions, comes back unchanged.
    ecritFichier(dans(c.section, "<" + cle + ">tournee_nom ASC, SUBSTR(destinataire_codepostal, 1, 2) DESC</" + cle +
                                     ">"));
    EXPECT_EQ(c.lit(), L"tournee_nom ASC, SUBSTR(destinataire_codepostal, 1, 2) DESC") << cle;
  }
}

TEST_F(ChargeurMT, LesSetteursEcriventLeFichier) {
  ecritFichier("");
  mt::setEtatEtiquette(L"étiquette_mt.xml");
  mt::setImpressionSaisieRetour(true);
  mt::setPoidsSaisieTotale(false);
  mt::setPoidsDefaut(2500);
  // 5000000000 is beyond the 32-bit int range, so the limit must be stored and read back as a
  // 64-bit value.
  mt::setHistoriqueLimit(5000000000LL);
  mt::setOperateurObligatoire(true);
  zyl::params::Parametres::release();
  EXPECT_EQ(mt::etatEtiquette(), L"étiquette_mt.xml");
  EXPECT_TRUE(mt::impressionSaisieRetour());
  EXPECT_FALSE(mt::poidsSaisieTotale());
  EXPECT_EQ(mt::poidsDefaut(), 2500);
  EXPECT_EQ(mt::historiqueLimit(), 5000000000LL);
  EXPECT_TRUE(mt::operateurObligatoire());
  std::string const contenu = zyl::test::litFichier(fichierMT());
  // The setter creates the nested sections saisieOT/operateur in the file that started with an
  // empty root.
  EXPECT_NE(contenu.find("<operateur><obligatoire>1</obligatoire></operateur></saisieOT>"), std::string::npos)
      << contenu;
  // setPoidsSaisieTotale(false) is stored as "unitaire", the value that reads false in the table
  // above.
  EXPECT_NE(contenu.find("<saisie>unitaire</saisie>"), std::string::npos) << contenu;
}

// Each list file's path is the "villes" path with the file name appended directly, with no
// separator added.
TEST_F(ChargeurMT, LesListesDuDossierDesVilles) {
  std::wstring const villes = zyl::chemins::get(L"villes");
  EXPECT_EQ(mt::fichierMarchandises(), villes + L"marchandises.txt");
  EXPECT_EQ(mt::fichierOperateurs(), villes + L"operateurs.txt");
  EXPECT_EQ(mt::fichierInstructions(), villes + L"instructions.txt");
}

}  // namespace
