// The module list: modules built as the host finds them, loaded from a
// folder of the test's own, sorted and placed in a menu column, failures
// reported and skipped, a database failure ending the scan, and the panels
// rolling each other up.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Modules.h"
#include "hurnet/panel.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Fixture.h"
#include "zyl/except.h"
#include "zyl/ihm/FenPanneau.h"
#include "zyl/log.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Soutien.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zyl::modules::ListeModules;

// What the list tells its observers.
class Temoin : public zyl::observateur {
 public:
  // The list passes a general MsgObs, so a log message is prefixed with its level text and
  // anything else with "? ": an info message "Chargement des modules" is recorded as "INFO
  // Chargement des modules". The method is const, which is why messages is mutable.
  void Message(zyl::MsgObs const& m) const override {
    auto const* l = dynamic_cast<zyl::log::MsgLog const*>(&m);
    messages.push_back((l != nullptr ? std::wstring(zyl::log::texteNiveau(l->niveau)) + L" " : L"? ") + m.texte);
  }
  // One value is recorded per listed file. The expectations fit i*100/n truncated: three files
  // give 0, 33, 66 and six give 0, 16, 33, 50, 66, 83, with no final 100.
  void Avancement(int a) override { avancements.push_back(a); }
  void Annule() override {}
  mutable std::vector<std::wstring> messages;
  std::vector<int> avancements;
};

class Modules : public vcl::test::TestVcl {
 protected:
  // The witness and the log subscribe to the shared list before each test. The menu column is 170
  // wide, so a panel 150 wide at Left 10 leaves 10 pixels on each side.
  void SetUp() override {
    ListeModules::get()->abonne(&temoin_);
    ListeModules::get()->abonne(zyl::log::get());
    fenetre_ = std::make_unique<vcl::TForm>(nullptr);
    fenetre_->SetBounds(0, 0, 200, 600);
    menu_ = new SPanel(fenetre_.get());
    menu_->SetAlign(vcl::alLeft);
    menu_->SetWidth(170);
    menu_->SetParent(fenetre_.get());
    fenetre_->Show();
  }
  // The list is freed first, so the next test's get() starts from a new, empty list. The window,
  // and the menu it owns, go afterwards.
  void TearDown() override {
    ListeModules::libere();
    fenetre_.reset();
    TestVcl::TearDown();
  }
  // The test's modules folder: each built module copied under the name
  // given (the file's name is the module's name).
  void installe(std::vector<std::pair<std::string, std::string>> const& copies) {
    // The variant built as module_hote_<source>.so is copied under a new file name. The module
    // takes its name from the file, while its ordre and behaviour come from the build: "10" copied
    // as b.so loads as module b, whose panel shows "Message du module 10".
    for (auto const& [source, nom] : copies) {
      fs::copy_file(fs::path(HOTE_MODULES) / ("module_hote_" + source + ".so"), dossier_.chemin() / nom);
    }
  }
  // Gives the folder as the wide string that charge takes.
  std::wstring dossier() const { return zyl::test::versWide(dossier_.chemin()); }
  // Names in the list's current order, which is load order until place sorts by ordre.
  std::vector<std::wstring> noms() const {
    std::vector<std::wstring> n;
    for (auto const& m : ListeModules::get()->modules()) n.push_back(m->nom());
    return n;
  }
  // Returns null when no module has that name, and the tests dereference the result directly.
  TPanneau* panneau(std::wstring const& nom) const {
    for (auto const& m : ListeModules::get()->modules())
      if (m->nom() == nom) return m->panneau();
    return nullptr;
  }

  zyl::test::JournalDeTest journal_;
  zyl::test::DossierTemporaire dossier_{"modules"};
  Temoin temoin_;
  std::unique_ptr<vcl::TForm> fenetre_;
  SPanel* menu_ = nullptr;
};

// Files load in folder order a, b, c. place then sorts by ordre 10, 20, 30 into b, c, a.
TEST_F(Modules, ChargesDansLOrdreDuDossierEtPlacesParOrdreCroissant) {
  installe({{"30", "a.so"}, {"10", "b.so"}, {"20", "c.so"}});
  ListeModules::get()->charge(dossier());

  EXPECT_THAT(temoin_.avancements, ElementsAre(0, 33, 66)) << "no final 100";
  ASSERT_EQ(temoin_.messages.size(), 4u);
  EXPECT_EQ(temoin_.messages[0], L"INFO Chargement des modules");
  EXPECT_THAT(temoin_.messages[1], HasSubstr(L"INFO Chargement du module a 3.0.0."));
  EXPECT_THAT(temoin_.messages[2], HasSubstr(L"INFO Chargement du module b 3.0.0."));
  EXPECT_THAT(temoin_.messages[3], HasSubstr(L"INFO Chargement du module c 3.0.0."));
  EXPECT_THAT(noms(), ElementsAre(L"a", L"b", L"c"));

  ListeModules::get()->place(menu_);
  // Lets pending events run so the layout has settled before positions are read.
  vcl::test::Traite();
  EXPECT_THAT(noms(), ElementsAre(L"b", L"c", L"a"));
  TPanneau* a = panneau(L"a");
  TPanneau* b = panneau(L"b");
  TPanneau* c = panneau(L"c");
  for (TPanneau* p : {a, b, c}) {
    EXPECT_EQ(p->Parent(), menu_);
    EXPECT_TRUE(p->Visible());
    EXPECT_EQ(p->Left(), 10);
    EXPECT_EQ(p->Width(), 150) << "10 pixels on each side";
  }
  EXPECT_EQ(b->Top(), 15);
  // Each panel starts 15 pixels below the previous one's bottom margin, and the first starts 15
  // from the top.
  EXPECT_EQ(c->Top(), b->Top() + b->Height() + b->Margins()->Bottom() + 15);
  EXPECT_EQ(a->Top(), c->Top() + c->Height() + c->Margins()->Bottom() + 15);
  EXPECT_TRUE(journal_.contient(L"INFO Chargement des modules"));
}

// Each failure (no creator, a thrown ZYLException, a file that is not a library) is reported once,
// and loading moves on to the next file.
TEST_F(Modules, UnModuleFautifEstSignaleEtLesAutresChargent) {
  installe({{"30", "a.so"}, {"10", "b.so"}, {"sans_cree", "c_sans_cree.so"}, {"leve_zyl", "d_leve.so"},
            {"cache", "e_cache.so"}});
  std::ofstream(dossier_.chemin() / "f_texte.so") << "pas une bibliothèque";
  fs::create_directory(dossier_.chemin() / "g_dossier.so");
  ListeModules::get()->charge(dossier());

  // Seven entries but six progress values: the g_dossier.so folder is never counted.
  EXPECT_THAT(temoin_.avancements, ElementsAre(0, 16, 33, 50, 66, 83)) << "folders are not listed";
  EXPECT_THAT(noms(), ElementsAre(L"a", L"b", L"e_cache"));
  for (std::wstring const nom : {L"c_sans_cree", L"d_leve", L"f_texte"}) {
    EXPECT_EQ(std::count(temoin_.messages.begin(), temoin_.messages.end(),
                         L"ERREUR Erreur au chargement du module " + nom), 1) << zyl::test::versWide(nom);
    EXPECT_TRUE(journal_.contient(L"ERREUR Erreur au chargement du module " + nom));
  }
  EXPECT_TRUE(journal_.contient(L"ERREUR Créateur introuvable : ?"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Module : Refus du module"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Impossible de charger la dll : Error 193 when loading " + dossier() +
                                L"/f_texte.so"));

  ListeModules::get()->place(menu_);
  EXPECT_THAT(noms(), ElementsAre(L"e_cache", L"b", L"a"));
  EXPECT_EQ(panneau(L"e_cache")->Parent(), menu_);
  // visibleParDefaut returning false keeps the panel hidden even though it is placed.
  EXPECT_FALSE(panneau(L"e_cache")->Visible()) << "placed, but hidden as it asks";
  EXPECT_TRUE(panneau(L"a")->Visible());
}

// b's Cree throws a BDException, which leaves charge. a is kept, c is never reached, and the throw
// is not reported as a load error.
TEST_F(Modules, UneErreurDeBaseArreteLeParcours) {
  installe({{"30", "a.so"}, {"leve_bd", "b.so"}, {"20", "c.so"}});
  try {
    ListeModules::get()->charge(dossier());
    ADD_FAILURE() << "no BDException";
  } catch (zyl::except::BDException const& e) {
    // The base is the build's MODULE_NOM, "leve_bd", not the file name b.
    EXPECT_EQ(e.getBase(), L"leve_bd");
  }
  EXPECT_THAT(noms(), ElementsAre(L"a"));
  EXPECT_THAT(temoin_.avancements, ElementsAre(0, 33));
  for (std::wstring const& m : temoin_.messages) {
    EXPECT_EQ(m.find(L"module c"), std::wstring::npos) << "the scan stopped at b";
    EXPECT_EQ(m.find(L"Erreur au chargement"), std::wstring::npos);
  }
}

// An empty folder and a missing folder both announce the start only, with no progress and no
// modules.
TEST_F(Modules, UnDossierVideOuAbsentNeChargeRien) {
  ListeModules::get()->charge(dossier());
  ListeModules::get()->charge(dossier() + L"/absent");
  EXPECT_TRUE(temoin_.avancements.empty());
  EXPECT_THAT(temoin_.messages, ElementsAre(L"INFO Chargement des modules", L"INFO Chargement des modules"));
  EXPECT_TRUE(noms().empty());
}

TEST_F(Modules, DeroulerUnPanneauEnrouleLesAutres) {
  installe({{"30", "a.so"}, {"10", "b.so"}, {"20", "c.so"}});
  ListeModules::get()->charge(dossier());
  ListeModules::get()->place(menu_);
  TPanneau* a = panneau(L"a");
  TPanneau* b = panneau(L"b");
  TPanneau* c = panneau(L"c");
  // Read before any panel rolls down, so it is the rolled-up height.
  const int enroule = a->Height();

  a->Deroule();
  c->Deroule();
  EXPECT_TRUE(c->Contenu->Visible());
  EXPECT_FALSE(a->Contenu->Visible()) << "rolled up when c rolled down";
  EXPECT_EQ(a->Height(), enroule);
  EXPECT_FALSE(b->Contenu->Visible());

  // Rolling c up does not roll the others down again.
  c->FaitEnrouler();
  EXPECT_FALSE(a->Contenu->Visible()) << "rolling c up leaves the others up";
  EXPECT_FALSE(b->Contenu->Visible());
}

// Without place the order is load order, a then b. Each panel adds one label captioned with its
// build name.
TEST_F(Modules, LesModulesRemplissentLaZoneDeMessages) {
  installe({{"30", "a.so"}, {"10", "b.so"}});
  ListeModules::get()->charge(dossier());
  SPanel* messages = new SPanel(fenetre_.get());
  messages->SetParent(fenetre_.get());
  ListeModules::get()->afficheMessages(messages);
  ASSERT_EQ(messages->ControlCount(), 2);
  EXPECT_EQ(messages->Controls(0)->Caption(), L"Message du module 30") << "a, then b: the list's order";
  EXPECT_EQ(messages->Controls(1)->Caption(), L"Message du module 10");
}

TEST_F(Modules, LibereOublieLesModulesEtLaisseLesPanneaux) {
  installe({{"10", "b.so"}});
  ListeModules::get()->charge(dossier());
  ListeModules::get()->place(menu_);
  TPanneau* b = panneau(L"b");
  // libere drops the modules but leaves their panels in the menu. A later Deroule must not reach
  // the freed list, and get() then builds a fresh one.
  ListeModules::libere();
  EXPECT_EQ(b->Parent(), menu_) << "panels stay";
  b->Deroule();  // its wrapper stopped listening: nothing to roll up, nothing freed used
  EXPECT_TRUE(ListeModules::get()->modules().empty()) << "a new, empty list";
}

}  // namespace
