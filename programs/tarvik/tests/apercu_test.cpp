// The multi-carrier listings previewed over a form offscreen: the pages
// shown (each order's id as text and bar code, read back from the page the
// preview shows), the template chosen, the order of the orders, the title,
// and printing from the preview through the form.
#include "zyl/tarvik/impression.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Banc.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/FicheZYL.h"
#include "zyl/quirel/exp/ot.h"

namespace zyl::quirel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

class ApercuListing : public BancTarvik<ApercuListing> {
 protected:
  void SetUp() override {
    BancTarvik::SetUp();
    vcl::Application->Initialize();
    ecritReglages(
        "<etats><etiquette>etiquette.xml</etiquette><lv>lv.xml</lv><listingConsignation>listing.xml"
        "</listingConsignation><listing>ordres.xml</listing></etats>"
        "<encours><cleTriImpression>id DESC</cleTriImpression></encours>");
    proprietaire_ = new TFicheZYL(nullptr);
    proprietaire_->Show();
    vcl::test::Traite();
  }
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (TFApercu* f = vcl::test::Derniere<TFApercu>()) f->cancel();
      vcl::test::Traite();
    }
    delete proprietaire_;
    vcl::test::Traite();
    BancTarvik::TearDown();
  }

  // Two orders of the seeded carrier and round, and one of another round:
  // the ids of the first two, in the order of the sort key (id DESC).
  std::vector<std::string> deuxOrdres() {
    int const a = stocke();
    Colis cave;
    cave.destinataire = L"CAVE DU PORT";
    int const b = stocke(cave);
    Colis ailleurs;
    ailleurs.tournee = L"RAMASSE 2";
    autre_ = stocke(ailleurs);
    return {std::to_string(b), std::to_string(a)};
  }
  int lot(int idot) const { return std::stoi(valeur("SELECT idconsignation FROM exp.ot WHERE id = " + std::to_string(idot))); }

  // The preview shown, once its pages are drawn.
  static TFApercu* apercu() {
    vcl::test::Traite();
    return vcl::test::Derniere<TFApercu>();
  }
  // What each page shown carries: the bar codes read from the picture the
  // preview shows of it, page after page.
  static std::vector<std::string> pages(TFApercu* f) {
    std::vector<std::string> codes;
    for (int i = 0; i < f->Pages->GetItems()->Count(); ++i) {
      f->Pages->SetItemIndex(i);
      f->PagesSelChange(f->Pages);
      for (std::string const& c : zyl::test::decodeImage(toUtf8(f->FichierTemporaire())))
        codes.push_back(c.substr(c.find(':') + 1));
    }
    f->Pages->SetItemIndex(0);
    f->PagesSelChange(f->Pages);
    return codes;
  }
  static void png(TFApercu* f, std::string const& nom) {
    if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(f, fs::path(d) / nom);
  }
  // Prints from the preview on the printer it shows, as its button does.
  static void imprime(TFApercu* f) {
    EXPECT_EQ(f->Imprimantes->Text(), L"Etiquettes");
    f->ImprimerClick(nullptr);
    vcl::test::Traite();
  }
  // The title a printed file was named after.
  std::string titre(fs::path const& pdf) const {
    std::string const nom = pdf.filename().string();
    return nom.substr(0, nom.find('_'));
  }

  TFicheZYL* proprietaire_ = nullptr;
  int autre_ = 0;
};

TEST_F(ApercuListing, LeListingDeConsignationDuTransporteurEtDeLaTournee) {
  std::vector<std::string> const ids = deuxOrdres();
  int const idot = std::stoi(ids.front());
  std::string const tour = valeur("SELECT tournee_id FROM exp.vueot WHERE id = " + ids.front());
  // The carrier and round's own template draws the bar codes; the others
  // would not.
  ecritEtat("listing.xml", L"id", false);
  ecritEtat("listing_" + toUtf8(SiretEssai) + ".xml", L"id", false);
  ecritEtat("listing_" + toUtf8(SiretEssai) + "_" + tour + ".xml", L"id", true);

  tarvik::apercuListingConsignation(proprietaire_, lot(idot));
  TFApercu* f = apercu();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(proprietaire_->Enabled()) << "the preview holds its owner";
  EXPECT_EQ(f->NbPages->Caption(), L" / 2");
  png(f, "tarvik-apercu-consignation.png");
  EXPECT_THAT(pages(f), ElementsAreArray(ids)) << "the batch's orders only, in the sort key's order";
  EXPECT_TRUE(journal_.contient(L"INFO État déterminé pour la tournée " + toUtf16(tour) + L" du siret " + SiretEssai +
                                L" : " + chemin("listing_" + toUtf8(SiretEssai) + "_" + tour + ".xml")))
      << journal_.brut();
  EXPECT_TRUE(pdfs().empty()) << "a preview prints nothing by itself";

  imprime(f);
  EXPECT_EQ(vcl::test::Derniere<TFApercu>(), nullptr);
  EXPECT_TRUE(proprietaire_->Enabled());
  ASSERT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(titre(pdfs().front()), toUtf8(L"1 listing de consignation (2 lettres de voiture) pour le transporteur "
                                          L"Transports Rapides tournée " + toUtf16(tour)));
  EXPECT_THAT(zyl::test::decodePdf(pdfs().front()), ElementsAreArray(std::vector<std::string>{
                                                         "CODE-128:" + ids[0], "CODE-128:" + ids[1]}));
  // A preview stamps nothing.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot WHERE dateimpression IS NOT NULL"), "0");
}

TEST_F(ApercuListing, UnLotSansOrdreNeMontreRien) {
  deuxOrdres();
  ecritEtat("listing.xml", L"id", true);
  tarvik::apercuListingConsignation(proprietaire_, 1 + std::stoi(valeur("SELECT max(id) FROM exp.consignation")));
  EXPECT_EQ(apercu(), nullptr);
  EXPECT_TRUE(proprietaire_->Enabled());
}

TEST_F(ApercuListing, LeListingDOrdresAvecLeModeleDesReglages) {
  std::vector<std::string> ids = deuxOrdres();
  ids.push_back(std::to_string(autre_));
  // Orders of any batch, in the caller's order, with the configured
  // template even where the carrier has one of its own.
  ecritEtat("ordres.xml", L"id", true);
  ecritEtat("ordres_" + toUtf8(SiretEssai) + ".xml", L"id", false);
  metier::ListeObjets ots = exp::ot::ListeConsignation(sgbd_, lot(std::stoi(ids[0])), L"id DESC");
  for (auto const& o : exp::ot::ListeConsignation(sgbd_, lot(autre_), L"")) ots.push_back(o);
  ASSERT_EQ(ots.size(), 3u);

  tarvik::apercuListingOt(proprietaire_, ots);
  TFApercu* f = apercu();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NbPages->Caption(), L" / 3");
  png(f, "tarvik-apercu-ordres.png");
  EXPECT_THAT(pages(f), ElementsAreArray(ids));

  imprime(f);
  ASSERT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(titre(pdfs().front()), "Listing (3 ordres de transport)");
}

// A listing template named in mixed case in the settings is found by its
// lower-case file, as a system that ignores case finds it, a folder at its
// exact name or not.
TEST_F(ApercuListing, UnModeleDeListingEnCasseMixteTrouveSonFichierEnMinuscules) {
  deuxOrdres();
  ecritReglages("<etats><listing>Ordres.XML</listing></etats>");
  ecritEtat("ordres.xml", L"id", true);
  for (bool const dossier : {false, true}) {
    SCOPED_TRACE(dossier);
    if (dossier) fs::create_directories(etats_ / "Ordres.XML");
    tarvik::apercuListingOt(proprietaire_, exp::ot::ListeConsignation(sgbd_, lot(autre_), L""));
    TFApercu* f = apercu();
    ASSERT_NE(f, nullptr);
    EXPECT_THAT(pages(f), ElementsAreArray(std::vector<std::string>{std::to_string(autre_)}));
    f->cancel();
    vcl::test::Traite();
  }
  fs::remove(etats_ / "Ordres.XML");
}

// Refused by the template lookup itself, even where a file lies at the
// place the name points to.
TEST_F(ApercuListing, UnModeleDeListingHorsDuDossierEstRefuse) {
  deuxOrdres();
  std::ofstream(etats_.parent_path() / "dehors.xml") << "<x/>";
  fs::create_directories(etats_ / "a");
  ecritEtat("a/b.xml", L"id", true);
  for (std::wstring const nom : {L"../dehors.xml", L"a/b.xml"}) {
    ecritReglages("<etats><listing>" + toUtf8(nom) + "</listing></etats>");
    Erreur const e = erreurDe([&] {
      tarvik::apercuListingOt(proprietaire_, exp::ot::ListeConsignation(sgbd_, lot(autre_), L""));
    });
    EXPECT_EQ(e.titre, L"Erreur") << toUtf8(nom);
    EXPECT_EQ(e.message, L"Nom d'état invalide : " + nom);
    EXPECT_EQ(apercu(), nullptr);
  }
  fs::remove_all(etats_ / "a");
}

}  // namespace
}  // namespace zyl::quirel::test
