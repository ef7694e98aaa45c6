// The notes in progress over the test database: the caption's totals of
// the whole list or of the checked rows, the filters, the sort choice and
// direction, the close button's rule, the filter commands, the planned
// notes' switch, the delete button's rule, and the base form's totals text.
#include <algorithm>
#include <tuple>

#include "BancEncours.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "vcl/testing/Evenements.h"

namespace zyl::test {
namespace {

using V = std::vector<std::wstring>;

// Totals text traced from grams: 12500 g gives "12.500", so any remainder keeps all three
// decimals, while 12000 g gives "12", so a whole kilogram count drops them. 5 g gives "0.005".
// Large counts have no thousands separator. "lettre" stays singular for 0 and 1 and takes an "s"
// from 2, while "colis" never changes.
TEST(TotauxListeLV, TexteDuTitre) {
  struct Cas {
    // Counts are signed and the weight is unsigned 64-bit, so the last cases exceed 32 bits of
    // grams without overflow.
    long long lettres, colis;
    std::uint64_t grammes;
    std::wstring texte;
  };
  for (Cas const& c : std::vector<Cas>{
           {0, 0, 0, L"0 lettre de voiture, 0 colis pour 0 kg."},
           {1, 3, 12500, L"1 lettre de voiture, 3 colis pour 12.500 kg."},
           {2, 2, 12000, L"2 lettres de voiture, 2 colis pour 12 kg."},
           {1, 1, 1500, L"1 lettre de voiture, 1 colis pour 1.500 kg."},
           {1, 1, 5, L"1 lettre de voiture, 1 colis pour 0.005 kg."},
           {9, 40, 1234567000, L"9 lettres de voiture, 40 colis pour 1234567 kg."},
           {1, 1, 1234567001, L"1 lettre de voiture, 1 colis pour 1234567.001 kg."},
       }) {
    EXPECT_EQ(chargeur::texteTotaux(c.lettres, c.colis, c.grammes), c.texte);
  }
}

// An empty fixture: it adds nothing to AvecEncours, which takes the fixture itself as its template
// argument.
class LVEnCours : public AvecEncours<LVEnCours> {};

// The three notes weigh 1500 + 2000 + 12000 = 15500 g, shown as "15.500 kg". Checking rows
// switches the caption to the checked rows' totals. Clearing every check goes back to the whole
// list's totals, not to zero.
TEST_F(LVEnCours, TotauxDeLaListeOuDesLignesCochees) {
  note("Messagerie", "Dépôt", "ALICE", 1500);
  note("Messagerie", "Dépôt", "BRUNO", 2000);
  note("Express", "Locale", "CHLOE", 12000);
  TFLVEnCours* f = ouvre();
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 3 lettres de voiture, 3 colis pour 15.500 kg.");
  EXPECT_EQ(f->Liste->LineHeight(), 24);
  EXPECT_EQ(f->Liste->LineHeightDropDowned(), 64);
  EXPECT_EQ(f->Liste->HeaderHeight(), 18);
  EXPECT_EQ(f->Tri->Text(), L"Code postal");
  EXPECT_EQ(f->Flux->GetItems()->Count(), 2);
  EXPECT_TRUE(f->Replanifier->Visible()) << "the demo sender plans its notes";
  EXPECT_FALSE(f->Supprimer->Enabled());
  png(f, "chargeur_lvencours.png");

  // The row is found by name because the default "Code postal" sort, not insertion order, sets the
  // row positions.
  V const noms = champs(f, L"destinataire_nom");
  int const chloe = static_cast<int>(std::find(noms.begin(), noms.end(), L"CHLOE") - noms.begin());
  f->Liste->SetChecked(chloe, true);
  // Traite lets queued events run, so the caption reflects the new check before it is read.
  vcl::test::Traite();
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 1 lettre de voiture, 1 colis pour 12 kg.");
  clique(f->Tous);
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 3 lettres de voiture, 3 colis pour 15.500 kg.");
  clique(f->Aucun);
  EXPECT_EQ(f->Liste->SelectedCount(), 0);
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 3 lettres de voiture, 3 colis pour 15.500 kg.");
  f->Close();
}

// After a switch from "Destinataire" to "Poids", the direction chosen earlier stays. The weights
// are ZOLA 3000, ALICE 2000 and O'BRIEN 1000, so the list is still descending until TriASC is
// clicked.
TEST_F(LVEnCours, FiltresEtTri) {
  note("Flux d'Orléans", "Dépôt", "O'BRIEN SARL", 1000, "DEMO EXPEDITIONS", "45000");
  note("Flux d'Orléans", "Dépôt", "ZOLA", 3000, "DEMO EXPEDITIONS", "45100");
  note("Messagerie", "Dépôt", "ALICE", 2000, "DEMO EXPEDITIONS", "69002");
  TFLVEnCours* f = ouvre();
  f->Tri->SetText(L"Destinataire");
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ALICE", L"O'BRIEN SARL", L"ZOLA"}));
  clique(f->TriDESC);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ZOLA", L"O'BRIEN SARL", L"ALICE"}));
  f->Tri->SetText(L"Poids");
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ZOLA", L"ALICE", L"O'BRIEN SARL"}));
  clique(f->TriASC);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"O'BRIEN SARL", L"ALICE", L"ZOLA"}));

  // Filters take effect only on Rafraichir. The lower-case "o'brien" still finds "O'BRIEN SARL",
  // and the apostrophe passes through the filter.
  f->Flux->SetText(L"Flux d'Orléans");
  clique(f->Rafraichir);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"O'BRIEN SARL", L"ZOLA"}));
  f->Destinataire->SetText(L"o'brien");
  clique(f->Rafraichir);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"O'BRIEN SARL"}));
  f->Destinataire->SetText(L"");
  // "451" keeps postcode 45100 and drops 45000, so the department field matches the start of the
  // code. Destinataire is emptied first so the two filters do not combine.
  f->Departement->SetText(L"451");
  clique(f->Rafraichir);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ZOLA"}));
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 1 lettre de voiture, 1 colis pour 3 kg.");
  // A flow with no notes gives an empty list and the zero caption, with "lettre" in the singular.
  f->Flux->SetText(L"Aucun flux");
  f->Departement->SetText(L"");
  clique(f->Rafraichir);
  EXPECT_TRUE(champs(f).empty());
  EXPECT_EQ(f->GetCaption(), L"essai - En cours - 0 lettre de voiture, 0 colis pour 0 kg.");
  f->Close();
}

// A sort choice of the layout that cannot sort: no field name, left out
// with its line; a field name the server refuses, its line and the list
// unsorted. The list loads either way, without a message (before, each
// load failed and showed one).
TEST_F(LVEnCours, UnChoixDeTriImpossibleNEmpechePasLaListe) {
  // A malformed key is rejected before any query: its sort choice is dropped, and 0 choices are
  // offered. A plain name that the server refuses keeps its choice, 1, but the list loads
  // unsorted.
  struct Cas {
    std::string champ;
    std::wstring ligne;
    int choix;  // sort choices offered
  };
  // The shared prefix of the three local rejections, with the offending key appended.
  std::wstring const invalide = L"ERREUR Clé de tri invalide dans MagicLvEnCoursChargeur.xml : ";
  std::vector<Cas> const cas = {
      {"poidtotal DESC", invalide + L"poidtotal DESC", 0},
      {"0", invalide + L"0", 0},
      {"LOWER()", invalide + L"LOWER()", 0},
      {"poidtotal",
       L"ERREUR Clé de tri refusée par le serveur dans MagicLvEnCoursChargeur.xml ClesTri/champ : poidtotal : "
       L"column \"poidtotal\" does not exist",
       1},
  };
  note("Messagerie", "Dépôt", "ALICE", 1500);
  note("Express", "Locale", "BRUNO", 2000);
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.champ);
    cleTriDisposition("MagicLvEnCoursChargeur.xml", c.champ);
    TFLVEnCours* f = ouvre();
    // No message form may remain. On failure, the text of the message that was closed is printed
    // to help diagnosis.
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << toUtf8(fermeMessage().second);
    // Exactly one log line for each opening, whichever way the key failed.
    EXPECT_EQ(journal.compte(c.ligne), 1) << journal.brut();
    EXPECT_EQ(f->Tri->GetItems()->Count(), c.choix);
    V noms = champs(f, L"destinataire_nom");
    // The names are sorted here because the order is not defined once the sort is dropped.
    std::sort(noms.begin(), noms.end());
    EXPECT_EQ(noms, (V{L"ALICE", L"BRUNO"}));
    f->Close();
    // Traite after Close lets the closed form go before the next case opens another.
    vcl::test::Traite();
  }
}

// Closing is enabled only when cloture is exactly "1", and either clotureFluxUnique is not "1" or
// a flow was typed at the last load. For example, "1","1","" stays disabled, while
// "1","1","Messagerie" turns on after the refresh.
TEST_F(LVEnCours, LeBoutonDeClotureSuitLesReglages) {
  // cloture, clotureFluxUnique, flow typed, enabled
  using Cas = std::tuple<std::wstring, std::wstring, std::wstring, bool>;
  for (auto const& [cloture, fluxUnique, flux, active] : std::vector<Cas>{
           {L"", L"", L"", false},   // closing not offered unless asked for
           {L"0", L"", L"", false},
           {L"1", L"", L"", true},
           {L"1", L"0", L"", true},
           {L"1", L"1", L"", false},
           {L"1", L"1", L"Messagerie", true},
           {L"0", L"1", L"Messagerie", false},
           {L"2", L"", L"", false},  // only "1" is true
       }) {
    SCOPED_TRACE(toUtf8(L"cloture=" + cloture + L" clotureFluxUnique=" + fluxUnique + L" flux=" + flux));
    regle(L"encours", L"cloture", cloture);
    regle(L"encours", L"clotureFluxUnique", fluxUnique);
    TFLVEnCours* f = ouvre();
    f->Flux->SetText(flux);
    // Before any reload, the typed flow does not count yet, so the state follows the two settings
    // alone.
    bool const avant = cloture == L"1" && fluxUnique != L"1";
    EXPECT_EQ(f->Cloturer->Enabled(), avant) << "typing changes nothing before the next load";
    clique(f->Rafraichir);
    EXPECT_EQ(f->Cloturer->Enabled(), active);
    f->Close();
    vcl::test::Traite();
  }
}

// Filtrer, Enter in a filter field and RAZ each reload the list. Typing alone never does.
TEST_F(LVEnCours, FiltrerEntreeEtRAZRechargent) {
  note("Flux d'Orléans", "Dépôt", "ALICE", 1000, "DEMO EXPEDITIONS", "45000");
  note("Messagerie", "Dépôt", "BRUNO", 1000, "DEMO EXPEDITIONS", "69002");
  note("Messagerie", "Dépôt", "CHLOE", 1000, "DEMO EXPEDITIONS", "69003");
  TFLVEnCours* f = ouvre();
  f->Tri->SetText(L"Destinataire");
  ASSERT_EQ(champs(f, L"destinataire_nom"), (V{L"ALICE", L"BRUNO", L"CHLOE"}));

  f->Flux->SetText(L"Messagerie");
  EXPECT_EQ(champs(f).size(), 3u) << "typing alone does not reload";
  clique(f->Filtrer);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"BRUNO", L"CHLOE"}));

  // Keys typed in a filter field: only Enter reloads.
  for (SCustomEdit* champ : std::initializer_list<SCustomEdit*>{f->Departement, f->Destinataire, f->Flux}) {
    SCOPED_TRACE(toUtf8(champ->Name()));
    // RAZ first, so the previous field's text does not narrow this round.
    clique(f->RAZ);
    ASSERT_EQ(champs(f).size(), 3u);
    // Focus sends the typed keys to this field rather than to whichever control had them.
    focus(champ);
    // Each text alone leaves CHLOE (department 69003, name "chl"), or both Messagerie notes when
    // it is typed in the flow field.
    std::wstring const texte = champ == f->Departement ? L"69003" : champ == f->Destinataire ? L"chl" : L"Messagerie";
    vcl::test::Tape(texte);
    vcl::test::Traite();
    EXPECT_EQ(champ->Text(), texte);
    EXPECT_EQ(champs(f).size(), 3u) << "no reload before Enter";
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    EXPECT_EQ(champ->Text(), texte) << "Enter leaves the text";
    EXPECT_EQ(champs(f, L"destinataire_nom"), champ == f->Flux ? (V{L"BRUNO", L"CHLOE"}) : (V{L"CHLOE"}));
  }

  // RAZ empties the three fields and reloads, even when they were empty.
  f->Destinataire->SetText(L"bru");
  // "bru" with department "69" leaves BRUNO alone.
  f->Departement->SetText(L"69");
  clique(f->Filtrer);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"BRUNO"}));
  clique(f->RAZ);
  EXPECT_EQ(f->Flux->Text(), L"");
  EXPECT_EQ(f->Destinataire->Text(), L"");
  EXPECT_EQ(f->Departement->Text(), L"");
  EXPECT_EQ(f->Flux->GetItems()->Count(), 2) << "the flows offered stay";
  EXPECT_EQ(champs(f).size(), 3u);
  // This note is added without a reload. The second RAZ, on fields that are already empty, still
  // reloads and shows all 4 notes.
  note("Messagerie", "Dépôt", "DAVID");
  clique(f->RAZ);
  EXPECT_EQ(champs(f).size(), 4u);
  f->Close();
}

// A note whose planned closing is tomorrow is hidden at first. Each click flips statut and
// reloads. The caption reads differently after the second click from before the first.
TEST_F(LVEnCours, LesLettresPlanifieesAfficheesPuisMasquees) {
  note("Messagerie", "Dépôt", "ALICE");
  note("Messagerie", "Dépôt", "DEMAIN");
  // DEMAIN's closing is planned for tomorrow. Its id is found through vuelv by the recipient's
  // name.
  execute("UPDATE lv SET dateclotureprevue = current_date + 1 WHERE id = (SELECT id FROM vuelv WHERE destinataire_nom = 'DEMAIN')");
  TFLVEnCours* f = ouvre();
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ALICE"})) << "only the notes due at first";
  EXPECT_EQ(f->MasquerLesLvPlanifiees->Caption(), L"Afficher les lv planifiées");
  ASSERT_TRUE(f->MasquerLesLvPlanifiees->Visible());
  clique(f->MasquerLesLvPlanifiees);
  EXPECT_EQ(champs(f).size(), 2u);
  EXPECT_EQ(f->statut, bavrin::lv::StatutLvEnCours::Toutes);
  EXPECT_EQ(f->MasquerLesLvPlanifiees->Caption(), L"Masquer les lv planifiées");
  clique(f->MasquerLesLvPlanifiees);
  EXPECT_EQ(champs(f, L"destinataire_nom"), (V{L"ALICE"}));
  EXPECT_EQ(f->statut, bavrin::lv::StatutLvEnCours::ACloturer);
  EXPECT_EQ(f->MasquerLesLvPlanifiees->Caption(), L"Afficher toutes les LV");
  f->Close();
}

// Delete is enabled only while exactly one row is checked.
TEST_F(LVEnCours, SupprimerActifAvecUneSeuleLettreCochee) {
  note("Messagerie", "Dépôt", "ALICE");
  note("Messagerie", "Dépôt", "BRUNO");
  note("Messagerie", "Dépôt", "CHLOE");
  TFLVEnCours* f = ouvre();
  EXPECT_FALSE(f->Supprimer->Enabled());
  // Toggles one row and lets the resulting events run.
  auto coche = [&](int ligne) {
    f->Liste->SetChecked(ligne, !f->Liste->GetChecked(ligne));
    vcl::test::Traite();
  };
  coche(0);
  EXPECT_TRUE(f->Supprimer->Enabled());
  coche(2);
  EXPECT_FALSE(f->Supprimer->Enabled()) << "two notes";
  coche(0);
  EXPECT_TRUE(f->Supprimer->Enabled());
  coche(2);
  EXPECT_FALSE(f->Supprimer->Enabled()) << "none";
  // Row 1 checked, then Tous, gives three checked rows, so delete stays disabled.
  coche(1);
  clique(f->Tous);
  EXPECT_FALSE(f->Supprimer->Enabled()) << "every note";
  clique(f->Aucun);
  EXPECT_FALSE(f->Supprimer->Enabled());
  coche(1);
  EXPECT_TRUE(f->Supprimer->Enabled());
  // A reload drops every check, so delete is disabled again.
  clique(f->Rafraichir);
  EXPECT_EQ(f->Liste->SelectedCount(), 0);
  EXPECT_FALSE(f->Supprimer->Enabled()) << "a reload empties the selection";
  f->Close();
}

}  // namespace
}  // namespace zyl::test
