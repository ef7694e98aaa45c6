// frelis stopped by the system while it prints, run as a process: SIGTERM
// raised from inside the drawing of its first document (a fault point of
// test builds) ends the run after that document, with its stop line, its
// closing line and 0; only that document's notes are stamped, and the next
// run prints each of the other documents once.
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrelisDeTest.h"
#include "zyl/test/Programme.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

class ArretFrelis : public AvecFrelis {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outilsPdfDisponibles());
    AvecFrelis::SetUp();
  }
  void TearDown() override {
    ::unsetenv("ZYL_PANNE");
    AvecFrelis::TearDown();
  }

  // The run as a process, with the fault points named (none: empty); its
  // exit code.
  int lanceProcessus(char const* pannes) {
    if (*pannes != '\0') ::setenv("ZYL_PANNE", pannes, 1);
    ProcessusProgramme p(programme("frelis"), {racine_.chemin().string()}, travail_.chemin());
    std::optional<int> const code = p.attends(std::chrono::seconds(600));
    ::unsetenv("ZYL_PANNE");
    sorties_ = p.sorties();
    return code.value_or(-1);
  }

  // How often each note's number stands in the PDFs of that title.
  static std::map<int, int> foisImprimees(std::string const& texte, std::vector<int> const& ids) {
    std::map<std::string, int> mots;
    std::istringstream flux(texte);
    for (std::string mot; flux >> mot;) ++mots[mot];
    std::map<int, int> fois;
    std::istringstream lignes(valeur("SELECT string_agg(id || ' ' || numero, ' ') FROM lv WHERE id IN (" +
                                     listeIds(ids) + ")"));
    int id = 0;
    for (std::string numero; lignes >> id >> numero;) fois[id] = mots.count(numero) != 0 ? mots[numero] : 0;
    return fois;
  }
  static std::map<int, int> chacune(std::vector<int> const& ids, int n) {
    std::map<int, int> fois;
    for (int id : ids) fois[id] = n;
    return fois;
  }
  int journauxImprimes() const {
    return compte("SELECT count(*) FROM soustraitance WHERE dateimpression IS NOT NULL");
  }

  DossierTemporaire travail_{"travail"};
  std::string sorties_;
};

TEST_F(ArretFrelis, SigtermWhileTheFirstDocumentPrintsEndsTheRunAfterItAndTheNextRunPrintsTheRestOnce) {
  reglagesOrdinaires();
  ecritEtat(etats_ / "lv_1.xml", SorteEtat::Notes, L"NotesClasse1");
  std::vector<int> const classe0 = notes(500, expediteur(L"C0", 0));
  std::vector<int> const classe1 = notes(500, expediteur(L"C1", 1));
  std::vector<int> const classe2 = notes(500, expediteur(L"C2", 2));
  // The journals' notes are fewer than a batch: only the journals print
  // them.
  int const confiant = expediteur(L"CJ", 3);
  std::vector<int> const confiees1 = notes(2, confiant);
  std::vector<int> const confiees2 = notes(3, confiant);
  soustraitance(confiees1);
  soustraitance(confiees2);

  ASSERT_EQ(lanceProcessus("arret-impression"), 0) << sorties_;

  std::vector<std::wstring> lignes = journal();
  EXPECT_EQ(compteLignes(lignes, L"INFO Arrêt demandé par le système."), 1);
  std::wstring const fermeture = L"INFO Fermeture de l'application " + zylwin::utf8VersWide(programme("frelis").string());
  EXPECT_EQ(compteLignes(lignes, fermeture), 1);
  ASSERT_EQ(pdfs(L"Notes").size(), 1u);
  EXPECT_EQ(foisImprimees(texte(L"Notes"), classe0), chacune(classe0, 1));
  EXPECT_TRUE(pdfs(L"NotesClasse1").empty());
  EXPECT_TRUE(pdfs(L"NotesClasse2").empty());
  EXPECT_TRUE(pdfs(L"Journal").empty());
  EXPECT_EQ(imprimees(classe0), 500);
  EXPECT_EQ(imprimees(classe1) + imprimees(classe2) + imprimees(confiees1) + imprimees(confiees2), 0);
  EXPECT_EQ(journauxImprimes(), 0);

  ASSERT_EQ(lanceProcessus(""), 0) << sorties_;

  lignes = journal();
  EXPECT_EQ(compteLignes(lignes, L"INFO Arrêt demandé par le système."), 1);
  EXPECT_EQ(compteLignes(lignes, fermeture), 2);
  EXPECT_EQ(pdfs(L"Notes").size(), 1u);
  ASSERT_EQ(pdfs(L"NotesClasse1").size(), 1u);
  ASSERT_EQ(pdfs(L"NotesClasse2").size(), 1u);
  ASSERT_EQ(pdfs(L"Journal").size(), 2u);
  std::string const notes0 = texte(L"Notes");
  std::string const notes1 = texte(L"NotesClasse1");
  std::string const notes2 = texte(L"NotesClasse2");
  EXPECT_EQ(foisImprimees(notes0 + " " + notes1 + " " + notes2, classe0), chacune(classe0, 1));
  EXPECT_EQ(foisImprimees(notes1, classe1), chacune(classe1, 1));
  EXPECT_EQ(foisImprimees(notes2, classe2), chacune(classe2, 1));
  std::vector<int> confiees = confiees1;
  confiees.insert(confiees.end(), confiees2.begin(), confiees2.end());
  EXPECT_EQ(foisImprimees(texte(L"Journal"), confiees), chacune(confiees, 1));
  EXPECT_EQ(imprimees(classe0) + imprimees(classe1) + imprimees(classe2) + imprimees(confiees), 1505);
  EXPECT_EQ(journauxImprimes(), 2);
}

}  // namespace
}  // namespace zyl::test
