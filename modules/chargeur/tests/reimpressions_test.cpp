// The reprint list over the test database: the sender's latest closings,
// newest first, one row per closing and flow; the confirmation counting
// the notes of the checked closings; "oui" printing each closing's
// documents again on a virtual PDF printer (the notes of a flow printed at
// the sender's, the journal of a flow printed at the depot), "non"
// printing nothing.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/magiclist.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenReimpressions.h"
#include "zyl/ihm/Listes.h"
#include "zyl/test/EtatDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/Relais.h"
#include "zyl/test/Veille.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;

class ReimpressionsTest : public zyl::test::AvecFichesChargeur<ReimpressionsTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    execute("DELETE FROM lv");
    fs::path const listes = zyl::toUtf8(zyl::chemins::get(L"listes"));
    fs::create_directories(listes);
    fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicReimpressions.xml",
                  listes / "MagicReimpressions.xml", fs::copy_options::overwrite_existing);
    ::setenv("ZYL_PDF_PRINTERS", ("Quai=" + pdf_.chemin().string()).c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats(zyl::toUtf8(zyl::chemins::get(L"etats")));
    fs::create_directories(etats);
    zyl::test::ecritEtatParLigne(etats / "journal.xml", L"Quai", L"#Journal #;numero", false);
    zyl::test::ecritEtatParLigne(etats / "lv.xml", L"Quai", L"#LV #;numero", false);
    regle(L"etats", L"journal", L"journal.xml");
    regle(L"etats", L"lv", L"lv.xml");
  }
  void TearDown() override {
    AvecFichesChargeur::TearDown();
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
  }

  // A note of the demo sender closed at that time; its number.
  static std::string close(std::string const& flux, std::string const& impression, std::string const& quand) {
    zyl::test::NoteDeTest n;
    n.flux = flux;
    n.impression = impression;
    n.dateCloture = quand == "NULL" ? quand : "'" + quand + "'";
    int const id = zyl::test::creeNote(connexion(), n);
    return valeur("SELECT numero FROM lv WHERE id = " + std::to_string(id));
  }

  TFReimpressions* ouvre() {
    auto* f = new TFReimpressions();
    f->Show();
    vcl::test::Traite();
    return f;
  }
  static std::vector<std::wstring> colonne(TFReimpressions const* f, wchar_t const* champ) {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i)
      v.push_back(zyl::ObjetDe(f->Liste->GetItems(), i)->get(champ).Chaine());
    return v;
  }
  // The text of every document printed, in name order.
  std::string imprime() const {
    std::vector<fs::path> faits;
    for (auto const& d : fs::directory_iterator(pdf_.chemin()))
      if (d.path().extension() == ".pdf") faits.push_back(d.path());
    std::sort(faits.begin(), faits.end());
    std::string texte;
    for (fs::path const& f : faits) texte += zyl::test::textePdf(f) + "\f";
    return texte;
  }
  static void ferme(TFReimpressions* f) {
    f->Close();
    vcl::test::Traite();
  }
  // The question shown over the form: its text; answers it.
  std::wstring repond(bool oui) {
    auto* q = vcl::test::Derniere<TFQuestion>();
    if (q == nullptr) return L"<pas de question>";
    std::wstring const texte = q->LblMessage->Caption();
    clique(oui ? q->Oui : q->Non);
    vcl::test::Traite();
    return texte;
  }

  zyl::test::DossierTemporaire pdf_{"pdf"};
};

TEST_F(ReimpressionsTest, LesDernieresCloturesParFluxLaPlusRecenteDAbord) {
  close("Express", "Locale", "2026-12-10 09:00:00.2");
  close("Express", "Locale", "2026-12-10 09:00:00.7");  // the same second: the same closing
  close("Messagerie", "Dépôt", "2026-12-11 17:30:00");
  close("Messagerie", "Dépôt", "2026-12-12 08:00:00");
  // A note still open is no closing.
  close("Express", "Locale", "NULL");
  TFReimpressions* f = ouvre();
  EXPECT_NE(f->GetCaption().find(L"Les 100 dernières impressions"), std::wstring::npos) << f->GetCaption();
  EXPECT_EQ(colonne(f, L"flux"), (std::vector<std::wstring>{L"Messagerie", L"Messagerie", L"Express"}));
  EXPECT_EQ(colonne(f, L"nblv"), (std::vector<std::wstring>{L"1", L"1", L"2"}));
  EXPECT_EQ(colonne(f, L"libelle"), (std::vector<std::wstring>{L"Un journal (1 lettre de voiture)",
                                                                L"Un journal (1 lettre de voiture)",
                                                                L"2 lettres de voiture"}));
  EXPECT_GT(f->Liste->HeaderHeight(), 0);
  f->Liste->SetChecked(2, true);
  vcl::test::Traite();
  png(f, "chargeur_reimpressions.png");
  ferme(f);
}

TEST_F(ReimpressionsTest, LaQuestionCompteLesLettresDesCloturesCochees) {
  close("Express", "Locale", "2026-12-10 09:00:00");
  for (int i = 0; i < 3; ++i) close("Messagerie", "Dépôt", "2026-12-11 17:30:00");
  for (int i = 0; i < 4; ++i) close("Express", "Locale", "2026-12-12 08:00:00");
  struct Cas {
    std::vector<int> coches;
    std::wstring question;
  };
  // Rows, newest first: 4 notes, 3 notes, 1 note.
  for (Cas const& c : {Cas{{}, L"<pas de question>"},
                       Cas{{2}, L"Vous allez imprimer 1 lettre de voiture.\nÊtes-vous sûr ?"},
                       Cas{{0, 1}, L"Vous allez imprimer 7 lettres de voiture.\nÊtes-vous sûr ?"}}) {
    TFReimpressions* f = ouvre();
    ASSERT_EQ(f->Liste->GetItems()->Count(), 3);
    for (int i : c.coches) f->Liste->SetChecked(i, true);
    clique(f->Reimprimer);
    EXPECT_EQ(repond(false), c.question);
    // "non": nothing printed, the checks stay.
    EXPECT_EQ(f->Liste->SelectedCount(), static_cast<int>(c.coches.size()));
    ferme(f);
  }
  EXPECT_EQ(imprime(), "");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL"), "0");
}

TEST_F(ReimpressionsTest, OuiReimprimeLesDocumentsDeChaqueCloture) {
  if (!zyl::test::outilsPdfDisponibles()) GTEST_SKIP() << "the PDF tools are missing";
  std::string const locale1 = close("Express", "Locale", "2026-12-10 09:00:00");
  std::string const locale2 = close("Express", "Locale", "2026-12-10 09:00:00");
  std::string const depot = close("Messagerie", "Dépôt", "2026-12-11 17:30:00");
  std::string const autre = close("Messagerie", "Dépôt", "2026-12-09 17:30:00");
  TFReimpressions* f = ouvre();
  ASSERT_EQ(colonne(f, L"flux"), (std::vector<std::wstring>{L"Messagerie", L"Express", L"Messagerie"}));
  f->Liste->SetChecked(0, true);
  f->Liste->SetChecked(1, true);
  clique(f->Reimprimer);
  EXPECT_EQ(repond(true), L"Vous allez imprimer 3 lettres de voiture.\nÊtes-vous sûr ?");
  std::string const texte = imprime();
  EXPECT_NE(texte.find("Journal " + depot), std::string::npos) << texte;
  EXPECT_NE(texte.find("LV " + locale1), std::string::npos) << texte;
  EXPECT_NE(texte.find("LV " + locale2), std::string::npos) << texte;
  EXPECT_EQ(texte.find(autre), std::string::npos) << texte;
  // Only the notes printed at the sender's are stamped.
  EXPECT_EQ(valeur("SELECT string_agg(numero, ',' ORDER BY numero) FROM lv WHERE dateimpression IS NOT NULL"),
            std::min(locale1, locale2) + "," + std::max(locale1, locale2));
  EXPECT_EQ(f->Liste->SelectedCount(), 2);
  ferme(f);
}

// A reprint of a closing whose notes another workstation, cut off in the
// middle of its own reprint, holds: the reprint gives up after the bound
// "zyl.attente_verrous" sets, the clerk reads who holds the notes and that
// nothing was printed, and nothing is printed nor stamped. So too when its
// own link is lost as the stamp goes out and renewed: the stamp, sent again
// on the new link, waits within the same bound. Before, it waited on the
// window's thread without a word, for as long as the other session lived
// (here until the watch ends it); and once the link was renewed the new
// session had the server's own bound (none).
TEST_F(ReimpressionsTest, DesLettresRetenuesParUnAutrePosteNeFigentPasLaReimpression) {
  for (bool const renouvele : {false, true}) {
    SCOPED_TRACE(renouvele ? "lien renouvelé" : "lien tenu");
    std::unique_ptr<zyl::test::Relais> relais;
    boost::shared_ptr<zyl::bd::Sgbd> sgbd = sgbd_;
    if (renouvele) {
      relais = zyl::test::Relais::versSocket(zyl::test::BaseDeTest::hote() + "/.s.PGSQL." +
                                             zyl::test::BaseDeTest::port());
      sgbd = zyl::test::connexionParRelais(base(), relais->port());
      zyl::bd::Bdd::InitBD(sgbd, L"relais");
      zyl::bd::Bdd::ChangeDefaut(L"relais");
    }
    // Outside a transaction: the session's own setting, which a renewed
    // link does not carry.
    zyl::bd::DansTransaction(*sgbd, [&] { sgbd->ExecSQL(L"SET zyl.attente_verrous = '300ms'"); });
    close("Express", "Locale", "2026-12-10 09:00:00");
    zyl::test::Connexion poste = base().connecte();
    poste.execute("BEGIN; SELECT 1 FROM lv FOR UPDATE");
    TFReimpressions* f = ouvre();
    f->Liste->SetChecked(0, true);
    clique(f->Reimprimer);
    if (relais) relais->coupeAvant("SET dateimpression");
    {
      zyl::test::Veille garde(std::chrono::seconds(20), [] { zyl::test::termineCeQuiEstAttendu(base()); });
      EXPECT_EQ(repond(true), L"Vous allez imprimer 1 lettre de voiture.\nÊtes-vous sûr ?");
      EXPECT_FALSE(garde.arrete()) << "the reprint waited for the other workstation";
    }
    if (relais) {
      EXPECT_EQ(relais->pertes(), 1);
      EXPECT_EQ(sgbd->Renouvellements(), 1u);
    }
    EXPECT_EQ(fermeMessage(),
              (std::pair<std::wstring, std::wstring>{
                  L"Attente dépassée", L"Un autre poste retient des lettres de voiture que cette opération attend "
                                       L"(son lien avec le serveur est peut-être coupé) : rien n'a été imprimé. "
                                       L"Réessayez dans quelques minutes."}));
    poste.execute("ROLLBACK");
    EXPECT_EQ(imprime(), "");
    EXPECT_EQ(valeur("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL"), "0");
    ferme(f);
    zyl::bd::Bdd::ChangeDefaut(L"essai");
    execute("DELETE FROM lv");
  }
}

}  // namespace
