// The address entry form over the test database: the city and street
// proposals of the city file and of the address service, the key filter of
// the city, the checks, and what reaches the database and the opener's
// object.
#include <boost/make_shared.hpp>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/ihm/Listes.h"

namespace {

using zyl::test::ServiceAdresses;

class FenAdresseTest : public zyl::test::AvecFichesChargeur<FenAdresseTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    zyl::test::ecritVilles({"75001 PARIS", "75002 PARIS", "69002 LYON", "69007 LYON", "42000 ST-ETIENNE"});
  }

  // The form over the parent, on a new address of the demo sender or on a
  // stored one; `valides` counts the opener's callbacks.
  TFAdresse* ouvre(boost::shared_ptr<zyl::bavrin::adresse> const& a) {
    auto* f = new TFAdresse(a);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([this](vcl::TObject*) { ++valides; }));
    vcl::test::Traite();
    return f;
  }
  boost::shared_ptr<zyl::bavrin::adresse> nouvelle() {
    auto a = boost::make_shared<zyl::bavrin::adresse>(sgbd_, true);
    a->set(L"idtiers", zyl::Variant(static_cast<long long>(demo())));
    return a;
  }
  // The demo sender's stored address of that label, as the profile lists it.
  boost::shared_ptr<zyl::bavrin::adresse> stockee(std::wstring const& libelle) {
    for (auto const& o : zyl::bavrin::adresse::Liste(sgbd_, demo())) {
      if (o->get(L"libelle").Chaine() == libelle) return boost::dynamic_pointer_cast<zyl::bavrin::adresse>(o);
    }
    ADD_FAILURE() << "no address " << zyl::toUtf8(libelle);
    return {};
  }
  static std::vector<std::wstring> items(SComboBox const* c) {
    std::vector<std::wstring> v;
    for (int i = 0; i < c->GetItems()->Count(); ++i) v.push_back(c->GetItems()->Strings(i));
    return v;
  }

  int valides = 0;
};

TEST_F(FenAdresseTest, UneNouvelleAdresseEstInsereeAvecSaLigneNormalisee) {
  auto const a = nouvelle();
  TFAdresse* f = ouvre(a);
  EXPECT_EQ(f->Titre->Caption(), L"Édition d'une nouvelle adresse");
  EXPECT_EQ(f->Libelle->Text(), L"Défaut");
  EXPECT_EQ(f->Pays->Text(), L"fr");
  EXPECT_EQ(items(f->Pays), std::vector<std::wstring>{L"fr"});
  EXPECT_FALSE(f->Tag->Visible()) << "the demo sender keeps no tags";
  EXPECT_TRUE(f->Ligne4->Visible());
  EXPECT_FALSE(parent_->Enabled());

  f->Libelle->SetText(L"Dépôt d'Annecy");
  f->Nom->SetText(L"DEMO EST");
  f->Ligne1->SetText(L"12 avenue  du Général Leclerc");
  f->Ligne2->SetText(L"Bâtiment B");
  f->Ville->SetText(L"69007 LYON");
  png(f, "chargeur_adresse.png");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  EXPECT_TRUE(parent_->Enabled());
  EXPECT_EQ(valeur("SELECT libelle || '|' || nom || '|' || ligne1 || '|' || ligne2 || '|' || codepostal || '|' || ville"
                   " || '|' || pays FROM adresse WHERE libelle = 'Dépôt d''Annecy'"),
            "Dépôt d'Annecy|DEMO EST|12 AV DU GENERAL LECLERC|Bâtiment B|69007|LYON|fr");
  EXPECT_EQ(a->get(L"ville").Chaine(), L"LYON");
  EXPECT_EQ(a->get(L"ligne1").Chaine(), L"12 avenue  du Général Leclerc") << "the opener holds what was typed";
}

TEST_F(FenAdresseTest, LaVilleNeGardeQueLettresChiffresTraitsEtLeBlancApresLeCodePostal) {
  TFAdresse* f = ouvre(nouvelle());
  // A country without city file: no proposal completes what is typed.
  f->Pays->SetText(L"be");
  struct {
    wchar_t const* tape;
    wchar_t const* attendu;
  } const cas[] = {
      {L"75001 ", L"75001 "}, {L"st ", L"ST-"}, {L"a.-,b", L"A-B"},
      {L"7500 1", L"7500-1"}, {L"lyon2e", L"LYON2E"}, {L"saint etienne", L"SAINT-ETIENNE"},
      // A hyphen typed in the name stays one (SAINTETIENNE went to SAINTES);
      // after a whole postcode, where a blank stays a blank, it is dropped.
      {L"saint-etienne", L"SAINT-ETIENNE"}, {L"75001-", L"75001"},
  };
  for (auto const& c : cas) {
    f->Ville->Clear();
    focus(f->Ville);
    vcl::test::Tape(c.tape);
    vcl::test::Traite();
    EXPECT_EQ(f->Ville->Text(), c.attendu) << zyl::toUtf8(c.tape);
  }
  EXPECT_TRUE(journal.contient(L"DEBUG TFAdresse::VilleKeyPress"));
  // A letter with an accent or a cedilla is its plain capital, other
  // letters stay as typed; Enter inserts nothing.
  for (auto [tape, garde] : {std::pair{L'é', L'E'}, std::pair{L'Ç', L'C'}, std::pair{L'Ø', L'Ø'},
                             std::pair{wchar_t(13), wchar_t(0)}}) {
    wchar_t c = tape;
    f->VilleKeyPress(f->Ville, c);
    EXPECT_EQ(c, garde);
  }
  f->cancel();
}

TEST_F(FenAdresseTest, PropositionsDuFichierDesVilles) {
  TFAdresse* f = ouvre(nouvelle());
  struct {
    wchar_t const* texte;
    std::vector<std::wstring> attendu;
  } const cas[] = {
      {L"75001", {L"75001 PARIS"}},
      {L"7500", {L"75001 PARIS"}},  // completed to the proposal 75001 PARIS, an entry
      {L"LYON", {L"69002 LYON", L"69007 LYON"}},
      {L"69007 LYON", {L"69002 LYON", L"69007 LYON"}},  // an entry as it stands: no search
      {L"PAR", {}},                                     // under four characters: no search, none
      {L"LYON", {L"69002 LYON", L"69007 LYON"}},
      {L"69", {L"69002 LYON", L"69007 LYON"}},  // completed to 69002 LYON
      {L"PARIS", {L"75001 PARIS", L"75002 PARIS"}},
  };
  for (auto const& c : cas) {
    f->Ville->SetText(c.texte);
    EXPECT_EQ(items(f->Ville), c.attendu) << zyl::toUtf8(c.texte);
  }
  EXPECT_TRUE(f->Ville->DroppedDown());
  // Leaving the city without a choice takes the first proposal, no search.
  f->Ville->SetText(L"LYON");
  ASSERT_EQ(f->Ville->GetItemIndex(), -1);
  f->VilleExit(f->Ville);
  EXPECT_EQ(f->Ville->Text(), L"69002 LYON");
  EXPECT_EQ(items(f->Ville), (std::vector<std::wstring>{L"69002 LYON", L"69007 LYON"}));
  // The second city of the list typed whole stays.
  f->Ville->SetText(L"69007 LYON");
  f->VilleExit(f->Ville);
  EXPECT_EQ(f->Ville->Text(), L"69007 LYON");
  EXPECT_TRUE(service().requetes().empty()) << "the service is off";
  // Line 1 proposes nothing without the service.
  f->Ligne1->SetText(L"12 rue de la paix");
  EXPECT_TRUE(items(f->Ligne1).empty());
  f->cancel();
}

TEST_F(FenAdresseTest, PropositionsDuServiceDAdresses) {
  regle(L"", L"utiliseBAN", L"1");
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Paris", "75001", "75101", 0.9)}));
  service().repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de Rivoli", 0.9)}));
  TFAdresse* f = ouvre(nouvelle());
  EXPECT_FALSE(f->Ligne4->Visible()) << "line 4 is the former municipality, in brackets after line 1";
  f->Ville->SetText(L"pa");
  EXPECT_TRUE(items(f->Ville).empty());
  EXPECT_TRUE(service().requetes().empty()) << "fewer than 3 characters ask nothing";
  f->Ville->SetText(L"par");
  EXPECT_EQ(items(f->Ville), std::vector<std::wstring>{L"75001 PARIS"});
  f->Ville->SetItemIndex(0);
  f->Ville->SetText(L"75001 PARIS");
  f->Ligne1->SetText(L"12 rue de rivoli");
  EXPECT_EQ(items(f->Ligne1), std::vector<std::wstring>{L"12 Rue de Rivoli 75001 Paris"});
  auto const requetes = service().requetes();
  ASSERT_EQ(requetes.size(), 2u);
  EXPECT_EQ(requetes[0], "GET /search/?q=par&type=municipality&limit=10 HTTP/1.1");
  EXPECT_NE(requetes[1].find("type=street&postcode=75001&citycode=75101"), std::string::npos) << requetes[1];
  EXPECT_EQ(requetes[1].find("q=12"), std::string::npos) << "the number is not searched";

  // Choosing the street puts its line and its city in place.
  f->Ligne1->SetItemIndex(0);
  f->Ligne1OnChange(f->Ligne1);
  EXPECT_EQ(f->Ligne1->Text(), L"12 Rue de Rivoli");
  EXPECT_EQ(f->Ville->Text(), L"75001 PARIS");
  f->cancel();
}

TEST_F(FenAdresseTest, AncienneCommuneEntreParenthesesAvecLeService) {
  execute("UPDATE adresse SET ligne1 = '1 RUE X', ligne4 = 'ANCIENNE' WHERE libelle = 'Entrepôt'");
  regle(L"", L"utiliseBAN", L"1");
  auto const a = stockee(L"Entrepôt");
  TFAdresse* f = ouvre(a);
  EXPECT_EQ(f->Ligne1->Text(), L"1 RUE X (ANCIENNE)");
  EXPECT_FALSE(f->Ligne4->Visible());
  EXPECT_EQ(f->Ville->Text(), L"69200 VENISSIEUX");
  f->Libelle->SetText(L"Entrepôt 2");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  EXPECT_EQ(valeur("SELECT ligne1 || '|' || ligne4 || '|' || ligne2 FROM adresse WHERE libelle = 'Entrepôt 2'"),
            "1 RUE X|ANCIENNE|QUAI 2");

  // Without the service the same address keeps its lines apart.
  regle(L"", L"utiliseBAN", L"0");
  f = ouvre(stockee(L"Entrepôt 2"));
  EXPECT_EQ(f->Ligne1->Text(), L"1 RUE X");
  EXPECT_EQ(f->Ligne4->Text(), L"ANCIENNE");
  EXPECT_TRUE(f->Ligne4->Visible());
  f->cancel();
}

TEST_F(FenAdresseTest, ChaqueRegleRefuseeSAfficheEtRienNEstEcrit) {
  TFAdresse* f = ouvre(nouvelle());
  std::string const avant = valeur("SELECT count(*) FROM adresse");
  struct {
    wchar_t const* libelle;
    wchar_t const* ligne1;
    wchar_t const* ville;
    wchar_t const* message;
  } const cas[] = {
      {L"", L"1 RUE A", L"75001 PARIS", L"Le libellé de l'adresse est obligatoire"},
      {L"Bureau", L"", L"75001 PARIS", L"La première ligne de l'adresse est obligatoire"},
      {L"Bureau", L"1 RUE A", L"", L"Le code postal de l'adresse est obligatoire"},
      {L"Bureau", L"1 RUE A", L"PARIS", L"Le code postal de l'adresse est incorrect"},
      {L"Bureau", L"1 RUE A", L"75001", L"La ville de l'adresse est obligatoire"},
  };
  for (auto const& c : cas) {
    f->Libelle->SetText(c.libelle);
    f->Ligne1->SetText(c.ligne1);
    f->Ville->OnChange = vcl::TNotifyEvent();
    f->Ville->SetText(c.ville);
    f->Ville->OnChange = vcl::TNotifyEvent(f, &TFAdresse::VilleChange);
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    EXPECT_FALSE(f->Enabled()) << "the message is over the form";
    EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Exception"), std::wstring(c.message)));
    EXPECT_TRUE(f->Enabled());
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse"), avant);
  EXPECT_EQ(valides, 0);
  f->cancel();
}

TEST_F(FenAdresseTest, UneMiseAJourRefuseeLaisseLObjetDeLOuvreur) {
  auto const a = stockee(L"Siège");
  execute(
      "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refusé'; END $$;"
      "CREATE TRIGGER refus BEFORE UPDATE ON adresse FOR EACH ROW EXECUTE FUNCTION refuse();");
  TFAdresse* f = ouvre(a);
  f->Libelle->SetText(L"Siège social");
  f->Ligne3->SetText(L"Accueil");
  clique(f->Valider);
  EXPECT_EQ(fermeMessage().first, L"Erreur de base de données");
  clique(f->Annuler);
  execute("DROP TRIGGER refus ON adresse; DROP FUNCTION refuse();");
  EXPECT_EQ(valides, 0);
  EXPECT_EQ(a->get(L"libelle").Chaine(), L"Siège");
  EXPECT_EQ(a->get(L"ligne3").Chaine(), L"");
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Siège'"), "1");
}

// The save of a stored address while another workstation, cut off in the
// middle of its own save, holds it: it waits at most the bound
// "zyl.attente_verrous" sets, then the clerk reads who holds the address,
// with nothing stored, the form open with what was typed and the opener's
// object as it was; once the address is free the same "Valider" stores it
// at once. Before, the save waited on the window's thread, without a word,
// for as long as the other session held the address (here until the watch
// ends it).
TEST_F(FenAdresseTest, UneAdresseQuUnAutrePosteRetientAttendUnTempsBorne) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  auto const a = stockee(L"Siège");
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM adresse WHERE id = " + std::to_string(a->get(L"id").Entier()) + " FOR UPDATE");
  TFAdresse* f = ouvre(a);
  f->Libelle->SetText(L"Siège social");
  EXPECT_TRUE(rendLaMain([&] { clique(f->Valider); })) << "the save waited for the other session";
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Attente dépassée"),
                           std::wstring(L"Un autre poste retient des adresses que cette opération attend (son lien "
                                        L"avec le serveur est peut-être coupé) : rien n'a été enregistré. Réessayez "
                                        L"dans quelques minutes.")));
  EXPECT_EQ(valides, 0) << "the form stays open";
  EXPECT_EQ(f->Libelle->Text(), L"Siège social") << "with what was typed";
  EXPECT_EQ(a->get(L"libelle").Chaine(), L"Siège");
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Siège social'"), "0");
  poste.execute("COMMIT");
  clique(f->Valider);
  EXPECT_EQ(valides, 1);
  EXPECT_EQ(a->get(L"libelle").Chaine(), L"Siège social");
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Siège social'"), "1");
}

// With the address service, a stored former commune was shown in brackets
// behind line 1 whatever their length, in a field made wider than line 1's
// column to hold both. Line 1 keeps its column's width; the former commune
// joins it only while the whole fits, else goes to line 2 when that is
// empty, else stays in the hidden line 4.
TEST_F(FenAdresseTest, LAncienneCommuneDerriereLaLigne1SiElleTient) {
  regle(L"", L"utiliseBAN", L"1");
  int const l1 = sgbd_->largeurMax(L"adresse", L"ligne1");
  ASSERT_GT(l1, 0);
  struct Cas {
    std::wstring ligne1, ligne2, ligne4;
    std::wstring attendu1, attendu2, attendu4;
  } const cas[] = {
      {L"RUE DES LILAS", L"", L"VIEUX BOURG", L"RUE DES LILAS (VIEUX BOURG)", L"", L"VIEUX BOURG"},
      {L"12 RUE DU GENERAL DE GAULLE", L"", L"SAINT-JULIEN-DU-SAULT", L"12 RUE DU GENERAL DE GAULLE",
       L"SAINT-JULIEN-DU-SAULT", L""},
      {L"12 RUE DU GENERAL DE GAULLE", L"BAT B", L"SAINT-JULIEN-DU-SAULT", L"12 RUE DU GENERAL DE GAULLE", L"BAT B",
       L"SAINT-JULIEN-DU-SAULT"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.ligne1 + L" / " + c.ligne2));
    auto const a = nouvelle();
    TFAdresse* vide = ouvre(a);
    EXPECT_EQ(vide->Ligne1->MaxLength(), l1) << "line 1's column";
    vide->Ligne1->SetText(std::wstring(static_cast<std::size_t>(l1) + 5, L'X'));
    EXPECT_EQ(vide->Ligne1->Text().size(), static_cast<std::size_t>(l1));
    vide->cancel();
    vcl::test::Traite();

    auto const stockee = boost::make_shared<zyl::bavrin::adresse>(sgbd_, false);
    for (auto const& [champ, valeur] : {std::pair<wchar_t const*, std::wstring>{L"libelle", L"Maison"},
                                        {L"pays", L"fr"}, {L"codepostal", L"75001"}, {L"ville", L"PARIS"},
                                        {L"ligne1", c.ligne1}, {L"ligne2", c.ligne2}, {L"ligne4", c.ligne4}}) {
      stockee->set(champ, zyl::Variant(valeur));
    }
    TFAdresse* f = ouvre(stockee);
    EXPECT_EQ(f->Ligne1->Text(), c.attendu1);
    EXPECT_EQ(f->Ligne2->Text(), c.attendu2);
    EXPECT_EQ(f->Ligne4->Text(), c.attendu4);
    f->cancel();
    vcl::test::Traite();
  }
}

TEST_F(FenAdresseTest, UnPaysQuiNEstPasUnCodeNeLitAucunFichier) {
  TFAdresse* f = ouvre(nouvelle());
  EXPECT_NE(zyl::utils::ListeVilles::get()->source(), L"");
  f->Pays->SetText(L"../../etc/x");
  EXPECT_EQ(zyl::utils::ListeVilles::get()->source(), L"");
  f->Ville->SetText(L"75001");
  EXPECT_TRUE(items(f->Ville).empty());
  // "FR" finds "fr.villes".
  f->Pays->SetText(L"FR");
  EXPECT_NE(zyl::utils::ListeVilles::get()->source(), L"");
  f->cancel();
}

TEST_F(FenAdresseTest, LeTagSeMontreQuandLExpediteurEnGere) {
  execute("UPDATE expediteur SET tagadresse = true WHERE login = 'demo'");
  TFAdresse* f = ouvre(nouvelle());
  EXPECT_TRUE(f->Tag->Visible());
  f->cancel();
  execute("UPDATE expediteur SET tagadresse = false WHERE login = 'demo'");
}

}  // namespace
