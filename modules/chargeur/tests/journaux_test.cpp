// The documents of a flow's notes: the flow journal of a flow printed at
// the depot, the notes of a flow printed at the sender's (stamped first),
// the proforma journal, as the demo sender on a fresh test database with
// a virtual PDF printer and report definitions written by the tests; the
// templates the installation copies, the pickup control sheet's layout
// measured as the preview draws it.
#include "zyl/chargeur/Journaux.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Printer.h"
#include "vcl/wingui/gdi.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/except.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/EtatDeTest.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/textes.h"
#include "zyltest/FichierIllisible.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using chargeur::imprimeJournalProforma;
using chargeur::imprimeJournaux;

// The preview's device, which measures each text it draws in a box with
// the box's font, as it draws it: the box must hold the text whole, lines
// and width, or the text is clipped.
class EcranMesure : public etats::EcranBMP {
 public:
  using etats::EcranBMP::EcranBMP;

  void TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                      etats::AligneTexte alignement, bool retourALaLigne) override {
    etats::EcranBMP::TraceTexteEnMM(x, y, largeurMM, hauteurMM, texte, alignement, retourALaLigne);
    textes[getPageCourante()].push_back(texte);
    if (largeurMM == 0 || hauteurMM == 0 || texte.empty()) return;
    vcl::TRect const boite = RectPhysique(x, y, x + largeurMM, y + hauteurMM);
    vcl::TRect besoin = boite;
    zylwin::DrawTextW(&toile(), texte, -1, &besoin,
                      vcl::DT_CALCRECT | vcl::DT_NOPREFIX | (retourALaLigne ? vcl::DT_WORDBREAK : 0u));
    if (besoin.Width() > boite.Width() || besoin.Height() > boite.Height()) {
      std::ostringstream d;
      d << "page " << getPageCourante() + 1 << " \"" << toUtf8(texte) << "\" needs " << besoin.Width() << "x"
        << besoin.Height() << " px, its box " << boite.Width() << "x" << boite.Height();
      rognes.push_back(d.str());
    }
  }

  // The texts drawn on each page, from 0.
  std::map<int, std::vector<std::wstring>> textes;
  // The texts their boxes clip.
  std::vector<std::string> rognes;
};

class JournauxFlux : public AvecChargeur<JournauxFlux> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(outilsPdfDisponibles());
    AvecChargeur::SetUp();
    execute("DELETE FROM lv");
    bd::Bdd::reinitialisePourTest();
    bd::Bdd::InitBD(sgbd_, L"essai");
    ::setenv("ZYL_PDF_PRINTERS", ("Quai=" + pdf_.chemin().string()).c_str(), 1);
    vcl::Printer()->Refresh();
    fs::path const etats(toUtf8(chemins::get(L"etats")));
    fs::create_directories(etats);
    // One page per note, showing its number; the note template shows the
    // consignee as well, to tell the two apart.
    ecritEtatParLigne(etats / "journal.xml", L"Quai", L"numero", false);
    ecritEtatParLigne(etats / "LV.xml", L"Quai", L"destinataire_nom", false);
    regle(L"journal", L"journal.xml");
    regle(L"lv", L"LV.xml");
  }
  void TearDown() override {
    ::unsetenv("ZYL_PDF_PRINTERS");
    vcl::Printer()->Refresh();
    bd::Bdd::reinitialisePourTest();
    AvecChargeur::TearDown();
  }

  static void regle(std::wstring const& cle, std::wstring const& valeur) {
    params::param* p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
    p->StartSection(L"etats");
    p->AddValue(cle, valeur);
  }

  // Notes of one flow, as the library loads them.
  chargeur::NotesJournal notes(std::string const& flux, std::string const& impression, std::vector<std::string> noms) {
    chargeur::NotesJournal resultat;
    for (std::string const& nom : noms) {
      NoteDeTest n;
      n.flux = flux;
      n.impression = impression;
      n.destinataireNom = nom;
      for (auto const& lv : bavrin::lv::Cherche(sgbd_, creeNote(connexion(), n))) resultat.push_back(lv);
    }
    return resultat;
  }
  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> trouves;
    for (auto const& f : fs::directory_iterator(pdf_.chemin()))
      if (f.path().extension() == ".pdf") trouves.push_back(f.path());
    return trouves;
  }
  // The one document printed, as text.
  std::string seulDocument() const {
    auto const faits = pdfs();
    if (faits.size() != 1) return "<" + std::to_string(faits.size()) + " documents>";
    return textePdf(faits.front());
  }
  // The first page of a document as a PNG of the folder ZYL_PNG names, to
  // look at after the run.
  static void apercu(fs::path const& pdf, std::string const& nom) {
    if (char const* dossier = std::getenv("ZYL_PNG"))
      lance({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf.string(),
             (fs::path(dossier) / nom).string()});
  }
  static std::string imprimees() {
    return valeur("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL");
  }
  int impressionsJournalisees() const {
    int n = 0;
    for (std::wstring const& l : journal_.lignes()) n += l.rfind(L"INFO Impression : ", 0) == 0 ? 1 : 0;
    return n;
  }
  // A template the installation copies, under that name in the reports
  // folder, on this test's printer.
  static fs::path modeleInstalle(std::string const& nom, std::string const& cible) {
    fs::path const chemin = fs::path(toUtf8(chemins::get(L"etats"))) / cible;
    fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/etats" / nom, chemin,
                  fs::copy_options::overwrite_existing);
    etats::EtatVCL modele(toUtf16(chemin.string()), nullptr);
    modele.setImprimante(L"Quai");
    modele.Sauve(toUtf16(chemin.string()));
    return chemin;
  }
  static std::string numero(chargeur::NotesJournal const& lvs, std::size_t i) {
    return toUtf8(lvs.at(i)->get(L"numero").Chaine());
  }

  DossierTemporaire pdf_{"pdf"};
  JournalDeTest journal_;
};

TEST_F(JournauxFlux, UnFluxDuDepotDonneSonJournalSansMarquerLaNote) {
  auto const lvs = notes("Messagerie", "Dépôt", {"JEAN DUPONT"});
  imprimeJournaux(lvs);
  std::string const texte = seulDocument();
  EXPECT_NE(texte.find(numero(lvs, 0)), std::string::npos) << texte;
  EXPECT_EQ(texte.find("JEAN DUPONT"), std::string::npos) << texte;
  EXPECT_TRUE(journal_.contient(L"INFO Impression : Journal du flux Messagerie (1 lettre de voiture)"))
      << journal_.brut();
  EXPECT_EQ(imprimees(), "0");
}

TEST_F(JournauxFlux, UnFluxLocalImprimeSesLettresMarqueesImprimees) {
  auto const lvs = notes("Express", "Locale", {"ALICE MARTIN", "BRUNO PETIT"});
  imprimeJournaux(lvs);
  std::string const texte = seulDocument();
  EXPECT_NE(texte.find("ALICE MARTIN"), std::string::npos) << texte;
  EXPECT_NE(texte.find("BRUNO PETIT"), std::string::npos) << texte;
  EXPECT_TRUE(journal_.contient(L"INFO Impression : 2 lettres de voiture du flux Express")) << journal_.brut();
  EXPECT_EQ(imprimees(), "2");
}

TEST_F(JournauxFlux, UnLieuDImpressionInconnuNImprimeRien) {
  // The schema knows only the two places; a note read otherwise (an older
  // view, a hand-made object) can carry any text.
  for (std::wstring const impression : {L"locale", L"", L"DÉPÔT"}) {
    SCOPED_TRACE(toUtf8(impression));
    auto const lvs = notes("Messagerie", "Dépôt", {"JEAN DUPONT"});
    lvs.front()->set(L"impression", Variant(impression));
    imprimeJournaux(lvs);
    EXPECT_TRUE(pdfs().empty());
    EXPECT_EQ(imprimees(), "0");
    EXPECT_TRUE(journal_.contient(
        L"ERREUR Tentative d'impression de lettres de voiture, mais l'impression du flux Messagerie n'est ni "
        L"locale ni dépôt."))
        << journal_.brut();
  }
}

TEST_F(JournauxFlux, LeProformaCompteLesLettresEtUneListeVideNImprimeQueLui) {
  imprimeJournaux({});
  EXPECT_TRUE(pdfs().empty());
  EXPECT_EQ(impressionsJournalisees(), 0);

  imprimeJournalProforma({});
  EXPECT_TRUE(journal_.contient(L"INFO Impression : Journal proforma (0 lettre de voiture)")) << journal_.brut();

  auto const lvs = notes("Express", "Locale", {"ALICE MARTIN", "BRUNO PETIT"});
  imprimeJournalProforma(lvs);
  EXPECT_TRUE(journal_.contient(L"INFO Impression : Journal proforma (2 lettres de voiture)")) << journal_.brut();
  // The proforma journal stamps nothing.
  EXPECT_EQ(imprimees(), "0");
}

TEST_F(JournauxFlux, UneImprimanteAbsenteLaisseLesLettresLocalesMarquees) {
  ecritEtatParLigne(fs::path(toUtf8(chemins::get(L"etats"))) / "LV.xml", L"Absente", L"numero", false);
  auto const lvs = notes("Express", "Locale", {"ALICE MARTIN"});
  EXPECT_THROW(imprimeJournaux(lvs), except::BadPrinter);
  EXPECT_EQ(imprimees(), "1");
  EXPECT_TRUE(pdfs().empty());
}

TEST_F(JournauxFlux, UnNomDEtatQuiSortDuDossierEstRefuse) {
  fs::path const dehors = fs::path(toUtf8(chemins::get(L"etats"))).parent_path().parent_path() / "dehors.xml";
  ecritEtatParLigne(dehors, L"Quai", L"numero", false);
  regle(L"journal", L"../dehors.xml");
  auto const lvs = notes("Messagerie", "Dépôt", {"JEAN DUPONT"});
  try {
    imprimeJournaux(lvs);
    ADD_FAILURE() << "no error";
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getMessage()), L"Nom d'état invalide : ../dehors.xml");
  }
  EXPECT_TRUE(pdfs().empty());
  fs::remove(dehors);
}

// The notes of a flow printed at the sender's are stamped only once their
// template is found: a refused, missing or unreadable one stamps nothing
// and says why (an unreadable one was said to be missing), and once it is
// mended the notes print and are stamped.
TEST_F(JournauxFlux, UnModeleDeLettreIntrouvableNeMarqueRien) {
  std::wstring const etats = chemins::get(L"etats");
  struct Cas {
    std::wstring modele;
    std::wstring titre;
    std::wstring message;
    bool illisible = false;  // LV.xml there, but not to be read
  };
  Cas const cas[] = {
      {L"../x.xml", L"Erreur", L"Nom d'état invalide : ../x.xml"},
      {L"absent.xml", L"Etat inexistant", L"L'état " + etats + L"absent.xml n'existe pas."},
      {L"LV.xml", L"Etat illisible", L"L'état " + etats + L"LV.xml ne peut être lu : Permission denied.", true},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.modele));
    execute("DELETE FROM lv");
    regle(L"lv", c.modele);
    auto const lvs = notes("Express", "Locale", {"ALICE MARTIN", "BRUNO PETIT"});
    try {
      std::optional<FichierIllisible> illisible;
      if (c.illisible) illisible.emplace(toUtf8(etats) + "LV.xml");
      imprimeJournaux(lvs);
      ADD_FAILURE() << "no error";
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), c.titre);
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
    }
    EXPECT_EQ(imprimees(), "0");
    EXPECT_TRUE(pdfs().empty());

    regle(L"lv", L"LV.xml");
    imprimeJournaux(lvs);
    std::string const texte = seulDocument();
    EXPECT_NE(texte.find("ALICE MARTIN"), std::string::npos) << texte;
    EXPECT_NE(texte.find("BRUNO PETIT"), std::string::npos) << texte;
    EXPECT_EQ(imprimees(), "2");
    for (fs::path const& pdf : pdfs()) fs::remove(pdf);
  }
}

TEST_F(JournauxFlux, LesModelesDuDepotListentEtImprimentLesLettres) {
  for (char const* nom : {"journal.xml", "lv.xml"}) modeleInstalle(nom, std::string("depot_") + nom);
  regle(L"journal", L"depot_journal.xml");
  regle(L"lv", L"depot_lv.xml");
  auto const journal = notes("Messagerie", "Dépôt", {"ALICE MARTIN", "BRUNO PETIT"});
  imprimeJournaux(journal);
  std::string const texte = seulDocument();
  for (std::string const& attendu : {std::string("Journal des lettres de voiture"), std::string("Flux : Messagerie"),
                                    numero(journal, 0), numero(journal, 1), std::string("ALICE MARTIN")}) {
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  }
  EXPECT_EQ(infosPdf(pdfs().front()).pages, 1);
  apercu(pdfs().front(), "chargeur_journal_depot");
  fs::remove(pdfs().front());

  auto const lvs = notes("Express", "Locale", {"CHLOE DURAND", "DAVID MOREAU"});
  imprimeJournaux(lvs);
  std::string const lettres = seulDocument();
  EXPECT_NE(lettres.find("CHLOE DURAND"), std::string::npos) << lettres;
  EXPECT_NE(lettres.find(numero(lvs, 1)), std::string::npos) << lettres;
  EXPECT_EQ(infosPdf(pdfs().front()).pages, 2) << "one note a page";
  apercu(pdfs().front(), "chargeur_lv_depot");
}

// The pickup control sheet the installation copies, printed with the notes
// of a pickup as the journals are: the sender and the flow, each note's
// number, consignee, town, parcels and weight with a box to tick, the
// parcels counted, and the two signatures.
TEST_F(JournauxFlux, LaFeuilleDeControleDesRamassesListeLesLettres) {
  fs::path const cible = modeleInstalle("controleRamasse.xml", "controleRamasse.xml");
  chargeur::NotesJournal lvs;
  for (auto const& [nom, colis] : {std::pair<std::string, int>{"ALICE MARTIN", 1}, {"BRUNO PETIT", 3}}) {
    NoteDeTest n;
    n.destinataireNom = nom;
    n.colis.assign(static_cast<std::size_t>(colis), NoteDeTest::Colis{2500});
    for (auto const& lv : bavrin::lv::Cherche(sgbd_, creeNote(connexion(), n))) lvs.push_back(lv);
  }
  etats::EtatVCL etat(toUtf16(cible.string()), nullptr);
  etat.SetVue(boost::make_shared<metier::VueObjetsMetier>(lvs));
  etat.Imprime(L"");
  std::string const texte = seulDocument();
  for (std::string const& attendu :
       {std::string("Contrôle des ramasses"), std::string("Expéditeur : DEMO EXPEDITIONS"),
        std::string("Flux : Messagerie"), numero(lvs, 0), numero(lvs, 1), std::string("ALICE MARTIN"),
        std::string("BRUNO PETIT"), std::string("69002 LYON"), std::string("2,5 kg"), std::string("7,5 kg"),
        std::string("Signature de l'expéditeur"), std::string("Signature du chauffeur"), std::string("1/1")}) {
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << texte;
  }
  EXPECT_TRUE(std::regex_search(texte, std::regex("Nombre de colis\\s+4\\s"))) << texte;
  EXPECT_EQ(infosPdf(pdfs().front()).pages, 1);
  apercu(pdfs().front(), "chargeur_controle_ramasses");
}

// A pickup of 40 notes whose consignees' names and towns fill their
// columns (38 characters, among them the widest capitals): every page
// starts with the title, the date, the sender, the flow and the column
// headings; every text is drawn whole in its box, measured as the preview
// draws it at two zooms; the parcels counted and the two signatures come
// once, on the last page.
TEST_F(JournauxFlux, UneLongueFeuilleDeControleGardeSesTitresEtSesTextesEntiers) {
  fs::path const cible = modeleInstalle("controleRamasse.xml", "controleRamasse.xml");
  std::pair<std::string, std::string> const destinataires[] = {
      {"ETABLISSEMENTS GRANDE QUINCAILLERIE SU", "ST-CHRISTOPHE-EN-OISANS-ET-LES-VILLARS"},
      {"MWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMW", "MWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMWMW"},
      {"WAGNER MOMMESSIN DUMOULIN MAWMOW GROUW", "ST-GERMAIN-MONT-D'OR-MOUWOMM-GOMMEGNOW"},
      {"ALICE MARTIN", "LYON"},
  };
  chargeur::NotesJournal lvs;
  int colis = 0;
  for (int i = 0; i < 40; ++i) {
    auto const& [nom, ville] = destinataires[i % 4];
    NoteDeTest n;
    n.destinataireNom = nom;
    n.codePostal = "38520";
    n.ville = ville;
    n.colis.assign(static_cast<std::size_t>(1 + i % 3), NoteDeTest::Colis{123456});
    colis += 1 + i % 3;
    for (auto const& lv : bavrin::lv::Cherche(sgbd_, creeNote(connexion(), n))) lvs.push_back(lv);
  }
  ASSERT_EQ(lvs.size(), 40u);
  std::vector<std::wstring> const titres = {L"Contrôle des ramasses", L"Expéditeur : DEMO EXPEDITIONS",
                                            L"Flux : Messagerie",     L"N° LV",
                                            L"Destinataire",          L"Code postal et ville",
                                            L"Colis",                 L"Poids",
                                            L"Contrôle"};
  std::vector<std::wstring> const fin = {L"Nombre de colis", std::to_wstring(colis), L"Signature de l'expéditeur",
                                         L"Signature du chauffeur"};
  std::wregex const date(LR"(\d\d/\d\d/\d{4})");

  etats::EtatVCL etat(toUtf16(cible.string()), nullptr);
  etat.SetVue(boost::make_shared<metier::VueObjetsMetier>(lvs));
  for (int zoom : {1, 2}) {
    SCOPED_TRACE(zoom);
    EcranMesure ecran(etat.getLargeurEnMM(), etat.getHauteurEnMM());
    ecran.Zoome(ratio(zoom, 1));
    etat.Affiche(ecran);
    EXPECT_TRUE(ecran.rognes.empty()) << ecran.rognes.size() << " texts clipped, first " << ecran.rognes.front();
    ASSERT_GE(ecran.textes.size(), 2u) << "40 notes take more than a page";
    std::size_t lignes = 0;
    for (auto const& [page, textes] : ecran.textes) {
      SCOPED_TRACE(page + 1);
      auto const dessine = [&](std::wstring const& t) { return std::find(textes.begin(), textes.end(), t) != textes.end(); };
      for (std::wstring const& t : titres) EXPECT_TRUE(dessine(t)) << toUtf8(t);
      EXPECT_TRUE(std::any_of(textes.begin(), textes.end(), [&](auto const& t) { return std::regex_match(t, date); }));
      bool const derniere = page == ecran.textes.rbegin()->first;
      for (std::wstring const& t : fin) EXPECT_EQ(dessine(t), derniere) << toUtf8(t);
      for (auto const& lv : lvs) lignes += dessine(lv->get(L"numero").Chaine()) ? 1 : 0;
    }
    EXPECT_EQ(lignes, lvs.size()) << "each note once";
  }

  // Printed, as the preview showed it; every page as PNG at two scales.
  etat.Imprime(L"");
  std::string const texte = seulDocument();
  int const pages = infosPdf(pdfs().front()).pages;
  EXPECT_GE(pages, 2);
  for (auto const& [nom, ville] : destinataires) {
    EXPECT_NE(texte.find(nom), std::string::npos) << nom;
    EXPECT_NE(texte.find("38520 " + ville), std::string::npos) << ville;
  }
  if (char const* dossier = std::getenv("ZYL_PNG")) {
    for (char const* dpi : {"60", "150"})
      lance({"pdftoppm", "-png", "-r", dpi, pdfs().front().string(),
             (fs::path(dossier) / ("chargeur_controle_ramasses_longue_" + std::string(dpi))).string()});
  }
}

}  // namespace
}  // namespace zyl::test
