// The factory of back-ends and the one open parameter file.
#include "zyl/params/parametres.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "xmllint.h"
#include "zyl/except.h"
#include "zyl/observateur.h"
#include "zyl/params/fabrique.h"
#include "zyl/params/paramsreg.h"
#include "zyl/params/paramxml.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/except.h"
#include "zylwin/registry.h"

namespace {

namespace fs = std::filesystem;
using zyl::except::MauvaisFormat;
using zyl::except::ZYLException;
using zyl::params::Fabrique;
using zyl::params::param;
using zyl::params::Parametres;
using zyl::test::litFichier;
using zyl::test::versWide;
using zyl::test::xpath;

// Libere first returns the factory to its built-in types, in case another test added some. Each
// built-in type must create its own back-end class.
TEST(Fabrique, TypesEtFiltresParDefaut) {
  Fabrique::Libere();
  EXPECT_EQ(Fabrique::ListeTypes(), (std::vector<std::wstring>{L"reg", L"xml"}));
  EXPECT_EQ(Fabrique::ListeFiltres(), L"Base de registres|*.reg|Fichiers XML|*.xml|");
  std::unique_ptr<param> xml(Fabrique::Cree(L"xml"));
  EXPECT_NE(dynamic_cast<zyl::params::ParamXml*>(xml.get()), nullptr);
  std::unique_ptr<param> reg(Fabrique::Cree(L"reg"));
  EXPECT_NE(dynamic_cast<zyl::params::ParamsREG*>(reg.get()), nullptr);
}

// Type names match exactly, so 'XML' and the empty name fail with MauvaisFormat, and the message
// names the type given.
TEST(Fabrique, UnTypeInconnuEstRefuse) {
  zyl::test::JournalTemporaire journal;
  for (std::wstring const type : {L"ini", L"XML", L""}) {
    try {
      std::unique_ptr<param>(Fabrique::Cree(type));
      ADD_FAILURE() << "créé";
    } catch (MauvaisFormat const& e) {
      EXPECT_EQ(e.getMessage(), L"TypeParam(chaîne)=" + type);
    }
  }
}

// A builder that counts the back-ends it makes while handing creation to the XML builder.
class ConstruitCompteur : public zyl::params::ConstruitParamXML {
 public:
  explicit ConstruitCompteur(int& crees) : crees_(crees) {}
  param* Cree() override {
    ++crees_;
    return ConstruitParamXML::Cree();
  }

 private:
  int& crees_;
};

TEST(Fabrique, AjouteEtLibere) {
  int crees = 0;
  // The added type 'ini' is listed beside the built-in ones but adds no file filter, and Libere
  // removes it again.
  Fabrique::Ajoute(L"ini", new ConstruitCompteur(crees));
  std::unique_ptr<param>(Fabrique::Cree(L"ini"));
  EXPECT_EQ(crees, 1);
  EXPECT_EQ(Fabrique::ListeTypes(), (std::vector<std::wstring>{L"ini", L"reg", L"xml"}));
  EXPECT_EQ(Fabrique::ListeFiltres(), L"Base de registres|*.reg|Fichiers XML|*.xml|");
  Fabrique::Libere();
  EXPECT_EQ(Fabrique::ListeTypes(), (std::vector<std::wstring>{L"reg", L"xml"}));
}

class Compteur : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const&) const override { ++messages; }
  void Avancement(int) override {}
  void Annule() override {}
  // Mutable because Message is const.
  mutable int messages = 0;
};

class ParametresTest : public ::testing::Test {
 protected:
  // Resets the open-file state held by Parametres, so each test starts with no file open.
  void TearDown() override { Parametres::reinitialisePourTest(); }

  std::wstring chemin(std::string const& nom) const { return versWide(dossier.chemin() / nom); }

  zyl::test::DossierTemporaire dossier;
  zyl::test::JournalTemporaire journal;
};

// Getting the same file again returns the same object with its unsaved change, while the file on
// disk still has an empty root.
TEST_F(ParametresTest, LeMemeFichierResteEnMemoireAvecSesChangements) {
  param* premier = Parametres::get(chemin("a.xml"));
  premier->StartSection(L"General");
  premier->AddValue(L"cle", L"non enregistrée");
  // The same file, its separators written otherwise, at the top again.
  param* second = Parametres::get(versWide(dossier.chemin()) + L"\\\\a.xml");
  EXPECT_EQ(second, premier);
  EXPECT_EQ(second->ReadValue(L"General", L"cle"), L"non enregistrée");
  EXPECT_EQ(xpath(dossier.chemin() / "a.xml", "count(/a.xml/*)"), "0");
  EXPECT_EQ(Parametres::file(), chemin("a.xml"));
}

// Opening b.xml writes a.xml first. release writes b.xml and leaves nothing open, after which
// file() and save() throw and a second release does nothing.
TEST_F(ParametresTest, UnAutreFichierEnregistreLePremierAvantDeCharger) {
  Parametres::get(chemin("a.xml"))->AddValue(L"General", L"cle", L"1");
  param* b = Parametres::get(chemin("b.xml"));
  EXPECT_EQ(xpath(dossier.chemin() / "a.xml", "string(/a.xml/General/cle)"), "1");
  b->AddValue(L"x", L"2");
  Parametres::release();
  EXPECT_EQ(xpath(dossier.chemin() / "b.xml", "string(/b.xml/x)"), "2");
  EXPECT_THROW(Parametres::file(), ZYLException);
  EXPECT_THROW(Parametres::save(), ZYLException);
  Parametres::release();  // nothing open: nothing happens
}

// A missing file is created at once, with an empty root element named after the file.
TEST_F(ParametresTest, UnFichierAbsentEstCreeAuPremierAcces) {
  Parametres::get(chemin("x.xml"));
  EXPECT_EQ(litFichier(dossier.chemin() / "x.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x.xml>\n</x.xml>\n");
}

// Getting the file again returns to the top, so Profonde is found as a section there. Passing the
// same observer twice subscribes it once: one message gives one count.
TEST_F(ParametresTest, LaPositionRevientEnHautEtLObservateurNEstAbonneQuUneFois) {
  Compteur compteur;
  param* jeu = Parametres::get(chemin("a.xml"), &compteur);
  jeu->StartSection(L"Profonde");
  jeu = Parametres::get(chemin("a.xml"), &compteur);
  EXPECT_TRUE(jeu->SectionExists(L"Profonde"));
  jeu->notifie(zyl::MsgObs(L"bonjour"));
  EXPECT_EQ(compteur.messages, 1);
  // Unsubscribes the local counter, since the open file stays alive until TearDown.
  jeu->resilie(&compteur);
}

TEST_F(ParametresTest, SaveEcritLeFichierOuvert) {
  Parametres::get(chemin("a.xml"))->AddValue(L"v", L"1");
  Parametres::save();
  EXPECT_EQ(xpath(dossier.chemin() / "a.xml", "string(/a.xml/v)"), "1");
}

// A malformed file throws the parse error. a.xml has already been written out, the bad file is
// left byte for byte, and no file stays open.
TEST_F(ParametresTest, UnFichierMalFormeNeLaissePasDeFichierOuvertEtResteIntact) {
  std::string const contenu = "<chargeur.xml><Login>dupont</Login><Password> 0 0</chargeur.xml>";
  fs::path const fichier = dossier.ecrit("chargeur.xml", contenu);
  Parametres::get(chemin("a.xml"))->AddValue(L"v", L"1");
  EXPECT_THROW(Parametres::get(versWide(fichier)), vcl::EDOMParseError);
  EXPECT_EQ(litFichier(fichier), contenu);
  EXPECT_EQ(xpath(dossier.chemin() / "a.xml", "string(/a.xml/v)"), "1");  // released first
  EXPECT_THROW(Parametres::file(), ZYLException);
}

// A directory in place of the file cannot be read. The error names the path, the directory and its
// content are left in place, and exactly one ERREUR line is logged, starting with the path
// followed by a bracketed detail.
TEST_F(ParametresTest, UnFichierIlisibleNEstPasRemplace) {
  fs::path const fichier = dossier.chemin() / "chargeur.xml";
  fs::create_directory(fichier);
  fs::path const dedans = dossier.ecrit("chargeur.xml/Login", "dupont");
  try {
    Parametres::get(versWide(fichier));
    ADD_FAILURE() << "ouvert";
  } catch (ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Impossible de lire le fichier de paramètres");
    EXPECT_EQ(e.getMessage(), versWide(fichier));
  }
  EXPECT_TRUE(fs::is_directory(fichier));
  EXPECT_EQ(litFichier(dedans), "dupont");
  auto const lignes = journal.lignes();
  ASSERT_EQ(lignes.size(), 1u);
  EXPECT_EQ(lignes[0].rfind(L"ERREUR Impossible de lire le fichier de paramètres : " + versWide(fichier) + L" (", 0), 0u);
  EXPECT_THROW(Parametres::file(), ZYLException);
}

// The extension is matched case-sensitively, so a.XML is refused and not created. A name ending in
// .reg selects the registry; its key is deleted first so the test starts empty, and release writes
// the value under it.
TEST_F(ParametresTest, LExtensionChoisitLeMagasin) {
  EXPECT_THROW(Parametres::get(chemin("a.XML")), MauvaisFormat);
  EXPECT_FALSE(fs::exists(dossier.chemin() / "a.XML"));

  std::wstring const cle = L"Software\\ZYL\\test\\parametres.reg";
  vcl::TRegistry().DeleteKey(L"\\" + cle);
  param* jeu = Parametres::get(cle);
  ASSERT_NE(dynamic_cast<zyl::params::ParamsREG*>(jeu), nullptr);
  jeu->AddValue(L"General", L"v", L"1");
  Parametres::release();
  vcl::TRegistry registre;
  ASSERT_TRUE(registre.OpenKey(L"\\" + cle + L"\\General", false));
  EXPECT_EQ(registre.ReadString(L"v"), L"1");
}

}  // namespace
