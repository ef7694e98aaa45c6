// The readers of tracking files: format tests and readings over a table of
// small fixture files (tests/fichiers), the failures that stop a reading,
// and events of each format stored and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>

#include "Suivi.h"
#include "zyl/except.h"
#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceReportV1.h"
#include "zyl/govane/fichierZYLTraceV4.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/govane/trace.h"
#include "zyl/govane/tracereport.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/PostesEnsemble.h"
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

govane::BilanLecture stocke(Format format, std::wstring const& chemin, boost::shared_ptr<bd::Sgbd> const& base) {
  switch (format) {
    case Format::V4: return fichierZYLTraceV4(chemin).stocke(base);
    case Format::V5: return fichierZYLTraceV5(chemin).stocke(base);
    case Format::R1: return fichierZYLTraceReportV1(chemin).stocke(base);
    case Format::OPL: return fichierOPL(chemin).stocke(base);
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

// A ZYLTrace 5.0 file of that many events: actors repeated, an apostrophe,
// names and notes longer than their columns, parcels found or not.
std::string fichierV5(int evenements) {
  std::ostringstream x;
  x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<suivi>\n<format><nom>ZYLTrace</nom><version>5.0</version>"
       "</format>\n";
  for (int i = 0; i < evenements; ++i) {
    x << "<Trace><acteur>"
      << (i % 97 == 0 ? std::string(60, 'N') + std::to_string(i % 3) : "l'équipe " + std::to_string(i % 13))
      << "</acteur><reference>" << (i % 5 == 0 ? "COLIS1" : "INCONNU" + std::to_string(i)) << "</reference><type>"
      << (i % 3 ? "LIVCFM" : "ECH") << "</type><date>2024-01-" << 10 + i % 20 << " 10:" << 10 + i % 50
      << ":00</date><note>" << (i % 101 == 0 ? std::string(300, 'x') : "Remis à l'accueil") << "</note><latitude>"
      << 45 + (i % 1000) / 1000.0 << "</latitude><longitude>-" << (i % 777) / 1000.0 << "</longitude></Trace>\n";
  }
  x << "</suivi>\n";
  return x.str();
}

// Batches of at most taillePaquet events, in file order, the last one
// short.
TEST_F(Lecture, EventsComeInBatchesInFileOrder) {
  DossierTemporaire dossier("govane");
  std::wstring const chemin = versWide(dossier.ecrit("paquets.xml", fichierV5(2 * govane::taillePaquet + 5)));
  std::vector<std::size_t> tailles;
  std::vector<std::wstring> references;
  govane::BilanLecture const bilan = fichierZYLTraceV5(chemin).lit([&](std::span<govane::EvenementFichier const> p) {
    tailles.push_back(p.size());
    for (auto const& e : p) references.push_back(e.reference);
  });
  EXPECT_EQ(bilan.evenements, 2 * govane::taillePaquet + 5);
  EXPECT_EQ(tailles, (std::vector<std::size_t>{govane::taillePaquet, govane::taillePaquet, 5}));
  metier::ListeObjets const objets = fichierZYLTraceV5(chemin).traces();
  ASSERT_EQ(objets.size(), references.size());
  for (std::size_t i = 0; i < objets.size(); i += 997) EXPECT_EQ(objets[i]->get(L"reference").Chaine(), references[i]);
  EXPECT_TRUE(enregistreur_->journal().empty());
}

// A fault of an event waits for the end of the document: a malformed one
// says so first; no batch is handed over past the fault.
TEST_F(Lecture, AMalformedDocumentIsReportedBeforeAnEventFault) {
  DossierTemporaire dossier("govane");
  std::string const evenements = fichierV5(govane::taillePaquet + 10);
  std::string const court =
      "<Trace><acteur>A</acteur><reference>R</reference><type>LI</type><date>2024-01-01 00:00:00</date></Trace>\n";
  std::string const fin = "</suivi>\n";
  std::string debut = evenements.substr(0, evenements.size() - fin.size());
  std::wstring const typeCourt = versWide(dossier.ecrit("court.xml", debut + court + fin));
  std::wstring const malForme = versWide(dossier.ecrit("malforme.xml", debut + court + "<Trace>" + fin));
  std::size_t recus = 0;
  auto compte = [&](std::span<govane::EvenementFichier const> p) { recus += p.size(); };
  EXPECT_THROW(fichierZYLTraceV5(typeCourt).lit(compte), except::MauvaisFormat);
  EXPECT_EQ(recus, govane::taillePaquet);
  EXPECT_THROW(fichierZYLTraceV5(malForme).lit(compte), vcl::EDOMParseError);
  EXPECT_THROW(fichierZYLTraceV5(malForme).traces(), vcl::EDOMParseError);
}

// The dynamic type of the exception being handled, with its message for a
// system one.
std::string nomException() {
  try {
    throw;
  } catch (except::ZYLException const& e) {
    // The server's error without where it points in the statement.
    std::string const message = toUtf8(e.getMessage());
    return typeid(e).name() + (": " + message.substr(0, message.find("\nLINE ")));
  } catch (std::exception const& e) {
    return typeid(e).name();
  }
}

// The rows a reading leaves in the tracking tables, ids aside: events in
// the order stored, each with its actor's name, its parcel or note and its
// tracer; the actor names and the tracers in the order added.
class StockageDeFichiers : public AvecSuivi<StockageDeFichiers> {
 protected:
  static Lignes contenu() {
    return lignes(
        "SELECT 'trace', lpad((row_number() OVER (ORDER BY t.id))::text, 9, '0'), t.date::text, t.situation,"
        " t.justification, t.note, t.reference, t.lot, t.latitude::text, t.longitude::text, a.nom,"
        " t.idconteneur::text, NULL, tr.systeme || '/' || tr.produit || '/' || tr.version FROM trace t"
        " LEFT JOIN acteurstatique a ON a.id = t.idacteur LEFT JOIN traceur.traceur tr ON tr.id = t.idtraceur"
        " UNION ALL SELECT 'tracereport', lpad((row_number() OVER (ORDER BY r.id))::text, 9, '0'), r.date::text,"
        " r.situation, r.justification, r.note, r.reference, r.lot, NULL, NULL, a.nom, r.idlv::text,"
        " r.nbanomalies::text, tr.systeme || '/' || tr.produit || '/' || tr.version FROM tracereport r"
        " LEFT JOIN acteurstatique a ON a.id = r.idacteur LEFT JOIN traceur.traceur tr ON tr.id = r.idtraceur"
        " UNION ALL SELECT 'zacteur', lpad((row_number() OVER (ORDER BY id))::text, 9, '0'), nom, NULL, NULL, NULL,"
        " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM acteurstatique"
        " UNION ALL SELECT 'ztraceur', lpad((row_number() OVER (ORDER BY id))::text, 9, '0'), utilisateur,"
        " typeposte, nomposte, systeme, adresse, produit, version, NULL, NULL, NULL, NULL, NULL FROM traceur.traceur"
        " ORDER BY 1, 2");
  }
  static void vide() {
    execute("DELETE FROM trace; DELETE FROM tracereport; DELETE FROM acteurstatique; DELETE FROM traceur.traceur");
  }
  void SetUp() override {
    AvecSuivi::SetUp();
    vide();
  }
};

// Stored batch by batch, a file leaves the rows that the bulk insert of
// the objects the reader builds leaves, table by table; a file that fails
// fails the same way and stores nothing.
TEST_F(StockageDeFichiers, FilesAreStoredAsTheBulkInsertStoresThem) {
  int const note = lv(demo(), "LV-FICHIER-1");
  conteneur(note, "COLIS1");
  conteneur(note, "123");
  lv(demo(), "LV0000000000001");
  DossierTemporaire dossier("govane");
  std::wstring const grand =
      versWide(dossier.ecrit(std::string(200, 'L') + ".xml", fichierV5(govane::taillePaquet + 321)));
  std::wstring const sansReference = versWide(dossier.ecrit(
      "sans-reference.xml", "<r><TraceReport><acteur>A</acteur><type>LIVCFM</type><date>07/01/2024 16:45:00</date>"
                            "</TraceReport></r>"));
  // The last event's date is one the server cannot read: the second batch
  // fails.
  std::string texte = fichierV5(govane::taillePaquet + 10);
  texte.replace(texte.rfind("<date>") + 6, 19, "2024-13-45 99:00:00");
  std::wstring const dateFausse = versWide(dossier.ecrit("date-fausse.xml", texte));
  struct Cas {
    std::wstring chemin;
    Format format;
  };
  std::vector<Cas> const cas = {
      {fixture("v4.xml"), Format::V4},
      {fixture("lot42.b.xml"), Format::V5},
      {fixture("lot42.b.xml"), Format::V4},
      {fixture("rapport.xml"), Format::R1},
      {fixture("livraisons.txt"), Format::OPL},
      {fixture("livraisons-crlf.txt"), Format::OPL},
      {fixture("melange.txt"), Format::OPL},
      {fixture("42"), Format::OPL},
      {fixture("point-virgule-en-tete.txt"), Format::OPL},
      {fixture("court.txt"), Format::OPL},
      {fixture("version-400.xml"), Format::V4},
      {fixture("type-court.xml"), Format::V5},
      {fixture("latitude-hors-bornes.xml"), Format::V5},
      {fixture("mal-forme.xml"), Format::V5},
      {grand, Format::V5},
      {grand, Format::R1},
      {sansReference, Format::R1},
      {dateFausse, Format::V5},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.chemin) + " " + std::to_string(static_cast<int>(c.format)));
    vide();
    std::optional<std::string> erreurAttendue;
    std::size_t objets = 0;
    try {
      metier::ListeObjets const liste = lit(c.format, c.chemin);
      objets = liste.size();
      if (c.format == Format::V4 || c.format == Format::V5) {
        govane::trace::insert(sgbd_, liste, nullptr);
      } else {
        govane::tracereport::insert(sgbd_, liste, nullptr);
      }
    } catch (...) {
      erreurAttendue = nomException();
    }
    Lignes const attendu = contenu();

    vide();
    std::optional<std::string> erreur;
    try {
      EXPECT_EQ(stocke(c.format, c.chemin, sgbd_).evenements, objets);
    } catch (...) {
      erreur = nomException();
    }
    EXPECT_FALSE(sgbd_->EnTransaction());
    EXPECT_EQ(erreur, erreurAttendue);
    Lignes const stocke = contenu();
    EXPECT_EQ(stocke, attendu);
    if (erreur) {
      EXPECT_EQ(stocke.size(), 0u);
    }
  }
}

// In a transaction of the caller's, a file that fails takes back only its
// own rows; one that is stored stays in the caller's transaction.
TEST_F(StockageDeFichiers, InTheCallersTransactionAFailedFileTakesBackItsOwnRows) {
  DossierTemporaire dossier("govane");
  std::string texte = fichierV5(govane::taillePaquet + 10);
  texte.replace(texte.rfind("<date>") + 6, 19, "2024-13-45 99:00:00");
  std::wstring const fautif = versWide(dossier.ecrit("fautif.xml", texte));
  sgbd_->BeginTransaction();
  fichierOPL(fixture("livraisons.txt")).stocke(sgbd_);
  EXPECT_THROW(fichierZYLTraceV5(fautif).stocke(sgbd_), except::BDException);
  ASSERT_TRUE(sgbd_->EnTransaction());
  sgbd_->Commit();
  EXPECT_EQ(valeur("SELECT count(*) FROM tracereport WHERE lot = 'livraisons'"), "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM trace"), "0");
}

// A delivery line without a note number is left out, with its line number
// in the log; the other lines are stored.
TEST_F(StockageDeFichiers, ADeliveryLineWithoutNoteNumberIsLeftOut) {
  DossierTemporaire dossier("govane");
  std::filesystem::path const f = dossier.ecrit("sans-numero.txt",
                                                "ACT1  ;XXX;LV0000000000001;05/01/2024;10:30:00\r\n"
                                                "\r\n"
                                                "ACT2  ;XXX;               ;05/01/2024;11:00:00\r\n"
                                                "  A3  ;XXX;LV-FICHIER-1   ;05/01/2024;12:00:00\r\n");
  JournalDeTest journal;
  govane::BilanLecture const bilan = fichierOPL(versWide(f)).stocke(sgbd_);
  EXPECT_EQ(bilan.evenements, 2u);
  EXPECT_EQ(bilan.ecartes, 1u);
  EXPECT_TRUE(journal.contient(L"ERREUR Ligne 3 sans numéro de lettre de voiture dans le fichier " + versWide(f)))
      << toUtf8(journal.lignes().empty() ? L"" : journal.lignes().back());
  EXPECT_EQ(lignes("SELECT r.reference, a.nom FROM tracereport r JOIN acteurstatique a ON a.id = r.idacteur"
                   " ORDER BY r.id"),
            (Lignes{{"LV0000000000001", "ACT1"}, {"LV-FICHIER-1", "A3"}}));
  // The objects of the same file, for the bulk insert: the line is left
  // out there too, so the list is stored.
  metier::ListeObjets const liste = fichierOPL(versWide(f)).traces();
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_NO_THROW(govane::tracereport::insert(sgbd_, liste, nullptr));
  EXPECT_EQ(journal.compte(L"ERREUR Ligne 3 sans numéro de lettre de voiture dans le fichier " + versWide(f)), 2);
}

// Two workstations each store a file of delivery lines naming the same two
// actors, new to the database, in opposite orders, started together (a
// barrier), with the insertion of an actor slowed so that each adds its
// first before the other its second: by the file reader, by the bulk
// insert of the file's objects, and by the file reader with each new actor
// in another batch of its file (a file one event longer than a batch: the
// first file names A in its first batch and B in its last, the other the
// reverse). Both files are stored whole, each actor once, and no
// "deadlock detected": a file's new actors are all added before its first
// batch, in the order of their names. Before, each added them in file
// order, or each batch its own, held the one the other waited for, and the
// server gave up one of them with "deadlock detected".
TEST_F(StockageDeFichiers, DeuxFichiersQuiCroisentDeuxNouveauxActeursNeSeBloquentPas) {
  execute("CREATE FUNCTION acteur_lent() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM pg_sleep(0.3); "
          "RETURN NULL; END $$;"
          "CREATE TRIGGER acteur_lent AFTER INSERT ON acteurstatique FOR EACH ROW EXECUTE FUNCTION acteur_lent()");
  lv(demo(), "LV0000000000001");
  DossierTemporaire dossier("croisement");
  auto const ligne = [](std::string const& acteur) {
    return acteur + std::string(6 - acteur.size(), ' ') + ";XXX;LV0000000000001;05/01/2024;10:30:00\r\n";
  };
  // This program's tracer recorded already, as after a workstation's first
  // file: the two files do not queue on its creation.
  fichierOPL(versWide(dossier.ecrit("premier.txt", ligne("PREM")))).stocke(sgbd_);
  struct {
    char const* cas;
    std::string a, b;
    bool enLot;    // the bulk insert, else the file reader
    bool paquets;  // each new actor in another batch
  } const cas[] = {{"file reader", "FICA", "FICB", false, false},
                   {"bulk insert", "LOTA", "LOTB", true, false},
                   {"two batches", "PAQA", "PAQB", false, true}};
  JournalDeTest journal;
  for (auto const& c : cas) {
    SCOPED_TRACE(c.cas);
    auto const contenu = [&](std::string const& premier, std::string const& dernier) {
      std::string texte = ligne(premier);
      if (c.paquets) {
        for (std::size_t i = 1; i < govane::taillePaquet; ++i) texte += ligne("PREM");
      }
      return texte + ligne(dernier);
    };
    std::wstring const fichiers[] = {versWide(dossier.ecrit(c.a + c.b + ".txt", contenu(c.a, c.b))),
                                     versWide(dossier.ecrit(c.b + c.a + ".txt", contenu(c.b, c.a)))};
    PostesEnsemble postes(2, [&](int rang, std::function<void()> const& depart) {
      auto sgbd = creePostgres(base(), L"poste");
      sgbd->Connecte(L"govane_test poste");
      fichierOPL const fichier(fichiers[rang]);
      metier::ListeObjets const liste = c.enLot ? fichier.traces() : metier::ListeObjets();
      depart();
      if (c.enLot) {
        govane::tracereport::insert(sgbd, liste, nullptr);
      } else {
        fichier.stocke(sgbd);
      }
    });
    EXPECT_EQ(postes.attend(), 0) << "a workstation failed";
    for (std::wstring const& l : journal.lignes()) {
      EXPECT_EQ(l.find(L"deadlock detected"), std::wstring::npos) << toUtf8(l);
    }
    EXPECT_EQ(valeur("SELECT string_agg(nom, ',' ORDER BY nom) FROM acteurstatique WHERE nom IN ('" + c.a + "', '" +
                     c.b + "')"),
              c.a + "," + c.b);
    EXPECT_EQ(valeur("SELECT count(*) FROM tracereport r JOIN acteurstatique a ON a.id = r.idacteur WHERE a.nom IN ('" +
                     c.a + "', '" + c.b + "')"),
              "4");
  }
  execute("DROP TRIGGER acteur_lent ON acteurstatique; DROP FUNCTION acteur_lent()");
}

}  // namespace
}  // namespace zyl::test
