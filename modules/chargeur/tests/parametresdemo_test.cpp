// The settings dialog over the data root as scripts/run installs it
// (zyl_demo_racines of scripts/lib/demo.sh, run as it is, on a role of the
// test's own): "Paramètres" validated without a change closes with no
// message; the command chooser lists the demo's script under its first
// filter; a change validated is on disk at once; what the dialog left as
// it showed it keeps what another program stored meanwhile.
#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTreeView>
#include <QXmlStreamReader>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "vcl/testing/Doubles.h"
#include "zyl/chargeur/FenParametres.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/params/chargeur.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
namespace ch = zyl::params::chargeur;

class ParametresInstalles : public zyl::test::AvecFichesChargeur<ParametresInstalles> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    // The fixture's settings file is left for the installed one.
    zyl::params::Parametres::reinitialisePourTest();
    fs::path const source = std::getenv("ZYL_SOURCE_DIR");
    fs::path const binaires = std::getenv("ZYL_BIN_DIR");
    // The installation's own code, without the city package of the cache
    // (the demo's cities then: quicker, and the same settings).
    std::string const installe =
        "set -e; export ZYL_CACHE=\"$2/cache\"; source \"$1/scripts/lib/common.sh\"; source \"$1/scripts/lib/demo.sh\"; "
        "zyl_demo_role \"$4\" >/dev/null; "
        "zyl_demo_racines \"$2\" \"$3\" \"$PGHOST\" \"$PGPORT\" \"$4\" \"$5\" '' PDF";
    int code = 0;
    std::string const sortie = zyl::test::lance(
        {"bash", "-c", installe, "installe", source.string(), racines_.chemin().string(),
         binaires.parent_path().string(), role_, base().nom()},
        &code);
    ASSERT_EQ(code, 0) << sortie;
    racine_ = racines_.chemin() / "pintral";
    zyl::chemins::init(zyl::toUtf16(binaires.string()), zyl::toUtf16(racine_.string()));
  }
  void TearDown() override {
    zyl::params::Parametres::reinitialisePourTest();
    AvecFichesChargeur::TearDown();
    execute("DROP ROLE IF EXISTS " + role_);
  }

  TFParametres* ouvre() {
    auto* f = new TFParametres();
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent::Of([this](vcl::TObject*) { ++valides_; }));
    vcl::test::Traite();
    return f;
  }
  // The settings file as it stands on disk, the open one left as it is.
  std::string surDisque(std::string const& chemin) const {
    std::string const sortie = zyl::test::lance(
        {"xmllint", "--xpath", "string(/chargeur.xml/" + chemin + ")", (racine_ / "conf/chargeur.xml").string()});
    return sortie.substr(0, sortie.find_last_not_of('\n') + 1);
  }

  // Another program of the suite (another window ending, or its settings
  // dialog) storing one value of a parameter file through the framework:
  // a process of its own.
  static void autreProgramme(fs::path const& fichier, std::string const& section, std::string const& cle,
                             std::string const& valeur) {
    int code = -1;
    std::string const sortie = zyl::test::lance(
        {"bash", "-c", "printf 'ecris\\t%s\\t%s\\t%s\\nenregistre\\n' \"$2\" \"$3\" \"$4\" | \"$1\" \"$5\"", "autre",
         POSTE_PARAMETRES, section, cle, valeur, fichier.string()},
        &code);
    ASSERT_EQ(code, 0) << sortie;
    ASSERT_EQ(sortie, "pret\nok\nok\n");
  }
  // Every value of a parameter file, by its path of sections (the first of
  // two alike, as the programs read them).
  static std::map<std::string, std::string> valeurs(fs::path const& fichier) {
    QFile f(QString::fromStdString(fichier.string()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fichier;
    QXmlStreamReader xml(&f);
    std::map<std::string, std::string> lues;
    std::vector<std::string> chemin;
    std::string texte;
    while (!xml.atEnd()) {
      switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
          chemin.push_back(xml.name().toString().toStdString());
          texte.clear();
          break;
        case QXmlStreamReader::Characters:
          texte += xml.text().toString().toStdString();
          break;
        case QXmlStreamReader::EndElement: {
          std::string cle;
          for (std::string const& s : chemin) cle += "/" + s;
          lues.emplace(cle, texte);
          texte.clear();
          chemin.pop_back();
          break;
        }
        default:
          break;
      }
    }
    EXPECT_FALSE(xml.hasError()) << fichier << " : " << xml.errorString().toStdString();
    return lues;
  }
  // Types a text over the whole of a control's, with the keys.
  static void remplace(vcl::TWinControl* c, std::wstring const& texte) {
    focus(c);
    vcl::test::Touche(Qt::Key_A, Qt::ControlModifier);
    vcl::test::Tape(texte);
    vcl::test::Traite();
  }

  zyl::test::DossierTemporaire racines_{"racines"};
  std::string const role_ = "zylparametres_" + std::to_string(::getpid());
  fs::path racine_;
  int valides_ = 0;
};

TEST_F(ParametresInstalles, ValideSansChangementPuisChoisitLeScriptDeLaDemo) {
  ASSERT_TRUE(zyl::test::programmeDisponible("xmllint"));
  TFParametres* f = ouvre();
  for (SComboBox* etat : {f->etatEtiquette, f->etatLV, f->etatJournal, f->etatControleRamasse,
                          f->etatDemandeEnlevement}) {
    EXPECT_NE(etat->GetItemIndex(), -1) << zyl::toUtf8(etat->Name()) << " : " << zyl::toUtf8(etat->Text());
  }
  EXPECT_EQ(f->etatControleRamasse->Text(), L"controleRamasse.xml");
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valides_, 1);

  // The command chosen with "...": the chooser opens on the demo's scripts
  // folder and its first filter, which lists the demo's command.
  f = ouvre();
  std::wstring filtre;
  std::vector<std::wstring> listes;
  vcl::test::SelecteurPilote pilote;
  pilote.Puis([&](QWidget* fenetre) {
    if (auto const* types = fenetre->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      filtre = types->currentText().toStdWString();
    auto const* liste = fenetre->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(liste, nullptr);
    QAbstractItemModel const* modele = liste->model();
    auto const noms = [&] {
      std::vector<std::wstring> n;
      for (int i = 0; i < modele->rowCount(liste->rootIndex()); ++i)
        n.push_back(modele->index(i, 0, liste->rootIndex()).data().toString().toStdWString());
      return n;
    };
    // The folder is read by a thread of Qt's.
    vcl::test::Attends([&] { return !noms().empty(); });
    listes = noms();
    vcl::test::TapeNom(L"envoi-dispor.sh")(fenetre);
  });
  clique(f->ParcourirScriptDispor);
  EXPECT_TRUE(pilote.Epuise());
  EXPECT_EQ(filtre, L"Script (*.sh)");
  EXPECT_EQ(listes, std::vector<std::wstring>{L"envoi-dispor.sh"});
  std::wstring const script = zyl::toUtf16((racine_ / "scripts/envoi-dispor.sh").string());
  EXPECT_EQ(f->ScriptDispor->Text(), script);
  clique(f->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(valides_, 2);
  // On disk at once, the program still running.
  EXPECT_EQ(surDisque("dispor/script"), zyl::toUtf8(script));
  EXPECT_EQ(ch::disporScript(), script);
}

// Window B's settings are open when another program stores the DISPOR
// command in chargeur.xml and a printer in the notes' template; B then
// prints (a template without a printer of its own takes the default printer
// from params.xml, which B then holds in place of its settings, read again
// at the validation) and validates. What B left as it showed it keeps the
// other program's values; what B changed, and only that, is written.
TEST_F(ParametresInstalles, ValiderNEcritQueCeQueLeDialogueAChange) {
  fs::path const chargeur = racine_ / "conf/chargeur.xml";
  fs::path const lv = racine_ / "etats/lv.xml";
  std::string const chargeurInstalle = zyl::test::litFichier(chargeur);
  std::string const lvInstalle = zyl::test::litFichier(lv);
  struct Cas {
    char const* change;
    std::function<void(TFParametres*)> geste;
    std::map<std::string, std::string> ecrites;  // in chargeur.xml, beside the other program's
    std::string imprimante;                      // of lv.xml
  };
  std::vector<Cas> const cas = {
      {"rien", [](TFParametres*) {}, {}, "AUTRE"},
      {"la marchandise", [](TFParametres* b) { remplace(b->MarchandiseDefaut, L"PALETTES"); },
       {{"/chargeur.xml/marchandise/defaut", "PALETTES"}}, "AUTRE"},
      {"la commande", [](TFParametres* b) { remplace(b->ScriptDispor, L"/opt/envoi-b.sh"); },
       {{"/chargeur.xml/dispor/script", "/opt/envoi-b.sh"}}, "AUTRE"},
      {"l'imprimante des lettres", [](TFParametres* b) { remplace(b->imprimanteLV, L"Laser 2"); }, {}, "Laser 2"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.change);
    zyl::params::Parametres::reinitialisePourTest();
    std::ofstream(chargeur, std::ios::binary | std::ios::trunc) << chargeurInstalle;
    std::ofstream(lv, std::ios::binary | std::ios::trunc) << lvInstalle;

    TFParametres* b = ouvre();
    autreProgramme(chargeur, "dispor", "script", "/srv/envoi.sh");
    autreProgramme(lv, "Parametres", "Imprimante", "AUTRE");
    std::map<std::string, std::string> attendu = valeurs(chargeur);
    ASSERT_EQ(attendu["/chargeur.xml/dispor/script"], "/srv/envoi.sh");
    std::string const lvAutre = zyl::test::litFichier(lv);
    {
      zyl::etats::EtatVCL const feuille(zyl::chemins::etat(L"controleRamasse.xml"), nullptr);
      EXPECT_FALSE(zyl::etats::EtatVCL::imprimanteDeLEtat(feuille).empty());
      EXPECT_EQ(zyl::params::Parametres::file(), zyl::chemins::fichierParams());
    }
    c.geste(b);
    clique(b->Valider);
    EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
    ASSERT_EQ(valides_, 1);
    valides_ = 0;

    for (auto const& [cle, valeur] : c.ecrites) attendu[cle] = valeur;
    std::map<std::string, std::string> const ecrit = valeurs(chargeur);
    for (auto const& [cle, valeur] : attendu) {
      auto const lu = ecrit.find(cle);
      EXPECT_EQ(lu == ecrit.end() ? "<none>" : lu->second, valeur) << cle;
    }
    EXPECT_EQ(ecrit.size(), attendu.size());
    EXPECT_EQ(valeurs(lv)["/lv.xml/Parametres/Imprimante"], c.imprimante);
    if (c.imprimante == "AUTRE") {
      EXPECT_EQ(zyl::test::litFichier(lv), lvAutre) << "lv.xml written again";
    }
  }
}

}  // namespace
