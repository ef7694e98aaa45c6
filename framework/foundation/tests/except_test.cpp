/*
 * Checks that each exception kind in cas() builds its title, message and debug texts from its
 * constructor arguments and writes exactly one ERREUR line to the log when it is constructed. Each
 * Attendu row holds a factory, so the exception is built only inside the test, after a
 * JournalTemporaire has started capturing the log. The plain tests show three more things.
 * Throwing and catching add no log line. A catch by base reference keeps the derived texts and
 * accessors. ErreurWindows takes the thread's last error when given no code.
 */
#include "zyl/except.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal_temporaire.h"
#include "zylwin/kernel.h"

namespace {

using ::testing::ElementsAre;
using zyl::except::ZYLException;

// One exception of each kind, the texts it shows and the one log line its
// construction writes.
struct Attendu {
  // Test name suffix; it must be a valid identifier and unique across the rows.
  const char* nom;
  // Called inside the test, after the log capture is in place.
  std::function<std::unique_ptr<ZYLException>()> construit;
  std::wstring titre;
  std::wstring message;
  std::wstring debug;
  // The expected log line, without its "ERREUR " prefix.
  std::wstring ligne;
};

// A maker of the exception, built only when the test runs (construction
// writes the log line).
template <class E, class... Textes>
std::function<std::unique_ptr<ZYLException>()> cree(Textes... textes) {
  // Each text is captured by value and turned into a std::wstring when the factory runs, not when
  // the row is built.
  return [=] { return std::unique_ptr<ZYLException>(new E(std::wstring(textes)...)); };
}

// For cree<ErreurWindows>(2u) this overload wins, because partial ordering prefers it to the
// variadic one; it passes the code unchanged.
template <class E>
std::function<std::unique_ptr<ZYLException>()> cree(unsigned code) {
  return [=] { return std::unique_ptr<ZYLException>(new E(code)); };
}

class ExceptionTest : public ::testing::TestWithParam<Attendu> {};

TEST_P(ExceptionTest, TextesEtLigneDuJournal) {
  // The capture must exist before construction, since the constructor itself writes the line.
  zyl::test::JournalTemporaire journal;
  Attendu const& a = GetParam();
  std::unique_ptr<ZYLException> const e = a.construit();
  EXPECT_EQ(e->getTitre(), a.titre);
  EXPECT_EQ(e->getMessage(), a.message);
  EXPECT_EQ(e->getDebug(), a.debug);
  // Exactly one line is expected, so logging twice during construction also fails the test.
  EXPECT_THAT(journal.lignes(), ElementsAre(L"ERREUR " + a.ligne));
}

// For a base ZYLException the line is "Titre : Le message", with " (détail)" added only when the
// debug text is not empty; the other rows pin each kind's exact line.
std::vector<Attendu> cas() {
  using namespace zyl::except;
  return {
      {"sans_debug", cree<ZYLException>(L"Titre", L"Le message", L""), L"Titre", L"Le message", L"",
       L"Titre : Le message"},
      {"avec_debug", cree<ZYLException>(L"Titre", L"Le message", L"détail"), L"Titre", L"Le message", L"détail",
       L"Titre : Le message (détail)"},
      {"mauvais_format", cree<MauvaisFormat>(L"TypeParam", L"ini", L"chaîne"), L"Mauvais format de données",
       L"TypeParam(chaîne)=ini", L"TypeParaminichaîne", L"Mauvais format de données :  (TypeParaminichaîne)"},
      {"erreur_windows", cree<ErreurWindows>(2u), L"Erreur API Windows",
       L"Erreur système : " + zylwin::FormatMessageW(2), L"Numéro d'erreur windows : 2", L"Erreur API Windows : "},
      {"base_de_donnees",
       cree<BDException>(L"principale", L"Aucune transaction n'est en cours", L"Impossible de Commit"),
       L"Erreur de base de données", L"Aucune transaction n'est en cours",
       L"Erreur de base de données ' Aucune transaction n'est en cours(principale)",
       L"Erreur de base de données : Aucune transaction n'est en cours (Impossible de Commit)"},
      {"login", cree<ErreurLogin>(L"principale", L"mot de passe refusé"), L"Erreur de base de données",
       L"Erreur de connexion mot de passe refusé",
       L"Erreur de base de données ' Erreur de connexion mot de passe refusé(principale)",
       L"Erreur de base de données : Erreur de connexion mot de passe refusé"},
      {"contrainte_metier", cree<ErreurContrainteMetier>(L"nom", L"Valeur obligatoire", L"vide"), L"Contrainte métier",
       L"'Valeur obligatoire' sur le champ 'nom'", L"vide",
       L"Contrainte métier : 'Valeur obligatoire' sur le champ 'nom' (vide)"},
      {"variant", cree<VariantException>(L"entier", L"chaîne"), L"Erreur de conversion Variant",
       L"La conversion demandée est impossible", L"",
       L"Erreur de conversion Variant : La conversion demandée est impossible"},
      {"format_date", cree<MauvaisFormatDate>(L"Date", L"Format de date incorrect : 31-02", L""), L"Date",
       L"Format de date incorrect : 31-02", L"", L"Date : Format de date incorrect : 31-02"},
      {"etat_inexistant", cree<EtatInexistant>(L"etats/lv.xml"), L"Etat inexistant",
       L"L'état etats/lv.xml n'existe pas.", L"etats/lv.xml", L"Etat inexistant : etats/lv.xml (etats/lv.xml)"},
      {"imprimante", cree<BadPrinter>(L"Quai 2"), L"Mauvaise imprimante",
       L"L'imprimante Quai 2 n'existe pas sur ce système.", L"Quai 2", L"Mauvaise imprimante : Quai 2 (Quai 2)"},
      {"imprimante_vide", cree<BadPrinter>(L""), L"Mauvaise imprimante", L"L'imprimante  n'existe pas sur ce système.",
       L"", L"Mauvaise imprimante : "},
  };
}

// Each instantiated test is named after its row's nom field.
INSTANTIATE_TEST_SUITE_P(Famille, ExceptionTest, ::testing::ValuesIn(cas()),
                         [](auto const& info) { return std::string(info.param.nom); });

TEST(Exception, ConstruireSansLeverEcritUneLigneLeverEtRattraperAucune) {
  zyl::test::JournalTemporaire journal;
  // Builds and discards a temporary without throwing it; the log line comes from construction
  // alone.
  static_cast<void>(zyl::except::ZYLException(L"Perdue", L"jamais levée", L""));
  EXPECT_EQ(journal.lignes().size(), 1u);

  try {
    try {
      throw zyl::except::MauvaisFormat(L"champ", L"x", L"entier");
    } catch (zyl::except::ZYLException const&) {
      // Rethrowing the same object builds no new exception, so the count below reaches 2, not 3.
      throw;
    }
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Mauvais format de données");
  }
  // One line for the discarded exception and one for MauvaisFormat; catching writes nothing.
  EXPECT_EQ(journal.lignes().size(), 2u);
}

TEST(Exception, RattrapeeParLaBaseGardeLesTextesDeSaClasse) {
  zyl::test::JournalTemporaire journal;
  try {
    throw zyl::except::BDException(L"CSV", L"La colonne x est introuvable", L"");
  } catch (zyl::except::ZYLException const& e) {
    // The debug text is the BDException one, built from the message with the base name in
    // parentheses, even though the catch names only the base class.
    EXPECT_STREQ(e.getDebug(), L"Erreur de base de données ' La colonne x est introuvable(CSV)");
    auto const* bd = dynamic_cast<zyl::except::BDException const*>(&e);
    ASSERT_NE(bd, nullptr);
    // getBase returns the first constructor argument.
    EXPECT_EQ(bd->getBase(), L"CSV");
  }
}

TEST(Exception, ErreurWindowsLitLaDerniereErreurDuThread) {
  zyl::test::JournalTemporaire journal;
  // Set just before construction, so that the default constructor reads it.
  zylwin::SetLastError(13);
  zyl::except::ErreurWindows const e;
  EXPECT_EQ(e.getCode(), 13u);
  EXPECT_EQ(std::wstring(e.getMessage()), L"Erreur système : " + zylwin::FormatMessageW(13));
  EXPECT_STREQ(e.getDebug(), L"Numéro d'erreur windows : 13");
}

// Each subclass returns its constructor arguments unchanged through its own getters.
TEST(Exception, LesTextesGardesParLesSousClasses) {
  zyl::test::JournalTemporaire journal;
  zyl::except::MauvaisFormat const f(L"TypeParam", L"ini", L"chaîne");
  EXPECT_EQ(f.getChamp(), L"TypeParam");
  EXPECT_EQ(f.getValeur(), L"ini");
  EXPECT_EQ(f.getType(), L"chaîne");
  EXPECT_EQ(zyl::except::ErreurContrainteMetier(L"nom", L"m", L"").GetChamp(), L"nom");
  EXPECT_EQ(zyl::except::EtatInexistant(L"a.xml").getFichier(), L"a.xml");
  EXPECT_EQ(zyl::except::BadPrinter(L"Quai 2").getImprimante(), L"Quai 2");
  zyl::except::VariantException const v(L"entier", L"chaîne");
  EXPECT_EQ(v.getCible(), L"entier");
  EXPECT_EQ(v.getSource(), L"chaîne");
}

}  // namespace
