// The parcel list of a note over the test database: caption and button
// states, labels printed on a virtual PDF printer and stamped, a missing
// template, deletion with the parcels left numbered anew, and the map page
// handed to the opener only when it is a web address.
#include <algorithm>
#include <cstdlib>

#include "Banc.h"
#include "Ouvreur.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/ihm/Listes.h"
#include "zyl/test/EtatDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;

class FenListeColisTest : public zyl::test::AvecFichesChargeur<FenListeColisTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    fs::path const listes = zyl::toUtf8(zyl::chemins::get(L"listes"));
    fs::create_directories(listes);
    fs::copy_file(
        fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicConteneurChargeur.xml",
        listes / "MagicConteneurChargeur.xml", fs::copy_options::overwrite_existing);
    fs::create_directories(imprimante_.chemin());
    ::setenv("ZYL_PDF_PRINTERS", ("Etiquettes=" + imprimante_.chemin().string()).c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats = zyl::toUtf8(zyl::chemins::get(L"etats"));
    fs::create_directories(etats);
    ecritEtiquette(etats / "etiquette.xml");
    regle(L"etats", L"etiquette", L"etiquette.xml");
  }
  void TearDown() override {
    ::unsetenv("ZYL_PDF_PRINTERS");
    ::unsetenv("ZYL_CARTOGRAPHIE_BASEURL");
    vcl::Printer()->Refresh();
    AvecFichesChargeur::TearDown();
  }

  // A 100 x 150 mm label on the printer "Etiquettes": the parcel's rank
  // "position/nbcolis" and its number as a Code 128.
  static void ecritEtiquette(fs::path const &fichier) {
    zyl::test::ecritEtatParLigne(fichier, L"Etiquettes", L"position;#/#;nbcolis", false);
    zyl::etats::EtatVCL e(zyl::test::versWide(fichier), nullptr);
    auto code = std::make_unique<zyl::etats::BarCode>(&e.Bande(0), L"code");
    code->setPositionEnMM(5, 30);
    code->setTailleEnMM(80, 25);
    code->setTypeCB(L"128");
    code->ReadLine(L"numero");
    e.Bande(0).AjouteForme(std::move(code));
    e.Sauve(zyl::test::versWide(fichier));
  }

  static int note(int colis) {
    zyl::test::NoteDeTest n;
    n.colis.assign(static_cast<std::size_t>(colis), zyl::test::NoteDeTest::Colis{});
    return zyl::test::creeNote(base(), n);
  }

  TFListeColis *ouvre(int idlv, bool modifiable = true) {
    auto *f = new TFListeColis(idlv, modifiable, modifiable);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    return f;
  }

  static std::vector<std::wstring> champ(TFListeColis const *f, std::wstring const &nom) {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i)
      v.push_back(zyl::ObjetDe(f->Liste->GetItems(), i)->get(nom).Chaine());
    return v;
  }
  static std::vector<bool> etats(TFListeColis const *f) {
    return {f->Supprimer->Enabled(), f->Imprimer->Enabled(), f->Localiser->Enabled()};
  }

  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> v;
    for (auto const &e : fs::directory_iterator(imprimante_.chemin()))
      if (e.path().extension() == ".pdf") v.push_back(e.path());
    return v;
  }

  zyl::test::DossierTemporaire imprimante_;
};

using V = std::vector<std::wstring>;
using B = std::vector<bool>;

TEST_F(FenListeColisTest, LegendeEtBoutonsSelonLaSelection) {
  TFListeColis *seul = ouvre(note(1));
  EXPECT_EQ(seul->GetCaption(), L"essai - 1 conteneur");
  EXPECT_EQ(etats(seul), (B{false, false, false}));
  seul->Liste->SetChecked(0, true);
  seul->ListeSelChange(seul->Liste);
  EXPECT_EQ(etats(seul), (B{false, true, true})) << "a note keeps at least one parcel";
  seul->Close();
  vcl::test::Traite();

  TFListeColis *f = ouvre(note(5));
  EXPECT_EQ(f->GetCaption(), L"essai - 5 conteneurs");
  EXPECT_EQ(champ(f, L"position"), (V{L"1", L"2", L"3", L"4", L"5"}));
  EXPECT_EQ(f->Liste->LineHeight(), 24);
  EXPECT_EQ(f->Liste->LineHeightDropDowned(), 64);
  EXPECT_EQ(f->Liste->HeaderHeight(), 22);
  EXPECT_FALSE(parent_->Enabled()) << "the opener waits for the list";
  clique(f->Tous);
  EXPECT_EQ(etats(f), (B{false, true, false}));
  clique(f->Aucun);
  EXPECT_EQ(etats(f), (B{false, false, false}));
  f->Liste->SetChecked(1, true);
  f->Liste->SetChecked(3, true);
  f->ListeSelChange(f->Liste);
  EXPECT_EQ(etats(f), (B{true, true, false}));
  png(f, "chargeur_listecolis.png");
  clique(f->BnClose);
  EXPECT_TRUE(parent_->Enabled());
}

TEST_F(FenListeColisTest, ImprimeLeColisDeuxSurCinqPuisLeTamponne) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  int const idlv = note(5);
  TFListeColis *f = ouvre(idlv);
  std::wstring const numero = champ(f, L"numero")[1];
  f->Liste->SelectNone();
  f->Liste->SetChecked(1, true);
  f->ListeSelChange(f->Liste);
  clique(f->Imprimer);
  EXPECT_EQ(fermeMessage().first, L"") << "no failure shown";

  std::vector<fs::path> const faits = pdfs();
  ASSERT_EQ(faits.size(), 1u);
  EXPECT_EQ(zyl::test::infosPdf(faits[0]).pages, 1);
  EXPECT_NE(zyl::test::textePdf(faits[0]).find("2/5"), std::string::npos) << zyl::test::textePdf(faits[0]);
  EXPECT_EQ(zyl::test::decodePdf(faits[0]), (std::vector<std::string>{"CODE-128:" + zyl::toUtf8(numero)}));
  EXPECT_EQ(valeur("SELECT string_agg((dateimpression IS NOT NULL)::text, ',' "
                   "ORDER BY id) FROM conteneur "
                   "WHERE idlv = " +
                   std::to_string(idlv)),
            "false,true,false,false,false");
  f->Close();
}

// "Imprimer" of labels whose drawing lasts longer than a workstation's
// transaction may sit idle ("zyl.inactivite_poste", here 1 s; one label
// takes far less): the session is kept clear of the bound label by label,
// the labels print once and are stamped. Before, the server ended the
// session in the middle of the drawing: the job still went to the printer,
// the stamps were lost with the session, and the clerk read an error for
// labels that had printed, which the next "Imprimer" printed again.
TEST_F(FenListeColisTest, DesEtiquettesPlusLonguesADessinerQueLaBorneDInactiviteSontImprimeesEtTamponnees) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  int const n = 60;
  sgbd_->ExecSQL(L"SET zyl.inactivite_poste = '1s'");
  int const idlv = note(n);
  TFListeColis *f = ouvre(idlv);
  clique(f->Tous);
  clique(f->Imprimer);
  EXPECT_EQ(fermeMessage().first, L"") << "no failure shown";
  std::vector<fs::path> const faits = pdfs();
  ASSERT_EQ(faits.size(), 1u);
  EXPECT_EQ(zyl::test::infosPdf(faits[0]).pages, n);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL AND idlv = " +
                   std::to_string(idlv)),
            std::to_string(n));
  f->Close();
}

TEST_F(FenListeColisTest, SansModeleNiHorsDuDossierAucunTampon) {
  int const idlv = note(2);
  TFListeColis *f = ouvre(idlv);
  // No template names the reports folder, which is no report; a name
  // leaving the folder is refused as in every print of the module.
  struct {
    wchar_t const *modele;
    wchar_t const *titre;
    std::wstring message;
  } const cas[] = {
      {L"", L"Etat inexistant", L"L'état " + zyl::chemins::get(L"etats") + L" n'existe pas."},
      {L"../etats/etiquette.xml", L"Erreur", L"Nom d'état invalide : ../etats/etiquette.xml"},
      {L"/tmp/etiquette.xml", L"Erreur", L"Nom d'état invalide : /tmp/etiquette.xml"},
  };
  for (auto const &c : cas) {
    regle(L"etats", L"etiquette", c.modele);
    clique(f->Tous);
    clique(f->Imprimer);
    EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(c.titre), c.message)) << zyl::toUtf8(c.modele);
  }
  EXPECT_TRUE(pdfs().empty());
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL AND idlv = " +
                   std::to_string(idlv)),
            "0");
  f->Close();
}

TEST_F(FenListeColisTest, SuppressionApresQuestionEtNumerotationNouvelle) {
  int const idlv = note(5);
  TFListeColis *f = ouvre(idlv);
  std::vector<std::wstring> const numeros = champ(f, L"numero");

  f->Liste->SetChecked(2, true);
  f->ListeSelChange(f->Liste);
  clique(f->Supprimer);
  auto *q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Suppression");
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ce colis ?");
  clique(q->Non);
  EXPECT_EQ(champ(f, L"numero"), numeros);

  f->Liste->SetChecked(1, true);
  f->Liste->SetChecked(3, true);
  f->ListeSelChange(f->Liste);
  clique(f->Supprimer);
  q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ces 3 colis ?");
  clique(q->Non);
  f->Liste->SetChecked(2, false);
  clique(f->Supprimer);
  q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ces 2 colis ?");
  clique(q->Oui);

  EXPECT_EQ(f->GetCaption(), L"essai - 3 conteneurs");
  EXPECT_EQ(champ(f, L"numero"), (V{numeros[0], numeros[2], numeros[4]}));
  EXPECT_EQ(champ(f, L"position"), (V{L"1", L"2", L"3"}));
  EXPECT_EQ(champ(f, L"nbcolis"), (V{L"3", L"3", L"3"}));
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = " + std::to_string(idlv)), "3");
  EXPECT_EQ(etats(f), (B{false, false, false}));
  f->Close();
}

// "Imprimer" while another session holds the parcels (an import printing
// its labels, a workstation cut off): the stamps wait at most the bound
// "zyl.attente_verrous" sets, then the clerk reads who holds them, with
// nothing stamped and nothing printed; once they are free the same click
// prints and stamps at once. Before, the labels printed first and the
// stamps then waited on the window's thread, without a word, for as long
// as the other session held the parcels (here until the watch ends it).
TEST_F(FenListeColisTest, ImprimerAttendUnTempsBorneLesColisQuUneAutreSessionRetient) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  int const idlv = note(2);
  TFListeColis *f = ouvre(idlv);
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM conteneur WHERE idlv = " + std::to_string(idlv) + " FOR UPDATE");
  f->Liste->SelectNone();
  f->Liste->SetChecked(1, true);
  f->ListeSelChange(f->Liste);
  EXPECT_TRUE(rendLaMain([&] { clique(f->Imprimer); })) << "the print waited for the other session";
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Attente dépassée"),
                           std::wstring(L"Un autre poste retient des colis que cette opération attend (son lien avec "
                                        L"le serveur est peut-être coupé) : rien n'a été imprimé. Réessayez dans "
                                        L"quelques minutes.")));
  EXPECT_TRUE(pdfs().empty()) << "nothing printed";
  auto const tamponnes = [&] {
    return valeur(
        "SELECT string_agg((dateimpression IS NOT NULL)::text, ',' ORDER BY id) FROM conteneur WHERE idlv = " +
        std::to_string(idlv));
  };
  EXPECT_EQ(tamponnes(), "false,false") << "nothing stamped";

  poste.execute("ROLLBACK");
  clique(f->Imprimer);
  EXPECT_EQ(fermeMessage().first, L"") << "no failure shown";
  EXPECT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(tamponnes(), "false,true");
  f->Close();
}

// The deletion of a parcel whose note another session holds (an import of
// the sender's file counting the note's parcels, a closing, a workstation
// cut off in the middle of a save): it locks the note first, waits at most
// the bound, then the clerk reads who holds the note, with nothing deleted;
// once the note is free the same deletion goes through. Before, the
// deletion took the parcel from under the note's holder at once: an import
// that had counted the note's parcels counted one too many.
TEST_F(FenListeColisTest, LaSuppressionDUnColisAttendSaLettreDeVoitureUnTempsBorne) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  int const idlv = note(3);
  TFListeColis *f = ouvre(idlv);
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM lv WHERE id = " + std::to_string(idlv) + " FOR UPDATE");
  auto const supprime = [&] {
    f->Liste->SelectNone();
    f->Liste->SetChecked(1, true);
    f->ListeSelChange(f->Liste);
    clique(f->Supprimer);
    auto *q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(rendLaMain([&] { clique(q->Oui); })) << "the deletion waited for the other session";
  };
  supprime();
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Attente dépassée"),
                           std::wstring(L"Un autre poste retient des lettres de voiture que cette opération attend "
                                        L"(son lien avec le serveur est peut-être coupé) : rien n'a été supprimé. "
                                        L"Réessayez dans quelques minutes.")));
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = " + std::to_string(idlv)), "3") << "nothing deleted";
  EXPECT_EQ(f->GetCaption(), L"essai - 3 conteneurs");

  poste.execute("COMMIT");
  supprime();
  EXPECT_EQ(fermeMessage().first, L"") << "no failure shown";
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = " + std::to_string(idlv)), "2");
  EXPECT_EQ(f->GetCaption(), L"essai - 2 conteneurs");
  f->Close();
}

TEST_F(FenListeColisTest, LaCarteDuColisSeulementEnAdresseWeb) {
  zyl::test::OuvreurEnregistreur ouvreur;
  int const idlv = note(2);
  TFListeColis *f = ouvre(idlv, false);
  EXPECT_FALSE(f->Supprimer->Visible());
  EXPECT_FALSE(f->Imprimer->Visible());
  std::wstring const id = champ(f, L"id")[1];

  ::setenv("ZYL_CARTOGRAPHIE_BASEURL", "file:///bin", 1);
  f->Liste->SetChecked(1, true);
  f->ListeSelChange(f->Liste);
  clique(f->Localiser);
  auto const [titre, texte] = fermeMessage();
  EXPECT_EQ(titre, L"Erreur");
  EXPECT_NE(texte.find(L"file:///bin/colis/id/" + id), std::wstring::npos) << zyl::toUtf8(texte);

  ::setenv("ZYL_CARTOGRAPHIE_BASEURL", "https://carte.test", 1);
  clique(f->Localiser);
  EXPECT_EQ(ouvreur.recues(1), (std::vector<std::string>{"https://carte.test/colis/id/" + zyl::toUtf8(id)}))
      << "only the web address reached the opener";
  EXPECT_TRUE(journal.contient(L"DEBUG https://carte.test/colis/id/" + id));

  f->Liste->SetChecked(0, true);
  f->ListeSelChange(f->Liste);
  EXPECT_FALSE(f->Localiser->Enabled());
  f->LocaliserClick(f->Localiser);
  // Then one again: its address comes right after the first one.
  f->Liste->SetChecked(0, false);
  f->ListeSelChange(f->Liste);
  clique(f->Localiser);
  EXPECT_EQ(ouvreur.recues(2), (std::vector<std::string>(2, "https://carte.test/colis/id/" + zyl::toUtf8(id))))
      << "two parcels selected: nothing opened";
  f->Close();
}

}  // namespace
