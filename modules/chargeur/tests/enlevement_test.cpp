// The pickup-request form over the test database: what it opens with for
// the sender, the client's pickup addresses, the checks, the request stored
// the other way round from a consignment note, its weights, the automatic
// closing, the request and label prints on virtual PDF printers, and the
// reset for the next request.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/test/ImportArrete.h"
#include "zyl/test/RelaisPostgres.h"
#include "zyl/test/Veille.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using Vu = std::pair<std::wstring, std::wstring>;

class FenSaisieEnlevementTest : public zyl::test::AvecFichesChargeur<FenSaisieEnlevementTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    execute("DELETE FROM lv");
    // The demo's reports, each on a virtual printer of the test.
    std::string imprimantes;
    for (char const* nom : {"ETIQ", "DEMANDE"}) {
      fs::create_directories(pdf_.chemin() / nom);
      imprimantes += std::string(imprimantes.empty() ? "" : ";") + nom + "=" + (pdf_.chemin() / nom).string();
    }
    ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats(zyl::toUtf8(zyl::chemins::get(L"etats")));
    fs::create_directories(etats);
    for (auto [fichier, imprimante] : {std::pair{"etiquette.xml", L"ETIQ"}, std::pair{"demandeEnlevement.xml", L"DEMANDE"}}) {
      zyl::etats::EtatVCL etat(
          zyl::test::versWide(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/etats" / fichier),
          nullptr);
      etat.setImprimante(imprimante);
      etat.Sauve(zyl::test::versWide(etats / fichier));
    }
    regle(L"etats", L"etiquette", L"etiquette.xml");
    regle(L"etats", L"demandeEnlevement", L"demandeEnlevement.xml");
    regle(L"etats", L"impressionDemandeEnlevement", L"0");
  }
  void TearDown() override {
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
    AvecFichesChargeur::TearDown();
  }

  TFSaisieEnlevement* ouvre() {
    auto* f = new TFSaisieEnlevement();
    f->Show();
    vcl::test::Traite();
    return f;
  }
  static void ferme(TFSaisieEnlevement* f) {
    f->AnnulerClick(f->Annuler);
    vcl::test::Traite();
  }
  // Chooses the client of that reference in the list, as a click would.
  static void choisitClient(TFSaisieEnlevement* f, std::wstring const& reference) {
    auto const* items = f->Client->GetItems();
    for (int i = 0; i < items->Count(); ++i) {
      if (items->Strings(i).rfind(reference + L" - ", 0) == 0) {
        f->Client->SetItemIndex(i);
        vcl::test::Traite();
        return;
      }
    }
    ADD_FAILURE() << "no client " << zyl::toUtf8(reference);
  }
  static std::vector<std::wstring> items(SComboBox const* c) {
    std::vector<std::wstring> v;
    for (int i = 0; i < c->GetItems()->Count(); ++i) v.push_back(c->GetItems()->Strings(i));
    return v;
  }
  // Validates, and returns the message shown (closed), if any.
  Vu valide(TFSaisieEnlevement* f) {
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    return fermeMessage();
  }
  // Validates a request ready to store and answers the label question.
  static void valideEtRepond(TFSaisieEnlevement* f, bool oui) {
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    auto* q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr) << "the label question";
    EXPECT_EQ(q->Titre->Caption(), L"Impression des étiquettes");
    EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous imprimer les étiquettes de ce bon d'enlèvement ?");
    clique(oui ? q->Oui : q->Non);
  }
  // The PDF files a printer wrote, oldest first.
  std::vector<fs::path> pdfs(char const* imprimante) const {
    std::vector<fs::path> v;
    for (auto const& e : fs::directory_iterator(pdf_.chemin() / imprimante)) v.push_back(e.path());
    std::sort(v.begin(), v.end(), [](fs::path const& a, fs::path const& b) {
      return fs::last_write_time(a) < fs::last_write_time(b) ||
             (fs::last_write_time(a) == fs::last_write_time(b) && a < b);
    });
    return v;
  }

  zyl::test::DossierTemporaire pdf_{"pdf"};
};

TEST_F(FenSaisieEnlevementTest, OuvertureSelonLExpediteur) {
  regle(L"marchandise", L"defaut", L"PALETTE");
  TFSaisieEnlevement* f = ouvre();
  EXPECT_EQ(f->Titre->Caption(), L"Saisie d'une demande d'enlèvement");
  EXPECT_TRUE(f->pnlDestination->Visible()) << "the demo sender has two addresses";
  EXPECT_EQ(f->AdresseDestination->Text(), L"Siège (par défaut)");
  EXPECT_EQ(f->Client->GetItemIndex(), -1);
  EXPECT_EQ(std::to_string(f->Client->GetItems()->Count()),
            valeur("SELECT count(*) FROM contact WHERE idexpediteur = " + std::to_string(demo())));
  // The pickup address's rows stand empty; its list waits for a client.
  EXPECT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_FALSE(f->AdresseEnlevement->Enabled());
  for (SLabel* l : {f->ligne1, f->ligne2, f->ligne3, f->ligne4, f->ville}) {
    EXPECT_TRUE(l->Visible());
    EXPECT_EQ(l->Caption(), L"");
  }
  EXPECT_EQ(f->NbColis->GetValue(), 1);
  EXPECT_EQ(f->Poids->GetValue(), 1);
  EXPECT_EQ(f->Marchandise->Text(), L"PALETTE");
  EXPECT_EQ(f->DateCloturePrevue->GetString(), L"");
  EXPECT_EQ(f->Message->MaxLength(), sgbd_->largeurMax(L"lv", L"message"));
  EXPECT_EQ(f->Operateur->MaxLength(), sgbd_->largeurMax(L"conteneur", L"operateur"));
  png(f, "chargeur_enlevement_ouverture.png");
  ferme(f);
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);

  // The planned date only for a sender who may plan and whose pickups are
  // not closed at once.
  struct {
    char const* planifiable;
    char const* clotureAuto;
    bool date;
  } const cas[] = {{"true", "false", true}, {"true", "true", false}, {"false", "false", false}};
  for (auto const& c : cas) {
    execute(std::string("UPDATE expediteur SET lvplanifiable = ") + c.planifiable +
            ", clotureautoenlevement = " + c.clotureAuto + " WHERE login = 'demo'");
    f = ouvre();
    EXPECT_EQ(f->pnlLvPlanifiable->Visible(), c.date) << c.planifiable << " " << c.clotureAuto;
    ferme(f);
  }

  execute("UPDATE expediteur SET lvplanifiable = true, clotureautoenlevement = false WHERE login = 'demo'");

  // With one address of its own, the sender does not choose it.
  execute("UPDATE adresse SET idtiers = (SELECT id FROM tiers WHERE reference = 'DEST002') WHERE libelle = 'Entrepôt'");
  f = ouvre();
  EXPECT_FALSE(f->pnlDestination->Visible());
  EXPECT_EQ(f->AdresseDestination->GetItemIndex(), 0);
  ferme(f);
  execute("UPDATE adresse SET idtiers = " + std::to_string(demo()) + " WHERE libelle = 'Entrepôt'");
}

TEST_F(FenSaisieEnlevementTest, AdressesDuClientEtVerifications) {
  TFSaisieEnlevement* f = ouvre();
  // Choosing a client fills the rows and moves nothing: every control keeps
  // its place, the form its size.
  auto const places = [f] {
    std::vector<int> v = {f->Left(), f->Top(), f->Width(), f->Height()};
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{f->AdresseEnlevement, f->ligne1, f->ligne2,
                                                                   f->ville, f->AdresseDestination, f->NbColis,
                                                                   f->Poids, f->Valider}) {
      vcl::TPoint const p = c->ClientToScreen(vcl::TPoint(0, 0));
      v.insert(v.end(), {p.X, p.Y, c->Width(), c->Height()});
    }
    return v;
  };
  auto const placesAvant = places();
  choisitClient(f, L"DEST001");
  EXPECT_EQ(places(), placesAvant);
  EXPECT_FALSE(f->AdresseEnlevement->Enabled()) << "one address: nothing to choose";
  EXPECT_EQ(f->ligne1->Caption(), L"4 RUE VICTOR HUGO");
  EXPECT_EQ(f->ville->Caption(), L"69002 LYON fr");
  EXPECT_EQ(f->ligne2->Caption(), L"");

  // Three addresses: the list, the first by id shown.
  execute("INSERT INTO adresse (idtiers, libelle, ligne1, ligne2, ligne3, codepostal, ville, pays) "
          "SELECT id, l, '9 QUAI ' || l, 'PORTE ' || l, '', '69001', 'LYON', 'fr' FROM tiers, "
          "(VALUES ('B'), ('C')) v(l) WHERE reference = 'DEST001'");
  choisitClient(f, L"DEST002");
  choisitClient(f, L"DEST001");
  EXPECT_TRUE(f->AdresseEnlevement->Enabled());
  EXPECT_EQ(places(), placesAvant);
  EXPECT_EQ(items(f->AdresseEnlevement), (std::vector<std::wstring>{L"Domicile", L"B", L"C"}));
  EXPECT_EQ(f->ligne1->Caption(), L"4 RUE VICTOR HUGO");
  f->AdresseEnlevement->SetItemIndex(2);
  vcl::test::Traite();
  EXPECT_EQ(f->ligne1->Caption(), L"9 QUAI C");
  EXPECT_EQ(f->ligne2->Caption(), L"PORTE C");
  EXPECT_EQ(f->ligne3->Caption(), L"");
  EXPECT_EQ(places(), placesAvant);
  png(f, "chargeur_enlevement.png");

  // Typed over, the client is no longer chosen.
  f->Client->SetText(L"ZZZ");
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseEnlevement->GetItems()->Count(), 0);
  EXPECT_EQ(f->ligne1->Caption(), L"");
  EXPECT_EQ(f->ville->Caption(), L"");
  EXPECT_FALSE(f->AdresseEnlevement->Enabled());
  std::string const avant = valeur("SELECT count(*) FROM lv");
  struct {
    char const* obligatoire;
    wchar_t const* operateur;
    wchar_t const* client;
    Vu vu;
  } const cas[] = {
      {"1", L"", L"", {L"Erreur", L"L'opérateur est obligatoire"}},
      {"1", L"  ", L"", {L"Erreur", L"Un lieu d'enlèvement est obligatoire"}},
      {"0", L"", L"", {L"Erreur", L"Un lieu d'enlèvement est obligatoire"}},
      {"0", L"", L"DEST002", {L"Erreur", L"Une adresse d'enlèvement est obligatoire"}},
  };
  execute("DELETE FROM adresse a USING tiers t WHERE t.id = a.idtiers AND t.reference = 'DEST002'");
  for (auto const& c : cas) {
    regle(L"operateur", L"obligatoire", zyl::test::versWide(c.obligatoire));
    f->Operateur->SetText(c.operateur);
    if (*c.client != 0) choisitClient(f, c.client);
    EXPECT_EQ(valide(f), c.vu);
    EXPECT_FALSE(f->AdresseEnlevement->Enabled());
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), avant);
  ferme(f);
  regle(L"operateur", L"obligatoire", L"0");
  // The next tests find the demo's book as it was.
  execute("DELETE FROM adresse WHERE libelle IN ('B', 'C');"
          "INSERT INTO adresse (idtiers, libelle, nom, ligne1, codepostal, ville, pays) "
          "SELECT id, 'Atelier', 'L''ATELIER DU MEUBLE', '27 RTE DE GRENOBLE', '38100', 'GRENOBLE', 'fr' "
          "FROM tiers WHERE reference = 'DEST002'");
}

TEST_F(FenSaisieEnlevementTest, DemandeStockeeALEnversPuisFormulaireVide) {
  TFSaisieEnlevement* f = ouvre();
  int const hauteur = f->Height();
  choisitClient(f, L"DEST002");
  EXPECT_EQ(f->Height(), hauteur) << "the pickup address shown in its rows";
  EXPECT_EQ(f->ligne1->Caption(), L"27 RTE DE GRENOBLE");
  f->AdresseDestination->SetItemIndex(1);
  f->NbColis->SetValue(3);
  f->Poids->SetValue(2.5);
  f->Marchandise->SetText(L"CARTONS");
  f->Operateur->SetText(L"Paulette");
  f->Message->SetText(L"Quai 3");
  valideEtRepond(f, false);
  EXPECT_EQ(valeur("SELECT concat_ws('|', expediteur_reference, expediteur_nom, expediteur_ligne1, "
                   "expediteur_codepostal, expediteur_ville, expediteur_telephone, destinataire_libelle, "
                   "destinataire_ligne1, destinataire_ville, flux, message, nbcolis, poidstotal, datecloture IS NULL) "
                   "FROM vuelv"),
            "DEST002|L'Atelier du Meuble|27 RTE DE GRENOBLE|38100|GRENOBLE|0476000002|Entrepôt|3 RUE DES ENTREPOTS|"
            "VENISSIEUX|Enlèvement|Quai 3|3|2500|t");
  EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare::text, ',' ORDER BY id) FROM conteneur"), "834,833,833");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"), "3") << "\"non\": no labels";
  EXPECT_EQ(std::to_string(f->idDemande), valeur("SELECT id FROM lv"));
  EXPECT_TRUE(pdfs("ETIQ").empty());
  EXPECT_FALSE(journal.contient(L"Impression : ")) << "the request print is off";

  // Empty for the next request; the lists hold the new texts.
  EXPECT_EQ(f->Client->Text(), L"");
  for (SLabel const* l : {f->ligne1, f->ligne2, f->ligne3, f->ligne4, f->ville}) {
    EXPECT_EQ(l->Caption(), L"") << "nothing of the last pickup place: " << zyl::toUtf8(l->Name());
  }
  EXPECT_EQ(f->Height(), hauteur);
  EXPECT_EQ(f->NbColis->GetValue(), 1);
  EXPECT_EQ(f->Poids->GetValue(), 1);
  EXPECT_EQ(f->Operateur->Text(), L"");
  EXPECT_EQ(f->Message->Text(), L"Quai 3") << "the message stays";
  EXPECT_EQ(f->AdresseDestination->GetItemIndex(), 1) << "the destination stays";
  auto const operateurs = items(f->Operateur);
  EXPECT_NE(std::find(operateurs.begin(), operateurs.end(), L"Paulette"), operateurs.end());
  auto const marchandises = items(f->Marchandise);
  EXPECT_NE(std::find(marchandises.begin(), marchandises.end(), L"CARTONS"), marchandises.end());
  ferme(f);
}

// The goods field showed "Pièces détachées électron" of a 31-character
// text. It shows a text as long as its column whole, in capitals too, and
// the row keeps its fields apart.
TEST_F(FenSaisieEnlevementTest, LaMarchandiseSeLitEntiere) {
  ASSERT_EQ(sgbd_->largeurMax(L"conteneur", L"marchandise"), 35);
  TFSaisieEnlevement* f = ouvre();
  vcl::TBitmap mesure;
  mesure.SetSize(1, 1);
  mesure.Canvas()->Font()->SetName(f->Marchandise->FontName());
  mesure.Canvas()->Font()->SetSize(f->Marchandise->GetFontSize());
  mesure.Canvas()->Font()->SetStyle(f->Marchandise->FontStyles());
  for (std::wstring const texte : {L"Pièces détachées électroménager", L"Pièces détachées, électroménager HS",
                                   L"PIECES DETACHEES, ELECTROMENAGER HS"}) {
    SCOPED_TRACE(zyl::toUtf8(texte));
    ASSERT_LE(texte.size(), 35u);
    f->Marchandise->SetText(texte);
    vcl::test::Traite();
    EXPECT_EQ(f->Marchandise->Text(), texte);
    EXPECT_LE(mesure.Canvas()->TextWidth(texte), f->Marchandise->TextRect().Width());
    EXPECT_EQ(f->Marchandise->FirstVisible(), 1);
    EXPECT_EQ(f->Marchandise->VisibleCount(), static_cast<int>(texte.size()));
  }
  auto const controle = [f](wchar_t const* nom) {
    auto const* c = dynamic_cast<vcl::TControl const*>(f->FindComponent(nom));
    EXPECT_NE(c, nullptr) << zyl::toUtf8(nom);
    return c != nullptr ? c->BoundsRect() : vcl::TRect();
  };
  EXPECT_LE(controle(L"EtoileMarchandise").Right, controle(L"LblOperateur").Left);
  EXPECT_LE(controle(L"Operateur").Right, f->SHBox2->ClientWidth());
  png(f, "chargeur_enlevement_marchandise.png");
  ferme(f);
}

// A letter typed over the selected count or weight is dropped: the value
// stays, and digits typed next replace it.
TEST_F(FenSaisieEnlevementTest, NombreEtPoidsGardentLeurValeurSousDesLettres) {
  TFSaisieEnlevement* f = ouvre();
  f->NbColis->SetValue(4);
  focus(f->NbColis);
  vcl::test::Tape(L"quatre");
  EXPECT_EQ(f->NbColis->Text(), L"4");
  vcl::test::Tape(L"5e1");
  EXPECT_EQ(f->NbColis->Text(), L"51");
  focus(f->Poids);
  vcl::test::Tape(L"kg");
  EXPECT_EQ(f->Poids->GetValue(), 1);
  vcl::test::Tape(L"1.5");
  EXPECT_DOUBLE_EQ(f->Poids->GetValue(), 1.5);
  ferme(f);
}

// Under the weight's minimum of 0,001 kg each key was judged alone: the
// "0" and "0," of "0,5" were dropped and the 5 stored 5 kg. A weight below
// one kilo types as it reads; a count or a weight left below its minimum
// (emptied, or "0") is refused at "Valider", nothing stored.
TEST_F(FenSaisieEnlevementTest, UnPoidsSousLeKiloSeTapeCommeIlSeLit) {
  vcl::test::BipsEntendus bips;
  for (auto const& [tape, texte, grammes] :
       {std::tuple{L"0,5", L"0,5", "500"}, std::tuple{L",5", L"0,5", "500"}, std::tuple{L"0,25", L"0,25", "250"},
        std::tuple{L"0.005", L"0,005", "5"}, std::tuple{L"12,", L"12,", "12000"}, std::tuple{L"10000", L"10000", "10000000"}}) {
    SCOPED_TRACE(zyl::toUtf8(tape));
    execute("DELETE FROM lv");
    TFSaisieEnlevement* f = ouvre();
    choisitClient(f, L"DEST002");
    focus(f->Poids);
    ASSERT_EQ(f->Poids->SelCount(), 1) << "the default weight selected";
    vcl::test::Tape(tape);
    EXPECT_EQ(f->Poids->Text(), std::wstring(texte));
    focus(f->Marchandise);
    valideEtRepond(f, false);
    EXPECT_EQ(valeur("SELECT coalesce(poidstotal::text, '') FROM vuelv"), grammes);
    ferme(f);
  }
  EXPECT_EQ(bips.Nombre(), 0);

  struct {
    wchar_t const* champ;
    wchar_t const* tape;  // Backspace empties the field
    Vu vu;
  } const refus[] = {
      {L"Poids", L"0", {L"Erreur", L"Le poids doit être supérieur à 0."}},
      {L"Poids", L"0,", {L"Erreur", L"Le poids doit être supérieur à 0."}},
      {L"Poids", L"\b", {L"Erreur", L"Le poids doit être supérieur à 0."}},
      {L"NbColis", L"0", {L"Erreur", L"Le nombre de colis doit être supérieur ou égal à 1."}},
      {L"NbColis", L"\b", {L"Erreur", L"Le nombre de colis doit être supérieur ou égal à 1."}},
  };
  execute("DELETE FROM lv");
  for (auto const& r : refus) {
    SCOPED_TRACE(zyl::toUtf8(std::wstring(r.champ) + L" " + r.tape));
    TFSaisieEnlevement* f = ouvre();
    choisitClient(f, L"DEST002");
    focus(std::wstring(r.champ) == L"Poids" ? f->Poids : f->NbColis);
    if (std::wstring(r.tape) == L"\b") {
      vcl::test::Touche(Qt::Key_Backspace);
    } else {
      vcl::test::Tape(r.tape);
    }
    focus(f->Marchandise);
    EXPECT_EQ(valide(f), r.vu);
    EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");
    ferme(f);
  }
}

// A paste skipped what the key filter drops: "-5" gave a weight of 5 kg,
// "1/2" 12 kg and "500 g" 500 kg. It skips blanks alone (a trailing or
// non-breaking space, the thousands' space of "1 250") and is refused
// whole otherwise, the weight as it was, with a beep.
TEST_F(FenSaisieEnlevementTest, UnPoidsColleQuiNEstPasUnNombreEstRefuse) {
  TFSaisieEnlevement* f = ouvre();
  choisitClient(f, L"DEST002");
  for (auto const& [colle_, texte] :
       {std::pair{L"-5", L"1"}, std::pair{L"1/2", L"1"}, std::pair{L"500 g", L"1"}, std::pair{L"2,5 kg", L"1"},
        std::pair{L"12 ", L"12"}, std::pair{L"\u00A00,5", L"0,5"}, std::pair{L"1\u00A0250", L"1250"},
        std::pair{L"2,5\r\n", L"2,5"}}) {
    SCOPED_TRACE(zyl::toUtf8(colle_));
    f->Poids->SetValue(1);
    focus(f->NbColis);
    focus(f->Poids);
    vcl::test::BipsEntendus bips;
    colle(colle_);
    EXPECT_EQ(f->Poids->Text(), std::wstring(texte));
    EXPECT_EQ(bips.Nombre(), std::wstring(texte) == L"1" ? 1 : 0);
  }
  focus(f->Marchandise);
  valideEtRepond(f, false);
  EXPECT_EQ(valeur("SELECT poidstotal FROM vuelv"), "2500");
  ferme(f);
}

TEST_F(FenSaisieEnlevementTest, PoidsSelonLaSaisie) {
  struct {
    wchar_t const* saisie;
    int nombre;
    double kilos;
    char const* attendu;  // the parcels' grams, or nothing stored
  } const cas[] = {
      {L"unitaire", 3, 2.5, "2500,2500,2500"},
      {L"total", 3, 2.5, "834,833,833"},
      {L"total", 1, 0.001, "1"},
      {L"total", 1, 1.005, "1005"},
      {L"unitaire", 999, 10000, ""},
  };
  for (auto const& c : cas) {
    execute("DELETE FROM lv");
    regle(L"poids", L"saisie", c.saisie);
    TFSaisieEnlevement* f = ouvre();
    choisitClient(f, L"DEST001");
    f->NbColis->SetValue(c.nombre);
    f->Poids->SetValue(c.kilos);
    if (*c.attendu != 0) {
      valideEtRepond(f, false);
    } else {
      EXPECT_EQ(valide(f), Vu(L"Erreur", L"Le poids est trop élevé."));
    }
    EXPECT_EQ(valeur("SELECT coalesce(string_agg(poidsdeclare::text, ',' ORDER BY id), '') FROM conteneur"),
              c.attendu)
        << zyl::toUtf8(c.saisie) << " " << c.nombre << " x " << c.kilos;
    ferme(f);
  }
}

TEST_F(FenSaisieEnlevementTest, ClotureAutomatiqueDUneDemandeSansDate) {
  execute("UPDATE expediteur SET clotureautoenlevement = true WHERE login = 'demo'");
  TFSaisieEnlevement* f = ouvre();
  choisitClient(f, L"DEST001");
  f->ValiderClick(f->Valider);
  vcl::test::Traite();
  // Closed before the label question is answered.
  EXPECT_EQ(valeur("SELECT (datecloture IS NOT NULL AND numerolot IS NOT NULL)::text FROM lv"), "true");
  ASSERT_NE(vcl::test::Derniere<TFQuestion>(), nullptr);
  clique(vcl::test::Derniere<TFQuestion>()->Non);
  ferme(f);
  execute("UPDATE expediteur SET clotureautoenlevement = false WHERE login = 'demo'");
}

TEST_F(FenSaisieEnlevementTest, LaDemandeImprimeeEstSaNoteEtLesEtiquettesSuivent) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  regle(L"etats", L"impressionDemandeEnlevement", L"1");
  TFSaisieEnlevement* f = ouvre();
  choisitClient(f, L"DEST001");
  valideEtRepond(f, true);
  int const ancienne = f->idDemande;
  EXPECT_EQ(fermeMessage(), Vu()) << "nothing went wrong";
  ASSERT_EQ(pdfs("ETIQ").size(), 1u);
  EXPECT_NE(zyl::test::textePdf(pdfs("ETIQ").back()).find("1/1"), std::string::npos);

  // A newer pickup note of the sender, elsewhere; the next request groups
  // onto the older one, whose note is printed.
  zyl::test::NoteDeTest autre;
  autre.flux = "Enlèvement";
  autre.impression = "Locale";
  int const recente = zyl::test::creeNote(connexion(), autre);
  ASSERT_GT(recente, ancienne);
  choisitClient(f, L"DEST001");
  f->NbColis->SetValue(2);
  valideEtRepond(f, true);
  EXPECT_EQ(f->idDemande, ancienne) << "grouped onto the older note";
  ASSERT_EQ(pdfs("DEMANDE").size(), 2u);
  std::string const demande = zyl::test::textePdf(pdfs("DEMANDE").back());
  // The older note's pickup place, not the newer one's.
  EXPECT_NE(demande.find("M. DUPONT Jean"), std::string::npos) << demande;
  EXPECT_EQ(demande.find("JEAN DUPONT"), std::string::npos) << demande;

  // Only the new parcels are labelled, numbered after the first.
  ASSERT_EQ(pdfs("ETIQ").size(), 2u);
  std::string const etiquettes = zyl::test::textePdf(pdfs("ETIQ").back());
  EXPECT_NE(etiquettes.find("2/3"), std::string::npos) << etiquettes;
  EXPECT_NE(etiquettes.find("3/3"), std::string::npos) << etiquettes;
  EXPECT_EQ(etiquettes.find("1/3"), std::string::npos) << etiquettes;
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL AND idlv = " +
                   std::to_string(ancienne)),
            "0");
  EXPECT_EQ(f->Client->Text(), L"") << "reset after the labels";
  ferme(f);
}

// The labels' report is looked up before the parcels are stamped: refused
// or missing, it shows its error, stamps nothing and empties the form;
// found again, the next "oui" prints the labels that waited.
TEST_F(FenSaisieEnlevementTest, UnModeleDEtiquetteIntrouvableNeMarqueRien) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  struct Cas {
    std::wstring modele;
    Vu message;
  };
  Cas const cas[] = {
      {L"../etiquette.xml", {L"Erreur", L"Nom d'état invalide : ../etiquette.xml"}},
      {L"absent.xml", {L"Etat inexistant", L"L'état " + zyl::chemins::get(L"etats") + L"absent.xml n'existe pas."}},
  };
  TFSaisieEnlevement* f = ouvre();
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.modele));
    regle(L"etats", L"etiquette", c.modele);
    choisitClient(f, L"DEST001");
    valideEtRepond(f, true);
    EXPECT_EQ(fermeMessage(), c.message);
    EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL"), "0") << "nothing stamped";
    EXPECT_TRUE(pdfs("ETIQ").empty());
    EXPECT_EQ(f->Client->Text(), L"") << "emptied for the next request";
  }

  regle(L"etats", L"etiquette", L"etiquette.xml");
  choisitClient(f, L"DEST001");
  valideEtRepond(f, true);
  EXPECT_EQ(fermeMessage(), Vu());
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"), "0");
  ASSERT_EQ(pdfs("ETIQ").size(), 1u);
  std::string const etiquettes = zyl::test::textePdf(pdfs("ETIQ").front());
  for (char const* rang : {"1/3", "2/3", "3/3"}) EXPECT_NE(etiquettes.find(rang), std::string::npos) << rang;
  ferme(f);
}

// The answer to the labels' stamps is lost once the server ran them: the
// stamps were sent in the transaction of the printing, so the clerk reads
// the link's error, nothing is stamped, and the next request's "oui"
// prints every label of the note once. Before, the stamps went alone and
// were sent again on a new link, where they found nothing left to stamp:
// no label printed, no error, and the parcels stamped for good.
TEST_F(FenSaisieEnlevementTest, UneReponsePerdueAuxTamponsLaisseLesEtiquettesAImprimer) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  auto const relais = zyl::test::relaisDeTest();
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(zyl::test::connecteParRelais(base(), *relais, L"essai"), L"essai");
  TFSaisieEnlevement* f = ouvre();
  choisitClient(f, L"DEST001");
  f->ValiderClick(f->Valider);
  vcl::test::Traite();
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr) << "the label question";
  relais->perdReponse("SET dateimpression = NOW() WHERE dateimpression IS NULL AND idlv");
  clique(q->Oui);
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(fermeMessage(),
            Vu(L"Erreur de base de données",
               L"La connexion au serveur a été perdue : la transaction en cours est annulée."));
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NOT NULL"), "0") << "nothing stamped";
  EXPECT_TRUE(pdfs("ETIQ").empty());
  EXPECT_EQ(f->Client->Text(), L"") << "emptied for the next request";

  // The next request joins the note: its labels and the one that waited.
  choisitClient(f, L"DEST001");
  valideEtRepond(f, true);
  EXPECT_EQ(fermeMessage(), Vu());
  EXPECT_EQ(valeur("SELECT count(DISTINCT idlv) || '/' || count(*) FILTER (WHERE dateimpression IS NULL) FROM "
                   "conteneur"),
            "1/0");
  ASSERT_EQ(pdfs("ETIQ").size(), 1u);
  std::string const etiquettes = zyl::test::textePdf(pdfs("ETIQ").front());
  for (char const* rang : {"1/2", "2/2"}) EXPECT_NE(etiquettes.find(rang), std::string::npos) << rang;
  ferme(f);
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(sgbd_, L"essai");
}

// The answer to the request's creation, then to its grouping onto the
// client's open request, lost once the server ran it (a relay in front of
// the server): before its COMMIT or at it, the request is stored once, in
// one note with the parcels typed, and the label question follows; with
// no new link to be had, the clerk reads the link's error and nothing of
// the request is stored. Before, the creation went again on the new link
// without a word: two notes and four parcels for a request of two; the
// grouping stored its parcels twice.
TEST_F(FenSaisieEnlevementTest, UneReponsePerdueEnregistreLaDemandeUneFois) {
  std::string const creation = "INSERT INTO lv (portdu";
  std::string const groupage = "UPDATE lv SET instructions = CASE";
  struct Cas {
    char const* nom;
    int colis;          // typed
    std::string marque;  // the statement whose answer is lost
    std::string apres;   // after this one
    bool fermer;        // no new link after the loss
    Vu message;
    std::string stocke;  // notes / parcels
  };
  Vu const lienPerdu(L"Erreur de base de données", L"Impossible de se reconnecter au serveur");
  Cas const cas[] = {
      {"creation", 2, creation, "", false, {}, "1/2"},
      {"grouping", 3, groupage, "", false, {}, "1/5"},
      {"grouping, its COMMIT", 1, "COMMIT;", groupage, false, {}, "1/6"},
      {"grouping, no new link", 4, groupage, "", true, lienPerdu, "1/6"},
      {"creation, its COMMIT", 2, "COMMIT;", creation, false, {}, "1/2"},
      {"creation, no new link", 2, creation, "", true, lienPerdu, "0/0"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    if (c.colis == 2) execute("DELETE FROM lv");
    auto const relais = zyl::test::relaisDeTest();
    zyl::bd::Bdd::reinitialisePourTest();
    zyl::bd::Bdd::InitBD(zyl::test::connecteParRelais(base(), *relais, L"essai"), L"essai");
    TFSaisieEnlevement* f = ouvre();
    choisitClient(f, L"DEST001");
    f->NbColis->SetValue(c.colis);
    relais->perdReponse(c.marque, {}, c.fermer, c.apres);
    if (c.fermer) {
      EXPECT_EQ(valide(f), c.message);
    } else {
      valideEtRepond(f, false);
      EXPECT_EQ(fermeMessage(), Vu());
    }
    EXPECT_EQ(relais->pertes(), 1);
    EXPECT_EQ(valeur("SELECT count(DISTINCT lv.id) || '/' || count(conteneur.id) FROM lv LEFT JOIN conteneur ON "
                     "conteneur.idlv = lv.id"),
              c.stocke);
    ferme(f);
  }
  zyl::bd::Bdd::reinitialisePourTest();
  zyl::bd::Bdd::InitBD(sgbd_, L"essai");
}

TEST_F(FenSaisieEnlevementTest, UnEtatManquantSAfficheEtLaQuestionSuit) {
  regle(L"etats", L"impressionDemandeEnlevement", L"1");
  regle(L"etats", L"demandeEnlevement", L"absent.xml");
  TFSaisieEnlevement* f = ouvre();
  choisitClient(f, L"DEST001");
  f->ValiderClick(f->Valider);
  vcl::test::Traite();
  EXPECT_NE(fermeMessage().second, L"");
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "1") << "the request stays stored";
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  clique(q->Non);
  ferme(f);
}

// What the form shows of the request being entered, in a fixed order.
std::vector<std::wstring> saisie(TFSaisieEnlevement const* f) {
  std::vector<std::wstring> v;
  auto const texte = [&v](auto const* champ) { v.push_back(champ->Text()); };
  texte(f->Client);
  texte(f->AdresseEnlevement);
  texte(f->AdresseDestination);
  texte(f->Marchandise);
  texte(f->Operateur);
  texte(f->Instructions);
  texte(f->Message);
  texte(f->DateCloturePrevue);
  v.push_back(std::to_wstring(f->NbColis->GetValue()) + L"/" + std::to_wstring(f->Poids->GetValue()));
  return v;
}

// A request for a client whose open request an import of the sender's file
// groups onto, the import stopped before its commit: the save gives up
// after the bound "zyl.attente_verrous" sets, the clerk reads that an
// import is under way, nothing is stored and the form keeps its entry; once
// the import is committed, "Valider" stores the request onto the client's
// open one. Then the labels of that request while another workstation,
// cut off, holds its parcels: the clerk reads so and the parcels stay to
// print. Before, both waited on the window's thread without a word (here
// until the watch ends the hold).
TEST_F(FenSaisieEnlevementTest, UnImportOuUnPosteQuiRetientLaDemandeNeFigePasLaFiche) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  auto const finDesAttentes = [] { zyl::test::termineCeQuiEstAttendu(base()); };
  TFSaisieEnlevement* f = ouvre();
  auto const remplie = [&] {
    choisitClient(f, L"DEST002");
    f->NbColis->SetValue(2);
    f->Marchandise->SetText(L"CARTONS");
    f->Operateur->SetText(L"Paulette");
    return saisie(f);
  };
  remplie();
  valideEtRepond(f, false);
  ASSERT_EQ(valeur("SELECT count(*) FROM conteneur"), "2");
  zyl::test::ImportArrete import(base(), f->idDemande, 1);
  std::vector<std::wstring> const avant = remplie();
  {
    zyl::test::Veille garde(std::chrono::seconds(20), finDesAttentes);
    EXPECT_EQ(valide(f),
              (Vu{L"Attente dépassée",
                  L"Un import de fichier de cet expéditeur est en cours et retient des lettres de voiture que cette "
                  L"opération attend : rien n'a été enregistré. Réessayez une fois l'import terminé."}));
    EXPECT_FALSE(garde.arrete()) << "the save waited for the import";
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), "2") << "nothing stored";
  EXPECT_EQ(saisie(f), avant) << "the form as it was";

  import.termine();
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM conteneur FOR UPDATE");
  {
    zyl::test::Veille garde(std::chrono::seconds(20), finDesAttentes);
    valideEtRepond(f, true);
    EXPECT_EQ(fermeMessage(),
              (Vu{L"Attente dépassée",
                  L"Un autre poste retient des colis que cette opération attend (son lien avec le serveur est "
                  L"peut-être coupé) : aucune étiquette n'a été imprimée. Réessayez dans quelques minutes."}));
    EXPECT_FALSE(garde.arrete()) << "the labels waited for the other workstation";
  }
  poste.execute("COMMIT");
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), "5");
  EXPECT_EQ(valeur("SELECT count(DISTINCT idlv) FROM conteneur"), "1") << "grouped onto the open request";
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"), "5") << "still to print";
  EXPECT_TRUE(pdfs("ETIQ").empty());
  EXPECT_EQ(f->Client->Text(), L"") << "emptied, as after any label failure";
  ferme(f);
}

}  // namespace
