// The consignee form over the test database: both modes, the company or
// person switch, the checks of the consignee, the rows written, and the
// address list of a stored consignee through the address form.
#include <tuple>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "hurnet/radiogroup.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/ihm/Listes.h"

namespace {

// Fixture for the consignee form: each test opens a TFTiers over the test database and checks what
// it shows, what its checks refuse and which rows its validation writes.
class FenTiersTest : public zyl::test::AvecFichesChargeur<FenTiersTest> {
 protected:
  // The base setup runs first, then the two city entries typed by several tests are written.
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON"});
  }

  // Opens the form as a local modal child of parent_ and counts each call of its validation
  // callback in valides. Traite runs pending events so visibility, captions and field values are
  // settled before the caller asserts. On a stored consignee the given reference is not shown; the
  // stored one is.
  TFTiers* ouvre(boost::shared_ptr<zyl::bavrin::destinataire> const& d, std::wstring const& reference = L"") {
    auto* f = new TFTiers(d, reference);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([this](vcl::TObject*) { ++valides; }));
    vcl::test::Traite();
    return f;
  }
  // A fresh consignee on the test connection, so the form opens in its new mode with the type
  // switch and the single address panel.
  boost::shared_ptr<zyl::bavrin::destinataire> nouveau() {
    return boost::make_shared<zyl::bavrin::destinataire>(sgbd_, true);
  }
  // A consignee of the demo sender's book, as the address book lists it.
  boost::shared_ptr<zyl::bavrin::destinataire> carnet(std::wstring const& reference) {
    // Lists every consignee with empty filters and returns the first whose reference matches.
    for (auto const& d : zyl::bavrin::destinataire::Liste(sgbd_, {}, L"", L"", L"")) {
      if (d->get(L"reference").Chaine() == reference) return d;
    }
    // A miss is a non-fatal failure; the null pointer returned then makes the test fail on its
    // first use.
    ADD_FAILURE() << "no consignee " << zyl::toUtf8(reference);
    return {};
  }
  // The rows of a consignee, one text: party | address | person or company
  // (empty columns of the missing row left out).
  static std::string lignes(std::string const& reference) {
    // concat_ws skips NULL arguments, so the columns of the missing company or person row vanish,
    // while empty strings still leave an empty field. The fourth field prints t when the contact
    // belongs to the demo sender. The two last fields tell which of the company and person rows is
    // absent: "false|true" is a company. Inner joins mean a consignee without an address yields no
    // row.
    return valeur(
        "SELECT concat_ws('|', t.reference, t.telfixe, t.mail, c.idexpediteur = (SELECT idtiers FROM expediteur "
        "WHERE login = 'demo'), a.libelle, a.ligne1, a.ligne4, a.codepostal, a.ville, a.pays, "
        "e.statut, e.raisonsociale, p.civilite, p.nom, p.prenom, (e.idcontact IS NULL)::text, "
        "(p.idcontact IS NULL)::text) "
        "FROM tiers t JOIN contact c ON c.idtiers = t.id JOIN adresse a ON a.idtiers = t.id "
        "LEFT JOIN entreprise e ON e.idcontact = t.id LEFT JOIN particulier p ON p.idcontact = t.id "
        "WHERE t.reference = '" + reference + "'");
  }
  // Copies the list box's lines in display order, for whole-list comparisons.
  static std::vector<std::wstring> items(SListBox const* l) {
    std::vector<std::wstring> v;
    for (int i = 0; i < l->GetItems()->Count(); ++i) v.push_back(l->GetItems()->Strings(i));
    return v;
  }

  // Number of successful validations; failed checks and Annuler leave it unchanged.
  int valides = 0;
};

TEST_F(FenTiersTest, NouvelleEntrepriseAvecSaPremiereAdresse) {
  TFTiers* f = ouvre(nouveau(), L"ABC");
  EXPECT_EQ(f->Titre->Caption(), L"Édition d'un nouveau destinataire");
  EXPECT_EQ(f->reference->Text(), L"ABC");
  EXPECT_TRUE(f->typeDestinataire->Visible());
  EXPECT_EQ(f->typeDestinataire->ItemIndex(), 0);
  EXPECT_TRUE(f->Entreprise->Visible());
  EXPECT_FALSE(f->Particulier->Visible());
  EXPECT_TRUE(f->pnlAdresse->Visible());
  EXPECT_FALSE(f->pnlAdresses->Visible());
  // A new consignee starts with the label Défaut and the country fr, so only the required fields
  // left are filled below.
  EXPECT_EQ(f->libelle->Text(), L"Défaut");
  EXPECT_EQ(f->pays->Text(), L"fr");
  EXPECT_FALSE(f->pnlTag->Visible());

  f->raisonsociale->SetText(L"Les Bois d'Hiver");
  f->statut->SetText(L"SAS");
  f->siren->SetText(L"123456789");
  f->telFixe->SetText(L"01 23 45 67 89");
  f->email->SetText(L"contact@bois.example");
  f->ligne1->SetText(L"3 place de la Bourse");
  f->ville->SetText(L"75001 PARIS");
  // Typed, then hidden: never stored for a company.
  f->nom->SetText(L"CACHE");
  // Screenshot of the filled form.
  png(f, "chargeur_tiers_nouveau.png");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  EXPECT_EQ(lignes("ABC"),
            "ABC|01 23 45 67 89|contact@bois.example|t|Défaut|3 place de la Bourse||75001|PARIS|fr|SAS|"
            "Les Bois d'Hiver|false|true");
}

// The address's tag and the person's title took 65,535 characters for
// columns of 50 and 10: a longer one, pasted, made the save fail with the
// server's raw text. Each holds its column's width, and is stored so.
TEST_F(FenTiersTest, LeTagEtLaCiviliteTiennentDansLeursColonnes) {
  execute("UPDATE expediteur SET tagadresse = true WHERE login = 'demo'");
  // The tag is longer than 50 characters and the title has 12, so pasting both must cut them.
  std::wstring const tag = L"Livraison par la porte de service, sonner au 3e étage, code 1234";
  std::wstring const civilite = L"Mademoiselle";
  TFTiers* f = ouvre(nouveau(), L"TAG60");
  ASSERT_TRUE(f->pnlTag->Visible());
  f->typeDestinataire->SetItemIndex(1);
  // The handler is called directly after setting the index, as in the person test, so the person
  // fields show.
  f->typeDestinataireSelChange(f->typeDestinataire);
  f->nom->SetText(L"Martin");
  f->ligne1->SetText(L"3 place de la Bourse");
  f->ville->SetText(L"75001 PARIS");
  // Each field is focused and filled by a paste. Its text must be the first largeur characters, so
  // "Mademoiselle" becomes "Mademoisel".
  for (auto [champ, texte, largeur] : {std::tuple<SCustomEdit*, std::wstring, std::size_t>{f->tag, tag, 50},
                                       {f->civilite, civilite, 10}}) {
    focus(champ);
    colle(texte);
    EXPECT_EQ(champ->Text(), texte.substr(0, largeur)) << zyl::toUtf8(champ->Name());
  }
  clique(f->Valider);
  // On a failed save the message box's text is printed beside the count.
  EXPECT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valeur("SELECT concat_ws('|', a.tag, p.civilite) FROM adresse a JOIN tiers t ON t.id = a.idtiers "
                   "JOIN particulier p ON p.idcontact = t.id WHERE t.reference = 'TAG60'"),
            zyl::toUtf8(tag.substr(0, 50) + L"|" + civilite.substr(0, 10)));
  // Restores the option and deletes the consignee, so other tests see the default sender and no
  // extra row.
  execute("UPDATE expediteur SET tagadresse = false WHERE login = 'demo'; DELETE FROM tiers WHERE reference = 'TAG60'");
}

// The city field read as the postcode, then the whole city: its second
// word alone was kept, "17000 LA ROCHELLE" stored as LA and a foreign town
// "9100 SINT NIKLAAS" as SINT. Blanks and hyphens around the name are none
// of it. The text is put in the field as a program puts it (the address
// service's street, a city copied), past the key filter.
TEST_F(FenTiersTest, LaVilleEstToutCeQuiSuitLeCodePostal) {
  struct {
    wchar_t const* pays;
    wchar_t const* ville;
    char const* enregistree;
  } const cas[] = {
      {L"fr", L"17000 LA ROCHELLE", "17000|LA ROCHELLE"},
      {L"be", L"9100 SINT NIKLAAS", "9100|SINT NIKLAAS"},
      {L"fr", L"  75001   PARIS   CEDEX ", "75001|PARIS CEDEX"},
      {L"fr", L"75001 PARIS-", "75001|PARIS"},
      {L"fr", L"- 75001 -PARIS", "75001|PARIS"},
      {L"fr", L"75001 SAINT-DENIS", "75001|SAINT-DENIS"},  // a hyphen inside the name stays
  };
  // A counter gives each case its own reference, LV1 to LV6, so the rows do not collide.
  int n = 0;
  for (auto const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.ville));
    std::string const reference = "LV" + std::to_string(++n);
    TFTiers* f = ouvre(nouveau(), zyl::toUtf16(reference));
    f->raisonsociale->SetText(L"Ville lue");
    f->ligne1->SetText(L"1 RUE DU PORT");
    // Country before city, since a change of country empties the city.
    f->pays->SetText(c.pays);
    f->ville->SetText(c.ville);
    clique(f->Valider);
    // Each line reads back postcode and city. "  75001   PARIS   CEDEX " becomes 75001 and "PARIS
    // CEDEX": outer blanks are dropped and the inner run becomes one blank.
    EXPECT_EQ(valeur("SELECT concat_ws('|', a.codepostal, a.ville) FROM tiers t JOIN adresse a ON a.idtiers = t.id "
                     "WHERE t.reference = '" + reference + "'"),
              c.enregistree);
  }
  // All six cases validated, so the callback ran once each.
  EXPECT_EQ(valides, n);
}

TEST_F(FenTiersTest, NouveauParticulier) {
  TFTiers* f = ouvre(nouveau());
  // No reference passed, so the field starts empty and is typed below.
  EXPECT_EQ(f->reference->Text(), L"");
  f->typeDestinataire->SetItemIndex(1);
  f->typeDestinataireSelChange(f->typeDestinataire);
  EXPECT_FALSE(f->Entreprise->Visible());
  EXPECT_TRUE(f->Particulier->Visible());
  f->reference->SetText(L"P1");
  f->civilite->SetText(L"Mme");
  f->nom->SetText(L"MARTIN");
  f->prenom->SetText(L"Léa");
  // Typed in the hidden company field; the result ends in "true|false", so no company row is
  // written.
  f->raisonsociale->SetText(L"CACHEE");
  f->ligne1->SetText(L"5 RUE DU PORT");
  f->ville->SetText(L"  69002   LYON   CEDEX");
  png(f, "chargeur_tiers_particulier.png");
  // Validation is triggered through the handler, then pending events are run before the count is
  // read.
  f->ValiderClick(f->Valider);
  vcl::test::Traite();
  EXPECT_EQ(valides, 1);
  // The city is every word after the postcode, runs of blanks made one.
  EXPECT_EQ(lignes("P1"), "P1||t|Défaut|5 RUE DU PORT||69002|LYON CEDEX|fr|Mme|MARTIN|Léa|true|false");
}

TEST_F(FenTiersTest, ChaqueRegleDuDestinataireSAffiche) {
  TFTiers* f = ouvre(nouveau());
  std::string const avant = valeur("SELECT count(*) FROM tiers");
  struct {
    int type;
    wchar_t const* reference;
    wchar_t const* nom;  // raison sociale or name
    wchar_t const* libelle;
    wchar_t const* ligne1;
    wchar_t const* ville;
    wchar_t const* pays;
    wchar_t const* message;
  } const cas[] = {
      {0, L"", L"X", L"D", L"1 RUE A", L"75001 PARIS", L"fr", L"La référence est obligatoire"},
      {0, L"R", L"", L"D", L"1 RUE A", L"75001 PARIS", L"fr", L"La raisonsociale est obligatoire"},
      {1, L"R", L"", L"D", L"1 RUE A", L"75001 PARIS", L"fr", L"Le nom est obligatoire"},
      {0, L"R", L"X", L"", L"1 RUE A", L"75001 PARIS", L"fr", L"Le libellé de l'adresse est obligatoire"},
      {0, L"R", L"X", L"D", L"", L"75001 PARIS", L"fr", L"La première ligne de l'adresse est obligatoire"},
      {0, L"R", L"X", L"D", L"1 RUE A", L"", L"fr", L"Le code postal est obligatoire"},
      {0, L"R", L"X", L"D", L"1 RUE A", L"PARIS", L"fr", L"la ville est obligatoire"},
      {0, L"R", L"X", L"D", L"1 RUE A", L"75001 PARIS", L"", L"Le pays est obligatoire"},
  };
  for (auto const& c : cas) {
    // One form serves all cases; the name goes to the company or person field by type, and the
    // other field keeps what an earlier case typed.
    f->typeDestinataire->SetItemIndex(c.type);
    f->reference->SetText(c.reference);
    (c.type == 0 ? f->raisonsociale : f->nom)->SetText(c.nom);
    f->libelle->SetText(c.libelle);
    // The country first: its change empties the city.
    f->pays->SetText(c.pays);
    f->ligne1->SetText(c.ligne1);
    f->ville->SetText(c.ville);
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    // fermeMessage closes the box and returns its title and text; every case must show a box
    // titled Exception with its own text.
    EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Exception"), std::wstring(c.message)));
  }
  EXPECT_EQ(valides, 0);
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers"), avant);
  // Cancelling after the refusals still calls no callback.
  clique(f->Annuler);
  EXPECT_EQ(valides, 0);
}

TEST_F(FenTiersTest, ModificationDUnParticulierEtDeSesAdresses) {
  auto const d = carnet(L"DEST001");
  TFTiers* f = ouvre(d, L"AUTRE");
  EXPECT_EQ(f->Titre->Caption(), L"essai - Édition du destinataire " + d->get(L"nomcomplet").Chaine());
  // The type of a stored consignee cannot be switched, and its addresses show as a list instead of
  // the single address panel.
  EXPECT_FALSE(f->typeDestinataire->Visible());
  EXPECT_TRUE(f->Particulier->Visible());
  EXPECT_FALSE(f->Entreprise->Visible());
  EXPECT_EQ(f->reference->Text(), L"DEST001") << "the stored reference wins";
  EXPECT_EQ(f->nom->Text(), L"DUPONT");
  EXPECT_EQ(f->ville->Text(), L"69002 LYON");
  EXPECT_FALSE(f->pnlAdresse->Visible());
  EXPECT_TRUE(f->pnlAdresses->Visible());
  EXPECT_EQ(items(f->Adresses), std::vector<std::wstring>{L"Domicile"});
  // Modifier stays disabled until a line is selected.
  EXPECT_FALSE(f->Modifier->Enabled());
  png(f, "chargeur_tiers_edition.png");

  // A second address through the address form; the list is read again.
  clique(f->Ajouter);
  // Derniere returns the last opened form of the type; the consignee form stays disabled until the
  // address form closes.
  auto* a = vcl::test::Derniere<TFAdresse>();
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(f->Enabled());
  a->Libelle->SetText(L"Bureau");
  a->Ligne1->SetText(L"8 RUE DE LA REPUBLIQUE");
  a->Ville->SetText(L"69002 LYON");
  clique(a->Valider);
  EXPECT_TRUE(f->Enabled());
  EXPECT_EQ(items(f->Adresses), (std::vector<std::wstring>{L"Domicile", L"Bureau"}));

  // Changing one: the address form on the very object of the line.
  f->Adresses->SetItemIndex(1);
  // The selection handler is called by hand so Modifier is enabled.
  f->AdressesSelChange(f->Adresses);
  EXPECT_TRUE(f->Modifier->Enabled());
  clique(f->Modifier);
  a = vcl::test::Derniere<TFAdresse>();
  ASSERT_NE(a, nullptr);
  // The address form works on the object held by the list's second line, not on a copy, so its
  // change reaches that line.
  EXPECT_EQ(static_cast<zyl::metier::Objet*>(a->Adresse().get()), zyl::ObjetDe(f->Adresses->GetItems(), 1).get());
  a->Ligne2->SetText(L"2e étage");
  clique(a->Valider);
  // The address is written when its own form validates, before the consignee's validation.
  EXPECT_EQ(valeur("SELECT ligne2 FROM adresse WHERE libelle = 'Bureau'"), "2e étage");

  // Deleting it, after the question.
  f->Adresses->SetItemIndex(1);
  f->AdressesSelChange(f->Adresses);
  clique(f->Supprimer);
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Demande de confirmation");
  EXPECT_EQ(q->LblMessage->Caption(), L"Vous allez supprimer l'adresse Bureau.\nÊtes-vous sûr ?");
  clique(q->Oui);
  EXPECT_EQ(items(f->Adresses), std::vector<std::wstring>{L"Domicile"});
  EXPECT_FALSE(f->Supprimer->Enabled());
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Bureau'"), "0");

  // The consignee itself only at validation.
  f->telFixe->SetText(L"0478000099");
  f->prenom->SetText(L"Jean-Paul");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  // Domicile and its fields are unchanged; only the phone and first name differ from the stored
  // consignee.
  EXPECT_EQ(lignes("DEST001"),
            "DEST001|0478000099|jean.dupont@example.org|t|Domicile|4 RUE VICTOR HUGO||69002|LYON|fr|M.|DUPONT|"
            "Jean-Paul|true|false");
  // The object passed to the form is updated as well as the database.
  EXPECT_EQ(d->get(L"prenom").Chaine(), L"Jean-Paul");
}

TEST_F(FenTiersTest, AnnulerNEcritRienMaisGardeLesAdressesSupprimees) {
  auto const d = carnet(L"DEST002");
  TFTiers* f = ouvre(d);
  EXPECT_TRUE(f->Entreprise->Visible());
  EXPECT_EQ(f->raisonsociale->Text(), L"L'Atelier du Meuble");
  f->raisonsociale->SetText(L"Changé");
  f->Adresses->SetItemIndex(0);
  f->AdressesSelChange(f->Adresses);
  clique(f->Supprimer);
  clique(vcl::test::Derniere<TFQuestion>()->Oui);
  // Cancel after a company name change and a confirmed address deletion.
  clique(f->Annuler);
  EXPECT_EQ(valides, 0);
  // The name change is not written.
  EXPECT_EQ(valeur("SELECT raisonsociale FROM entreprise e JOIN tiers t ON t.id = e.idcontact "
                   "WHERE t.reference = 'DEST002'"),
            "L'Atelier du Meuble");
  // The deleted address stays deleted, since its deletion was written at confirmation.
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse a JOIN tiers t ON t.id = a.idtiers WHERE t.reference = 'DEST002'"),
            "0");
  // The in-memory consignee keeps its old name too.
  EXPECT_EQ(d->get(L"raisonsociale").Chaine(), L"L'Atelier du Meuble");
}

TEST_F(FenTiersTest, AncienneCommuneAvecLeService) {
  // Turns on the utiliseBAN rule for this test.
  regle(L"", L"utiliseBAN", L"1");
  TFTiers* f = ouvre(nouveau(), L"BAN1");
  f->raisonsociale->SetText(L"Lilas SA");
  f->ligne1->SetText(L"RUE DES LILAS (VIEUX BOURG)");
  f->ligne4->SetText(L"X");
  f->ville->SetText(L"75001 PARIS");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  EXPECT_EQ(valeur("SELECT a.ligne1 || '|' || a.ligne4 FROM adresse a JOIN tiers t ON t.id = a.idtiers "
                   "WHERE t.reference = 'BAN1'"),
            "RUE DES LILAS|VIEUX BOURG");

  // A stored one shows line 4 in brackets again.
  f = ouvre(carnet(L"BAN1"));
  EXPECT_EQ(f->ligne1->Text(), L"RUE DES LILAS (VIEUX BOURG)");
  // Closed without validation, so the stored address is not written again.
  clique(f->Annuler);
}

}  // namespace
