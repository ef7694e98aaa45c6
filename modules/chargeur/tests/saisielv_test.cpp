// The consignment-note entry form over the test database: its opening (the
// sections the sender's addresses, flows and the settings show, the flow
// chosen by the hour), the consignee choice and the parcel entry.
#include <boost/make_shared.hpp>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/datepicker.h"
#include "hurnet/edit.h"
#include "hurnet/hbox.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/chargeur/Poids.h"
#include "zyl/ihm/Listes.h"
#include "zyltest/Horloge.h"

namespace {

using V = std::vector<std::wstring>;
using zyl::test::ServiceAdresses;

// Copies each string of a list in index order, so a whole combo or list box can be checked against
// a vector literal in one EXPECT_EQ; an empty list gives an empty vector.
V textesListe(vcl::TStrings const* liste) {
  V v;
  for (int i = 0; i < liste->Count(); ++i) v.push_back(liste->Strings(i));
  return v;
}

// Every test of the form shares this fixture: SetUp writes the default city file and TearDown puts
// the demo sender back, so the tests do not depend on the order they run in.
class FenSaisieLVTest : public zyl::test::AvecFichesChargeur<FenSaisieLVTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    // These three cities are what the address tests expect to be proposed or filled; tests that
    // need other towns or countries write their own files.
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON", "38100 GRENOBLE"});
  }
  // The statements keep only the two standard flows, add Express or the Entrepôt address again
  // only when a test deleted them (NOT EXISTS keeps a rerun from making duplicates), and reset the
  // limit 99, no tag and plannable values that the default opening checks. This runs before the
  // base TearDown.
  void TearDown() override {
    // What a test changed of the demo sender goes back.
    execute("DELETE FROM flux WHERE libelle NOT IN ('Messagerie', 'Express');"
            "INSERT INTO flux (idexpediteur, libelle, impression) SELECT " + std::to_string(demo()) +
            ", 'Express', 'Locale' WHERE NOT EXISTS (SELECT 1 FROM flux WHERE libelle = 'Express');"
            "INSERT INTO adresse (idtiers, libelle, nom, ligne1, ligne2, codepostal, ville, pays) SELECT " +
            std::to_string(demo()) + ", 'Entrepôt', 'DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', 'QUAI 2', '69200', "
            "'VENISSIEUX', 'fr' WHERE NOT EXISTS (SELECT 1 FROM adresse WHERE libelle = 'Entrepôt');"
            "UPDATE expediteur SET limitecolis = 99, tagadresse = false, lvplanifiable = true WHERE login = 'demo'");
    AvecFichesChargeur::TearDown();
  }

  // Each test opens through this pair and closes each form before the next opening, including
  // inside the case loops.
  static TFSaisieLV* ouvre() { return zyl::test::ouvreSaisieLV(); }
  static void fermeFiche(TFSaisieLV* f) { zyl::test::fermeSaisieLV(f); }
  // Adds one flow for the demo sender with the print mode 'Dépôt'; TearDown removes it again with
  // every label other than Messagerie and Express.
  static void ajouteFlux(std::string const& libelle) {
    execute("INSERT INTO flux (idexpediteur, libelle, impression) VALUES (" + std::to_string(demo()) + ", '" +
            libelle + "', 'Dépôt')");
  }
  // Gives "<aucun>" when nothing is selected, so a failed choice shows up as a readable mismatch
  // instead of an index of -1 read from the list.
  static std::wstring choisi(SComboBox const* c) {
    return c->GetItemIndex() < 0 ? L"<aucun>" : c->GetItems()->Strings(c->GetItemIndex());
  }
};

// ------------------------------------------------------------------ opening

TEST_F(FenSaisieLVTest, SectionExpeditionSelonAdressesEtFlux) {
  // Two inputs and three expected visibilities: the flow and address panels show only when there
  // are two choices of their own, and the section that holds them shows when either does.
  struct Cas {
    bool deuxAdresses;
    bool deuxFlux;
    bool expedition, adresse, flux;
  } const cas[] = {
      {true, true, true, true, true},
      {true, false, true, true, false},
      {false, true, true, false, true},
      {false, false, false, false, false},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(::testing::Message() << "adresses " << (c.deuxAdresses ? 2 : 1) << ", flux " << (c.deuxFlux ? 2 : 1));
    // Each case starts from one flow and one address, then adds only what it needs, so no case
    // inherits the last case's rows.
    execute("DELETE FROM flux WHERE libelle = 'Express'; DELETE FROM adresse WHERE libelle = 'Entrepôt'");
    if (c.deuxFlux) ajouteFlux("Express");
    if (c.deuxAdresses) {
      execute("INSERT INTO adresse (idtiers, libelle, nom, ligne1, codepostal, ville, pays) VALUES (" +
              std::to_string(demo()) + ", 'Entrepôt', 'DEMO EXPEDITIONS', '3 RUE DES ENTREPOTS', '69200', "
              "'VENISSIEUX', 'fr')");
    }
    TFSaisieLV* f = ouvre();
    EXPECT_EQ(f->pnlExpedition->Visible(), c.expedition);
    EXPECT_EQ(f->pnlAdresseExpedition->Visible(), c.adresse);
    EXPECT_EQ(f->pnlFlux->Visible(), c.flux);
    // The default head-office address stays chosen even when Entrepôt is offered.
    EXPECT_EQ(choisi(f->AdresseExpedition), L"Siège (par défaut)");
    // With two flows, Express comes before Messagerie by label.
    EXPECT_EQ(choisi(f->Flux), c.deuxFlux ? L"Express" : L"Messagerie") << "the first flow by label";
    // Two means the default plus Entrepôt.
    EXPECT_EQ(f->AdresseExpedition->GetItems()->Count(), c.deuxAdresses ? 2 : 1);
    if (c.deuxAdresses && c.deuxFlux) png(f, "chargeur_saisielv.png");
    fermeFiche(f);
  }
}

// Four flows whose labels begin with an hour; with fluxAutoSelect the form picks the next hour
// after now. At 11:59:59 that is 12H00; at 12:00:00 the equal hour no longer counts, so 17h30; at
// 18:00 nothing is left today and 07h00 follows; "12H00" shows that a capital H is read too.
TEST_F(FenSaisieLVTest, FluxChoisiSelonLHeure) {
  for (char const* flux : {"12H00 Midi", "07h00 Matin", "17h30 Soir", "7h00 Tot"}) ajouteFlux(flux);
  regle(L"saisieLv", L"fluxAutoSelect", L"1");
  struct Cas {
    char const* heure;
    wchar_t const* flux;
  } const cas[] = {
      {"2026-03-02 11:59:59", L"12H00 Midi"},
      {"2026-03-02 12:00:00", L"17h30 Soir"},
      {"2026-03-02 13:05:00", L"17h30 Soir"},
      {"2026-03-02 18:00:00", L"07h00 Matin"},
      {"2026-03-02 06:00:00", L"07h00 Matin"},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(c.heure);
    // The fixed clock lasts until the end of the iteration, so each opening sees only its own
    // hour.
    zyl::test::HorlogeFixe horloge(c.heure);
    TFSaisieLV* f = ouvre();
    EXPECT_EQ(choisi(f->Flux), c.flux);
    // The edit text matches as well as the index, so the label shown is the one chosen.
    EXPECT_EQ(f->Flux->Text(), c.flux);
    fermeFiche(f);
  }
  // Each flow considered logs its hour and its distance from now: 17:30 seen at 12:00:00 is 05:30
  // away.
  EXPECT_TRUE(journal.contient(L"DEBUG 17h30 Soir : 17:30:00 - diff : 05:30:00"));
  // At 06:00 a readable 7h00 would have logged a distance of 01:00.
  EXPECT_FALSE(journal.contient(L"DEBUG 7h00 Tot : 07:00:00 - diff : 01:00:00")) << "a one-digit hour is no time";
  // 17h30 Soir is considered in at least two of the openings, at 12:00:00 and 13:05.
  EXPECT_GE(journal.compte(L"DEBUG 17h30 Soir"), 2);

  // Without the automatic choice, the first flow by label.
  regle(L"saisieLv", L"fluxAutoSelect", L"0");
  // At 11:00 the automatic choice would give 12H00 Midi, so "07h00 Matin", which is first by label
  // (digits sort before letters), shows that the setting is off.
  zyl::test::HorlogeFixe horloge("2026-03-02 11:00:00");
  TFSaisieLV* f = ouvre();
  EXPECT_EQ(choisi(f->Flux), L"07h00 Matin");
  fermeFiche(f);
}

// Three openings: the defaults, then almost every setting switched, then an invalid sort with an
// out-of-range weight.
TEST_F(FenSaisieLVTest, OuvertureSelonLesReglages) {
  // Defaults: nothing set but the login.
  {
    TFSaisieLV* f = ouvre();
    EXPECT_EQ(f->Titre->Caption(), L"Saisie d'une lettre de voiture");
    // 99 is the sender's limitecolis that TearDown resets.
    EXPECT_EQ(f->limiteColis, 99);
    EXPECT_EQ(f->NbColis->GetValue(), 1);
    // The weight edit shows kilograms.
    EXPECT_EQ(f->Poids->GetValue(), 1) << "the default weight, 1000 g";
    EXPECT_TRUE(f->Total->Checked());
    EXPECT_FALSE(f->Unitaire->Checked());
    EXPECT_FALSE(f->SHBox4->Visible());
    EXPECT_FALSE(f->pnlOperateur->Visible());
    EXPECT_FALSE(f->pnlReference->Visible());
    EXPECT_FALSE(f->pnlTag->Visible());
    EXPECT_TRUE(f->pnlLvPlanifiable->Visible());
    EXPECT_TRUE(f->DateCloturePrevue->Text().empty()) << "no planned date chosen";
    EXPECT_TRUE(f->pnlChoixAdresse->Visible()) << "the address rows stand, empty";
    EXPECT_TRUE(f->AdresseLigne1->Text().empty());
    EXPECT_TRUE(f->NouveauDestinataire->Visible());
    EXPECT_FALSE(f->AdresseLigne1->ReadOnly());
    EXPECT_TRUE(f->Marchandise->GetItems()->Count() == 0) << "goods proposed only when asked";
    EXPECT_EQ(textesListe(f->Instructions->GetItems()), (V{L"Livrer avant 12h"}));
    EXPECT_EQ(textesListe(f->AdressePays->GetItems()), (V{L"fr"}));
    EXPECT_EQ(f->AdressePays->Text(), L"fr");
    // "L'Atelier…" before "M. DUPONT…": the order follows the name, not the reference.
    EXPECT_EQ(textesListe(f->Destinataire->GetItems()),
              (V{L"DEST002 - L'Atelier du Meuble", L"DEST001 - M. DUPONT Jean"}))
        << "by full name";
    EXPECT_EQ(f->Destinataire->GetItemIndex(), -1);
    EXPECT_TRUE(f->autocompletionDestinataire == false);
    EXPECT_FALSE(f->utiliseBAN);
    fermeFiche(f);
  }
  // Exactly one opening line ends in " ms"; rfind at position 0 is a prefix test.
  auto const lignes = journal.lignes();
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [](std::wstring const& l) {
                            return l.rfind(L"DEBUG Ouverture de la fiche saisie LV du module chargeur ", 0) == 0 &&
                                   l.size() > 3 && l.substr(l.size() - 3) == L" ms";
                          }),
            1);

  // A default of 2500 g shows as 2.5 kg, "unitaire" checks Unitaire instead of Total, and
  // choixsaisie makes SHBox4 visible.
  regle(L"poids", L"defaut", L"2500");
  regle(L"poids", L"saisie", L"unitaire");
  regle(L"poids", L"choixsaisie", L"1");
  regle(L"saisieLv", L"tagConteneur", L"1");
  regle(L"saisieLv", L"triDestinataire", L"reference");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  regle(L"operateur", L"present", L"1");
  regle(L"operateur", L"autocomplete", L"1");
  regle(L"marchandise", L"autocomplete", L"1");
  regle(L"marchandise", L"defaut", L"Textile");
  regle(L"reference", L"present", L"1");
  regle(L"reference", L"unique", L"1");
  regle(L"reference", L"controle", L"1");
  regle(L"carnet", L"modificationInterdite", L"1");
  regle(L"pays", L"defaut", L"be");
  // TearDown restores these three columns; tags on show pnlTag, and planning off hides
  // pnlLvPlanifiable.
  execute("UPDATE expediteur SET limitecolis = 5, tagadresse = true, lvplanifiable = false WHERE login = 'demo'");
  // A "be" city file adds the country that the setting above makes the default.
  zyl::test::ecritVilles({"1000 BRUXELLES"}, "be.villes");
  {
    TFSaisieLV* f = ouvre();
    EXPECT_EQ(f->limiteColis, 5);
    EXPECT_EQ(f->Poids->GetValue(), 2.5);
    EXPECT_FALSE(f->Total->Checked());
    EXPECT_TRUE(f->Unitaire->Checked());
    EXPECT_TRUE(f->SHBox4->Visible());
    EXPECT_TRUE(f->pnlTagConteneur->Visible());
    EXPECT_TRUE(f->pnlOperateur->Visible());
    EXPECT_EQ(textesListe(f->Operateur->GetItems()), (V{L"Quai 1"}));
    EXPECT_EQ(textesListe(f->Marchandise->GetItems()), (V{L"Pièces détachées", L"Textile"}));
    EXPECT_EQ(f->Marchandise->Text(), L"Textile");
    // The default goods picks the existing "Textile" entry at index 1 after "Pièces détachées"
    // instead of adding a text.
    EXPECT_EQ(f->Marchandise->GetItemIndex(), 1);
    EXPECT_TRUE(f->pnlReference->Visible());
    EXPECT_TRUE(f->referenceUnique);
    EXPECT_TRUE(f->referenceControle);
    EXPECT_TRUE(f->pnlTag->Visible());
    EXPECT_FALSE(f->pnlLvPlanifiable->Visible());
    EXPECT_FALSE(f->NouveauDestinataire->Visible());
    EXPECT_TRUE(f->AdresseLigne1->ReadOnly());
    EXPECT_TRUE(f->AdresseTag->ReadOnly());
    EXPECT_TRUE(f->autocompletionDestinataire);
    // Sorted by reference, DEST001 now comes first.
    EXPECT_EQ(textesListe(f->Destinataire->GetItems()),
              (V{L"DEST001 - M. DUPONT Jean", L"DEST002 - L'Atelier du Meuble"}))
        << "by reference";
    V pays = textesListe(f->AdressePays->GetItems());
    // Only the contents of the country list are checked, not its order.
    std::sort(pays.begin(), pays.end());
    EXPECT_EQ(pays, (V{L"be", L"fr"}));
    EXPECT_EQ(f->AdressePays->Text(), L"be");
    png(f, "chargeur_saisielv_reglages.png");
    fermeFiche(f);
  }

  // A sort setting that is not a field name is logged and replaced.
  regle(L"saisieLv", L"triDestinataire", L"reference DESC");
  regle(L"poids", L"choixsaisie", L"0");
  // 10000000 g is 10000 kg; the entry cannot hold it, so it keeps 1 kg.
  regle(L"poids", L"defaut", L"10000000");
  {
    TFSaisieLV* f = ouvre();
    EXPECT_TRUE(journal.contient(L"ERREUR Champ de tri des destinataires invalide : reference DESC ; tri par nomcomplet"));
    EXPECT_EQ(textesListe(f->Destinataire->GetItems()),
              (V{L"DEST002 - L'Atelier du Meuble", L"DEST001 - M. DUPONT Jean"}));
    EXPECT_FALSE(f->SHBox4->Visible()) << "hidden with its tag";
    EXPECT_EQ(f->Poids->GetValue(), 1) << "10 t lies outside the entry";
    fermeFiche(f);
  }
}

// The consignees' sort setting that cannot sort them: a text that is no
// field name is replaced before any statement, a field name the server
// refuses after it. The line names the setting, the consignees come by full
// name and the form opens (before, the server's refusal stopped it).
TEST_F(FenSaisieLVTest, UnTriDesDestinatairesImpossibleDonneLeNomComplet) {
  // Each case gives a setting text and the exact log line it must produce once. The first three
  // are not a plain field name and are replaced before any statement is sent; "nomcomplett" passes
  // as a name, and the server's refusal of the column is logged with the server's own message.
  struct Cas {
    std::wstring texte;
    std::wstring ligne;
  };
  std::wstring const invalide = L"ERREUR Champ de tri des destinataires invalide : ";
  std::vector<Cas> const cas = {
      {L"poidtotal DESC", invalide + L"poidtotal DESC ; tri par nomcomplet"},
      {L"0", invalide + L"0 ; tri par nomcomplet"},
      {L"LOWER()", invalide + L"LOWER() ; tri par nomcomplet"},
      {L"nomcomplett", L"ERREUR Clé de tri refusée par le serveur dans chargeur.xml saisieLv/triDestinataire : "
                       L"nomcomplett : column \"nomcomplett\" does not exist"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.texte));
    regle(L"saisieLv", L"triDestinataire", c.texte);
    TFSaisieLV* f = ouvre();
    // Every case's line text is different, so a count of one means one line for this opening.
    EXPECT_EQ(journal.compte(c.ligne), 1) << journal.brut();
    EXPECT_EQ(textesListe(f->Destinataire->GetItems()),
              (V{L"DEST002 - L'Atelier du Meuble", L"DEST001 - M. DUPONT Jean"}));
    fermeFiche(f);
  }
}

// An upper-case "BE.villes" file gives the lower-case "be"; "xx.villes" is a directory and is not
// listed.
TEST_F(FenSaisieLVTest, PaysDesFichiersDeVilles) {
  zyl::test::ecritVilles({"1000 BRUXELLES"}, "BE.villes");
  std::filesystem::create_directories(std::filesystem::path(zyl::toUtf8(zyl::chemins::get(L"villes"))) / "xx.villes");
  TFSaisieLV* f = ouvre();
  V pays = textesListe(f->AdressePays->GetItems());
  std::sort(pays.begin(), pays.end());
  EXPECT_EQ(pays, (V{L"be", L"fr"})) << "lower case, files only";
  EXPECT_EQ(f->AdressePays->Text(), L"fr");
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, SansExpediteurLaFicheNExistePas) {
  // The loader configuration names a login that no sender has.
  zyl::test::ecritChargeur(L"personne", L"rien");
  int const avant = zyl::ihm::VarGlobales::NbFiches();
  EXPECT_ANY_THROW(new TFSaisieLV());
  // The count of forms is unchanged, so the constructor that throws leaves no form registered.
  EXPECT_EQ(zyl::ihm::VarGlobales::NbFiches(), avant);
  auto const lignes = journal.lignes();
  // The opening line is still logged, so logging starts before the sender is looked up.
  EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(), [](std::wstring const& l) {
    return l.rfind(L"DEBUG Ouverture de la fiche saisie LV du module chargeur ", 0) == 0;
  }));
}

// ---------------------------------------------------------------- consignee

TEST_F(FenSaisieLVTest, ChoixDuDestinataireEtDeSesAdresses) {
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  f->AdresseLigne2->SetText(L"tapé avant");
  f->Destinataire->SetText(L"DEST0");
  EXPECT_EQ(choisi(f->Destinataire), L"DEST002 - L'Atelier du Meuble") << "the first label in list order";
  EXPECT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_EQ(textesListe(f->Adresse->GetItems()), (V{L"Atelier"}));
  EXPECT_EQ(f->Adresse->Text(), L"Atelier");
  EXPECT_EQ(f->AdresseLigne1->Text(), L"27 RTE DE GRENOBLE");
  EXPECT_EQ(f->AdresseLigne2->Text(), L"") << "replaced by the address";
  EXPECT_EQ(f->AdresseVille->Text(), L"38100 GRENOBLE");
  EXPECT_EQ(f->AdressePays->Text(), L"fr");

  // A consignee without address: the rows, which stay laid out, are
  // emptied for the address to type; the country stays.
  execute("INSERT INTO tiers (reference) VALUES ('DEST003');"
          "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), " + std::to_string(demo()) + ");"
          "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (currval('cle_tiers'), 'Sans Adresse')");
  fermeFiche(f);
  f = ouvre();
  // DEST002 is chosen first so that the rows are full when DEST003 empties them.
  f->Destinataire->SetText(L"DEST002");
  f->Destinataire->SetText(L"DEST003");
  EXPECT_EQ(choisi(f->Destinataire), L"DEST003 - Sans Adresse");
  EXPECT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_EQ(f->Adresse->GetItems()->Count(), 0);
  EXPECT_EQ(f->Adresse->Text(), L"");
  EXPECT_EQ(f->AdresseLigne1->Text(), L"");
  EXPECT_EQ(f->AdresseVille->Text(), L"");
  EXPECT_EQ(f->AdressePays->Text(), L"fr");
  fermeFiche(f);
  // Removes the added consignee so that the other tests see the same two consignees.
  execute("DELETE FROM tiers WHERE reference = 'DEST003'");
}

// The rows stand laid out where no address is offered, and showed the last
// consignee's street and city under the next one (or under none). Emptied
// now, with the change handlers of line 1 and the city detached: no
// proposal, no request to the address service.
TEST_F(FenSaisieLVTest, SansDestinataireLesLignesDAdresseSontVides) {
  regle(L"", L"utiliseBAN", L"1");
  regle(L"pays", L"defaut", L"fr");
  execute("UPDATE expediteur SET tagadresse = true WHERE login = 'demo';"
          "UPDATE adresse a SET ligne2 = 'BAT B', ligne3 = 'ESC 2', ligne4 = 'PORTE 4', tag = 'T9' FROM tiers t "
          "WHERE t.id = a.idtiers AND t.reference = 'DEST001'");
  execute("INSERT INTO tiers (reference) VALUES ('DEST003');"
          "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), " + std::to_string(demo()) + ");"
          "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (currval('cle_tiers'), 'Sans Adresse')");
  for (wchar_t const* autocompletion : {L"1", L"0"}) {
    SCOPED_TRACE("autocompletionDestinataire " + zyl::toUtf8(autocompletion));
    regle(L"saisieLv", L"autocompletionDestinataire", autocompletion);
    for (wchar_t const* ensuite : {L"ZZZ", L"DEST003"}) {
      SCOPED_TRACE(zyl::toUtf8(ensuite));
      TFSaisieLV* f = ouvre();
      f->Destinataire->SetText(L"DEST001");
      // DestinataireExit is called directly because, without autocompletion, the addresses follow
      // leaving the field.
      f->DestinataireExit(f->Destinataire);
      EXPECT_EQ(f->AdresseVille->Text(), L"69002 LYON");
      EXPECT_EQ(f->AdresseLigne2->Text(), L"BAT B");
      EXPECT_EQ(f->AdresseTag->Text(), L"T9");
      // A stale city proposal that the change of consignee must remove.
      f->AdresseVille->GetItems()->Add(L"69001 LYON");
      // The requests recorded so far are read and dropped, so the empty check later covers only
      // the change of consignee.
      service().requetes();
      int changements = 0;
      auto const compte = vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++changements; });
      f->AdresseLigne1->OnChange = compte;
      f->AdresseVille->OnChange = compte;
      f->Destinataire->SetText(ensuite);
      f->DestinataireExit(f->Destinataire);
      EXPECT_EQ(f->Adresse->Text(), L"");
      for (SCustomEdit const* c : std::initializer_list<SCustomEdit const*>{
               f->AdresseLigne1, f->AdresseLigne2, f->AdresseLigne3, f->AdresseLigne4, f->AdresseVille, f->AdresseTag}) {
        EXPECT_EQ(c->Text(), L"") << zyl::toUtf8(c->Name());
      }
      EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 0) << "no proposal of the earlier city";
      EXPECT_EQ(f->AdressePays->Text(), L"fr");
      EXPECT_EQ(changements, 0) << "emptied with the handlers detached";
      EXPECT_TRUE(service().requetes().empty());
      if (autocompletion[0] == L'1' && ensuite[0] == L'Z') png(f, "chargeur_saisielv_sans_destinataire.png");
      // Typing in the city after emptying counts once, so the handlers are attached again.
      f->AdresseVille->SetText(L"PARI");
      EXPECT_EQ(changements, 1) << "and attached again";
      fermeFiche(f);
    }
  }
  // Puts DEST001's extra lines and tag back to empty and removes DEST003.
  execute("DELETE FROM tiers WHERE reference = 'DEST003';"
          "UPDATE adresse a SET ligne2 = '', ligne3 = '', ligne4 = '', tag = '' FROM tiers t "
          "WHERE t.id = a.idtiers AND t.reference = 'DEST001'");
}

// The form moved under the mouse: choosing a consignee showed six address
// rows, the form grew and was centred again, about 90 pixels up, so that
// the next click meant for Poids landed in Ville. The rows stand from the
// opening: nothing moves, neither the window nor a field.
TEST_F(FenSaisieLVTest, ChoisirUnDestinataireNeDeplaceRien) {
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  // Screen coordinates through the parent catch both a move of the window and a move of a control
  // inside it.
  auto const ecran = [](vcl::TControl const* c) {
    return c->Parent()->ClientToScreen(vcl::TPoint(c->Left(), c->Top()));
  };
  // The window and seven controls, from the address rows down to Valider, are measured before the
  // choice.
  vcl::TRect const fenetre = f->BoundsRect();
  std::vector<std::pair<vcl::TControl const*, vcl::TPoint>> avant;
  for (vcl::TControl const* c : std::initializer_list<vcl::TControl const*>{
           f->AdresseLigne1, f->AdresseVille, f->AdressePays, f->NbColis, f->Poids, f->Marchandise, f->Valider}) {
    avant.emplace_back(c, ecran(c));
  }
  png(f, "chargeur_saisielv_vide.png");
  f->Destinataire->SetText(L"DEST001");
  vcl::test::Traite();
  // An ASSERT: if the consignee were not chosen, the position checks would pass without meaning
  // anything.
  ASSERT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
  EXPECT_EQ(f->BoundsRect(), fenetre) << "the window holds still";
  for (auto const& [c, p] : avant) {
    EXPECT_EQ(ecran(c).X, p.X) << zyl::toUtf8(c->Name());
    EXPECT_EQ(ecran(c).Y, p.Y) << zyl::toUtf8(c->Name());
  }
  png(f, "chargeur_saisielv_destinataire.png");
  fermeFiche(f);
}

// Without autocompletion the text selects the entry, but the addresses load only on leaving the
// field.
TEST_F(FenSaisieLVTest, SansAutocompletionLesAdressesSuiventLaSortie) {
  TFSaisieLV* f = ouvre();
  ASSERT_FALSE(f->autocompletionDestinataire);
  f->Destinataire->SetText(L"DEST001");
  EXPECT_EQ(choisi(f->Destinataire), L"DEST001 - M. DUPONT Jean");
  EXPECT_TRUE(f->AdresseLigne1->Text().empty()) << "nothing before the field is left";
  f->DestinataireExit(f->Destinataire);
  EXPECT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
  EXPECT_EQ(f->AdresseVille->Text(), L"69002 LYON");
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, LesGestionnairesRevoient) {
  // A failed listing leaves the address handlers attached.
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  int changements = 0;
  // A counter that shows whether the address change handlers are attached.
  f->AdresseLigne1->OnChange = vcl::TNotifyEvent::Of([&](vcl::TObject*) { ++changements; });
  f->Destinataire->SetText(L"DEST001");
  EXPECT_EQ(changements, 0) << "filled by program, no proposal asked";
  EXPECT_EQ(f->AdresseLigne1->Text(), L"4 RUE VICTOR HUGO");
  // Sets the id on the selected item's object to 2^40 = 1099511627776, after which chargeAdresses
  // throws.
  zyl::ObjetDe(f->Destinataire->GetItems(), f->Destinataire->GetItemIndex())->set(L"id", zyl::Variant(1LL << 40));
  EXPECT_THROW(f->chargeAdresses(), zyl::except::ZYLException);
  // The handler counts the typed text even after the failure.
  f->AdresseLigne1->SetText(L"tapé");
  EXPECT_EQ(changements, 1);
  f->Destinataire->SetText(L"DEST002");
  EXPECT_EQ(f->AdresseLigne1->Text(), L"27 RTE DE GRENOBLE");
  // Filling by program still counts nothing.
  EXPECT_EQ(changements, 1);
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, NouveauDestinataireDepuisLaFiche) {
  regle(L"saisieLv", L"triDestinataire", L"reference");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  // The list starts sorted by reference; "AAA" matches none of it, so Enter (13) opens TFTiers
  // with AAA as its reference and disables the form while it is open.
  TFSaisieLV* f = ouvre();
  // Enter with a text that names nobody opens the consignee form.
  f->Destinataire->SetText(L"AAA");
  ASSERT_EQ(f->Destinataire->GetItemIndex(), -1);
  wchar_t entree = 13;
  f->DestinataireKeyPress(f->Destinataire, entree);
  vcl::test::Traite();
  auto* t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->reference->Text(), L"AAA");
  EXPECT_FALSE(f->Enabled());
  // Cancelled: the form as it was.
  t->AnnulerClick(t->Annuler);
  vcl::test::Traite();
  EXPECT_TRUE(f->Enabled());
  EXPECT_EQ(f->Destinataire->Text(), L"AAA");
  // After a cancel nothing is added: still the two consignees, and the text typed stays.
  EXPECT_EQ(f->Destinataire->GetItems()->Count(), 2);

  f->DestinataireKeyPress(f->Destinataire, entree);
  vcl::test::Traite();
  t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  t->raisonsociale->SetText(L"Zèbre Distribution");
  t->ligne1->SetText(L"1 QUAI DU RHONE");
  t->ville->SetText(L"69002 LYON");
  t->ValiderClick(t->Valider);
  vcl::test::Traite();
  // With the reference sort, AAA would lead this list; it comes last after the reload.
  EXPECT_EQ(textesListe(f->Destinataire->GetItems()),
            (V{L"DEST002 - L'Atelier du Meuble", L"DEST001 - M. DUPONT Jean", L"AAA - Zèbre Distribution"}))
      << "now by full name";
  EXPECT_EQ(choisi(f->Destinataire), L"AAA - Zèbre Distribution");
  EXPECT_EQ(f->AdresseLigne1->Text(), L"1 QUAI DU RHONE");
  EXPECT_TRUE(f->pnlChoixAdresse->Visible());

  // Enter on a chosen consignee, or on nothing, opens nothing.
  f->DestinataireKeyPress(f->Destinataire, entree);
  f->Destinataire->SetText(L"");
  f->DestinataireKeyPress(f->Destinataire, entree);
  vcl::test::Traite();
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), nullptr);
  // The link opens an empty one.
  clique(f->NouveauDestinataire);
  t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->reference->Text(), L"");
  t->AnnulerClick(t->Annuler);
  vcl::test::Traite();
  fermeFiche(f);
  // Removes the consignee the test created.
  execute("DELETE FROM tiers WHERE reference = 'AAA'");
}

// ---------------------------------------------------- parcels and references

TEST_F(FenSaisieLVTest, GroupesDeColis) {
  regle(L"operateur", L"obligatoire", L"1");
  TFSaisieLV* f = ouvre();
  // Runs Ajouter and returns the message of the refusal, whose title must be "Erreur", or
  // "<accepté>" when the group is added.
  auto refus = [&]() -> std::wstring {
    try {
      f->AjouterClick(f->Ajouter);
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
      return e.getMessage();
    }
    return std::wstring(L"<accepté>");
  };
  // Three refusals in a row show the order of the checks: operator, then goods, then weight.
  f->Marchandise->SetText(L"");
  f->Poids->SetValue(0);
  EXPECT_EQ(refus(), L"L'opérateur est obligatoire");
  f->Operateur->SetText(L"Quai 1");
  EXPECT_EQ(refus(), L"La marchandise est obligatoire");
  f->Marchandise->SetText(L"Textile");
  EXPECT_EQ(refus(), L"Le poids doit être supérieur à 0.");
  EXPECT_TRUE(f->lignesColis.empty());

  // Unit weight: 3 parcels of 12.5 kg make 37500 g; the tag entered is kept even though
  // tagConteneur is off.
  f->NbColis->SetValue(3);
  f->Poids->SetValue(12.5);
  f->Unitaire->SetChecked(true);
  f->TagConteneur->SetText(L"T1");
  EXPECT_EQ(refus(), L"<accepté>");
  ASSERT_EQ(f->lignesColis.size(), 1u);
  EXPECT_EQ(f->lignesColis[0].nombre, 3);
  EXPECT_EQ(f->lignesColis[0].poids, 37500);
  EXPECT_EQ(f->lignesColis[0].tag, L"T1") << "also while hidden";
  EXPECT_EQ(f->lignesColis[0].numero, L"");
  EXPECT_TRUE(f->Colis->Visible());
  png(f, "chargeur_saisielv_colis.png");
  EXPECT_FALSE(f->pnlAjoutColis->Visible());
  EXPECT_TRUE(f->AjouterAutresColis->Visible());
  EXPECT_FALSE(f->Ajouter->Visible());

  // Enter in the list adds the (hidden) entry once more, now as a total.
  f->Total->SetChecked(true);
  f->Operateur->SetText(L"");
  regle(L"operateur", L"obligatoire", L"0");
  wchar_t entree = 13;
  f->ColisKeyPress(f->Colis, entree);
  ASSERT_EQ(f->lignesColis.size(), 2u);
  EXPECT_EQ(f->lignesColis[1].poids, 12500);
  EXPECT_EQ(textesListe(f->Colis->GetItems()),
            (V{L"3 colis pour un poids total de 37.5 kg (Nature : Textile - Opérateur : Quai 1)",
               L"3 colis pour un poids total de 12.5 kg (Nature : Textile)"}));
  EXPECT_FALSE(f->Colis->Visible()) << "back to the entry";

  // Too heavy: refused, nothing added.
  f->limiteColis = 0;
  f->NbColis->SetValue(9999);
  f->Poids->SetValue(9999);
  f->Unitaire->SetChecked(true);
  EXPECT_EQ(refus(), L"Le poids est trop élevé.");
  EXPECT_EQ(f->lignesColis.size(), 2u);

  // Delete removes the selected group only.
  f->AjouterAutresColisClick(f->AjouterAutresColis);
  vcl::WORD suppr = 46;
  f->ColisKeyUp(f->Colis, suppr, {});
  EXPECT_EQ(f->lignesColis.size(), 2u) << "no line selected";
  f->Colis->SetItemIndex(0);
  f->ColisKeyUp(f->Colis, suppr, {});
  ASSERT_EQ(f->lignesColis.size(), 1u);
  EXPECT_EQ(f->lignesColis[0].poids, 12500);
  EXPECT_TRUE(f->Colis->Visible());
  fermeFiche(f);
}

// With 95 parcels already entered out of 99, typing 10 is lowered to the 4 that are left.
TEST_F(FenSaisieLVTest, LimiteDeColis) {
  TFSaisieLV* f = ouvre();
  ASSERT_EQ(f->limiteColis, 99);
  f->lignesColis.resize(1);
  f->lignesColis[0].nombre = 95;
  f->NbColis->SetText(L"10");
  EXPECT_EQ(f->NbColis->GetValue(), 4);
  // With none left the value would be 0, under the minimum of the entry, so the typed 10 stands.
  f->lignesColis[0].nombre = 99;
  f->NbColis->SetText(L"10");
  EXPECT_EQ(f->NbColis->GetValue(), 10) << "0 is below the entry's minimum";
  // A limit of 0 lowers nothing.
  f->limiteColis = 0;
  f->NbColis->SetText(L"9999");
  EXPECT_EQ(f->NbColis->GetValue(), 9999);
  fermeFiche(f);
}

// Typed as a user does: a letter in the count, the weight or an amount
// neither removes the value selected there nor reaches the entry, and a
// refused group is told over the form in French, not as a stray error of
// the window.
TEST_F(FenSaisieLVTest, NombreEtPoidsNePrennentQueDesChiffres) {
  std::vector<std::wstring> erreurs;
  // Every exception that reaches the application is collected; the checks expect none.
  vcl::Application->OnException =
      vcl::TExceptionEvent::Of([&](vcl::TObject*, vcl::Exception* e) { erreurs.push_back(e->Message); });
  TFSaisieLV* f = ouvre();
  f->NbColis->SetValue(3);
  focus(f->NbColis);
  ASSERT_EQ(f->NbColis->SelCount(), 1) << "entering selects the count";
  vcl::test::Tape(L"abc");
  vcl::test::Traite();
  EXPECT_EQ(f->NbColis->Text(), L"3");
  EXPECT_EQ(f->NbColis->SelCount(), 1) << "still selected: what is typed next replaces it";
  vcl::test::Tape(L"1e2");
  // The "e" is dropped, so "1e2" becomes 12, not 100.
  EXPECT_EQ(f->NbColis->Text(), L"12") << "no exponent either";
  png(f, "chargeur_saisielv_nombre.png");
  f->Poids->SetText(L"");
  focus(f->Poids);
  vcl::test::Tape(L"x2,5kg");
  // Letters and the unit are dropped, and the comma is read as the decimal point.
  EXPECT_DOUBLE_EQ(f->Poids->GetValue(), 2.5);
  // The amounts likewise.
  for (SSpinEdit* montant : {f->CR, f->VD}) {
    montant->SetValue(40);
    focus(montant);
    vcl::test::Tape(L"euros");
    EXPECT_EQ(montant->GetValue(), 40);
    vcl::test::Tape(L"12,5€");
    EXPECT_DOUBLE_EQ(montant->GetValue(), 12.5);
    // The amount goes back to 0 so that it does not carry into the later Enter.
    montant->SetValue(0);
  }

  // No goods: Enter and the button say why, over the form.
  f->Marchandise->SetText(L"");
  focus(f->NbColis);
  vcl::test::Touche(Qt::Key_Return);
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Erreur", L"La marchandise est obligatoire"}));
  clique(f->Ajouter);
  EXPECT_EQ(fermeMessage().second, L"La marchandise est obligatoire");
  EXPECT_TRUE(f->lignesColis.empty());
  EXPECT_EQ(erreurs, std::vector<std::wstring>{});

  f->Marchandise->SetText(L"Vis");
  focus(f->NbColis);
  // Total is still checked, so 2.5 kg for 12 parcels is 2500 g in all.
  vcl::test::Touche(Qt::Key_Return);
  vcl::test::Traite();
  ASSERT_EQ(f->lignesColis.size(), 1u);
  EXPECT_EQ(f->lignesColis[0].nombre, 12);
  EXPECT_EQ(f->lignesColis[0].poids, 2500);
  EXPECT_EQ(erreurs, std::vector<std::wstring>{});
  // The handler captures the local vector by reference and must be removed before the test
  // returns.
  vcl::Application->OnException = {};
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, References) {
  regle(L"reference", L"present", L"1");
  regle(L"reference", L"unique", L"1");
  regle(L"reference", L"controle", L"1");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  // 32 is a blank; the handler clears the key to 0 to swallow it.
  wchar_t blanc = 32;
  f->ReferenceKeyPress(f->Reference, blanc);
  EXPECT_EQ(blanc, 0) << "a blank is swallowed";
  f->Reference->SetText(L"CMD-DEST001");
  EXPECT_TRUE(f->Plus->Visible());
  // No consignee: every reference refused.
  f->PlusClick(f->Plus);
  EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Erreur", L"Cette référence n'est pas valide."}));
  EXPECT_EQ(f->References->GetItems()->Count(), 0);
  f->Destinataire->SetText(L"DEST001");
  // Only the upper-case text is accepted for DEST001.
  f->Reference->SetText(L"CMD-dest001");
  f->PlusClick(f->Plus);
  EXPECT_EQ(fermeMessage().second, L"Cette référence n'est pas valide.") << "case counts";
  f->Reference->SetText(L"CMD-DEST001");
  wchar_t entree = 13;
  f->ReferenceKeyPress(f->Reference, entree);
  EXPECT_EQ(textesListe(f->References->GetItems()), (V{L"CMD-DEST001"}));
  EXPECT_TRUE(f->pnlReferences->Visible());
  EXPECT_EQ(f->Reference->Text(), L"");
  EXPECT_FALSE(f->Plus->Visible());
  EXPECT_FALSE(f->Reference->Enabled()) << "one reference per note";
  EXPECT_FALSE(f->Plus->Enabled());
  // 8 is Backspace: it removes the selected reference, and with none selected it removes nothing.
  vcl::WORD retour = 8;
  f->ReferencesKeyUp(f->References, retour, {});
  EXPECT_EQ(f->References->GetItems()->Count(), 1) << "nothing selected";
  f->References->SetItemIndex(0);
  f->ReferencesKeyUp(f->References, retour, {});
  EXPECT_EQ(f->References->GetItems()->Count(), 0);
  // After the removal the field takes a reference again.
  EXPECT_TRUE(f->Reference->Enabled());
  EXPECT_TRUE(f->pnlReferences->Visible());
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, CentreeVerticalement) {
  TFSaisieLV* f = ouvre();
  f->SetHeight(300);
  f->FormResize(f);
  // The form is centred on the screen by integer division: on a screen 1080 high, Top is (1080 −
  // 300) / 2 = 390.
  EXPECT_EQ(f->Top(), (vcl::Screen->Height() - 300) / 2);
  fermeFiche(f);
}

// --------------------------------------------------------- delivery address

// Typing into a field of the address: emptied, then the keys through the
// form's key handler.
void tape(SComboBox* champ, std::wstring const& texte) {
  // Emptied first so the typed text does not add to the consignee's city, then typed while the
  // field has focus, with the events processed between steps.
  champ->Clear();
  champ->SetFocus();
  vcl::test::Traite();
  vcl::test::Tape(texte);
  vcl::test::Traite();
}

TEST_F(FenSaisieLVTest, VillesProposeesParLeFichierDuPays) {
  // "BE" names the lower-case file, not the one spelt as typed.
  zyl::test::ecritVilles({"1000 BRUXELLES"}, "be.villes");
  zyl::test::ecritVilles({"9999 FAUX"}, "BE.villes");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  f->Destinataire->SetText(L"DEST001");
  ASSERT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_EQ(f->AdresseVille->Text(), L"69002 LYON");
  EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 0) << "filled by program: nothing proposed";

  // Letters come out in capitals and the proposals open.
  tape(f->AdresseVille, L"pari");
  EXPECT_EQ(f->AdresseVille->Text(), L"PARI") << "letters in capitals";
  EXPECT_EQ(textesListe(f->AdresseVille->GetItems()), V{L"75001 PARIS"});
  EXPECT_TRUE(f->AdresseVille->DroppedDown());
  // Leaving the field takes the first proposal.
  f->AdresseLigne2->SetFocus();
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseVille->Text(), L"75001 PARIS");
  png(f, "chargeur_saisielv_ville.png");

  tape(f->AdresseVille, L"saint etienne");
  // With no postcode typed, the blank between words becomes a dash.
  EXPECT_EQ(f->AdresseVille->Text(), L"SAINT-ETIENNE") << "a blank after no postcode is a dash";

  f->AdressePays->SetText(L"BE");
  EXPECT_EQ(f->AdresseVille->Text(), L"") << "a new country empties the city";
  EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 0);
  // After the country changes, a postcode finds the Belgian town.
  tape(f->AdresseVille, L"1000");
  EXPECT_EQ(textesListe(f->AdresseVille->GetItems()), V{L"1000 BRUXELLES"});
  EXPECT_TRUE(f->AdresseLigne4->Visible()) << "no address service";
  EXPECT_TRUE(service().requetes().empty()) << "the service is off";
  fermeFiche(f);
}

// "SAINT-ETIENNE" typed with its hyphen lost it: SAINTETIENNE, whose first
// proposal, SAINTES, took its place when the field was left, and the note
// went to another town. The city list as the city files write it.
TEST_F(FenSaisieLVTest, UnTraitTapeDansLaVilleResteUnTrait) {
  // The city file spells these towns "ST-ETIENNE": the typed "SAINT-ETIENNE" keeps its dash and
  // finds both of them, and not SAINTES.
  zyl::test::ecritVilles({"17100 SAINTES", "42000 ST-ETIENNE", "42100 ST-ETIENNE", "69002 LYON"});
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  f->Destinataire->SetText(L"DEST001");
  tape(f->AdresseVille, L"saint-etienne");
  EXPECT_EQ(f->AdresseVille->Text(), L"SAINT-ETIENNE");
  EXPECT_EQ(textesListe(f->AdresseVille->GetItems()), (V{L"42000 ST-ETIENNE", L"42100 ST-ETIENNE"}));
  f->AdresseLigne2->SetFocus();
  vcl::test::Traite();
  // Leaving the field takes the first of the two.
  EXPECT_EQ(f->AdresseVille->Text(), L"42000 ST-ETIENNE");
  png(f, "chargeur_saisielv_ville_trait.png");
  fermeFiche(f);
}

// The proposals of a city typed for one consignee stayed when another was
// chosen: its city, filled without a search, was not an entry of the list
// as written, and leaving the field put the earlier text's first town in.
TEST_F(FenSaisieLVTest, LeDestinataireChoisiNeGardeAucunePropositionDUneVilleTapee) {
  // With GRENOBLE missing from the file, DEST002's city cannot match any proposal.
  zyl::test::ecritVilles({"75001 PARIS", "69002 LYON"});  // no 38100 GRENOBLE
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = ouvre();
  f->Destinataire->SetText(L"DEST001");
  tape(f->AdresseVille, L"pari");
  ASSERT_EQ(textesListe(f->AdresseVille->GetItems()), V{L"75001 PARIS"});
  // DEST002 chosen in the list, as a click does.
  vcl::TStrings const* destinataires = f->Destinataire->GetItems();
  for (int i = 0; i < destinataires->Count(); ++i) {
    // Choosing by index selects DEST002 the way a click in the list does.
    if (destinataires->Strings(i).starts_with(L"DEST002 - ")) f->Destinataire->SetItemIndex(i);
  }
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseVille->Text(), L"38100 GRENOBLE");
  // Choosing the consignee clears the proposals left from the typed "pari".
  EXPECT_EQ(f->AdresseVille->GetItems()->Count(), 0);
  f->AdresseVille->SetFocus();
  f->AdresseLigne2->SetFocus();
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseVille->Text(), L"38100 GRENOBLE") << "the consignee's city, which the save then checks";
  fermeFiche(f);
}

TEST_F(FenSaisieLVTest, CommunesEtVoiesDuService) {
  regle(L"", L"utiliseBAN", L"1");
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  // The fake service answers each search type with fixed results: two municipalities with scores
  // and one street.
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Paris", "75001", "75101", 0.9),
                                                 ServiceAdresses::commune("Pariset", "38170", "38298", 0.5)}));
  service().repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de la Paix", 0.9)}));
  TFSaisieLV* f = ouvre();
  ASSERT_TRUE(f->utiliseBAN);
  f->Destinataire->SetText(L"DEST001");
  ASSERT_TRUE(f->pnlChoixAdresse->Visible());
  EXPECT_TRUE(service().requetes().empty()) << "the consignee's address asks for nothing";

  tape(f->AdresseVille, L"pari");
  // Proposals come as postcode then name in capitals, in the order the service gives.
  EXPECT_EQ(textesListe(f->AdresseVille->GetItems()), (V{L"75001 PARIS", L"38170 PARISET"}));
  EXPECT_TRUE(f->AdresseVille->DroppedDown()) << "opened by the keys";
  // Reading the requests also empties the record, which the later empty checks rely on.
  std::vector<std::string> requetes = service().requetes();
  ASSERT_FALSE(requetes.empty());
  EXPECT_EQ(requetes.back(), "GET /search/?q=PARI&type=municipality&limit=10 HTTP/1.1");

  // Paris chosen: the street search is within its postcode and municipality.
  f->AdresseVille->SetItemIndex(0);
  // Choosing Paris gives the street search its postcode and municipality code.
  f->AdresseVille->CloseUp();
  EXPECT_TRUE(service().requetes().empty()) << "a chosen proposal is not searched again";
  tape(f->AdresseLigne1, L"12 bis rue de la paix");
  // The number and "bis" are joined, followed by the street, the postcode and the town.
  EXPECT_EQ(textesListe(f->AdresseLigne1->GetItems()), V{L"12bis Rue de la Paix 75001 Paris"});
  requetes = service().requetes();
  ASSERT_FALSE(requetes.empty());
  EXPECT_NE(requetes.back().find("&type=street&postcode=75001&citycode=75101 "), std::string::npos)
      << requetes.back();
  EXPECT_TRUE(f->AdresseLigne1->DroppedDown()) << "a key opens the list that holds proposals";

  // The street chosen in the list fills line 1 and the city.
  vcl::test::Touche(Qt::Key_Down);
  vcl::test::Touche(Qt::Key_Return);
  vcl::test::Traite();
  EXPECT_EQ(f->AdresseLigne1->Text(), L"12bis Rue de la Paix");
  EXPECT_EQ(f->AdresseVille->Text(), L"75001 PARIS");
  png(f, "chargeur_saisielv_service.png");
  fermeFiche(f);
}

// ------------------------------------------------------------------ weights

TEST(PoidsChargeur, KilogrammesEnGrammes) {
  // poidsGroupe turns kilograms into grams and, for a unit weight, multiplies by the count. 1.005
  // kg gives 1005 g, or 3015 g for 3 at unit weight; 0.0004 kg is 0.4 g and gives 0. 2147483.647
  // kg is the largest int, 2147483647 g, and one gram more is refused.
  struct Cas {
    double kilos;
    int nombre;
    bool unitaire;
    long long grammes;  // -1: refused
  } const cas[] = {
      {1.005, 1, false, 1005},  {1.005, 3, false, 1005},   {1.005, 3, true, 3015},
      {12.5, 3, true, 37500},   {12.5, 3, false, 12500},   {0.0004, 1, false, 0},
      {0.29, 1, false, 290},    {9999, 9999, true, -1},    {2147483.647, 1, false, 2147483647},
      {2147483.648, 1, false, -1},
  };
  for (auto const& c : cas) {
    SCOPED_TRACE(::testing::Message() << c.kilos << " kg x " << c.nombre << (c.unitaire ? " unit" : " total"));
    if (c.grammes < 0) {
      try {
        zyl::chargeur::poidsGroupe(c.kilos, c.nombre, c.unitaire);
        ADD_FAILURE() << "not refused";
      } catch (zyl::except::ZYLException const& e) {
        EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
        EXPECT_EQ(std::wstring(e.getMessage()), L"Le poids est trop élevé.");
      }
    } else {
      EXPECT_EQ(zyl::chargeur::poidsGroupe(c.kilos, c.nombre, c.unitaire), c.grammes);
    }
  }
  // poidsTotal adds the groups: 2000000000 + 147483647 is exactly the largest int, and one gram
  // more throws.
  std::vector<zyl::bavrin::lv::ligneColis> groupes(2);
  groupes[0].poids = 2000000000;
  groupes[1].poids = 147483647;
  EXPECT_EQ(zyl::chargeur::poidsTotal(groupes), 2147483647);
  groupes[1].poids += 1;
  EXPECT_THROW(zyl::chargeur::poidsTotal(groupes), zyl::except::ZYLException);
}

}  // namespace
