// The settings dialog over the test database: the login check before
// anything is written, the templates checked before anything is written,
// every key and each template's printer written by a right login, the
// dependency rules of the check boxes and the masked password.
#include <array>
#include <map>
#include <set>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/params/chargeur.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
namespace ch = zyl::params::chargeur;

class FenParametresTest : public zyl::test::AvecFichesChargeur<FenParametresTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    etats_ = zyl::toUtf8(zyl::chemins::get(L"etats"));
    if (etats_.filename().empty()) etats_ = etats_.parent_path();
    fs::create_directories(etats_);
    for (char const* nom : {"etiquette.xml", "lv.xml", "journal.xml", "controle.xml", "demande.xml"}) {
      modele(nom, "Imprimante-" + std::string(nom));
    }
    fs::create_directories(etats_ / "sous-dossier");
    std::ofstream(etats_ / "notes.txt") << "pas un état";
  }

  // A report definition holding only its printer.
  void modele(std::string const& nom, std::string const& imprimante) {
    std::ofstream(etats_ / nom, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << nom << "><Parametres><Version>5</Version><Imprimante>"
        << imprimante << "</Imprimante></Parametres></" << nom << ">\n";
  }
  std::string lit(std::string const& nom) { return zyl::test::litFichier(etats_ / nom); }
  // Where each control of the form stands, by name.
  using Geometrie = std::map<std::wstring, std::array<int, 4>>;
  static Geometrie geometrie(TFParametres* f) {
    auto const bords = [](vcl::TControl const* c) {
      vcl::TRect const r = c->BoundsRect();
      return std::array<int, 4>{r.Left, r.Top, r.Right, r.Bottom};
    };
    Geometrie g{{f->Name(), bords(f)}};
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto const* c = dynamic_cast<vcl::TControl const*>(f->Components(i))) g[c->Name()] = bords(c);
    return g;
  }
  // The printer a template's file holds.
  std::wstring imprimanteDe(std::string const& nom) const {
    zyl::params::param* p = zyl::params::Parametres::get(zyl::toUtf16((etats_ / nom).string()));
    p->StartSection(L"Parametres");
    std::wstring const imprimante = p->ReadValue(L"Imprimante");
    p->EndSection();
    zyl::params::Parametres::release();
    return imprimante;
  }
  static std::string litChargeur() {
    zyl::params::Parametres::release();
    return zyl::test::litFichier(zyl::toUtf8(ch::fichier()));
  }

  TFParametres* ouvre() {
    auto* f = new TFParametres();
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([this](vcl::TObject*) { ++valides; }));
    vcl::test::Traite();
    return f;
  }
  void choisitModeles(TFParametres* f) {
    f->etatEtiquette->SetText(L"etiquette.xml");
    f->etatLV->SetText(L"lv.xml");
    f->etatJournal->SetText(L"journal.xml");
    f->etatControleRamasse->SetText(L"controle.xml");
    f->etatDemandeEnlevement->SetText(L"demande.xml");
  }

  fs::path etats_;
  int valides = 0;
};

TEST_F(FenParametresTest, OuvertureSurUnFichierSansCles) {
  TFParametres* f = ouvre();
  EXPECT_EQ(f->login->Text(), L"demo");
  EXPECT_EQ(f->password->Text(), L"demo");
  EXPECT_EQ(f->password->PasswordChar(), L'*');
  EXPECT_TRUE(f->Total->Checked());
  EXPECT_TRUE(f->ChoixSaisiePoidsNon->Checked());
  EXPECT_DOUBLE_EQ(f->PoidsDefaut->GetValue(), 1.0);
  EXPECT_FALSE(f->pnlDossierDispor->Enabled());
  EXPECT_EQ(f->imprimanteLV->Text(), L"");
  // Every template of the folder, whatever its kind; no other file.
  std::set<std::wstring> modeles;
  for (int i = 0; i < f->etatLV->GetItems()->Count(); ++i) modeles.insert(f->etatLV->GetItems()->Strings(i));
  EXPECT_EQ(modeles, (std::set<std::wstring>{L"controle.xml", L"demande.xml", L"etiquette.xml", L"journal.xml",
                                             L"lv.xml"}));
  // Choosing a template shows its printer; a name outside the folder none.
  f->etatLV->SetText(L"lv.xml");
  EXPECT_EQ(f->imprimanteLV->Text(), L"Imprimante-lv.xml");
  f->etatLV->SetText(L"../" + zyl::toUtf16(etats_.filename().string()) + L"/lv.xml");
  EXPECT_EQ(f->imprimanteLV->Text(), L"");
  png(f, "chargeur_parametres.png");
  f->cancel();
  vcl::test::Traite();
  EXPECT_NE(litChargeur().find("<defaut>1000</defaut>"), std::string::npos);
}

TEST_F(FenParametresTest, UnMauvaisMotDePasseNEcritRien) {
  TFParametres* f = ouvre();
  choisitModeles(f);
  std::string const chargeur = litChargeur();
  std::string const lv = lit("lv.xml");
  f->password->SetText(L"faux");
  f->MarchandiseDefaut->SetText(L"Colis");
  f->imprimanteLV->SetText(L"Autre");
  clique(f->Valider);
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Erreur de connexion"),
                                          std::wstring(L"Le login ou le mot de passe sont incorrects.")));
  EXPECT_EQ(valides, 0);
  EXPECT_EQ(f->MarchandiseDefaut->Text(), L"Colis") << "the dialog stays open with what was typed";
  EXPECT_EQ(litChargeur(), chargeur);
  EXPECT_EQ(lit("lv.xml"), lv);
  f->cancel();
}

TEST_F(FenParametresTest, UnModeleHorsDuDossierOuAbsentEstRefuse) {
  // A file where "a/b.xml" points: the name is refused all the same.
  std::ofstream(etats_ / "sous-dossier" / "b.xml") << "<x/>";
  for (std::wstring const nom : {L"../x.xml", L"absent.xml", L"", L"sous-dossier", L"sous-dossier/b.xml"}) {
    TFParametres* f = ouvre();
    choisitModeles(f);
    std::string const chargeur = litChargeur();
    f->etatJournal->SetText(nom);
    f->MarchandiseDefaut->SetText(L"Autre chose");
    clique(f->Valider);
    EXPECT_EQ(fermeMessage(),
              std::make_pair(std::wstring(L"Erreur"),
                             L"Le modèle " + nom + L" n'existe pas dans le dossier des états."));
    EXPECT_EQ(litChargeur(), chargeur) << zyl::toUtf8(nom);
    EXPECT_FALSE(fs::exists(etats_ / "absent.xml"));
    EXPECT_FALSE(fs::exists(etats_.parent_path() / "x.xml"));
    f->cancel();
    vcl::test::Traite();
  }
  EXPECT_EQ(valides, 0);
  fs::remove(etats_ / "sous-dossier" / "b.xml");
}

// Settings written on a system that ignores case name the templates in
// another case than their files, some with a folder at the exact name:
// each template is found as the documents find it (exact name, then lower
// case, a folder counting as missing), shows its printer, and saves. The
// combo completes the name to the file it lists, the text it then holds
// is stored, and each printer goes into the file the documents print
// with. The form's layout does not move.
TEST_F(FenParametresTest, DesModelesNommesDansUneAutreCasseGardentLeurImprimante) {
  struct Cas {
    wchar_t const* cle;
    std::wstring nom;     // as the settings write it
    char const* fichier;  // the file on disk
    bool dossier;         // a folder at the exact name too
    SComboBox* TFParametres::*etat;
    SComboBox* TFParametres::*imprimante;
  };
  std::vector<Cas> const cas = {
      {L"etiquette", L"Etiquette.XML", "etiquette.xml", true, &TFParametres::etatEtiquette,
       &TFParametres::imprimanteEtiquette},
      {L"lv", L"LV.XML", "lv.xml", false, &TFParametres::etatLV, &TFParametres::imprimanteLV},
      {L"journal", L"JOURNAL.XML", "journal.xml", true, &TFParametres::etatJournal, &TFParametres::imprimanteJournal},
      {L"controleRamasse", L"Controle.xml", "controle.xml", false, &TFParametres::etatControleRamasse,
       &TFParametres::imprimanteControleRamasse},
      {L"demandeEnlevement", L"demande.xml", "demande.xml", false, &TFParametres::etatDemandeEnlevement,
       &TFParametres::imprimanteDemandeEnlevement},
  };
  for (Cas const& c : cas)
    if (c.dossier) fs::create_directories(etats_ / zyl::toUtf8(c.nom));
  std::set<std::wstring> const fichiers = {L"controle.xml", L"demande.xml", L"etiquette.xml", L"journal.xml",
                                           L"lv.xml"};

  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    vcl::test::Densite densite(ppi);
    // The layout before the settings name any template, then with them.
    for (Cas const& c : cas) regle(L"etats", c.cle, L"");
    TFParametres* f = ouvre();
    Geometrie const avant = geometrie(f);
    f->cancel();
    vcl::test::Traite();
    for (Cas const& c : cas) regle(L"etats", c.cle, c.nom);
    f = ouvre();
    EXPECT_EQ(geometrie(f), avant);
    for (Cas const& c : cas) {
      SCOPED_TRACE(zyl::toUtf8(c.nom));
      SComboBox const* etat = f->*c.etat;
      EXPECT_EQ(etat->Text(), zyl::toUtf16(c.fichier));
      ASSERT_GE(etat->GetItemIndex(), 0);
      EXPECT_EQ(etat->GetItems()->Strings(etat->GetItemIndex()), zyl::toUtf16(c.fichier));
      EXPECT_EQ((f->*c.imprimante)->Text(), zyl::toUtf16("Imprimante-" + std::string(c.fichier)));
      // Only files are listed: no folder named like a template.
      std::set<std::wstring> liste;
      for (int i = 0; i < (f->*c.etat)->GetItems()->Count(); ++i) liste.insert((f->*c.etat)->GetItems()->Strings(i));
      EXPECT_EQ(liste, fichiers);
    }
    png(f, "chargeur_parametres_casse_" + std::to_string(ppi) + ".png");
    f->cancel();
    vcl::test::Traite();
  }

  TFParametres* f = ouvre();
  f->imprimanteEtiquette->SetText(L"Zebra");
  f->imprimanteLV->SetText(L"Laser 1");
  clique(f->Valider);
  ASSERT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(ch::etatEtiquette(), L"etiquette.xml");
  EXPECT_EQ(ch::etatLv(), L"lv.xml");
  EXPECT_EQ(ch::etatJournal(), L"journal.xml");
  EXPECT_EQ(ch::etatControleRamasse(), L"controle.xml");
  zyl::params::Parametres::release();
  // The printers went into the files the documents print with; no file of
  // the settings' spelling was made beside them.
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.nom));
    // The documents printed with that file before the save, and do after.
    EXPECT_EQ(zyl::chemins::etat(c.nom), zyl::chemins::get(L"etats") + zyl::toUtf16(c.fichier));
    EXPECT_EQ(fs::is_directory(etats_ / zyl::toUtf8(c.nom)), c.dossier);
    if (c.nom != zyl::toUtf16(c.fichier) && !c.dossier) {
      EXPECT_FALSE(fs::exists(etats_ / zyl::toUtf8(c.nom)));
    }
  }
  EXPECT_EQ(imprimanteDe("etiquette.xml"), L"Zebra");
  EXPECT_EQ(imprimanteDe("lv.xml"), L"Laser 1");
  EXPECT_EQ(imprimanteDe("journal.xml"), L"Imprimante-journal.xml");
  // Opened again, the form shows the printer the labels print on.
  f = ouvre();
  EXPECT_EQ(f->imprimanteEtiquette->Text(), L"Zebra");
  f->cancel();
  vcl::test::Traite();
  for (Cas const& c : cas)
    if (c.dossier) fs::remove(etats_ / zyl::toUtf8(c.nom));
}

TEST_F(FenParametresTest, UnBonLoginEcritChaqueCleEtChaqueImprimante) {
  TFParametres* f = ouvre();
  choisitModeles(f);
  f->MarchandiseDefaut->SetText(L"Pièces");
  clique(f->MarchandiseAutoComplete);
  clique(f->OperateurObligatoire);
  EXPECT_TRUE(f->OperateurPresent->Checked()) << "Obligatoire needs Présent";
  clique(f->ReferenceObligatoire);
  EXPECT_TRUE(f->ReferencePresent->Checked());
  clique(f->Unitaire);
  clique(f->ChoixSaisiePoidsOui);
  f->PoidsDefaut->SetValue(1.005);
  clique(f->GenerationDispor);
  EXPECT_TRUE(f->pnlDossierDispor->Enabled());
  f->DossierDispor->SetText(L"/srv/dispor");
  f->ScriptDispor->SetText(L"/srv/scripts/envoi.sh");
  clique(f->impressionJournalEnPlus);
  clique(f->ImpressionDemandeEnlevement);
  f->imprimanteEtiquette->SetText(L"Zebra");
  f->imprimanteLV->SetText(L"Laser 1");
  f->imprimanteJournal->SetText(L"");
  clique(f->Valider);
  ASSERT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  std::string const fichier = litChargeur();
  EXPECT_EQ(ch::login(), L"demo");
  EXPECT_EQ(ch::motDePasse(), L"demo");
  EXPECT_EQ(fichier.find("<motdepasse>demo"), std::string::npos);
  EXPECT_EQ(ch::marchandiseDefaut(), L"Pièces");
  EXPECT_TRUE(ch::marchandiseAutocomplete());
  EXPECT_TRUE(ch::operateurPresent());
  EXPECT_FALSE(ch::operateurAutocomplete());
  EXPECT_TRUE(ch::operateurObligatoire());
  EXPECT_TRUE(ch::referencePresent());
  EXPECT_TRUE(ch::referenceObligatoire());
  EXPECT_FALSE(ch::poidsSaisieTotal());
  EXPECT_TRUE(ch::poidsChoixSaisie());
  EXPECT_EQ(ch::poidsDefaut(), 1005);
  EXPECT_EQ(ch::etatEtiquette(), L"etiquette.xml");
  EXPECT_EQ(ch::etatLv(), L"lv.xml");
  EXPECT_EQ(ch::etatJournal(), L"journal.xml");
  EXPECT_EQ(ch::etatControleRamasse(), L"controle.xml");
  EXPECT_EQ(ch::etatDemandeEnlevement(), L"demande.xml");
  EXPECT_TRUE(ch::impressionDemandeEnlevement());
  EXPECT_TRUE(ch::disporGenerationCloture());
  EXPECT_EQ(ch::disporDossier(), L"/srv/dispor");
  EXPECT_EQ(ch::disporScript(), L"/srv/scripts/envoi.sh");
  EXPECT_TRUE(ch::impressionJournalEnPlus());
  zyl::params::Parametres::release();
  if (!zyl::test::programmeDisponible("xmllint")) GTEST_SKIP() << "xmllint is missing";
  auto imprimante = [&](std::string const& nom) {
    std::string const sortie =
        zyl::test::lance({"xmllint", "--xpath", "string(//Parametres/Imprimante)", (etats_ / nom).string()});
    return sortie.substr(0, sortie.find_last_not_of('\n') + 1);
  };
  EXPECT_EQ(imprimante("etiquette.xml"), "Zebra");
  EXPECT_EQ(imprimante("lv.xml"), "Laser 1");
  EXPECT_EQ(imprimante("journal.xml"), "");
  EXPECT_EQ(imprimante("controle.xml"), "Imprimante-controle.xml");
}

TEST_F(FenParametresTest, DependancesDesCasesEtChoisisseurs) {
  regle(L"operateur", L"obligatoire", L"1");
  regle(L"operateur", L"present", L"0");
  TFParametres* f = ouvre();
  EXPECT_TRUE(f->OperateurObligatoire->Checked());
  EXPECT_FALSE(f->OperateurPresent->Checked()) << "the file as it stands";
  clique(f->OperateurPresent);
  clique(f->OperateurPresent);
  EXPECT_FALSE(f->OperateurAutoComplete->Checked());
  EXPECT_FALSE(f->OperateurObligatoire->Checked());
  clique(f->OperateurPresent);
  EXPECT_FALSE(f->OperateurObligatoire->Checked()) << "checking Présent leaves the others";
  clique(f->ReferenceObligatoire);
  clique(f->ReferencePresent);
  EXPECT_FALSE(f->ReferenceObligatoire->Checked());

  vcl::test::ChoixScriptes choix;
  choix.Puis(std::wstring(L"/srv/dispor")).Puis(std::wstring(L"/srv/envoi.sh")).Puis(std::nullopt);
  clique(f->GenerationDispor);
  clique(f->ParcourirDossierDispor);
  EXPECT_EQ(f->DossierDispor->Text(), L"/srv/dispor");
  clique(f->ParcourirScriptDispor);
  EXPECT_EQ(f->ScriptDispor->Text(), L"/srv/envoi.sh");
  clique(f->ParcourirScriptDispor);
  EXPECT_EQ(f->ScriptDispor->Text(), L"/srv/envoi.sh") << "a cancelled choice changes nothing";
  f->cancel();
}

}  // namespace
