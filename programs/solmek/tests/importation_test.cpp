// The shipper's import pass in-process as the demo sender: the backup copy,
// the parcels imported, their labels printed per printer of their tags or
// for a flow on virtual PDF printers, a printer that fails, a converted
// file of another type, the statistics under roles that own the tables or
// not, and import folders that must not be touched.
#include "zyl/solmek/importation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "vcl/graphics/Printer.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/chemins.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/EtatDeTest.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Soutien.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

std::string const Colonnes = "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;"
                             "numero;tag";

std::string fichier(std::string const& type, std::vector<std::string> const& lignes) {
  std::string octets = enTeteZYL3(type, Colonnes);
  for (std::string const& l : lignes) octets += l + "\r\n";
  return octets;
}

std::string colis(std::string const& numero, std::string const& tag) {
  return "JEAN DUPONT;2 RUE DU PORT;69002;LYON;1,5;" + numero + ";" + tag;
}

// A login role with the rights scripts/run gives the suite's role on the
// test's database (scripts/lib/demo.sh): it works on the data and owns
// nothing. Dropped with its rights at the end.
class RoleDeLaSuite {
 public:
  explicit RoleDeLaSuite(BaseDeTest const& base) : base_(base) {
    BaseDeTest::administre("DROP ROLE IF EXISTS " + nom_ + "; CREATE ROLE " + nom_ + " LOGIN PASSWORD '" +
                           MotDePasse + "'");
    std::string droits;
    for (char const* droit : {"USAGE ON SCHEMA", "SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA",
                              "USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA", "EXECUTE ON ALL ROUTINES IN SCHEMA"})
      droits += "EXECUTE format('GRANT " + std::string(droit) + " %I TO " + nom_ + "', s); ";
    base_.connecte().execute(
        "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' AND "
        "nspname <> 'information_schema' LOOP " + droits + "END LOOP; END $$");
  }
  ~RoleDeLaSuite() {
    try {
      proprietaireDeLaBase(false);
      base_.connecte().execute("DROP OWNED BY " + nom_);
      BaseDeTest::administre("DROP ROLE " + nom_);
    } catch (std::exception const& e) {
      ADD_FAILURE() << e.what();
    }
  }
  RoleDeLaSuite(RoleDeLaSuite const&) = delete;
  RoleDeLaSuite& operator=(RoleDeLaSuite const&) = delete;

  // Gives the database to the role, or back to the administrator.
  void proprietaireDeLaBase(bool oui) const {
    base_.connecte().execute("ALTER DATABASE " + base_.nom() + " OWNER TO " +
                             (oui ? nom_ : BaseDeTest::utilisateur()));
  }
  // A connection as the role, over TCP where its password is asked.
  boost::shared_ptr<bd::Sgbd> connecte() const {
    boost::shared_ptr<bd::Sgbd> const sgbd = bd::FabriqueSGBD::Cree(
        L"Postgres", L"essai", L"127.0.0.1", static_cast<std::uint16_t>(std::stoi(BaseDeTest::portTcp())),
        toUtf16(base_.nom()), toUtf16(nom_), toUtf16(MotDePasse), L"", L"");
    sgbd->Connecte(L"solmek");
    return sgbd;
  }

 private:
  static constexpr char const* MotDePasse = "statistiques";
  BaseDeTest const& base_;
  std::string const nom_ = "zyl_t_solmek_" + std::to_string(::getpid());
};

class Solmek : public AvecImport<Solmek> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outilsPdfDisponibles());
    AvecImport::SetUp();
    // The tests share a database: contents one imported would be refused
    // to the next as already imported.
    execute("DELETE FROM lv; DELETE FROM fichierimporte");
    bd::Bdd::InitBD(sgbd_, L"essai");
    // The folder "filtres" holds the test plug-in that converts "ETRANGER"
    // files.
    fs::create_directories(filtres_.chemin());
    fs::copy_file(fs::path(std::getenv("ZYL_FILTRES_ESSAI")) / "d_convertit.so", filtres_.chemin() / "d_convertit.so");
    travail_.ecrit("chemins.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml><filtres>" +
                                      filtres_.chemin().string() + "</filtres></chemins.xml>\n");
    std::wstring const racine = chemins::get(L"root");
    fs::path const ici = fs::current_path();
    fs::current_path(travail_.chemin());
    chemins::init(toUtf16(std::getenv("ZYL_BIN_DIR")), racine);
    fs::current_path(ici);

    ecritVilles({"69002 LYON"});
    utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
    fs::create_directories(chemin_ / "backup");
    fs::create_directories(pdf_.chemin() / "P1");
    fs::create_directories(pdf_.chemin() / "P2");
    imprimantes("P1=" + (pdf_.chemin() / "P1").string() + ";P2=" + (pdf_.chemin() / "P2").string());
    fs::path const etats(toUtf8(chemins::get(L"etats")));
    fs::create_directories(etats);
    ecritEtatParLigne(etats / "etiquette.xml", L"P1", L"tag", false);
    reglages(chemin_.string(), "<imprimanteDansConteneurTag>1</imprimanteDansConteneurTag>");
  }
  void TearDown() override {
    bd::Bdd::reinitialisePourTest();
    params::Parametres::reinitialisePourTest();
    AvecImport::TearDown();
  }

  static void imprimantes(std::string const& liste) {
    ::setenv("ZYL_PDF_PRINTERS", liste.c_str(), 1);
    vcl::Printer()->Refresh();
  }
  static void reglages(std::string const& chemin, std::string const& autres,
                       std::string const& etat = "etiquette.xml") {
    zyl::test::ecritConfiguration("solmek.xml", "<chemin>" + chemin +
                                                    "</chemin><impressionEtiquettes>1</impressionEtiquettes>"
                                                    "<etatEtiquette>" + etat + "</etatEtiquette>"
                                                    "<delaiStabilite>0</delaiStabilite>" +
                                                    autres);
  }
  fs::path depose(std::string const& nom, std::string const& contenu) const {
    fs::path const p = chemin_ / nom;
    std::ofstream(p, std::ios::binary) << contenu;
    return p;
  }
  std::vector<fs::path> pdfs(std::string const& imprimante) const {
    std::vector<fs::path> trouves;
    for (auto const& f : fs::directory_iterator(pdf_.chemin() / imprimante))
      if (f.path().extension() == ".pdf") trouves.push_back(f.path());
    return trouves;
  }
  static std::string tags() {
    return valeur("SELECT coalesce(string_agg(tag, ',' ORDER BY numero), '') FROM conteneur");
  }
  static std::string nonImprimes() { return valeur("SELECT count(*) FROM conteneur WHERE dateimpression IS NULL"); }
  bool resume(std::wstring const& texte) const { return journal_.contient(L"INFO " + texte); }

  DossierTemporaire racineImport_{"chemin"};
  fs::path const chemin_ = racineImport_.chemin();
  DossierTemporaire filtres_{"filtres"};
  DossierTemporaire travail_{"travail"};
  DossierTemporaire pdf_{"pdf"};
  JournalDeTest journal_;
};

TEST_F(Solmek, UneImpressionParImprimanteDesTagsNettoyes) {
  fs::path const f = depose("colis.csv", fichier("conteneur", {colis("S1", "palette#P1"), colis("S2", "carton#P1"),
                                                               colis("S3", "sac#P2")}));
  solmek::passe();
  EXPECT_FALSE(fs::exists(f));
  EXPECT_TRUE(fs::exists(chemin_ / "backup" / "colis.csv"));
  EXPECT_TRUE(resume(L"1 fichier importé correctement. ")) << journal_.brut();
  EXPECT_EQ(tags(), "palette,carton,sac");
  EXPECT_EQ(nonImprimes(), "0");
  ASSERT_EQ(pdfs("P1").size(), 1u);
  ASSERT_EQ(pdfs("P2").size(), 1u);
  std::string const p1 = textePdf(pdfs("P1").front());
  EXPECT_NE(p1.find("palette"), std::string::npos) << p1;
  EXPECT_NE(p1.find("carton"), std::string::npos) << p1;
  EXPECT_EQ(p1.find("#P1"), std::string::npos) << p1;
  EXPECT_NE(textePdf(pdfs("P2").front()).find("sac"), std::string::npos);
  EXPECT_TRUE(resume(L"2 étiquettes à imprimer sur l'imprimante P1")) << journal_.brut();
  EXPECT_TRUE(resume(L"Impression terminée.")) << journal_.brut();
}

// The settings name the label report in mixed case, its file is in lower
// case (as a system that ignores case let it be): the labels print, a
// folder at the exact name or not; a name that leaves the reports folder
// is refused by the lookup, a file that is not there is not found, and
// their labels wait, unstamped.
TEST_F(Solmek, UnEtatNommeEnCasseMixteTrouveSonFichierEnMinuscules) {
  fs::path const etats(toUtf8(chemins::get(L"etats")));
  fs::create_directories(etats / "a");
  ecritEtatParLigne(etats / "a" / "b.xml", L"P1", L"tag", false);
  struct Cas {
    std::string etat;
    char const* dossier;  // a folder made at that name first
    bool imprime;
    std::wstring erreur;  // the lookup's line when it fails
  };
  Cas const cas[] = {
      {"Etiquette.XML", nullptr, true, L""},
      {"Etiquette.XML", "Etiquette.XML", true, L""},
      {"../etats/etiquette.xml", nullptr, false, L"Erreur : Nom d'état invalide : ../etats/etiquette.xml"},
      {"a/b.xml", nullptr, false, L"Erreur : Nom d'état invalide : a/b.xml"},
      {"absente.xml", nullptr, false,
       L"Etat inexistant : " + chemins::get(L"etats") + L"absente.xml (" + chemins::get(L"etats") + L"absente.xml)"},
  };
  std::size_t imprimes = 0;
  int numero = 0;
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.etat);
    if (c.dossier) fs::create_directories(etats / c.dossier);
    reglages(chemin_.string(), "<imprimanteDansConteneurTag>1</imprimanteDansConteneurTag>", c.etat);
    execute("UPDATE conteneur SET dateimpression = now()");
    depose("colis.csv", fichier("conteneur", {colis("S" + std::to_string(++numero), "palette#P1")}));
    solmek::passe();
    EXPECT_EQ(nonImprimes(), c.imprime ? "0" : "1");
    if (c.imprime) ++imprimes;
    ASSERT_EQ(pdfs("P1").size(), imprimes);
    if (!c.imprime) {
      EXPECT_EQ(journal_.compte(L"ERREUR " + c.erreur), 1) << journal_.brut();
    }
  }
  EXPECT_NE(textePdf(pdfs("P1").front()).find("palette"), std::string::npos);
  fs::remove(etats / "Etiquette.XML");
  fs::remove_all(etats / "a");
}

// A printer that fails (a misspelt name that sorts first) keeps its parcels
// for the next pass and stops no other printer.
TEST_F(Solmek, UneImprimanteAbsenteGardeSesColisPourLaPasseSuivante) {
  imprimantes("P1=" + (pdf_.chemin() / "P1").string());
  depose("colis.csv", fichier("conteneur", {colis("S1", "sac#A1"), colis("S3", "palette#P1")}));
  solmek::passe();
  EXPECT_EQ(tags(), "sac#A1,palette");
  EXPECT_EQ(nonImprimes(), "1");
  EXPECT_EQ(pdfs("P1").size(), 1u);
  EXPECT_TRUE(journal_.contient(L"ERREUR Impression des étiquettes impossible sur l'imprimante A1")) << journal_.brut();
  EXPECT_TRUE(resume(L"Impression terminée.")) << journal_.brut();
  EXPECT_FALSE(journal_.contient(L"ERREUR Erreur lors de l'import automatique du dossier " + versWide(chemin_)));
  EXPECT_FALSE(sgbd_->EnTransaction());
}

// A label printed by printer reads "N/M" as parcel N of the M of its note,
// with the label report scripts/run installs: two notes of two and three
// parcels on one printer gave 1/5 to 5/5.
TEST_F(Solmek, LesEtiquettesParImprimanteSontNumeroteesDansLeurNote) {
  etats::EtatVCL modele(versWide(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/etats" /
                                 "etiquette.xml"),
                        nullptr);
  modele.setImprimante(L"P1");
  modele.Sauve(chemins::get(L"etats") + L"etiquette.xml");
  auto const pour = [](std::string const& nom, std::string const& numero) {
    return nom + ";2 RUE DU PORT;69002;LYON;1,5;" + numero + ";lot#P1";
  };
  depose("colis.csv", fichier("conteneur", {pour("ALICE MARTIN", "A1"), pour("ALICE MARTIN", "A2"),
                                            pour("BRUNO PETIT", "B1"), pour("BRUNO PETIT", "B2"),
                                            pour("BRUNO PETIT", "B3")}));
  solmek::passe();
  ASSERT_EQ(valeur("SELECT string_agg(n::text, ',' ORDER BY idlv) FROM (SELECT idlv, count(*) AS n FROM conteneur "
                   "GROUP BY idlv) c"),
            "2,3")
      << "two notes";
  ASSERT_EQ(pdfs("P1").size(), 1u);
  // Each page: its consignee and its "N/M".
  std::string const texte = textePdf(pdfs("P1").front());
  std::vector<std::string> etiquettes;
  std::regex const rang(R"(\b\d+/\d+\b)");
  std::size_t debut = 0;
  for (std::size_t fin; (fin = texte.find('\f', debut)) != std::string::npos; debut = fin + 1) {
    std::string const page = texte.substr(debut, fin - debut);
    std::string lu = page.find("ALICE MARTIN") != std::string::npos  ? "ALICE"
                     : page.find("BRUNO PETIT") != std::string::npos ? "BRUNO"
                                                                      : "?";
    for (std::sregex_iterator i(page.begin(), page.end(), rang), f; i != f; ++i) lu += " " + i->str();
    etiquettes.push_back(lu);
  }
  EXPECT_EQ(etiquettes,
            (std::vector<std::string>{"ALICE 1/2", "ALICE 2/2", "BRUNO 1/3", "BRUNO 2/3", "BRUNO 3/3"}))
      << texte;
  EXPECT_EQ(nonImprimes(), "0");
}

// The backup copy replaces a link standing at its name, never writes
// through it.
TEST_F(Solmek, LaCopieDeSecoursNEcritJamaisAuTraversDUnLien) {
  DossierTemporaire const ailleurs("ailleurs");
  fs::path const cible = ailleurs.ecrit("cible.txt", "intact");
  fs::create_symlink(cible, chemin_ / "backup" / "colis.csv");
  std::string const contenu = fichier("conteneur", {colis("S1", "")});
  depose("colis.csv", contenu);
  solmek::passe();
  EXPECT_EQ(litFichier(cible), "intact");
  EXPECT_FALSE(fs::is_symlink(chemin_ / "backup" / "colis.csv"));
  EXPECT_EQ(litFichier(chemin_ / "backup" / "colis.csv"), contenu);
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero = 'S1'"), "1");
}

TEST_F(Solmek, SansDossierDeSauvegardeRienNEstImporte) {
  fs::remove_all(chemin_ / "backup");
  fs::path const f = depose("colis.csv", fichier("conteneur", {colis("S1", "")}));
  solmek::passe();
  EXPECT_TRUE(fs::exists(f));
  EXPECT_TRUE(resume(L"Rien n'a été importé. ")) << journal_.brut();
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur"), "0");
}

TEST_F(Solmek, UnFichierConvertiDUnAutreTypeReste) {
  fs::path const f = depose("etranger.txt", "ETRANGER\r\n" + fichier("lv", {colis("S1", "")}));
  solmek::passe();
  EXPECT_TRUE(fs::exists(f));
  EXPECT_TRUE(fs::exists(chemin_ / "backup" / "etranger.txt"));
  EXPECT_TRUE(resume(L"Rien n'a été importé. ")) << journal_.brut();
  EXPECT_TRUE(journal_.contient(L"ERREUR Impossible d'importer " + versWide(f) +
                                L" car la traduction a créé un fichier de type lv : ?"))
      << journal_.brut();
}

TEST_F(Solmek, ImpressionParFlux) {
  reglages(chemin_.string(), "<flux></flux>");
  depose("colis.csv", fichier("conteneur", {colis("S1", "palette#P2"), colis("S2", "carton")}));
  solmek::passe();
  EXPECT_EQ(nonImprimes(), "0");
  EXPECT_TRUE(resume(L"2 étiquettes à imprimer.")) << journal_.brut();
  // On the report's own printer, tags as they are.
  ASSERT_EQ(pdfs("P1").size(), 1u);
  EXPECT_TRUE(pdfs("P2").empty());
  EXPECT_NE(textePdf(pdfs("P1").front()).find("palette#P2"), std::string::npos);

  // Nothing left to print: no report.
  solmek::passe();
  EXPECT_TRUE(resume(L"0 étiquettes à imprimer.")) << journal_.brut();
  EXPECT_EQ(pdfs("P1").size(), 1u);
}

// After a pass that imported something, the statistics of the labels'
// tables are brought up to date by the roles that may analyse them (their
// owner, the superuser, the database's owner), and nothing is asked of the
// others: under the suite's role, which owns neither table, the server's
// warning for each ("skipping ... only table or database owner can analyze
// it") reached the log at ATTENTION at every pass that printed.
TEST_F(Solmek, LesStatistiquesSontMisesAJourParLesRolesQuiLePeuvent) {
  RoleDeLaSuite const role(base());
  // Every key the pass reads is written, as scripts/run does: no ATTENTION
  // line of the program's own.
  reglages(chemin_.string(), "<imprimanteDansConteneurTag>1</imprimanteDansConteneurTag><utiliseBAN>0</utiliseBAN>");
  struct Cas {
    char const* qui;
    bool roleDeLaSuite;
    bool proprietaireDeLaBase;
    char const* analysees;  // tables whose statistics the pass brought up to date
  };
  int n = 0;
  for (Cas const c : {Cas{"administrateur", false, false, "2"}, Cas{"role de la suite", true, false, "0"},
                      Cas{"role de la suite, proprietaire de la base", true, true, "2"}}) {
    SCOPED_TRACE(c.qui);
    role.proprietaireDeLaBase(c.proprietaireDeLaBase);
    boost::shared_ptr<bd::Sgbd> const sgbd = c.roleDeLaSuite ? role.connecte() : sgbd_;
    bd::Bdd::InitBD(sgbd, L"essai");
    std::string const numero = "ST" + std::to_string(++n);
    depose(numero + ".csv", fichier("conteneur", {colis(numero, "")}));
    std::string const avant = valeur("SELECT clock_timestamp()");
    solmek::passe();
    EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero = '" + numero + "'"), "1") << journal_.brut();
    EXPECT_TRUE(resume(L"Impression terminée.")) << journal_.brut();
    auto const lignes = journal_.lignes();
    EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                            [](std::wstring const& l) { return l.rfind(L"ATTENTION ", 0) == 0; }),
              0)
        << journal_.brut();
    EXPECT_EQ(valeur("SELECT count(*) FROM pg_stat_user_tables WHERE schemaname = 'public' AND relname IN ('lv', "
                     "'conteneur') AND last_analyze > '" + avant + "'"),
              c.analysees);
    if (c.roleDeLaSuite) sgbd->Deconnecte();
  }
  bd::Bdd::InitBD(sgbd_, L"essai");
}

// A file converted by a plug-in is announced after its backup copy and
// before its conversion: its "Importation de" line comes before the
// conversion's "converti en" line. The fault guarded: the file announced
// once converted.
TEST_F(Solmek, UnFichierEstAnnonceAvantSaConversion) {
  fs::path const f = depose("etranger.txt", "ETRANGER\r\n" + fichier("conteneur", {colis("A1", "carton")}));
  solmek::passe();
  std::vector<std::wstring> const lignes = journal_.lignes();
  auto const annonce = std::find(lignes.begin(), lignes.end(), L"INFO Importation de " + versWide(f));
  std::wstring const converti = L"INFO " + versWide(f) + L" converti en ";
  auto const conversion = std::find_if(lignes.begin(), lignes.end(),
                                       [&](std::wstring const& l) { return l.rfind(converti, 0) == 0; });
  ASSERT_NE(annonce, lignes.end()) << journal_.brut();
  ASSERT_NE(conversion, lignes.end()) << journal_.brut();
  EXPECT_LT(annonce, conversion) << journal_.brut();
  EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE numero = 'A1'"), "1");
}

TEST_F(Solmek, UnDossierDImportInvalideNeTouchePasAuxFichiers) {
  fs::path const f = depose("colis.csv", fichier("conteneur", {colis("S1", "")}));
  fs::path const ici = fs::current_path();
  fs::current_path(chemin_);
  for (std::string const valeur : {"", ".", "relatif"}) {
    reglages(valeur, "");
    solmek::passe();
    EXPECT_EQ(journal_.compte(L"ERREUR Dossier d'import invalide : " + toUtf16(valeur)), 1) << valeur;
  }
  fs::current_path(ici);
  EXPECT_TRUE(fs::exists(f));
  EXPECT_FALSE(fs::exists(chemin_ / "backup" / "colis.csv"));
}

}  // namespace
}  // namespace zyl::test
