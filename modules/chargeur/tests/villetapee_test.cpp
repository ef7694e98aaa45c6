// A town typed as a French clerk writes it, accents and apostrophes
// included, with the French city list scripts/run installs (the suite's
// zylvilles over the package codes-postaux that scripts/setup keeps in the
// cache), in each form that takes a city: the note form, the consignee
// form, whose towns the pickup form then shows, and the address form. Keys
// go through the forms as a user's would and the field is left with Tab.
// A town of that name ends in the field, with the postcode typed before
// it; a text that names no town stays as typed and the save refuses it
// with the form's own message.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QtCore/Qt>

#include <boost/make_shared.hpp>

#include "Banc.h"
#include "SaisieLV.h"
#include "hurnet/button.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/spinedit.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenAdresse.h"
#include "zyl/chargeur/FenSaisieEnlevement.h"
#include "zyl/chargeur/FenSaisieLV.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;

// The French city list made as scripts/run makes it, once per process;
// without it, why: the package is not in the cache (the tests are skipped),
// or it could not be made (they fail).
struct VillesLivrees {
  fs::path fichier;
  std::string absentes, erreur;
};

VillesLivrees fabriqueVillesLivrees() {
  char const* archive = std::getenv("ZYL_CODES_POSTAUX");
  if (archive == nullptr || !fs::is_regular_file(archive)) return {{}, "codes-postaux 4.1.2 absent du cache", {}};
  static zyl::test::DossierTemporaire const dossier("villes-livrees");
  fs::path const json = dossier.chemin() / "package" / "codes-postaux.json";
  fs::path const villes = dossier.chemin() / "fr.villes";
  int code = -1;
  std::string const sortieTar =
      zyl::test::lance({"tar", "-xzf", archive, "-C", dossier.chemin().string(), "package/codes-postaux.json"}, &code);
  if (code != 0) return {{}, {}, "tar " + std::string(archive) + " : code " + std::to_string(code) + " " + sortieTar};
  std::string const sortie = zyl::test::lance(
      {(fs::path(std::getenv("ZYL_BIN_DIR")) / "zylvilles").string(), json.string(), villes.string()}, &code);
  if (code != 0) return {{}, {}, "zylvilles " + json.string() + " : code " + std::to_string(code) + " " + sortie};
  return {villes, {}, {}};
}

VillesLivrees const& villesLivrees() {
  static VillesLivrees const livrees = fabriqueVillesLivrees();
  return livrees;
}

// One text typed in the city field, and the field once left.
struct CasVille {
  wchar_t const* tape;
  wchar_t const* laissee;
  bool uneVille;  // the save takes it
};

std::vector<CasVille> const casVilles = {
    // Before, the accent was kept and the apostrophe dropped: from
    // "SAINT-É" on nothing was found, and the field took the first town of
    // "SAINT-" (01000 ST-DENIS-LES-BOURG); L'ISLE-D'ABEAU, as LISLEDABEAU,
    // became 55250 LISLE-EN-BARROIS.
    {L"Saint-Étienne", L"42000 ST-ETIENNE", true},
    {L"saint-étienne", L"42000 ST-ETIENNE", true},
    {L"ST ÉTIENNE", L"42000 ST-ETIENNE", true},
    {L"L'Isle-d'Abeau", L"38080 L-ISLE-D-ABEAU", true},
    {L"L'ISLE-D'ABEAU", L"38080 L-ISLE-D-ABEAU", true},
    {L"Châteauroux", L"36000 CHATEAUROUX", true},
    {L"Sainte-Foy-lès-Lyon", L"69110 STE-FOY-LES-LYON", true},
    {L"Œuilly", L"02160 OEUILLY", true},
    // A postcode typed first stays: the text with the name has no
    // proposal, where the postcode's own (01000 BOURG-EN-BRESSE first) were
    // put in before.
    {L"42100 Saint-Étienne", L"42100 SAINT-ETIENNE", true},
    {L"01000 Saint-Denis-lès-Bourg", L"01000 SAINT-DENIS-LES-BOURG", true},
    // Without accents, the hyphen typed or a blank for it.
    {L"SAINT-ETIENNE", L"42000 ST-ETIENNE", true},
    {L"saint etienne", L"42000 ST-ETIENNE", true},
    {L"saint-etienne", L"42000 ST-ETIENNE", true},
    // No town of that name: as typed. ZZZZ was proposed the towns of a Z
    // sound (20112 ZOZA first), SAINT-ETIENNZ kept those of SAINT-.
    {L"ZZZZ", L"ZZZZ", false},
    {L"Saint-Étiennz", L"SAINT-ETIENNZ", false},
};

std::string trace(CasVille const& c) { return zyl::toUtf8(c.tape); }

// The postcode and the name of what the field holds, as the consignee and
// address forms store them.
std::string enregistree(CasVille const& c) {
  std::string const laissee = zyl::toUtf8(c.laissee);
  return laissee.substr(0, laissee.find(' ')) + "|" + laissee.substr(laissee.find(' ') + 1);
}

class VilleTapeeTest : public zyl::test::AvecFichesChargeur<VilleTapeeTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    ASSERT_EQ(villesLivrees().erreur, "");
    if (villesLivrees().fichier.empty()) GTEST_SKIP() << villesLivrees().absentes;
    fs::path const dossier = zyl::toUtf8(zyl::chemins::get(L"villes"));
    fs::create_directories(dossier);
    fs::copy_file(villesLivrees().fichier, dossier / "fr.villes", fs::copy_options::overwrite_existing);
  }

  // Types into the emptied field, then leaves it with Tab.
  static void tapeEtQuitte(SComboBox* champ, std::wstring const& texte) {
    champ->Clear();
    focus(champ);
    vcl::test::Tape(texte);
    vcl::test::Traite();
    vcl::test::Touche(Qt::Key_Tab);
    vcl::test::Traite();
    EXPECT_FALSE(champ->Focused()) << "left with Tab";
  }
  static std::wstring reference(std::size_t i) { return L"VT" + std::to_wstring(i); }
};

TEST_F(VilleTapeeTest, DansLaFicheDeSaisie) {
  regle(L"saisieLv", L"autocompletionDestinataire", L"1");
  TFSaisieLV* f = zyl::test::ouvreSaisieLV();
  f->Destinataire->SetText(L"DEST001");
  ASSERT_NE(f->Destinataire->GetItemIndex(), -1);
  f->NbColis->SetValue(1);
  f->Poids->SetValue(2);
  f->Marchandise->SetText(L"Textile");
  for (CasVille const& c : casVilles) {
    SCOPED_TRACE(trace(c));
    tapeEtQuitte(f->AdresseVille, c.tape);
    EXPECT_EQ(f->AdresseVille->Text(), c.laissee);
    if (c.uneVille) {
      EXPECT_NO_THROW(f->verifie());
    } else {
      f->ValiderClick(f->Valider);
      vcl::test::Traite();
      EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Erreur", L"La ville est obligatoire."}));
    }
  }
  EXPECT_EQ(valeur("SELECT count(*) FROM lv"), "0");
  zyl::test::fermeSaisieLV(f);
}

// The pickup form shows the consignee's address as the consignee form
// stored it.
TEST_F(VilleTapeeTest, DansLaFicheDestinataireEtDansLEnlevement) {
  for (std::size_t i = 0; i < casVilles.size(); ++i) {
    CasVille const& c = casVilles[i];
    SCOPED_TRACE(trace(c));
    auto* f = new TFTiers(boost::make_shared<zyl::bavrin::destinataire>(sgbd_, true), reference(i));
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    f->raisonsociale->SetText(L"VILLE TAPEE");
    f->ligne1->SetText(L"1 RUE DE LA GARE");
    tapeEtQuitte(f->ville, c.tape);
    EXPECT_EQ(f->ville->Text(), c.laissee);
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    std::string const ligne =
        valeur("SELECT coalesce((SELECT concat_ws('|', a.codepostal, a.ville) FROM tiers t JOIN adresse a ON "
               "a.idtiers = t.id WHERE t.reference = '" + zyl::toUtf8(reference(i)) + "'), 'aucune')");
    if (c.uneVille) {
      EXPECT_EQ(ligne, enregistree(c));
    } else {
      EXPECT_EQ(fermeMessage(), (std::pair<std::wstring, std::wstring>{L"Exception", L"la ville est obligatoire"}));
      EXPECT_EQ(ligne, "aucune");
      f->cancel();
      vcl::test::Traite();
    }
  }

  auto* e = new TFSaisieEnlevement();
  e->Show();
  vcl::test::Traite();
  for (std::size_t i = 0; i < casVilles.size(); ++i) {
    CasVille const& c = casVilles[i];
    SCOPED_TRACE(trace(c));
    int trouve = -1;
    for (int k = 0; k < e->Client->GetItems()->Count(); ++k) {
      if (e->Client->GetItems()->Strings(k).starts_with(reference(i) + L" - ")) trouve = k;
    }
    EXPECT_EQ(trouve != -1, c.uneVille) << "a client only once stored";
    if (trouve == -1) continue;
    e->Client->SetItemIndex(trouve);
    vcl::test::Traite();
    EXPECT_EQ(e->ville->Caption(), std::wstring(c.laissee) + L" fr");
  }
  e->AnnulerClick(e->Annuler);
  vcl::test::Traite();
}

TEST_F(VilleTapeeTest, DansLaFicheAdresse) {
  for (std::size_t i = 0; i < casVilles.size(); ++i) {
    CasVille const& c = casVilles[i];
    SCOPED_TRACE(trace(c));
    auto a = boost::make_shared<zyl::bavrin::adresse>(sgbd_, true);
    a->set(L"idtiers", zyl::Variant(static_cast<long long>(demo())));
    auto* f = new TFAdresse(a);
    f->ShowLocalModal(parent_.get(), vcl::TNotifyEvent());
    vcl::test::Traite();
    f->Libelle->SetText(reference(i));
    f->Ligne1->SetText(L"1 RUE DE LA GARE");
    tapeEtQuitte(f->Ville, c.tape);
    EXPECT_EQ(f->Ville->Text(), c.laissee);
    f->ValiderClick(f->Valider);
    vcl::test::Traite();
    std::string const ligne = valeur("SELECT coalesce((SELECT concat_ws('|', codepostal, ville) FROM adresse "
                                     "WHERE libelle = '" + zyl::toUtf8(reference(i)) + "'), 'aucune')");
    if (c.uneVille) {
      EXPECT_EQ(ligne, enregistree(c));
    } else {
      EXPECT_EQ(fermeMessage(),
                (std::pair<std::wstring, std::wstring>{L"Exception", L"Le code postal de l'adresse est incorrect"}));
      EXPECT_EQ(ligne, "aucune");
      f->cancel();
      vcl::test::Traite();
    }
  }
}

}  // namespace
