// The readers of tracking files: format tests and readings over a table of
// small fixture files (tests/fichiers), the failures that stop a reading,
// and events of each format stored and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include <boost/make_shared.hpp>

#include "Suivi.h"
#include "zyl/except.h"
#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/govane/trace.h"
#include "zyl/govane/tracereport.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/except.h"

namespace zyl::test {
namespace {

enum class Format { V4, V5, R1, OPL };

std::wstring fixture(std::string const& nom) {
  char const* source = std::getenv("ZYL_SOURCE_DIR");
  if (source == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  return toUtf16(std::string(source) + "/business/tracking/tests/fichiers/" + nom);
}

bool estDuFormat(Format format, std::wstring const& chemin) {
  switch (format) {
    case Format::V4: return fichierZYLTraceV4::EstUnFichierZYLTraceV4(chemin);
    case Format::V5: return fichierZYLTraceV5::EstUnFichierZYLTraceV5(chemin);
    case Format::R1: return fichierZYLTraceReportV1::EstUnFichierZYLTraceReportV1(chemin);
    case Format::OPL: return fichierOPL::EstUnFichierOPL(chemin);
  }
  return false;
}

metier::ListeObjets lit(Format format, std::wstring const& chemin) {
  switch (format) {
    case Format::V4: return fichierZYLTraceV4(chemin).traces();
    case Format::V5: return fichierZYLTraceV5(chemin).traces();
    case Format::R1: return fichierZYLTraceReportV1(chemin).traces();
    case Format::OPL: return fichierOPL(chemin).traces();
  }
  return {};
}

// The fields of an object as texts, with the type of each value for the
// numbers.
using Champs = std::map<std::wstring, std::wstring>;

Champs champs(metier::Objet const& objet) {
  Champs resultat;
  for (std::wstring const& nom : objet.NomsChamps()) {
    if (nom == L"cle" || nom == L"estactif" || nom == L"estinactif") continue;
    Variant const v = objet.get(nom);
    resultat[nom] = (v.TypeReel() == Variant::tEntier ? L"#" : L"") + v.Chaine();
  }
  return resultat;
}

class Lecture : public ::testing::Test {
 protected:
  void SetUp() override { bd::Bdd::InitBD(enregistreur_, L"principale"); }
  void TearDown() override { bd::Bdd::reinitialisePourTest(); }
  boost::shared_ptr<SgbdEnregistreur> enregistreur_ = boost::make_shared<SgbdEnregistreur>();
};

TEST_F(Lecture, FormatTests) {
  struct Cas {
    std::string fichier;
    bool v4, v5, r1, opl;
  };
  std::vector<Cas> const cas = {
      {"v4.xml", true, false, false, false},
      {"lot42.b.xml", false, true, false, false},
      {"rapport.xml", false, false, true, false},
      {"version-400.xml", false, false, false, false},
      {"nom-minuscules.xml", false, false, false, false},
      {"mal-forme.xml", false, false, false, false},
      {"livraisons.txt", false, false, false, true},
      {"livraisons-crlf.txt", false, false, false, true},
      {"42", false, false, false, true},
      {"court.txt", false, false, false, false},
      {"melange.txt", false, false, false, false},
      {"sans-separateurs.txt", false, false, false, false},
      {"point-virgule-en-tete.txt", false, false, false, true},
      {"vide.txt", false, false, false, false},
      {"", false, false, false, false},  // the folder itself
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.fichier);
    std::wstring const chemin = fixture(c.fichier);
    EXPECT_EQ(estDuFormat(Format::V4, chemin), c.v4);
    EXPECT_EQ(estDuFormat(Format::V5, chemin), c.v5);
    EXPECT_EQ(estDuFormat(Format::R1, chemin), c.r1);
    EXPECT_EQ(estDuFormat(Format::OPL, chemin), c.opl);
  }
  EXPECT_TRUE(enregistreur_->journal().empty());
}

TEST_F(Lecture, EventsReadFromEachFormat) {
  struct Cas {
    std::string fichier;
    Format format;
    std::vector<Champs> evenements;
  };
  Champs const livraison1 = {{L"acteur", L"ACT1"},   {L"situation", L"LIV"},
                             {L"justification", L"CFM"}, {L"reference", L"LV0000000000001"},
                             {L"date", L"05/01/2024 10:30:00"}};
  auto avecLot = [](Champs c, std::wstring const& lot) {
    c[L"lot"] = lot;
    return c;
  };
  std::vector<Cas> const cas = {
      {"v4.xml",
       Format::V4,
       {{{L"acteur", L"Équipe Nord"}, {L"situation", L"LIV"}, {L"justification", L"CFM"}, {L"reference", L"123"},
         {L"date", L"05/01/2024 10:30:00"}, {L"note", L"Remis en main propre"}, {L"latitude", L"#48856600"},
         {L"longitude", L"#-1"}, {L"lot", L"v4"}},
        {{L"acteur", L"Équipe Nord"}, {L"situation", L"ECH"}, {L"justification", L""}, {L"reference", L"124"},
         {L"date", L"05/01/2024 11:00:00"}, {L"note", L""}, {L"latitude", L"#0"}, {L"longitude", L"#2352200"},
         {L"lot", L"v4"}}}},
      // Two sections of one name are two events; the justification stops
      // after three characters.
      {"lot42.b.xml",
       Format::V5,
       {{{L"acteur", L"l'équipe"}, {L"situation", L"LIV"}, {L"justification", L"CFM"}, {L"reference", L"COLIS1"},
         {L"date", L"2024-01-06 08:00:00"}, {L"note", L"premier"}, {L"latitude", L"#45764043"},
         {L"longitude", L"#4835659"}, {L"lot", L"lot42.b"}},
        {{L"acteur", L"l'équipe"}, {L"situation", L"ECH"}, {L"justification", L"CFM"}, {L"reference", L"COLIS2"},
         {L"date", L"2024-01-06 09:00:00"}, {L"note", L"second"}, {L"latitude", L"#-90000000"},
         {L"longitude", L"#180000000"}, {L"lot", L"lot42.b"}}}},
      // A reader takes any file whatever its format section says.
      {"lot42.b.xml",
       Format::V4,
       {{{L"acteur", L"l'équipe"}, {L"situation", L"LIV"}, {L"justification", L"CFM"}, {L"reference", L""},
         {L"date", L"2024-01-06 08:00:00"}, {L"note", L"premier"}, {L"latitude", L"#45764043"},
         {L"longitude", L"#4835659"}, {L"lot", L"lot42.b"}},
        {{L"acteur", L"l'équipe"}, {L"situation", L"ECH"}, {L"justification", L"CFM"}, {L"reference", L""},
         {L"date", L"2024-01-06 09:00:00"}, {L"note", L"second"}, {L"latitude", L"#-90000000"},
         {L"longitude", L"#180000000"}, {L"lot", L"lot42.b"}}}},
      {"rapport.xml",
       Format::R1,
       {{{L"acteur", L"Livreur 7"}, {L"situation", L"LIV"}, {L"justification", L"CFM"},
         {L"reference", L"LV-FICHIER-1"}, {L"date", L"07/01/2024 16:45:00"}, {L"note", L"Carton abîmé"},
         {L"nbanomalies", L"#2"}},
        {{L"acteur", L"Livreur 7"}, {L"situation", L"LIV"}, {L"justification", L"ABS"},
         {L"reference", L"LV-FICHIER-2"}, {L"date", L"07/01/2024 17:00:00"}, {L"note", L""},
         {L"nbanomalies", L"#0"}}}},
      {"version-400.xml", Format::V4, {}},
      {"livraisons.txt",
       Format::OPL,
       {avecLot(livraison1, L"livraisons"),
        {{L"acteur", L"ACT2"}, {L"situation", L"LIV"}, {L"justification", L"CFM"}, {L"reference", L"LV00000000002"},
         {L"date", L"05/01/2024 11:00:00"}, {L"lot", L"livraisons"}},
        {{L"acteur", L"A3"}, {L"situation", L"LIV"}, {L"justification", L"CFM"}, {L"reference", L"LV-FICHIER-1"},
         {L"date", L"05/01/2024 12:00:00"}, {L"lot", L"livraisons"}}}},
      {"livraisons-crlf.txt", Format::OPL, {avecLot(livraison1, L"livraisons-crlf"),
                                             {{L"acteur", L"ACT2"}, {L"situation", L"LIV"}, {L"justification", L"CFM"},
                                              {L"reference", L"LV0000000000002"}, {L"date", L"05/01/2024 11:00:00"},
                                              {L"lot", L"livraisons-crlf"}}}},
      {"court.txt", Format::OPL, {}},
      {"melange.txt", Format::OPL, {avecLot(livraison1, L"melange"),
                                     {{L"acteur", L"ACT2"}, {L"situation", L"LIV"}, {L"justification", L"CFM"},
                                      {L"reference", L"LV0000000000002"}, {L"date", L"05/01/2024 11:00:00"},
                                      {L"lot", L"melange"}}}},
      {"vide.txt", Format::OPL, {}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.fichier + " " + std::to_string(static_cast<int>(c.format)));
    metier::ListeObjets const liste = lit(c.format, fixture(c.fichier));
    ASSERT_EQ(liste.size(), c.evenements.size());
    for (std::size_t i = 0; i < liste.size(); ++i) {
      EXPECT_EQ(champs(*liste[i]), c.evenements[i]) << "event " << i;
      EXPECT_TRUE(liste[i]->EstNouveau());
      EXPECT_EQ(liste[i]->getBase(), enregistreur_);
      EXPECT_EQ(liste[i]->NomType(), c.format == Format::V4 || c.format == Format::V5 ? L"trace" : L"tracereport");
    }
  }
  EXPECT_EQ(lit(Format::OPL, fixture("42")).front()->get(L"lot").Chaine(), L"42");
  EXPECT_TRUE(enregistreur_->journal().empty());
}

TEST_F(Lecture, WhatStopsAReading) {
  EXPECT_THROW(lit(Format::V5, fixture("type-court.xml")), except::MauvaisFormat);
  EXPECT_THROW(lit(Format::V5, fixture("latitude-hors-bornes.xml")), except::MauvaisFormat);
  EXPECT_THROW(lit(Format::V5, fixture("mal-forme.xml")), vcl::EDOMParseError);
  try {
    lit(Format::V4, fixture("type-court.xml"));
    FAIL() << "no exception";
  } catch (except::MauvaisFormat const& e) {
    EXPECT_EQ(e.getValeur(), L"LI");
    EXPECT_EQ(e.getType(), L"type d'événement");
  }

  // Without a default connection no event can be made; a file without
  // events still reads as none.
  bd::Bdd::reinitialisePourTest();
  EXPECT_THROW(lit(Format::V5, fixture("lot42.b.xml")), except::ZYLException);
  EXPECT_THROW(lit(Format::OPL, fixture("livraisons.txt")), except::ZYLException);
  EXPECT_TRUE(lit(Format::V4, fixture("version-400.xml")).empty());
}

TEST_F(Lecture, AMissingPathReadsAsNothingAndStaysMissing) {
  DossierTemporaire dossier("govane");
  for (Format format : {Format::V4, Format::V5, Format::R1, Format::OPL}) {
    std::wstring const chemin = versWide(dossier.chemin() / "absent.xml");
    EXPECT_FALSE(estDuFormat(format, chemin));
    EXPECT_TRUE(lit(format, chemin).empty());
    EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "absent.xml"));
  }
  // A file larger than a reader keeps is refused, not read in part.
  std::filesystem::path const gros = dossier.ecrit("gros.txt", "");
  std::filesystem::resize_file(gros, fichierOPL::tailleMax + 1);
  EXPECT_FALSE(fichierOPL::EstUnFichierOPL(versWide(gros)));
  EXPECT_THROW(lit(Format::OPL, versWide(gros)), except::ZYLException);
  std::filesystem::resize_file(gros, govane::tailleMaxFichierSuivi + 1);
  EXPECT_FALSE(fichierZYLTraceV5::EstUnFichierZYLTraceV5(versWide(gros)));
  EXPECT_THROW(lit(Format::V5, versWide(gros)), except::ZYLException);
}

class LecturesStockees : public AvecSuivi<LecturesStockees> {};

TEST_F(LecturesStockees, EventsOfEachFormatAreStoredAndReadBack) {
  int const note = lv(demo(), "LV-FICHIER-1");
  int const colis = conteneur(note, "COLIS1");
  conteneur(note, "123");

  govane::trace::insert(sgbd_, fichierZYLTraceV4(fixture("v4.xml")).traces(), nullptr);
  govane::trace::insert(sgbd_, fichierZYLTraceV5(fixture("lot42.b.xml")).traces(), nullptr);
  govane::tracereport::insert(sgbd_, fichierZYLTraceReportV1(fixture("rapport.xml")).traces(), nullptr);
  govane::tracereport::insert(sgbd_, fichierOPL(fixture("livraisons.txt")).traces(), nullptr);

  Lignes const traces = lignes(
      "SELECT t.reference, t.situation, t.justification, t.latitude, t.longitude, t.lot, a.nom, t.date::text,"
      " t.idconteneur FROM trace t JOIN acteurstatique a ON a.id = t.idacteur ORDER BY t.id");
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[0], (Ligne{"123", "LIV", "CFM", "48856600", "-1", "v4", "Équipe Nord", "2024-01-05 10:30:00",
                              valeur("SELECT id FROM conteneur WHERE numero = '123'")}));
  EXPECT_EQ(traces[1][2], "");
  EXPECT_EQ(traces[2], (Ligne{"COLIS1", "LIV", "CFM", "45764043", "4835659", "lot42.b", "l'équipe",
                              "2024-01-06 08:00:00", std::to_string(colis)}));
  EXPECT_EQ(traces[3][8], std::nullopt);

  Lignes const reports = lignes("SELECT r.reference, r.situation || r.justification, r.nbanomalies, r.note, r.lot,"
                                " r.idlv, r.date::text FROM tracereport r ORDER BY r.id");
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0], (Ligne{"LV-FICHIER-1", "LIVCFM", "2", "Carton abîmé", std::nullopt, std::to_string(note),
                               "2024-01-07 16:45:00"}));
  EXPECT_EQ(reports[1][5], std::nullopt);
  EXPECT_EQ(reports[2], (Ligne{"LV0000000000001", "LIVCFM", "0", "", "livraisons", std::nullopt,
                               "2024-01-05 10:30:00"}));
  EXPECT_EQ(reports[4][5], std::to_string(note));
}

TEST_F(LecturesStockees, LongFileStemsAndReferencesAreStoredWhole) {
  DossierTemporaire dossier("govane");
  std::string const souche(200, 'L');
  std::string const reference(40, 'R');
  std::filesystem::path const xml = dossier.ecrit(
      souche + ".xml",
      "<suivi><format><nom>ZYLTrace</nom><version>5.0</version></format><Trace><acteur>A</acteur><reference>" +
          reference + "</reference><type>LIVCFM</type><date>2024-02-01 10:00:00</date></Trace></suivi>");
  std::filesystem::path const opl =
      dossier.ecrit(souche + ".txt", "ACT1  ;XXX;LV-LONG-SOUCHE1;05/01/2024;10:30:00\n");
  govane::trace::insert(sgbd_, fichierZYLTraceV5(versWide(xml)).traces(), nullptr);
  govane::tracereport::insert(sgbd_, fichierOPL(versWide(opl)).traces(), nullptr);
  EXPECT_EQ(valeur("SELECT lot || '/' || reference FROM trace WHERE reference LIKE 'RRR%'"), souche + "/" + reference);
  EXPECT_EQ(valeur("SELECT lot FROM tracereport WHERE reference = 'LV-LONG-SOUCHE1'"), souche);
}

}  // namespace
}  // namespace zyl::test
