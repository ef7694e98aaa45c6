// The picture shapes: where their files are found, which values of a row
// draw them, what they ask of the surface, data that tries to leave the
// pictures' folder, and their keys and copies.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Soutien.h"
#include "zyl/chemins.h"
#include "zyl/etats/Image.h"
#include "zyl/except.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;
using zyl::Variant;
using zyl::test::ajoute;
using zyl::test::EtatTest;
using zyl::test::versWide;

// An installation whose "images" folder holds logo.png, Colis.png and a
// folder named dossier.png.
class Images : public ::testing::Test {
 protected:
  void SetUp() override {
    zyl::chemins::init(L"/nonexistent", versWide(racine.chemin()));
    images = zyl::chemins::get(L"images");
    std::filesystem::create_directories(racine.chemin() / "images" / "dossier.png");
    for (char const* nom : {"logo.png", "Colis.png"}) zyl::test::ecritFichier(racine.chemin() / "images" / nom, L"x");
  }
  void TearDown() override { zyl::chemins::reinitialisePourTest(); }

  // The calls a shape makes on the surface, for a report over one row.
  std::vector<std::wstring> dessin(forme const& f) {
    EcranEnregistreur e(210, 297);
    f.Draw(e);
    return e.Descriptions();
  }
  void ligne(std::vector<std::wstring> colonnes, zyl::test::VueMemoire::Ligne valeurs) {
    rapport.SetVue(zyl::test::vue(std::move(colonnes), {std::move(valeurs)}));
    rapport.vuePremier();
  }

  zyl::test::DossierTemporaire racine{"racine"};
  std::wstring images;
  EtatTest rapport;
  bande& bande_ = rapport.AjouteBandeNormale(L"Bande0");
};

std::wstring titreDe(std::function<void()> const& f) {
  try {
    f();
  } catch (zyl::except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" | " + e.getMessage();
  }
  return L"(rien)";
}

TEST_F(Images, CheminDuFichier) {
  Image i(&bande_, L"i");
  struct Cas {
    std::wstring fichier;
    std::wstring chemin;  // empty: "Accès fichier impossible" with erreur
    std::wstring erreur;
  } const cas[] = {
      {L"logo.png", images + L"logo.png", L""},
      {L"LOGO.PNG", images + L"logo.png", L""},   // the lower-case name
      {L"colis.png", images + L"Colis.png", L""},  // the one entry equal ignoring case
      {images + L"logo.png", images + L"logo.png", L""},
      {L"absent.png", L"", L"Accès fichier impossible | " + images + L"absent.png"},
      {L"dossier.png", L"", L"Accès fichier impossible | " + images + L"dossier.png"},
      {L"", L"", L"Accès fichier impossible | " + images},
      {L"/nulle/part/logo.png", L"", L"Accès fichier impossible | /nulle/part/logo.png"},
  };
  for (auto const& c : cas) {
    i.setFichier(c.fichier);
    if (c.chemin.empty()) {
      EXPECT_EQ(titreDe([&] { i.nomFichier(); }), c.erreur) << c.fichier;
    } else {
      EXPECT_EQ(i.nomFichier(), c.chemin) << c.fichier;
    }
  }
}

TEST_F(Images, DessinDUneImage) {
  auto* i = ajoute<Image>(bande_, L"logo", 5, 6);
  i->setTailleEnMM(30, 12.5);
  i->setFichier(L"logo.png");
  EXPECT_EQ(dessin(*i), std::vector<std::wstring>{L"p1 o0 TraceImageFileEnMM(5,6,30,12.5,\"" + images +
                                                  L"logo.png\")"});
  i->setTransparent(false);
  i->setBackColor(255);
  EXPECT_EQ(dessin(*i), (std::vector<std::wstring>{
                            L"p1 o0 ChangeCouleurFond(255)", L"p1 o0 ChangeCouleurTrace(255)",
                            L"p1 o0 RectangleEnMM(5,6,35,18.5)",
                            L"p1 o0 TraceImageFileEnMM(5,6,30,12.5,\"" + images + L"logo.png\")"}));
}

// ImageIfNotNull draws for a non-empty text and a true value; ImageIfNull
// for the others.
TEST_F(Images, ImageSelonLeChamp) {
  auto* si = ajoute<ImageIfNotNull>(bande_, L"si");
  auto* sinon = ajoute<ImageIfNull>(bande_, L"sinon");
  for (ImageIfNotNull* f : {si, static_cast<ImageIfNotNull*>(sinon)}) {
    f->setFichier(L"logo.png");
    f->setFieldName(L"fragile");
    f->setTransparent(false);
  }
  struct Cas {
    Variant valeur;
    bool dessinee;
  } const cas[] = {
      {Variant(L"oui"), true}, {Variant(L"0"), true},  {Variant(L""), false}, {Variant(1), true},
      {Variant(0), false},     {Variant(true), true},  {Variant(false), false}, {Variant(), false},
      {Variant(2.5), true},    {Variant(0.0), false},
  };
  for (auto const& c : cas) {
    ligne({L"fragile"}, {c.valeur});
    EXPECT_EQ(si->IsDrawable(), c.dessinee) << c.valeur.Chaine();
    EXPECT_EQ(sinon->IsDrawable(), !c.dessinee) << c.valeur.Chaine();
    // Not drawn: not even the background.
    EXPECT_EQ(dessin(*si).size(), c.dessinee ? 4u : 0u) << c.valeur.Chaine();
    EXPECT_EQ(dessin(*sinon).size(), c.dessinee ? 0u : 4u) << c.valeur.Chaine();
  }
  // Design mode (no view): every ImageIfNotNull, no ImageIfNull.
  rapport.SetVue(nullptr);
  EXPECT_TRUE(si->IsDrawable());
  EXPECT_FALSE(sinon->IsDrawable());
  EXPECT_EQ(dessin(*si).back(), L"p1 o0 TraceImageFileEnMM(0,0,10,10,\"" + images + L"logo.png\")");
  EXPECT_TRUE(dessin(*sinon).empty());
}

// A name from data stays in the pictures' folder: anything else draws
// nothing and is logged.
TEST_F(Images, NomDImageVenuDesDonnees) {
  auto* o = ajoute<ObjImage>(bande_, L"type");
  o->setChamp(L"pictogramme");
  struct Cas {
    std::wstring valeur;
    std::wstring chemin;  // empty: nothing drawn, an ATTENTION line
  } const cas[] = {
      {L"colis", images + L"Colis.png"},
      {L"logo", images + L"logo.png"},
      {L"conteneur_livré", images + L"conteneur_livré.png"},  // missing: the surface will say so
      {L"../../x", L""},
      {L"/etc/passwd", L""},
      {L"sous/logo", L""},
      {L"..", L""},
      {L"a\\b", L""},
  };
  for (auto const& c : cas) {
    zyl::test::JournalDeTest journal;
    ligne({L"pictogramme"}, {Variant(c.valeur)});
    EXPECT_EQ(o->nomFichier(), c.chemin) << c.valeur;
    std::vector<std::wstring> const appels = dessin(*o);
    if (c.chemin.empty()) {
      EXPECT_TRUE(appels.empty()) << c.valeur;
      ASSERT_EQ(journal.lignes().size(), 2u) << c.valeur;
      EXPECT_EQ(journal.lignes()[0], L"ATTENTION La forme ObjImage type n'affiche pas l'image \"" + c.valeur +
                                         L"\" du champ pictogramme : le nom d'une image ne peut désigner ni un "
                                         L"chemin ni un autre dossier.");
    } else {
      EXPECT_EQ(appels, std::vector<std::wstring>{L"p1 o0 TraceImageFileEnMM(0,0,10,10,\"" + c.chemin + L"\")"});
      EXPECT_TRUE(journal.lignes().empty());
    }
  }
  ligne({L"pictogramme"}, {Variant(L"")});
  EXPECT_EQ(titreDe([&] { o->nomFichier(); }),
            L"La forme ObjImage type tente de récupérer le chemin d'une image dans le champ pictogramme mais il est "
            L"vide. | ?");
  // Design mode: the field's name in brackets.
  rapport.SetVue(nullptr);
  EXPECT_EQ(o->nomFichier(), images + L"[pictogramme].png");
}

TEST_F(Images, ClesEtCopies) {
  zyl::params::ParamXml p;
  p.New(versWide(racine.chemin() / "i.xml"));
  p.StartSection(L"i");
  ImageIfNull ecrit(&bande_, L"i", L"inutilisé", 1, 2, 3, 4);
  ecrit.setFichier(L"logo.png");
  ecrit.setFieldName(L"fragile");
  ecrit.Save(p);
  EXPECT_EQ(p.ReadValue(L"Type"), L"ImageIfNull");
  EXPECT_EQ(p.ReadValue(L"FichierImage"), L"logo.png");
  EXPECT_EQ(p.ReadValue(L"FieldName"), L"fragile");
  ImageIfNull lu(&bande_, L"i");
  lu.Load(p);
  EXPECT_EQ(lu.getFichier(), L"logo.png");
  EXPECT_EQ(lu.getFieldName(), L"fragile");
  EXPECT_DOUBLE_EQ(lu.getLargeurEnMM(), 3);

  // A copy gets the file but not the field.
  std::unique_ptr<forme> const copie = lu.Clone();
  auto const* c = dynamic_cast<ImageIfNull const*>(copie.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getFichier(), L"logo.png");
  EXPECT_EQ(c->getFieldName(), L"");

  p.EndSection();
  p.StartSection(L"o");
  ObjImage objet(&bande_, L"o");
  objet.setChamp(L"type");
  objet.setFichier(L"ignoré.png");
  objet.Save(p);
  EXPECT_EQ(p.ReadValue(L"Champ"), L"type");
  EXPECT_FALSE(p.SectionExists(L"FichierImage"));
  std::unique_ptr<forme> const copieObjet = objet.Clone();
  EXPECT_EQ(dynamic_cast<ObjImage const&>(*copieObjet).getChamp(), L"type");
  EXPECT_EQ(dynamic_cast<ObjImage const&>(*copieObjet).getFichier(), L"");
}

}  // namespace
