// The settings dialog over the data root as scripts/run installs it
// (zyl_demo_racines of scripts/lib/demo.sh, run as it is, on a role of the
// test's own): "Paramètres" validated without a change closes with no
// message; the command chooser lists the demo's script under its first
// filter; a change validated is on disk at once.
#include <unistd.h>

#include <QComboBox>
#include <QFileDialog>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "vcl/testing/Doubles.h"
#include "zyl/chargeur/FenParametres.h"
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

}  // namespace
