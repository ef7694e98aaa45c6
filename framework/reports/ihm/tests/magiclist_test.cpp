// The rows of a painted list drawn from a list layout: the layout's keys
// saved and read back, the row caches, the SRCAND blend over what the
// control painted, the header and the error mark.
#include <gtest/gtest.h>

#include <filesystem>

#include "Dessins.h"
#include "Soutien.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/etats/geometric.h"
#include "zyl/ihm/MagicListEtat.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::ihm::MagicListEtat;
using zyl::test::encre;
using zyl::test::erreur;
namespace fs = std::filesystem;

constexpr vcl::TColor kSelection = 0xD77800;

// A view that counts its moves.
class VueComptee : public zyl::test::VueMemoire {
 public:
  using VueMemoire::VueMemoire;
  void DeplaceSur(int ligne) const override {
    ++deplacements;
    VueMemoire::DeplaceSur(ligne);
  }
  mutable int deplacements = 0;
};

// A black block of w x h mm at (x, y) mm.
void bloc(zyl::etats::bande& b, std::wstring const& nom, double x, double y, double w, double h) {
  auto* r = zyl::test::ajoute<zyl::etats::Rectangle>(b, nom, x, y);
  r->setTailleEnMM(w, h);
  r->setBackColor(0);
  r->setLineColor(0);
  r->setTransparent(false);
}

class Liste : public ::testing::Test {
 protected:
  // A layout of rows 200 x 20 (60 dropped down): a black block at the left
  // of the normal row, a taller one in the dropped-down row, a header band
  // with a block; "ClesTri" added to the saved file.
  fs::path ecritModele(std::string const& cles = "<ClesTri><A><label>Date</label><champ>datelv</champ></A>"
                                                 "<B><label>Destinataire</label><champ>nomdest</champ></B></ClesTri>") {
    MagicListEtat m(L"", vcl::clWhite);
    m.setLargeurEnMM(200);
    m.setHauteurEnMM(20);
    m.setHauteurDerouleEnMM(60);
    bloc(m.Bande(0), L"noir", 0, 0, 30, 20);
    bloc(m.Bande(1), L"haut", 0, 0, 10, 60);
    m.getBandeEntete().setHauteurEnMM(15);
    bloc(m.getBandeEntete(), L"entete", 0, 0, 5, 5);
    fs::path const fichier = dossier.chemin() / "MagicLvEnCoursChargeur.xml";
    m.Sauve(zylwin::utf8VersWide(fichier.string()));
    std::string xml = zyl::test::litFichier(fichier);
    std::size_t const fin = xml.find("</Parametres>");
    EXPECT_NE(fin, std::string::npos);
    xml.insert(fin, cles);
    std::ofstream(fichier, std::ios::binary) << xml;
    return fichier;
  }
  std::wstring nom(fs::path const& f) const { return zylwin::utf8VersWide(f.string()); }

  static std::unique_ptr<vcl::TBitmap> rangee(int hauteur) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetSize(200, hauteur);
    b->Canvas()->Brush()->SetColor(kSelection);
    b->Canvas()->FillRect(vcl::TRect(0, 0, 200, hauteur));
    return b;
  }

  zyl::test::DossierTemporaire dossier;
};

TEST_F(Liste, ClesDuModeleSauveesEtRelues) {
  fs::path const fichier = ecritModele();
  MagicListEtat m(nom(fichier), vcl::clRed);
  EXPECT_EQ(m.getHauteurDerouleEnMM(), 60);
  EXPECT_EQ(m.getHauteurEnteteEnPx(), 15);
  using Cles = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ(m.clesTriPossibles(), (Cles{{L"Date", L"datelv"}, {L"Destinataire", L"nomdest"}}));
  m.setHauteurDerouleEnMM(45.7);
  EXPECT_DOUBLE_EQ(m.getHauteurDerouleEnMM(), 45.7);
  m.Sauve(nom(fichier));

  MagicListEtat relu(nom(fichier), vcl::clRed);
  EXPECT_EQ(relu.getHauteurDerouleEnMM(), 45);
  EXPECT_EQ(relu.clesTriPossibles(), (Cles{{L"Date", L"datelv"}, {L"Destinataire", L"nomdest"}}));
  EXPECT_EQ(relu.Bande(0).NbrFormes(), 1);
  EXPECT_EQ(relu.Bande(1).NbrFormes(), 1);

  // Without those keys: 0 and no sort key; a height read up to its first
  // character that cannot continue a whole number.
  std::string xml = zyl::test::litFichier(fichier);
  xml.erase(xml.find("<ClesTri>"), xml.find("</ClesTri>") + 10 - xml.find("<ClesTri>"));
  std::size_t const d = xml.find("<HauteurDeroulee>");
  xml.replace(d, xml.find("</HauteurDeroulee>") - d, "<HauteurDeroulee>33.9mm");
  std::ofstream(dossier.chemin() / "sans.xml", std::ios::binary) << xml;
  MagicListEtat sans(nom(dossier.chemin() / "sans.xml"), vcl::clRed);
  EXPECT_EQ(sans.getHauteurDerouleEnMM(), 33);
  EXPECT_TRUE(sans.clesTriPossibles().empty());
}

// Sort keys are sub-sections of any name: twins are each read, in file
// order, and saved so that they read back the same.
TEST_F(Liste, ClesDeMemeNomLuesUneAUne) {
  fs::path const fichier = ecritModele(
      "<ClesTri><Cle><label>Date</label><champ>datelv</champ></Cle>"
      "<Autre><label>Poids</label><champ>poids</champ></Autre>"
      "<Cle><label>Destinataire</label><champ>nomdest</champ></Cle>"
      "<Cle><label>Ville</label><champ>villedest</champ></Cle></ClesTri>");
  using Cles = std::vector<std::pair<std::wstring, std::wstring>>;
  Cles const attendues = {
      {L"Date", L"datelv"}, {L"Poids", L"poids"}, {L"Destinataire", L"nomdest"}, {L"Ville", L"villedest"}};
  MagicListEtat m(nom(fichier), vcl::clRed);
  EXPECT_EQ(m.clesTriPossibles(), attendues);
  m.Sauve(nom(fichier));
  MagicListEtat relu(nom(fichier), vcl::clRed);
  EXPECT_EQ(relu.clesTriPossibles(), attendues);
  // Saved once each.
  std::string const xml = zyl::test::litFichier(fichier);
  std::size_t dates = 0;
  for (std::size_t i = xml.find("datelv"); i != std::string::npos; i = xml.find("datelv", i + 1)) ++dates;
  EXPECT_EQ(dates, 1u);
}

TEST_F(Liste, RangeesEnCacheEtMelangeesAuFond) {
  MagicListEtat m(nom(ecritModele()), vcl::clWhite);
  auto vue = boost::make_shared<VueComptee>(std::vector<std::wstring>{L"nom"},
                                            std::vector<zyl::test::VueMemoire::Ligne>(5, {zyl::Variant(L"x")}));
  m.SetVue(vue);

  auto cible = rangee(20);
  m.Dessine(cible.get(), 3, false, false);
  EXPECT_EQ(vue->deplacements, 1);
  // Black stays black over the selection; white shows it.
  EXPECT_EQ(cible->Canvas()->Pixels(5, 5), vcl::clBlack);
  EXPECT_EQ(cible->Canvas()->Pixels(100, 10), kSelection);
  EXPECT_EQ(cible->Canvas()->CopyMode(), vcl::cmSrcCopy);

  // Drawn again from the cache: the view does not move.
  auto autre = rangee(20);
  m.Dessine(autre.get(), 3, false, false);
  EXPECT_EQ(vue->deplacements, 1);
  EXPECT_EQ(autre->Canvas()->Pixels(5, 5), vcl::clBlack);
  EXPECT_TRUE(m.CachePresent(3, MagicListEtat::Normal));
  EXPECT_FALSE(m.CachePresent(3, MagicListEtat::Deroule));
  EXPECT_FALSE(m.CachePresent(0, MagicListEtat::ModeML(2)));

  // Dropped down: its own band and cache.
  auto deroulee = rangee(60);
  m.Dessine(deroulee.get(), 3, false, true);
  EXPECT_EQ(vue->deplacements, 2);
  EXPECT_EQ(deroulee->Canvas()->Pixels(5, 50), vcl::clBlack);
  EXPECT_EQ(deroulee->Canvas()->Pixels(20, 5), kSelection);
  EXPECT_TRUE(m.CachePresent(3, MagicListEtat::Deroule));

  // Maj drops the row from both caches: drawn again from the view.
  m.Maj(3);
  EXPECT_FALSE(m.CachePresent(3, MagicListEtat::Normal));
  EXPECT_FALSE(m.CachePresent(3, MagicListEtat::Deroule));
  m.Dessine(cible.get(), 3, false, false);
  EXPECT_EQ(vue->deplacements, 3);
  m.Dessine(cible.get(), 4, false, false);
  m.VideCache();
  EXPECT_FALSE(m.CachePresent(4, MagicListEtat::Normal));
  m.Dessine(cible.get(), 4, false, false);
  EXPECT_EQ(vue->deplacements, 5);
}

TEST_F(Liste, SansModeleNiVue) {
  MagicListEtat vide(L"", vcl::clWhite);
  auto cible = rangee(20);
  EXPECT_EQ(erreur([&] { vide.Dessine(cible.get(), 0, false, false); }), L"Erreur | Erreur");
  EXPECT_FALSE(vide.CachePresent(0, MagicListEtat::Normal));
  // Empty bands leave the row as the control painted it.
  vide.SetVue(zyl::test::vue({L"nom"}, {{zyl::Variant(L"x")}}));
  vide.Dessine(cible.get(), 0, false, true);
  EXPECT_TRUE(encre(*cible, kSelection).vide());
}

TEST_F(Liste, EnteteEtMarqueDErreur) {
  MagicListEtat m(nom(ecritModele()), vcl::clWhite);
  vcl::TBitmap entete;
  entete.SetSize(200, 15);
  m.DessineHeader(entete.Canvas());
  EXPECT_EQ(encre(entete), (zyl::test::Encre{0, 0, 5, 5}));

  zyl::etats::EcranEnregistreur e(200, 20);
  m.DessineErreur(e);
  EXPECT_EQ(e.Descriptions(), (std::vector<std::wstring>{
                                  L"p1 o0 ChangePolice(\"Arial 10 0 5\")",
                                  L"p1 o0 TraceTexteEnMM(0,0,200,20,\"Erreur : objet invalide\",1,0)",
                              }));
}

}  // namespace
