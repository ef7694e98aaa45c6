// The one frame of the CSV imports: the rows' bytes and line numbers as the
// file held them, the checks every row and cell goes through, the walk's
// rejection lines, the isolation of each row inside the caller's
// transaction (on a recording connection: what is sent, and when), lock
// conflicts run again, and the stop asked between rows.
#include "zyl/importcsv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/nombrecellule.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {
namespace {

using ::testing::ElementsAre;

// A result stream that keeps the rows handed over as bytes.
class FluxOctets : public importcsv::FluxResultat {
 public:
  FluxOctets() : importcsv::FluxResultat(nullptr) {}
  void ecritOctets(std::string_view octets) override { lignes.emplace_back(octets); }
  std::vector<std::string> lignes;
};

// A connection whose statements holding a text fail as a deadlock would, a
// given number of times.
class SgbdInterbloque : public SgbdEnregistreur {
 public:
  void ExecSQL(std::wstring const& sql) const override {
    if (echecs > 0 && sql.find(L"bloque") != std::wstring::npos) {
      --echecs;
      SgbdEnregistreur::ExecSQL(sql);  // recorded as sent
      except::BDException e(L"Erreur", L"La requête a échoué.\nERROR:  deadlock detected", L"");
      e.setEtatSQL(L"40P01");
      throw e;
    }
    SgbdEnregistreur::ExecSQL(sql);
  }
  mutable int echecs = 0;
};

class ImportCSV : public ::testing::Test {
 protected:
  boost::shared_ptr<bd::VueCSV> fichier(std::string const& colonnes, std::vector<std::string> const& lignes) {
    return fichierCSV(dossier_, "conteneur", colonnes, lignes);
  }
  // Why verifieLigne refuses the row under the column line "x;y;z"; empty
  // when it passes.
  std::wstring refus(std::string const& ligne) {
    auto const vue = fichier("x;y;z", {ligne});
    vue->Premier();
    try {
      importcsv::verifieLigne(*vue);
    } catch (except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur à l'importation");
      return e.getMessage();
    }
    return {};
  }
  // The walk with a row that sends its cell "sql" when it has one, and
  // rejects a row whose "poids" is not a weight.
  void parcourt(bd::Sgbd const& base, bd::VueCSV const& vue, std::wostream* ok, std::wostream& ko) {
    importcsv::Parcours parcours;
    parcours.ligne = [&] {
      grammesCellule(importcsv::celluleOuVide(vue, L"poids"));
      std::wstring const sql = importcsv::celluleOuVide(vue, L"sql");
      if (!sql.empty()) base.ExecSQL(sql);
    };
    parcours.avancement = [](int position) { return L"Ligne d'essai " + std::to_wstring(position); };
    importcsv::parcourt(base, vue, parcours, reussites_, echecs_, ok, ko, nullptr);
  }

  DossierTemporaire dossier_{"importcsv"};
  JournalDeTest journal_;
  int reussites_ = 0;
  int echecs_ = 0;
};

// Each row's bytes as the file held them, whatever its cells, and the line
// it starts on, the header and the empty lines counted.
TEST_F(ImportCSV, TheRowsKeepTheirBytesAndTheirLineNumbers) {
  auto const vue = fichier("a;b", {"1;\"x\r\ny\"", "", "2;\"dit \"\"z\"\"\";", "3;\xe9t\xe9", "4\t5;6"});
  std::vector<std::string> octets;
  std::vector<int> numeros;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    octets.emplace_back(vue->OctetsLigneCourante());
    numeros.push_back(vue->NumeroLigneFichierCourante());
  }
  EXPECT_THAT(octets, ElementsAre("1;\"x\r\ny\"", "2;\"dit \"\"z\"\"\";", "3;\xe9t\xe9", "4\t5;6"));
  EXPECT_THAT(numeros, ElementsAre(8, 11, 12, 13));
}

// The length of a row against the header: short rows and rows whose extra
// cells hold something are refused; the empty cell of a trailing ";" is not.
TEST_F(ImportCSV, TooShortAndTooLongRows) {
  struct Cas {
    std::string ligne;
    std::wstring refus;
  };
  std::vector<Cas> const cas = {
      {"a;b;c", L""},
      {"a;b;c;", L""},
      {"a;b;c;;", L""},
      {"a;b", L"Ligne incomplète : 2 colonnes au lieu de 3"},
      {"a;b;c;d", L"Ligne trop longue : 4 colonnes au lieu de 3"},
      {"a;b;c;;d", L"Ligne trop longue : 5 colonnes au lieu de 3"},
  };
  for (Cas const& c : cas) EXPECT_EQ(refus(c.ligne), c.refus) << c.ligne;
}

// A NUL or a bare TAB ends an unquoted cell, so the cells after it move one
// column: the row is refused for it whatever its count of cells (a row
// ended by empty cells used to pass with its cells shifted). Inside a
// quoted cell both are text; a quote that does not close leaves the cell
// unquoted.
TEST_F(ImportCSV, ANulOrABareTabInsideAnUnquotedCellRefusesTheRow) {
  std::wstring const tabulation = L"Caractère interdit dans une cellule : tabulation";
  std::wstring const nul = L"Caractère interdit dans une cellule : caractère nul";
  struct Cas {
    std::string ligne;
    std::wstring refus;
  };
  std::vector<Cas> const cas = {
      {"a;b\tX;c", tabulation},
      {"a\tb;c;", tabulation},
      {"a\tb;c;;;", tabulation},
      {"a\tb", tabulation},
      {"a;b;c\t", tabulation},
      {"a;b;c;\t", tabulation},
      {std::string("a;b\0X;c;", 8), nul},
      {std::string("a\0b;c;", 6), nul},
      {std::string("a;\0;b\tc", 7), nul},
      {std::string("a;b\tX\0;c", 8), tabulation},
      {"a;\"b\tX\";c", L""},
      {std::string("a;\"b\0X\";c;", 10), L""},
      {"\"a;b\"\"\t\";c;", L""},
      {"a;\"b\tX;c", tabulation},
      {"a;\"b\"\tX;c", tabulation},
  };
  for (Cas const& c : cas) EXPECT_EQ(refus(c.ligne), c.refus) << c.ligne;
}

// The row the fault was met with, "25" read as the weight and "1" as the
// parcel's number, then the same without its trailing cells, and quoted:
// refused and logged with their lines, but the quoted one; their
// neighbours stored.
TEST_F(ImportCSV, ACutCellRejectsItsRowWhateverItsTrailingCells) {
  std::vector<std::string> const lignes = {"LYON;2;A1;;;;", "MARSEILLE\t25;1;TAB1;;;;;", "MARSEILLE\t25;1;TAB1",
                                           "\"MARSEILLE\t25\";1;TAB2;;;;", "LYON;3;A2;;;;"};
  auto const vue = fichier("ville;poids;numero;a;b;c;d", lignes);
  SgbdEnregistreur base;
  FluxOctets ok;
  FluxOctets ko;
  parcourt(base, *vue, &ok, ko);
  EXPECT_THAT(ok.lignes, ElementsAre(lignes[0], lignes[3], lignes[4]));
  EXPECT_THAT(ko.lignes, ElementsAre(lignes[1], lignes[2]));
  for (int ligne : {9, 10}) {
    EXPECT_TRUE(journal_.contient(L"ERREUR Ligne " + std::to_wstring(ligne) + L" de " + vue->NomFichier() +
                                  L" rejetée : Caractère interdit dans une cellule : tabulation"));
  }
}

TEST_F(ImportCSV, ABlankSenderReferenceIsRefused) {
  EXPECT_EQ(importcsv::referenceExpediteur(L" EXP1 "), L" EXP1 ");
  for (std::wstring const blanc : {L"", L"   ", L"\t"}) {
    try {
      importcsv::referenceExpediteur(blanc);
      ADD_FAILURE() << "accepted";
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Référence expéditeur vide");
    }
  }
}

// A rejected row: its own line naming its line of the file and its reason,
// its bytes in the result file; its neighbours stored. Another stream gets
// the row's cells.
TEST_F(ImportCSV, ARejectedRowIsLoggedWithItsLineAndCopiedAsItsBytes) {
  auto const vue = fichier("poids;note", {"1,5;\"a;b\"", "-5;moins", "99999999;lourd", "2;\"x\r\ny\""});
  SgbdEnregistreur base;
  FluxOctets ok;
  FluxOctets ko;
  parcourt(base, *vue, &ok, ko);

  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 2);
  EXPECT_THAT(ok.lignes, ElementsAre("1,5;\"a;b\"", "2;\"x\r\ny\""));
  EXPECT_THAT(ko.lignes, ElementsAre("-5;moins", "99999999;lourd"));
  std::wstring const nom = vue->NomFichier();
  EXPECT_TRUE(journal_.contient(L"ERREUR Ligne 9 de " + nom + L" rejetée : Poids hors limites : -5"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Ligne 10 de " + nom + L" rejetée : Poids hors limites : 99999999"));

  std::wostringstream texte;
  reussites_ = echecs_ = 0;
  parcourt(base, *vue, nullptr, texte);
  EXPECT_EQ(texte.str(), L"-5;moins;\n99999999;lourd;\n");
}

// Inside a transaction each row is isolated: its savepoint travels with its
// first statement, its release with the next row's, a failure goes back to
// it (the one round trip it costs), and a row that sent nothing costs
// nothing.
TEST_F(ImportCSV, EachRowIsIsolatedWithoutARoundTripOfItsOwn) {
  auto const vue = fichier("poids;sql", {"1;INSERT 1", "2;INSERT 2", "-1;", "3;INSERT KO", "4;INSERT 4"});
  SgbdEnregistreur base;
  base.echec(L"KO");
  FluxOctets ko;
  base.BeginTransaction();
  parcourt(base, *vue, nullptr, ko);
  base.Commit();

  EXPECT_EQ(reussites_, 3);
  EXPECT_EQ(echecs_, 2);
  EXPECT_THAT(base.journal(), ElementsAre(L"BEGIN", L"SAVEPOINT zyl_isolement;INSERT 1",
                                          L"RELEASE SAVEPOINT zyl_isolement;SAVEPOINT zyl_isolement;INSERT 2",
                                          L"RELEASE SAVEPOINT zyl_isolement;SAVEPOINT zyl_isolement;INSERT KO",
                                          L"ROLLBACK TO SAVEPOINT zyl_isolement",
                                          L"RELEASE SAVEPOINT zyl_isolement;SAVEPOINT zyl_isolement;INSERT 4",
                                          L"COMMIT"));
  EXPECT_FALSE(base.EnIsolement());
}

// A row that loses a lock conflict runs again from its start; one that keeps
// losing it ends the walk, so that its file is imported whole later.
TEST_F(ImportCSV, ALockConflictRunsTheRowAgainThenEndsTheWalk) {
  auto const vue = fichier("poids;sql", {"1;INSERT bloque", "2;INSERT 2"});
  SgbdInterbloque base;
  FluxOctets ko;
  base.echecs = 2;
  base.BeginTransaction();
  parcourt(base, *vue, nullptr, ko);
  base.Commit();
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 0);
  EXPECT_EQ(std::count(base.journal().begin(), base.journal().end(), L"ROLLBACK TO SAVEPOINT zyl_isolement"), 2);
  std::wstring const ligne = L"ATTENTION Ligne 8 de " + vue->NomFichier() +
                             L" : conflit de verrous avec une autre écriture, nouvel essai";
  EXPECT_EQ(journal_.compte(ligne), 2);

  reussites_ = 0;
  base.echecs = 4;
  base.BeginTransaction();
  EXPECT_THROW(parcourt(base, *vue, nullptr, ko), except::BDException);
  base.Rollback();
  EXPECT_EQ(reussites_, 0);
  EXPECT_EQ(echecs_, 0);
  EXPECT_FALSE(base.EnIsolement());
}

// A stop asked between rows ends the walk before the next row, and names
// the file the loop gave in the rejection lines.
TEST_F(ImportCSV, AStopAskedBetweenRowsEndsTheWalk) {
  auto const vue = fichier("poids", {"1", "-2", "3", "4"});
  SgbdEnregistreur base;
  FluxOctets ko;
  int lignes = 0;
  importcsv::FichierEnCours const enCours(L"/arrivee/colis.csv", [&] { return ++lignes > 2; });
  EXPECT_THROW(parcourt(base, *vue, nullptr, ko), importcsv::ArretDemande);
  EXPECT_EQ(reussites_, 1);
  EXPECT_EQ(echecs_, 1);
  EXPECT_TRUE(journal_.contient(L"ERREUR Ligne 9 de /arrivee/colis.csv rejetée : Poids hors limites : -2"));
}

}  // namespace
}  // namespace zyl::test
