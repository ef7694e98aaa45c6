// The sender's profile over the test database: its contact data written by
// Valider exactly as typed, its addresses (the default one first and never
// deleted from here, the default changed at once) and its proposal lists.
#include <functional>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/listbox.h"
#include "vcl/system/Strings.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenProfil.h"
#include "zyl/ihm/FenDlgPropositionsIHM.h"

namespace {

// Fixture for the profile window tests; besides the base fixture it only keeps a count of how
// often the window's validation callback fires, which tells each test whether Valider closed the
// profile.
class FenProfilTest : public zyl::test::AvecFichesChargeur<FenProfilTest> {
 protected:
  // The base setup runs first, then "69007 LYON" is written as a town, the same text the new
  // address in AdressesEtAdresseParDefaut puts in its Ville field.
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    zyl::test::ecritVilles({"69007 LYON"});
  }
  // Opens a new profile modally over parent_ with a callback that increments valides, then
  // processes pending events so the fields are filled before the test reads them.
  TFProfil* ouvre() {
    auto* f = new TFProfil();
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([this](vcl::TObject*) { ++valides; }));
    vcl::test::Traite();
    return f;
  }
  // Copies the list box lines in display order, so a whole list can be checked with a single
  // EXPECT_EQ.
  static std::vector<std::wstring> items(SListBox const* l) {
    std::vector<std::wstring> v;
    for (int i = 0; i < l->GetItems()->Count(); ++i) v.push_back(l->GetItems()->Strings(i));
    return v;
  }
  // Joins the labels of the table's rows that belong to sender "demo", sorted and comma-separated,
  // so rows Bois and Verre give "Bois,Verre"; coalesce makes an empty set give an empty string
  // instead of NULL. The table name is pasted into the SQL, and callers here pass only fixed
  // names.
  static std::string libelles(std::string const& table) {
    return valeur("SELECT coalesce(string_agg(libelle, ',' ORDER BY libelle), '') FROM " + table +
                  " WHERE idexpediteur = (SELECT idtiers FROM expediteur WHERE login = 'demo')");
  }

  // Stays 0 while the profile is open; only the callback given in ouvre changes it.
  int valides = 0;
};

TEST_F(FenProfilTest, CoordonneesEcritesTellesQueSaisies) {
  TFProfil* f = ouvre();
  EXPECT_EQ(f->Titre->Caption(), L"Profil");
  EXPECT_EQ(f->NomComplet->Text(), L"Démo Expéditions");
  EXPECT_EQ(f->TelFixe->Text(), L"0472000001");
  EXPECT_EQ(f->TelPort->Text(), L"0600000001");
  EXPECT_EQ(f->Mail->Text(), L"contact@demo-expeditions.example");
  EXPECT_FALSE(f->TagAdresse->Checked());
  // Saves a picture of the window as loaded, before any edit.
  png(f, "chargeur_profil.png");

  // An empty name must be refused with a message, and the callback must not run.
  f->NomComplet->SetText(L"");
  clique(f->Valider);
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Exception"), std::wstring(L"Le nom est obligatoire")));
  EXPECT_EQ(valides, 0);

  f->NomComplet->SetText(L"Démo d'Est");
  f->TelFixe->SetText(L"04 72 00 00 09");
  f->Fax->SetText(L"pas un numéro");
  f->TelPort->SetText(L"");
  // TagAdresse starts unchecked, so one click checks it; the query below reads it back as 't'.
  clique(f->TagAdresse);
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  // concat_ws skips NULLs but keeps empty strings, so the "||" after the fax shows the mobile was
  // stored as an empty string.
  EXPECT_EQ(valeur("SELECT concat_ws('|', e.nomcomplet, t.telfixe, t.fax, t.telport, t.mail, e.tagadresse) "
                   "FROM expediteur e JOIN tiers t ON t.id = e.idtiers WHERE e.login = 'demo'"),
            "Démo d'Est|04 72 00 00 09|pas un numéro||contact@demo-expeditions.example|t");
  // Puts the name and flag back for the tests that follow on the same row.
  execute("UPDATE expediteur SET tagadresse = false, nomcomplet = 'Démo Expéditions' WHERE login = 'demo'");
}

// The contact data took 65,535 characters for columns of 20 to 128: a
// longer text, typed or pasted, made Valider fail with the server's raw
// text ("value too long for type character varying(20)"). Each field holds
// its column's width, and is stored so.
TEST_F(FenProfilTest, ChaqueCoordonneeTientDansSaColonne) {
  TFProfil* f = ouvre();
  std::wstring const adresse = L"service.expeditions.rhone-alpes@";
  struct {
    SEdit* champ;
    std::wstring texte;
    std::size_t largeur;
  } const champs[] = {
      {f->NomComplet, L"Démo Expéditions, transports et logistique du Rhône et de l'Isère", 50},
      {f->TelFixe, L"04 72 00 00 09 poste 1234", 20},
      {f->TelPort, L"+33 (0)6 00 00 00 09 le matin", 20},
      {f->Fax, L"04 72 00 00 10 (service expéditions)", 20},
      {f->Mail, adresse + std::wstring(120 - adresse.size(), L'x') + L".demo-expeditions.example", 128},
  };
  for (auto const& c : champs) {
    // Each field is tried both typed key by key and pasted, because each path must stop at the
    // width; Ctrl+A first selects the previous text so the new one replaces it.
    for (bool const collee : {false, true}) {
      SCOPED_TRACE(zyl::toUtf8(c.champ->Name()) + (collee ? " collé" : " tapé"));
      focus(c.champ);
      vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
      if (collee) {
        colle(c.texte);
      } else {
        vcl::test::Tape(c.texte);
      }
      // For the mail, the 32-character prefix is padded with 88 x to 120, then 25 more characters
      // follow (145 in all); the first 128 keep the prefix, the x and ".demo-e".
      EXPECT_EQ(c.champ->Text(), c.texte.substr(0, c.largeur));
    }
  }
  clique(f->Valider);
  // The message is printed only on failure, to show why Valider refused.
  EXPECT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  std::wstring attendu;
  // The expected row follows the order of champs, which matches the query's column order, with
  // telport before fax.
  for (auto const& c : champs) attendu += (attendu.empty() ? L"" : L"|") + c.texte.substr(0, c.largeur);
  EXPECT_EQ(valeur("SELECT concat_ws('|', e.nomcomplet, t.telfixe, t.telport, t.fax, t.mail) "
                   "FROM expediteur e JOIN tiers t ON t.id = e.idtiers WHERE e.login = 'demo'"),
            zyl::toUtf8(attendu));
  // Restores all five values changed above.
  execute("UPDATE expediteur SET nomcomplet = 'Démo Expéditions' WHERE login = 'demo';"
          "UPDATE tiers SET telfixe = '0472000001', telport = '0600000001', fax = '', "
          "mail = 'contact@demo-expeditions.example' WHERE id = (SELECT idtiers FROM expediteur WHERE login = 'demo')");
}

TEST_F(FenProfilTest, AdressesEtAdresseParDefaut) {
  // Siège is made the default so the list opens with it first, marked "(par défaut)".
  execute("UPDATE expediteur SET idadressedefaut = (SELECT id FROM adresse WHERE libelle = 'Siège') "
          "WHERE login = 'demo'");
  TFProfil* f = ouvre();
  EXPECT_EQ(items(f->Adresses), (std::vector<std::wstring>{L"Siège (par défaut)", L"Entrepôt"}));
  f->Adresses->SetItemIndex(0);
  // The handler is called directly after each SetItemIndex so that Supprimer follows the
  // selection.
  f->AdressesSelChange(f->Adresses);
  EXPECT_FALSE(f->Supprimer->Enabled()) << "the default address is kept";
  f->Adresses->SetItemIndex(1);
  f->AdressesSelChange(f->Adresses);
  EXPECT_TRUE(f->Supprimer->Enabled());

  // Defaut acts on the selected line, Entrepôt, and the database reflects the change before any
  // Valider.
  clique(f->Defaut);
  EXPECT_EQ(items(f->Adresses), (std::vector<std::wstring>{L"Entrepôt (par défaut)", L"Siège"}));
  EXPECT_EQ(valeur("SELECT a.libelle FROM expediteur e JOIN adresse a ON a.id = e.idadressedefaut "
                   "WHERE e.login = 'demo'"),
            "Entrepôt");
  EXPECT_FALSE(f->Supprimer->Enabled()) << "no line is current after the refill";

  clique(f->Ajouter);
  // Ajouter opens an address window, fetched as the latest TFAdresse; ASSERT stops the test if
  // none was opened.
  auto* a = vcl::test::Derniere<TFAdresse>();
  ASSERT_NE(a, nullptr);
  a->Libelle->SetText(L"Quai 3");
  a->Ligne1->SetText(L"5 RUE DU QUAI");
  a->Ville->SetText(L"69007 LYON");
  clique(a->Valider);
  // After the default, the test expects the other lines in label order, so Quai 3 falls before
  // Siège.
  EXPECT_EQ(items(f->Adresses), (std::vector<std::wstring>{L"Entrepôt (par défaut)", L"Quai 3", L"Siège"}));

  // Index 1 is now Quai 3.
  f->Adresses->SetItemIndex(1);
  f->AdressesSelChange(f->Adresses);
  clique(f->Supprimer);
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->LblMessage->Caption(), L"Vous allez supprimer l'adresse Quai 3.\nÊtes-vous sûr ?");
  clique(q->Oui);
  EXPECT_EQ(items(f->Adresses), (std::vector<std::wstring>{L"Entrepôt (par défaut)", L"Siège"}));
  // Annuler keeps what was written at once.
  clique(f->Annuler);
  EXPECT_EQ(valides, 0);
  // The deletion and the new default both stay after Annuler.
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Quai 3'"), "0");
  EXPECT_EQ(valeur("SELECT a.libelle FROM expediteur e JOIN adresse a ON a.id = e.idadressedefaut "
                   "WHERE e.login = 'demo'"),
            "Entrepôt");
}

// The profile's Valider, its choice of the default address and its
// deletion of an address while another workstation, cut off in the middle
// of its own change, holds the sender or the address: each waits at most
// the bound "zyl.attente_verrous" sets, then the clerk reads who holds
// them, with nothing changed and the profile open as it was; once free,
// the same click goes through at once. Before, each waited on the
// window's thread, without a word, for as long as the other session held
// them (here until the watch ends it).
TEST_F(FenProfilTest, ChaqueEcritureAttendUnTempsBorneCeQuUnAutrePosteRetient) {
  // A plain SET holds for the rest of this session, so every write below waits at most 300 ms on a
  // lock.
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  // Siège becomes the default and a 'Quai' address is added, giving the deletion case a line to
  // remove.
  execute("UPDATE expediteur SET idadressedefaut = (SELECT id FROM adresse WHERE libelle = 'Siège') "
          "WHERE login = 'demo';"
          "INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, pays) SELECT idtiers, 'Quai', "
          "'5 RUE DU QUAI', '69007', 'LYON', 'fr' FROM expediteur WHERE login = 'demo'");
  // Reads name, default label and number of 'Quai' rows, e.g. "Démo Expéditions|Siège|1" at the
  // start.
  auto const etat = [] {
    return valeur("SELECT e.nomcomplet || '|' || a.libelle || '|' || (SELECT count(*) FROM adresse WHERE "
                  "libelle = 'Quai') FROM expediteur e JOIN adresse a ON a.id = e.idadressedefaut WHERE "
                  "e.login = 'demo'");
  };
  ASSERT_EQ(etat(), "Démo Expéditions|Siège|1");
  TFProfil* f = ouvre();
  // Selects the line whose text equals libelle exactly; if none matches, the index is left as it
  // was, and the handler runs anyway.
  auto const choisit = [&](std::wstring const& libelle) {
    std::vector<std::wstring> const lignes = items(f->Adresses);
    for (std::size_t i = 0; i < lignes.size(); ++i) {
      if (lignes[i] == libelle) f->Adresses->SetItemIndex(static_cast<int>(i));
    }
    f->AdressesSelChange(f->Adresses);
  };
  struct {
    char const* cas;
    std::string retenue;
    std::function<void()> clic;
    std::wstring objet, rien;
    std::string apres;
  } const cas[] = {
      {"the deletion of an address", "adresse WHERE libelle = 'Quai'",
       [&] {
         choisit(L"Quai");
         clique(f->Supprimer);
         // ASSERT_NE inside this lambda returns from the lambda only, not from the test.
         auto* q = vcl::test::Derniere<TFQuestion>();
         ASSERT_NE(q, nullptr);
         clique(q->Oui);
       },
       L"des adresses", L"supprimé", "Démo Expéditions|Siège|0"},
      {"the default address", "expediteur WHERE login = 'demo'",
       [&] {
         choisit(L"Entrepôt");
         clique(f->Defaut);
       },
       L"la fiche de l'expéditeur", L"modifié", "Démo Expéditions|Entrepôt|0"},
      {"Valider", "expediteur WHERE login = 'demo'",
       [&] {
         f->NomComplet->SetText(L"Démo d'Est");
         clique(f->Valider);
       },
       L"la fiche de l'expéditeur", L"enregistré", "Démo d'Est|Entrepôt|0"},
  };
  // The cases run in order, each starting from what the one before left: Quai is deleted first,
  // which is why the later expected states end in 0.
  for (auto const& c : cas) {
    SCOPED_TRACE(c.cas);
    std::string const depart = etat();
    // A second connection to the same base plays the other workstation.
    zyl::test::Connexion poste = base().connecte();
    // The row lock from FOR UPDATE lasts until COMMIT; the first case locks the Quai address row,
    // the other two the sender row.
    poste.execute("BEGIN; SELECT 1 FROM " + c.retenue + " FOR UPDATE");
    // rendLaMain is expected to report that the click came back while the lock is still held.
    EXPECT_TRUE(rendLaMain(c.clic)) << "the profile waited for the other session";
    EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Attente dépassée"),
                                             L"Un autre poste retient " + c.objet +
                                                 L" que cette opération attend (son lien avec le serveur est "
                                                 L"peut-être coupé) : rien n'a été " +
                                                 c.rien + L". Réessayez dans quelques minutes."));
    EXPECT_EQ(etat(), depart) << "nothing changed";
    EXPECT_EQ(valides, 0) << "the profile stays open";
    // Only the Valider case checks that the typed name survives the refusal.
    if (std::string(c.cas) == "Valider") {
      EXPECT_EQ(f->NomComplet->Text(), L"Démo d'Est") << "as typed";
    }
    // Once the lock is released, repeating the same click must succeed and give c.apres.
    poste.execute("COMMIT");
    c.clic();
    EXPECT_EQ(etat(), c.apres);
  }
  // Of the three actions, only Valider is expected to fire the callback.
  EXPECT_EQ(valides, 1) << "the last case validated the profile";
  // Restores the name and the Siège default for later tests.
  execute("UPDATE expediteur SET nomcomplet = 'Démo Expéditions', idadressedefaut = (SELECT id FROM adresse WHERE "
          "libelle = 'Siège') WHERE login = 'demo'");
}

TEST_F(FenProfilTest, ListesDePropositionsParExpediteur) {
  // A second sender with its own "Bois" goods checks that the lists are kept per sender.
  zyl::test::creeExpediteur(base(), "autre", L"secret");
  execute("INSERT INTO marchandise (idexpediteur, libelle) "
          "SELECT idtiers, 'Bois' FROM expediteur WHERE login = 'autre'");
  std::string const avant = libelles("marchandise");
  TFProfil* f = ouvre();
  clique(f->gestionMarchandises);
  auto* e = vcl::test::Derniere<TFPropositionsIHM>();
  ASSERT_NE(e, nullptr);
  // The profile is disabled while a proposal list is open, and enabled again once the list is
  // validated and events are processed.
  EXPECT_FALSE(f->Enabled());
  e->validate();
  vcl::test::Traite();
  EXPECT_EQ(libelles("marchandise"), avant) << "an unchanged list writes nothing";
  EXPECT_TRUE(f->Enabled());

  std::string const operateurs = valeur(
      "SELECT count(*) FROM operateur WHERE idexpediteur = (SELECT idtiers FROM expediteur WHERE login = 'demo')");
  clique(f->gestionOperateurs);
  e = vcl::test::Derniere<TFPropositionsIHM>();
  ASSERT_NE(e, nullptr);
  // Two operators are added through the handler called directly, each after setting the label
  // text.
  e->libelle->SetText(L"Élodie");
  e->ajouterClick(e);
  e->libelle->SetText(L"Marc");
  e->ajouterClick(e);
  e->validate();
  vcl::test::Traite();
  EXPECT_NE(libelles("operateur").find("Marc"), std::string::npos);
  EXPECT_NE(libelles("operateur").find("Élodie"), std::string::npos);
  // The count comes back as text, so the earlier count is converted with stoi and compared with
  // itself plus 2.
  EXPECT_EQ(valeur("SELECT count(*) FROM operateur WHERE idexpediteur = (SELECT idtiers FROM expediteur "
                   "WHERE login = 'demo')"),
            std::to_string(std::stoi(operateurs) + 2));
  // The other sender's Bois row must still be there, alone.
  EXPECT_EQ(valeur("SELECT count(*) FROM marchandise WHERE libelle = 'Bois'"), "1") << "another sender's list";
  // Closes the profile without validating it.
  f->cancel();
}

}  // namespace
