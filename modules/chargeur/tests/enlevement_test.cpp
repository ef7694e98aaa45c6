// The pickup-request form over the test database: what it opens with for
// the sender, the client's pickup addresses and the checks.
#include <algorithm>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"

namespace {

using Vu = std::pair<std::wstring, std::wstring>;

class FenSaisieEnlevementTest : public zyl::test::AvecFichesChargeur<FenSaisieEnlevementTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    execute("DELETE FROM lv");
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
  EXPECT_FALSE(f->pnlChoixAdresse->Visible());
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
  choisitClient(f, L"DEST001");
  EXPECT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_FALSE(f->pnlAdresses->Visible()) << "one address: its lines without the list";
  EXPECT_EQ(f->ligne1->Caption(), L"4 RUE VICTOR HUGO");
  EXPECT_EQ(f->ville->Caption(), L"69002 LYON fr");
  EXPECT_TRUE(f->ville->Visible());
  EXPECT_FALSE(f->ligne2->Visible());

  // Three addresses: the list, the first by id shown.
  execute("INSERT INTO adresse (idtiers, libelle, ligne1, ligne2, ligne3, codepostal, ville, pays) "
          "SELECT id, l, '9 QUAI ' || l, 'PORTE ' || l, '', '69001', 'LYON', 'fr' FROM tiers, "
          "(VALUES ('B'), ('C')) v(l) WHERE reference = 'DEST001'");
  choisitClient(f, L"DEST002");
  choisitClient(f, L"DEST001");
  EXPECT_TRUE(f->pnlAdresses->Visible());
  EXPECT_EQ(items(f->AdresseEnlevement), (std::vector<std::wstring>{L"Domicile", L"B", L"C"}));
  EXPECT_EQ(f->ligne1->Caption(), L"4 RUE VICTOR HUGO");
  f->AdresseEnlevement->SetItemIndex(2);
  vcl::test::Traite();
  EXPECT_EQ(f->ligne1->Caption(), L"9 QUAI C");
  EXPECT_EQ(f->ligne2->Caption(), L"PORTE C");
  EXPECT_TRUE(f->ligne2->Visible());
  EXPECT_FALSE(f->ligne3->Visible());
  EXPECT_LT(f->ligne2->Top(), f->ville->Top());
  png(f, "chargeur_enlevement.png");

  // Typed over, the client is no longer chosen.
  f->Client->SetText(L"ZZZ");
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseEnlevement->GetItems()->Count(), 0);
  EXPECT_FALSE(f->ligne1->Visible());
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
    EXPECT_FALSE(f->pnlAdresses->Visible());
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

}  // namespace
