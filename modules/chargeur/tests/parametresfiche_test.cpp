// The settings dialog over the test database: the login check before
// anything is written, the templates checked before anything is written,
// every key and each template's printer written by a right login, each
// template setting shown as the file the documents print with (or as
// written), templates only looked at left byte for byte, the dependency
// rules of the check boxes and the masked password.
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <utility>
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
#include "zyltest/FichierIllisible.h"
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
  // The bytes of every file of the reports folder, by name; not the locks
  // that saves leave beside the templates they write (".lv.xml.lock").
  std::map<std::string, std::string> contenus() const {
    std::map<std::string, std::string> c;
    for (fs::directory_entry const& e : fs::directory_iterator(etats_)) {
      std::string const nom = e.path().filename().string();
      bool const verrou = nom.front() == '.' && nom.ends_with(".lock");
      if (e.is_regular_file() && !verrou) c[nom] = zyl::test::litFichier(e.path());
    }
    return c;
  }
  // The names the template lists offer.
  static std::set<std::wstring> offerts(SComboBox const* etat) {
    std::set<std::wstring> liste;
    for (int i = 0; i < etat->GetItems()->Count(); ++i) liste.insert(etat->GetItems()->Strings(i));
    return liste;
  }
  // The lines of level ERREUR the log holds.
  std::vector<std::wstring> erreurs() const {
    std::vector<std::wstring> e;
    for (std::wstring const& l : journal.lignes())
      if (l.rfind(L"ERREUR ", 0) == 0) e.push_back(l);
    return e;
  }
  static void reglesParDefaut() {
    regle(L"etats", L"etiquette", L"etiquette.xml");
    regle(L"etats", L"lv", L"lv.xml");
    regle(L"etats", L"journal", L"journal.xml");
    regle(L"etats", L"controleRamasse", L"controle.xml");
    regle(L"etats", L"demandeEnlevement", L"demande.xml");
  }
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
  // The dialog opened with no template named, then with these settings of
  // section "etats" (key, value): no control has moved. Gives the second,
  // open.
  TFParametres* ouvreSansPuisAvec(std::vector<std::pair<std::wstring, std::wstring>> const& modeles) {
    for (auto const& [cle, nom] : modeles) regle(L"etats", cle, L"");
    TFParametres* f = ouvre();
    Geometrie const vide = geometrie(f);
    f->cancel();
    vcl::test::Traite();
    for (auto const& [cle, nom] : modeles) regle(L"etats", cle, nom);
    f = ouvre();
    EXPECT_EQ(geometrie(f), vide);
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

// A template of the reports folder that this user may not read is called
// unreadable, with its file and the system's reason; nothing is written.
// Before, it was said not to exist in the reports folder.
TEST_F(FenParametresTest, UnModeleIllisibleEstDitIllisible) {
  TFParametres* f = ouvre();
  choisitModeles(f);
  std::string const chargeur = litChargeur();
  f->MarchandiseDefaut->SetText(L"Autre chose");
  {
    zyl::test::FichierIllisible const illisible(etats_ / "journal.xml");
    clique(f->Valider);
  }
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Erreur"),
                                          L"Le modèle journal.xml ne peut être lu (" +
                                              zyl::toUtf16((etats_ / "journal.xml").string()) +
                                              L") : Permission denied."));
  EXPECT_EQ(valides, 0);
  EXPECT_EQ(litChargeur(), chargeur);
  f->cancel();
}

// Settings written on a system that ignores case name the templates in
// another case than their files, some with a folder at the exact name:
// each template is found as the documents find it (exact name, then lower
// case, a folder counting as missing), shows its printer, and saves. The
// combo shows the file under its own name, which is stored, and each
// printer goes into the file the documents print with. The form's layout
// does not move.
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

  std::vector<std::pair<std::wstring, std::wstring>> reglages;
  for (Cas const& c : cas) reglages.emplace_back(c.cle, c.nom);
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    vcl::test::Densite densite(ppi);
    // The layout before the settings name any template, then with them.
    TFParametres* f = ouvreSansPuisAvec(reglages);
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
  // The templates left as shown keep their settings as written, which name
  // the same files.
  EXPECT_EQ(ch::etatEtiquette(), L"Etiquette.XML");
  EXPECT_EQ(ch::etatLv(), L"LV.XML");
  EXPECT_EQ(ch::etatJournal(), L"JOURNAL.XML");
  EXPECT_EQ(ch::etatControleRamasse(), L"Controle.xml");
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

// Several files of the folder differ only by case, and the settings name
// them in a third case: each template shows the file the documents print
// with (the lower-case one), not the first of them the list offers, with
// its printer; an untouched Valider keeps the settings as written, which
// name that file, and writes no template. The form's layout does not move.
TEST_F(FenParametresTest, ParmiDesFichiersDifferantParLaCasseLeDialogueMontreCeluiDesDocuments) {
  struct Cas {
    wchar_t const* cle;
    std::string fichier;  // the file the documents print with
    SComboBox* TFParametres::*etat;
    SComboBox* TFParametres::*imprimante;
    std::wstring (*enregistre)();
  };
  std::vector<Cas> const cas = {
      {L"etiquette", "etiquette.xml", &TFParametres::etatEtiquette, &TFParametres::imprimanteEtiquette,
       &ch::etatEtiquette},
      {L"lv", "lv.xml", &TFParametres::etatLV, &TFParametres::imprimanteLV, &ch::etatLv},
      {L"journal", "journal.xml", &TFParametres::etatJournal, &TFParametres::imprimanteJournal, &ch::etatJournal},
      {L"controleRamasse", "controle.xml", &TFParametres::etatControleRamasse,
       &TFParametres::imprimanteControleRamasse, &ch::etatControleRamasse},
      {L"demandeEnlevement", "demande.xml", &TFParametres::etatDemandeEnlevement,
       &TFParametres::imprimanteDemandeEnlevement, &ch::etatDemandeEnlevement},
  };
  auto const majuscules = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  std::set<std::wstring> liste;
  for (Cas const& c : cas) {
    // Beside "etiquette.xml": "Etiquette.xml" and "ETIQUETTE.xml", each with
    // a printer of its own; the settings say "ETIQUETTE.XML".
    std::string capitale = c.fichier;
    capitale[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitale[0])));
    std::string const base = majuscules(c.fichier.substr(0, c.fichier.size() - 4)) + ".xml";
    modele(capitale, "Autre-" + capitale);
    modele(base, "Autre-" + base);
    for (std::string const& nom : {c.fichier, capitale, base}) liste.insert(zyl::toUtf16(nom));
  }
  std::map<std::string, std::string> const avant = contenus();

  std::vector<std::pair<std::wstring, std::wstring>> reglages;
  for (Cas const& c : cas) reglages.emplace_back(c.cle, zyl::toUtf16(majuscules(c.fichier)));
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    vcl::test::Densite densite(ppi);
    TFParametres* f = ouvreSansPuisAvec(reglages);
    for (Cas const& c : cas) {
      SCOPED_TRACE(c.fichier);
      SComboBox const* etat = f->*c.etat;
      EXPECT_EQ(etat->Text(), zyl::toUtf16(c.fichier));
      ASSERT_GE(etat->GetItemIndex(), 0);
      EXPECT_EQ(etat->GetItems()->Strings(etat->GetItemIndex()), zyl::toUtf16(c.fichier));
      EXPECT_EQ((f->*c.imprimante)->Text(), zyl::toUtf16("Imprimante-" + c.fichier));
      EXPECT_EQ(offerts(etat), liste);
    }
    png(f, "chargeur_parametres_trois_casses_" + std::to_string(ppi) + ".png");
    f->cancel();
    vcl::test::Traite();
  }

  TFParametres* f = ouvre();
  clique(f->Valider);
  ASSERT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.fichier);
    EXPECT_EQ(c.enregistre(), zyl::toUtf16(majuscules(c.fichier)));
    EXPECT_EQ(zyl::chemins::etat(c.enregistre()), zyl::chemins::get(L"etats") + zyl::toUtf16(c.fichier));
  }
  zyl::params::Parametres::release();
  EXPECT_EQ(contenus(), avant) << "no printer changed, no template written";
}

// What the dialog shows for each template setting is the file the
// documents print with, or the setting as written when it names no file;
// an untouched Valider keeps the setting as written, which names that
// file, or refuses it as any name of no template is refused, and writes
// nothing. A setting that only starts like a template is never completed
// to it (typing still completes); a link to nothing is neither listed nor
// taken, a link to a template is both; a template that is not well-formed
// leaves the dialog open, its printer empty and one error line naming it.
// The layout does not move.
TEST_F(FenParametresTest, ChaqueReglageMontreLeFichierDesDocumentsOuSonTexte) {
  modele("etiquette-ancienne.xml", "Imprimante-ancienne");
  fs::create_symlink("absent.xml", etats_ / "Journal.xml");  // beside journal.xml
  fs::create_symlink("absent.xml", etats_ / "perdu.xml");
  fs::create_symlink("demande.xml", etats_ / "demande-lien.xml");
  std::ofstream(etats_ / "casse.xml", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<casse.xml><Parametres><Imprimante>Zebra</Imprimante>\n";
  std::set<std::wstring> const liste = {L"casse.xml",   L"controle.xml",    L"demande-lien.xml",
                                        L"demande.xml", L"etiquette.xml",   L"etiquette-ancienne.xml",
                                        L"journal.xml", L"lv.xml"};
  struct Cas {
    wchar_t const* cle;
    SComboBox* TFParametres::*etat;
    SComboBox* TFParametres::*imprimante;
    std::wstring (*enregistre)();
    std::wstring reglage;
    std::wstring montre;
    std::wstring imprimante_;
    std::wstring refus;  // what an untouched Valider says; empty: it keeps `reglage`
  };
  // One setting per template, so that the dialog can also open with all of
  // them; the one that does not parse last, as it stopped the opening.
  std::vector<Cas> const cas = {
      {L"etiquette", &TFParametres::etatEtiquette, &TFParametres::imprimanteEtiquette, &ch::etatEtiquette,
       L"etiquette", L"etiquette", L"", L"Le modèle etiquette n'existe pas dans le dossier des états."},
      {L"journal", &TFParametres::etatJournal, &TFParametres::imprimanteJournal, &ch::etatJournal, L"Journal.xml",
       L"journal.xml", L"Imprimante-journal.xml", L""},
      {L"controleRamasse", &TFParametres::etatControleRamasse, &TFParametres::imprimanteControleRamasse,
       &ch::etatControleRamasse, L"perdu.xml", L"perdu.xml", L"",
       L"Le modèle perdu.xml n'existe pas dans le dossier des états."},
      {L"demandeEnlevement", &TFParametres::etatDemandeEnlevement, &TFParametres::imprimanteDemandeEnlevement,
       &ch::etatDemandeEnlevement, L"demande-lien.xml", L"demande-lien.xml", L"Imprimante-demande.xml", L""},
      {L"lv", &TFParametres::etatLV, &TFParametres::imprimanteLV, &ch::etatLv, L"casse.xml", L"casse.xml", L"",
       L"Le modèle casse.xml est mal formé."},
  };

  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.reglage));
    reglesParDefaut();
    regle(L"etats", c.cle, c.reglage);
    std::map<std::string, std::string> const avant = contenus();
    std::size_t const erreursAvant = erreurs().size();
    TFParametres* f = ouvre();
    // As the opening left it (its accessors write the keys they miss).
    std::string const chargeur = litChargeur();
    EXPECT_EQ((f->*c.etat)->Text(), c.montre);
    EXPECT_EQ((f->*c.imprimante)->Text(), c.imprimante_);
    EXPECT_EQ(offerts(f->*c.etat), liste);
    std::vector<std::wstring> lignes = erreurs();
    lignes.erase(lignes.begin(), lignes.begin() + static_cast<std::ptrdiff_t>(erreursAvant));
    if (c.reglage == L"casse.xml") {
      ASSERT_EQ(lignes.size(), 1u);
      EXPECT_EQ(lignes[0].rfind(L"ERREUR Le modèle casse.xml est mal formé", 0), 0u) << zyl::toUtf8(lignes[0]);
    } else {
      EXPECT_TRUE(lignes.empty()) << zyl::toUtf8(lignes.front());
    }
    int const validesAvant = valides;
    clique(f->Valider);
    if (c.refus.empty()) {
      ASSERT_EQ(valides, validesAvant + 1) << zyl::toUtf8(fermeMessage().second);
      EXPECT_EQ(c.enregistre(), c.reglage);
      EXPECT_EQ(zyl::chemins::etat(c.enregistre()), zyl::chemins::get(L"etats") + c.montre);
    } else {
      EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Erreur"), c.refus));
      if (valides != validesAvant) {
        ADD_FAILURE() << "saved " << zyl::toUtf8(c.enregistre());
        continue;  // the dialog is gone
      }
      EXPECT_EQ(litChargeur(), chargeur);
      f->cancel();
      vcl::test::Traite();
    }
    zyl::params::Parametres::release();
    EXPECT_EQ(contenus(), avant);
  }

  // All of them at once, at both densities: the dialog opens, laid out as
  // with no template named; the clerk's typing still completes.
  std::vector<std::pair<std::wstring, std::wstring>> reglages;
  for (Cas const& c : cas) reglages.emplace_back(c.cle, c.reglage);
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    vcl::test::Densite densite(ppi);
    TFParametres* f = ouvreSansPuisAvec(reglages);
    for (Cas const& c : cas) {
      EXPECT_EQ((f->*c.etat)->Text(), c.montre);
      EXPECT_EQ((f->*c.imprimante)->Text(), c.imprimante_);
    }
    png(f, "chargeur_parametres_reglages_" + std::to_string(ppi) + ".png");
    f->etatEtiquette->Clear();
    focus(f->etatEtiquette);
    vcl::test::Tape(L"etiquette-a");
    vcl::test::Traite();
    EXPECT_EQ(f->etatEtiquette->Text(), L"etiquette-ancienne.xml");
    EXPECT_EQ(f->imprimanteEtiquette->Text(), L"Imprimante-ancienne");
    // The template that does not parse, typed again: said once already.
    std::size_t const erreursALOuverture = erreurs().size();
    f->etatLV->Clear();
    focus(f->etatLV);
    vcl::test::Tape(L"cas");
    vcl::test::Traite();
    EXPECT_EQ(f->etatLV->Text(), L"casse.xml");
    EXPECT_EQ(f->imprimanteLV->Text(), L"");
    EXPECT_EQ(erreurs().size(), erreursALOuverture);
    f->cancel();
    vcl::test::Traite();
  }
}

// Templates written by hand (indented, with a comment) are only looked at:
// opened and cancelled, or validated without a printer changed, every
// template keeps its bytes; a printer changed goes into its template alone.
TEST_F(FenParametresTest, UnModeleSeulementRegardeGardeSesOctets) {
  for (char const* nom : {"etiquette.xml", "lv.xml", "journal.xml", "controle.xml", "demande.xml"}) {
    std::ofstream(etats_ / nom, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << nom << ">\n  <!-- fait à la main -->\n"
        << "  <Parametres>\n    <Version>5</Version>\n    <Imprimante>Imprimante-" << nom
        << "</Imprimante>\n  </Parametres>\n</" << nom << ">\n";
  }
  reglesParDefaut();
  std::map<std::string, std::string> const avant = contenus();

  TFParametres* f = ouvre();
  EXPECT_EQ(f->imprimanteDemandeEnlevement->Text(), L"Imprimante-demande.xml");
  f->cancel();
  vcl::test::Traite();
  zyl::params::Parametres::release();
  EXPECT_EQ(contenus(), avant) << "opened and cancelled";

  f = ouvre();
  clique(f->Valider);
  ASSERT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  zyl::params::Parametres::release();
  EXPECT_EQ(contenus(), avant) << "validated untouched";

  f = ouvre();
  f->imprimanteEtiquette->SetText(L"Zebra");
  clique(f->Valider);
  ASSERT_EQ(valides, 2) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(imprimanteDe("etiquette.xml"), L"Zebra");
  std::map<std::string, std::string> apres = contenus();
  apres.erase("etiquette.xml");
  std::map<std::string, std::string> attendu = avant;
  attendu.erase("etiquette.xml");
  EXPECT_EQ(apres, attendu);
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

// The default weight has no key filter: a pasted " 12" was taken with its
// blank, "12 " and a non-breaking space before or after refused with a
// beep. It reads blanks as the note's weight does: skipped, around the
// number or inside it; anything else refuses the paste whole.
TEST_F(FenParametresTest, UnPoidsParDefautColleSeLitSansSesBlancs) {
  TFParametres* f = ouvre();
  choisitModeles(f);
  for (auto const& [colle_, texte] :
       {std::pair{L" 12", L"12"}, std::pair{L"12 ", L"12"}, std::pair{L"\u00A012", L"12"},
        std::pair{L"12\u00A0", L"12"}, std::pair{L"1\u202F250", L"1250"}, std::pair{L"12 kg", L"1"},
        std::pair{L"-5", L"1"}, std::pair{L"\u00A012,5\r\n", L"12,5"}}) {
    SCOPED_TRACE(zyl::toUtf8(colle_));
    f->PoidsDefaut->SetValue(1);
    focus(f->MarchandiseDefaut);
    focus(f->PoidsDefaut);
    ASSERT_EQ(f->PoidsDefaut->SelCount(), 1);
    vcl::test::BipsEntendus bips;
    colle(colle_);
    EXPECT_EQ(f->PoidsDefaut->Text(), std::wstring(texte));
    EXPECT_EQ(bips.Nombre(), std::wstring(texte) == L"1" ? 1 : 0);
  }
  clique(f->Valider);
  ASSERT_EQ(valides, 1) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(ch::poidsDefaut(), 12500);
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
