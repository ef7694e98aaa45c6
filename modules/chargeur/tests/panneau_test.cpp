// The shipper panel over the test database: its menu, and the sender's
// current messages in a message area: one block each, a picture only when
// the type names a readable picture of the pictures' folder, "[Masquer]"
// for every sender but "ZYL", hiding one message ending it in the
// database and removing its block only.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/lightclickablelabel.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Png.h"
#include "zyl/chargeur/PanneauChargeur.h"

namespace {

namespace fs = std::filesystem;

// What one block of the message area shows.
struct Bloc {
  SPanel* panneau = nullptr;
  bool image = false;
  SLightClickableLabel* lien = nullptr;
};

class PanneauChargeurTest : public zyl::test::AvecFichesChargeur<PanneauChargeurTest> {
 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    images_ = zyl::toUtf8(zyl::chemins::get(L"images"));
    fs::create_directories(images_);
    vcl::TPngImage png;
    png.SetSize(32, 32);
    for (int x = 0; x < 32; ++x)
      for (int y = 0; y < 32; ++y) png.SetPixels(x, y, 0x00A0FF);
    png.SaveToFile(zyl::test::versWide(images_ / "info.png"));
    // A picture outside the folder, which a type "../x" would reach.
    png.SaveToFile(zyl::test::versWide(images_.parent_path().parent_path() / "x.png"));
    std::ofstream(images_ / "casse.png") << "pas une image";
    // The message area of a host window.
    zone_ = new SPanel(parent_.get());
    zone_->SetAlign(vcl::alClient);
    zone_->SetParent(parent_.get());
    parent_->SetBounds(0, 0, 700, 500);
  }
  void TearDown() override {
    delete panneau_;
    AvecFichesChargeur::TearDown();
  }

  TPanneauChargeur* panneau() {
    if (panneau_ == nullptr) {
      panneau_ = new TPanneauChargeur();
      panneau_->SetParent(parent_.get());
      panneau_->SetAlign(vcl::alTop);
      panneau_->Show();
    }
    return panneau_;
  }

  static int message(std::string const& emetteur, std::string const& type, std::string const& corps,
                     std::string const& fin = "NULL") {
    return std::stoi(valeur("INSERT INTO message (idexpediteur, emetteur, type, corps, debut, fin) VALUES (" +
                            std::to_string(demo()) + ", '" + emetteur + "', '" + type + "', '" + corps +
                            "', now() - interval '1 hour', " + fin + ") RETURNING id"));
  }

  // The blocks of the zone by their text.
  std::map<std::wstring, Bloc> blocs() const {
    std::map<std::wstring, Bloc> r;
    for (int i = 0; i < zone_->ControlCount(); ++i) {
      auto* p = dynamic_cast<SPanel*>(zone_->Controls(i));
      if (p == nullptr || !p->Visible()) continue;
      Bloc b{p};
      std::wstring texte;
      for (int j = 0; j < p->ControlCount(); ++j) {
        vcl::TControl* c = p->Controls(j);
        if (auto* l = dynamic_cast<SLightClickableLabel*>(c)) {
          b.lien = l;
        } else if (auto* t = dynamic_cast<SLabel*>(c)) {
          texte = t->Caption();
        } else if (auto* im = dynamic_cast<vcl::TImage*>(c)) {
          b.image = im->Picture()->Width() > 0;
        }
      }
      r[texte] = b;
    }
    return r;
  }

  fs::path images_;
  SPanel* zone_ = nullptr;
  TPanneauChargeur* panneau_ = nullptr;
};

TEST_F(PanneauChargeurTest, MenuEtPlace) {
  TPanneauChargeur* p = panneau();
  EXPECT_EQ(p->ordre(), 10);
  EXPECT_TRUE(p->visibleParDefaut());
  EXPECT_EQ(p->Titre->Caption(), L"Chargeur");
  EXPECT_EQ(p->hauteurDeroulee(), 289);
  std::vector<std::wstring> libelles;
  for (SLightClickableLabel* e : {p->SaisieLV, p->DemandeEnlevement, p->LVEnCours, p->CarnetAdresse,
                                  p->Reimpressions, p->Historique, p->Profil, p->Parametres}) {
    libelles.push_back(e->Caption());
    EXPECT_EQ(e->Height(), 27);
    EXPECT_EQ(e->Cursor(), vcl::crHandPoint);
    EXPECT_NE(e->Glyph()->Width(), 0);
  }
  EXPECT_EQ(libelles, (std::vector<std::wstring>{L"Saisie LV", L"Demande d'enlèvement", L"LV en cours",
                                                 L"Carnet d'adresse", L"Réimpressions", L"Historique", L"Profil",
                                                 L"Paramètres"}));
  EXPECT_EQ(p->Profil->TransparentColor(), 16646398);
  EXPECT_EQ(p->Parametres->TransparentColor(), 16646398);
  // Rolled up to its title, then down to the title and the menu.
  EXPECT_EQ(p->Height(), 25);
  p->Deroule();
  vcl::test::Traite();
  EXPECT_EQ(p->Height(), 289);
  // Entries from top to bottom, in the order above.
  EXPECT_LT(p->SaisieLV->Top(), p->DemandeEnlevement->Top());
  EXPECT_LT(p->Profil->Top(), p->Parametres->Top());
  EXPECT_LE(p->Parametres->Top() + p->Parametres->Height(), p->Contenu->Height());
  EXPECT_EQ(p->ordre(), 10);
}

TEST_F(PanneauChargeurTest, SansMessageLaZoneResteCommeElleEtait) {
  execute("DELETE FROM message");
  // Ended, not yet started, or another sender's: none is current.
  message("Transporteur", "info", "Fini", "now() - interval '1 minute'");
  execute("INSERT INTO message (idexpediteur, corps, debut) VALUES (" + std::to_string(demo()) +
          ", 'Plus tard', now() + interval '1 day')");
  auto* deja = new SLabel(parent_.get());
  deja->SetCaption(L"Déjà là");
  deja->SetParent(zone_);
  panneau()->afficheMessages(zone_);
  vcl::test::Traite();
  ASSERT_EQ(zone_->ControlCount(), 1);
  EXPECT_EQ(zone_->Controls(0), deja);
}

TEST_F(PanneauChargeurTest, UnBlocParMessageImageSeulementPourUnTypeLisible) {
  execute("DELETE FROM message");
  message("Transporteur", "info", "Tournée avancée à 7 h demain.");
  message("ZYL", "info", "Maintenance du service samedi.");
  message("Transporteur", "../x", "Type qui sort du dossier.");
  message("zyl", "absent", "Type sans image.");
  message("ZYLX", "casse", "Image illisible.");
  panneau()->afficheMessages(zone_);
  vcl::test::Traite();
  png(parent_.get(), "panneau-messages.png");

  std::map<std::wstring, Bloc> const b = blocs();
  ASSERT_EQ(b.size(), 5u);
  EXPECT_TRUE(b.at(L"Tournée avancée à 7 h demain.").image);
  EXPECT_TRUE(b.at(L"Maintenance du service samedi.").image);
  EXPECT_FALSE(b.at(L"Type qui sort du dossier.").image);
  EXPECT_FALSE(b.at(L"Type sans image.").image);
  EXPECT_FALSE(b.at(L"Image illisible.").image);
  // Only the exact "ZYL" cannot be hidden.
  EXPECT_EQ(b.at(L"Maintenance du service samedi.").lien, nullptr);
  for (std::wstring const t : {L"Tournée avancée à 7 h demain.", L"Type qui sort du dossier.", L"Type sans image.",
                               L"Image illisible."}) {
    ASSERT_NE(b.at(t).lien, nullptr) << t;
    EXPECT_EQ(b.at(t).lien->Caption(), L"[Masquer]");
    EXPECT_EQ(b.at(t).lien->FontColor(), 8421504);
  }
  // Each refused picture is one warning, and the loop went on.
  int attention = 0;
  for (std::wstring const& l : journal.lignes()) attention += l.rfind(L"ATTENTION Image du message", 0) == 0;
  EXPECT_EQ(attention, 3);
  // Blocks stacked, each one high enough for its text.
  for (auto const& [texte, bloc] : b) EXPECT_GT(bloc.panneau->Height(), 26) << texte;
}

TEST_F(PanneauChargeurTest, MasquerTermineLeMessageEtRetireSonBlocSeulement) {
  execute("DELETE FROM message");
  int const garde = message("Transporteur", "info", "Reste affiché.");
  int const masque = message("Transporteur", "info", "À masquer.");
  message("ZYL", "info", "Du transporteur.");
  panneau()->afficheMessages(zone_);
  vcl::test::Traite();
  std::map<std::wstring, Bloc> avant = blocs();
  ASSERT_EQ(avant.size(), 3u);
  EXPECT_EQ(avant.at(L"À masquer.").lien->Tag(), masque);

  clique(avant.at(L"À masquer.").lien);
  vcl::test::Traite();
  std::map<std::wstring, Bloc> const apres = blocs();
  EXPECT_EQ(apres.size(), 2u);
  EXPECT_EQ(apres.count(L"À masquer."), 0u);
  EXPECT_EQ(apres.at(L"Reste affiché.").panneau, avant.at(L"Reste affiché.").panneau);
  EXPECT_EQ(valeur("SELECT fin IS NOT NULL AND fin <= now() FROM message WHERE id = " + std::to_string(masque)), "t");
  EXPECT_EQ(valeur("SELECT fin IS NULL FROM message WHERE id = " + std::to_string(garde)), "t");
  // Freed, not only hidden.
  int panneaux = 0;
  for (int i = 0; i < zone_->ControlCount(); ++i) panneaux += dynamic_cast<SPanel*>(zone_->Controls(i)) != nullptr;
  EXPECT_EQ(panneaux, 2);

  // The next display no longer lists it.
  auto* autre = new SPanel(parent_.get());
  autre->SetParent(parent_.get());
  panneau()->afficheMessages(autre);
  vcl::test::Traite();
  EXPECT_EQ(autre->ControlCount(), 2);
}

TEST_F(PanneauChargeurTest, UnEchecDeLaBaseQuitteLAffichage) {
  panneau();
  sgbd_->Deconnecte();
  EXPECT_THROW(panneau()->afficheMessages(zone_), zyl::except::ZYLException);
  EXPECT_EQ(zone_->ControlCount(), 0);
}

}  // namespace
