// The history of closed notes over the test database: paging with the
// totals of the whole search, the search criteria, the CSV export read back
// by Python and by the framework, an earlier export replaced only once the
// chooser's question is answered "oui", the document previews printed on a
// virtual PDF printer, the browser reached only with web addresses, the
// parcel list, and the deletion request.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "Banc.h"
#include "Ouvreur.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/checkbox.h"
#include "hurnet/checklistbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/groupbox.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "hurnet/spinedit.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/chargeur/FenListeColis.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/Listes.h"
#include "zyl/params/chargeur.h"
#include "zyl/params/paramxml.h"
#include "zyl/params/parametres.h"
#include "zyl/test/LecturePython.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using zyl::test::NoteDeTest;

// Fixture for the history form: each test gets the lists and reports folders copied from the
// source tree, a PDF printer named "Bureau" that writes into a temporary folder, pages of 10 rows
// and an empty lv table; the base AvecFichesChargeur takes the fixture itself as its template
// argument.
class FenHistoriqueTest : public zyl::test::AvecFichesChargeur<FenHistoriqueTest> {
 protected:
  // Needs ZYL_SOURCE_DIR set to the source tree, since the data folders are read from
  // "modules/chargeur/donnees" below it.
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    fs::path const source = fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees";
    for (char const* dossier : {"listes", "etats"}) {
      // The target is the folder the program itself resolves for that name, so the form later
      // reads these very copies.
      fs::path const cible = zyl::toUtf8(zyl::chemins::get(zyl::toUtf16(dossier)));
      fs::create_directories(cible);
      // overwrite_existing lets a second SetUp over the same folders succeed, and recursive copies
      // the subfolders too.
      fs::copy(source / dossier, cible, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    }
    // The printer's folder must exist before the printer list is refreshed, because every PDF
    // printed on "Bureau" lands there.
    fs::create_directories(imprimante_.chemin());
    ::setenv("ZYL_PDF_PRINTERS", ("Bureau=" + imprimante_.chemin().string()).c_str(), 1);
    // Refreshed after the variable is set, so the printer list is rebuilt with "Bureau" in it.
    vcl::Printer()->Refresh();
    // A page size of 10: with 25 notes the page chooser offers 3 pages, as
    // PagesDeDixEtTotauxDeToutLeResultat checks.
    regle(L"historique", L"limit", L"10");
    // The suite's tests share one base: each starts without notes.
    execute("DELETE FROM lv");
  }
  // Removes the printer and the map base address that some tests set, then refreshes the printers,
  // so no test sees a value left by another.
  void TearDown() override {
    ::unsetenv("ZYL_PDF_PRINTERS");
    ::unsetenv("ZYL_CARTOGRAPHIE_BASEURL");
    vcl::Printer()->Refresh();
    AvecFichesChargeur::TearDown();
  }

  // A note closed that day of 2024 at that time.
  static int close(NoteDeTest n, std::string const& quand) {
    // The date goes in as SQL text, a timestamp literal, so the note is stored as closed at that
    // moment; the returned value is the new note's id.
    n.dateCloture = "timestamp '" + quand + "'";
    return zyl::test::creeNote(base(), n);
  }

  // The list stays empty until a reload (Filtrer, TriASC and so on). A construction error is
  // reported with its title and message before being rethrown, so the failure shows why the form
  // did not open.
  TFHistorique* ouvre() {
    TFHistorique* f = nullptr;
    try {
      f = new TFHistorique();
    } catch (zyl::except::ZYLException const& e) {
      ADD_FAILURE() << zyl::toUtf8(e.getTitre()) << " : " << zyl::toUtf8(e.getMessage());
      throw;
    }
    f->Show();
    // Pending events are processed so the form is shown and laid out before any check reads it.
    vcl::test::Traite();
    return f;
  }
  // The form over one note closed for that consignee, the note current.
  TFHistorique* ouvreSurUneNote(std::string const& destinataire) {
    NoteDeTest n;
    n.destinataireNom = destinataire;
    close(n, "2024-06-01 10:00:00");
    TFHistorique* f = ouvre();
    // The form lists nothing until Filtrer; after it, row 0 is the only note.
    clique(f->Filtrer);
    choisit(f, 0);
    return f;
  }
  // The ids in the list's own order, so paging and sorting can be compared against the creation
  // order.
  static std::vector<int> ids(TFHistorique const* f) {
    std::vector<int> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i)
      v.push_back(static_cast<int>(zyl::ObjetDe(f->Liste->GetItems(), i)->get(L"id").Entier()));
    return v;
  }
  // Sorted, so a comparison holds whatever sort the form applied.
  static std::vector<std::wstring> noms(TFHistorique const* f) {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Liste->GetItems()->Count(); ++i)
      v.push_back(zyl::ObjetDe(f->Liste->GetItems(), i)->get(L"destinataire_nom").Chaine());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Checks that row alone and makes it current.
  static void choisit(TFHistorique* f, int ligne) {
    // Clearing first keeps rows checked by an earlier step out of the selection.
    f->Liste->SelectNone();
    f->Liste->SetItemIndex(ligne);
    f->Liste->SetChecked(ligne, true);
    // The change handler is called by hand so the form recomputes its caption and buttons from the
    // new selection.
    f->ListeSelChange(f->Liste);
  }
  // Sorted so the listings taken before and after a print compare as sets of names.
  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> v;
    for (auto const& e : fs::directory_iterator(imprimante_.chemin()))
      if (e.path().extension() == ".pdf") v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
  }
  // Prints the preview shown last on "Bureau"; the text of the new PDF.
  std::string imprimeApercu() {
    // No preview: the message shown instead is closed and its title and text are returned inside
    // angle brackets, so a failed find prints the reason.
    auto* a = vcl::test::Derniere<TFApercu>();
    if (a == nullptr) {
      auto const [titre, texte] = fermeMessage();
      return "<no preview: " + zyl::toUtf8(titre) + " : " + zyl::toUtf8(texte) + ">";
    }
    // The PDFs already present, so that only the file this print adds is read.
    std::vector<fs::path> const avant = pdfs();
    a->Imprimantes->SetItemIndex(a->Imprimantes->GetItems()->IndexOf(L"Bureau"));
    a->Imprimer->Click();
    vcl::test::Traite();
    std::vector<fs::path> nouveaux;
    for (fs::path const& p : pdfs())
      if (std::find(avant.begin(), avant.end(), p) == avant.end()) nouveaux.push_back(p);
    // Exactly one new PDF is expected; any other count, for instance 0 if nothing printed, comes
    // back as a placeholder text.
    if (nouveaux.size() != 1) return "<" + std::to_string(nouveaux.size()) + " new PDF>";
    return zyl::test::textePdf(nouveaux.front());
  }

  // The folder behind the "Bureau" printer, alive as long as the test.
  zyl::test::DossierTemporaire imprimante_;
};

using V = std::vector<std::wstring>;

// The filters' roll-up link had no name and was drawn in an unmapped
// face; at 1.5 it crossed the filter frame. Named, in the face of the
// other links, above the frame's line at both densities.
TEST_F(FenHistoriqueTest, LeLienEnroulerResteAuDessusDuCadreDesFiltres) {
  // 144 is 1.5 times 96, the density at which the link crossed the frame.
  for (int ppi : {96, 144}) {
    SCOPED_TRACE(ppi);
    // Held for one iteration, so each form opens at that density.
    vcl::test::Densite densite(ppi);
    TFHistorique* f = ouvre();
    SLightClickableLabel const* lien = f->SGroupBox1->Enrouleur();
    ASSERT_NE(lien, nullptr);
    EXPECT_EQ(lien->Name(), L"Enrouleur");
    EXPECT_EQ(lien->Caption(), L"Enrouler");
    EXPECT_EQ(lien->FontColor(), 0) << "the colour the link is given";
    vcl::TRect const cadre = f->SGroupBox1->BorderRect();
    // BorderRect's Top is the frame's line; the link's bottom edge must not go below it.
    EXPECT_LE(lien->Top() + lien->Height(), cadre.Top) << "above the frame's top line";
    EXPECT_LE(lien->Left() + lien->Width(), cadre.Right);
    png(f, "chargeur_historique_filtres_" + std::to_string(ppi) + ".png");
    f->Close();
    // The form is closed and its events processed before the next density opens another.
    vcl::test::Traite();
  }
}

// A sort choice of the layout whose field the server refuses: its line,
// and the closed notes listed unsorted with the totals of the search, no
// message (before, the search failed).
TEST_F(FenHistoriqueTest, UnChoixDeTriRefuseParLeServeurListeSansTri) {
  // The layout's sort key names "poidtotal"; the log line checked below quotes the server saying
  // that column does not exist.
  cleTriDisposition("MagicLvHistoriqueChargeur.xml", "poidtotal");
  for (char const* nom : {"ALICE", "BRUNO"}) {
    NoteDeTest n;
    n.destinataireNom = nom;
    close(n, "2024-06-01 10:00:00");
  }
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  // If a message window is open, its text is printed with the failure.
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_GE(journal.compte(L"ERREUR Clé de tri refusée par le serveur dans MagicLvHistoriqueChargeur.xml "
                           L"ClesTri/champ : poidtotal : column \"poidtotal\" does not exist"),
            1)
      << journal.brut();
  EXPECT_EQ(noms(f), (V{L"ALICE", L"BRUNO"}));
  // nbLV is the count of notes in the whole search, here both.
  EXPECT_EQ(f->nbLV, 2);
  f->Close();
}

TEST_F(FenHistoriqueTest, PagesDeDixEtTotauxDeToutLeResultat) {
  std::vector<int> notes;
  // Note i has one parcel of i*100 and closes at 08:i, so the closing order is the creation order;
  // the weights 100+200+...+2500 sum to 32500, shown in the caption as 32.500 kg.
  for (int i = 1; i <= 25; ++i) {
    NoteDeTest n;
    n.colis = {NoteDeTest::Colis{i * 100}};
    char quand[32];
    // %02d keeps the minutes two digits wide, 08:01 to 08:25, inside a valid timestamp.
    std::snprintf(quand, sizeof quand, "2024-05-01 08:%02d:00", i);
    notes.push_back(close(n, quand));
  }
  zyl::test::creeNote(base(), NoteDeTest{});  // open: not in the history
  NoteDeTest autre;
  // A note of another sender, closed, is left out of the totals: the caption counts 25 notes, not
  // 26.
  autre.expediteur = zyl::test::creeExpediteur(base(), "autre", L"secret");
  close(autre, "2024-05-01 09:00:00");

  TFHistorique* f = ouvre();
  EXPECT_EQ(f->GetCaption(), L"essai - Historique");
  EXPECT_TRUE(ids(f).empty()) << "nothing loaded before the first reload";
  EXPECT_EQ(f->Tri->Text(), L"Date de clôture");
  EXPECT_TRUE(f->triDescendant);
  // The departments offered run 01 and on, 99 entries in all.
  EXPECT_EQ(f->DepartementLivraison->GetItems()->Count(), 99);
  EXPECT_EQ(f->DepartementLivraison->GetItems()->Strings(0), L"01");
  EXPECT_EQ(f->Flux->GetItems()->Count(), 1);

  clique(f->Filtrer);
  // The default sort is closing date descending, so the first page holds the last 10 notes
  // created.
  std::vector<int> const recentes(notes.rbegin(), notes.rend());
  EXPECT_EQ(ids(f), std::vector<int>(recentes.begin(), recentes.begin() + 10));
  EXPECT_TRUE(f->NumPage->Visible());
  // 25 rows at 10 a page: pages of 10, 10 and 5.
  EXPECT_EQ(f->NumPage->GetItems()->Count(), 3);
  EXPECT_EQ(f->GetCaption(), L"essai - Historique - 25 lettres de voiture, 25 colis pour 32.500 kg.");

  // Index 1 is the second page; its first row is 1*10 = 10, as premiereLigne shows.
  f->NumPage->SetItemIndex(1);
  f->NumPageChange(f->NumPage);
  EXPECT_EQ(ids(f), std::vector<int>(recentes.begin() + 10, recentes.begin() + 20)) << "rows 11 to 20";
  EXPECT_EQ(f->premiereLigne, 10u);
  EXPECT_EQ(f->NumPage->GetItemIndex(), 1);
  // The caption keeps the totals of the whole search, not those of the page shown.
  EXPECT_EQ(f->GetCaption(), L"essai - Historique - 25 lettres de voiture, 25 colis pour 32.500 kg.");
  // The sort changes on the same page; Filtrer goes back to the first.
  clique(f->TriASC);
  // Ascending on page 2 gives notes 11 to 20 in creation order.
  EXPECT_EQ(ids(f), std::vector<int>(notes.begin() + 10, notes.begin() + 20));
  // Checking one row switches the caption to that row's totals: row 0 here is note 11, one parcel
  // of 11*100 = 1100, shown as 1.100 kg.
  f->Liste->SetChecked(0, true);
  f->ListeSelChange(f->Liste);
  EXPECT_EQ(f->GetCaption(), L"essai - Historique - 1 lettre de voiture, 1 colis pour 1.100 kg.");
  png(f, "chargeur_historique.png");
  clique(f->Filtrer);
  // Filtrer goes back to page 1 and keeps the ascending sort: notes 1 to 10.
  EXPECT_EQ(ids(f), std::vector<int>(notes.begin(), notes.begin() + 10));
  f->Close();
  vcl::test::Traite();

  // Without a page size: one page of everything.
  regle(L"historique", L"limit", L"");
  f = ouvre();
  clique(f->Filtrer);
  EXPECT_EQ(ids(f).size(), 25u);
  EXPECT_FALSE(f->NumPage->Visible());
  // The chooser keeps its single entry but is hidden.
  EXPECT_EQ(f->NumPage->GetItems()->Count(), 1);
  f->Close();
}

TEST_F(FenHistoriqueTest, UnePageQuiNExistePlusMontreLaDerniere) {
  // 10 + i gives the minutes 11 to 22, always two digits; 12 notes make two pages, the second with
  // 2 rows.
  for (int i = 1; i <= 12; ++i) close(NoteDeTest{}, "2024-05-02 10:" + std::to_string(10 + i) + ":00");
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  f->NumPage->SetItemIndex(1);
  f->NumPageChange(f->NumPage);
  EXPECT_EQ(ids(f).size(), 2u);
  // Removing 5 of the 12 leaves 7, which fit on page 1, so the page that was shown no longer
  // exists.
  execute("DELETE FROM lv WHERE id IN (SELECT id FROM lv WHERE datecloture IS NOT NULL ORDER BY id LIMIT 5)");
  clique(f->Rafraichir);
  EXPECT_EQ(ids(f).size(), 7u) << "the only page left";
  // The reload falls back to the first row and hides the chooser, since one page is left.
  EXPECT_EQ(f->premiereLigne, 0u);
  EXPECT_FALSE(f->NumPage->Visible());
  f->Close();
}

TEST_F(FenHistoriqueTest, CriteresDeRecherche) {
  // Four notes whose parcels weigh 1500, 2500, 5000 and 6000; the weight criteria are set in kg,
  // so a minimum of 2 compares with 2000 and drops only L'ATELIER's 1500.
  NoteDeTest a;
  a.destinataireNom = "L'ATELIER";
  a.codePostal = "01000";
  a.ville = "BOURG";
  // The double quotes and apostrophes here and below check that quoted text in a criterion matches
  // as plain characters.
  a.colis = {NoteDeTest::Colis{1500, "Vis \"inox\""}};
  a.references = {"CMD-O'Brien"};
  close(a, "2024-03-10 12:00:00");
  NoteDeTest b;
  b.destinataireNom = "BRASSERIE";
  b.codePostal = "69002";
  b.contreRemboursement = 1000;
  b.colis = {NoteDeTest::Colis{2500}};
  b.flux = "Express";
  close(b, "2024-03-20 12:00:00");
  NoteDeTest c;
  c.destinataireNom = "CARTONNERIE";
  c.codePostal = "38100";
  c.ville = "GRENOBLE";
  c.valeurDeclaree = 5000;
  c.colis = {NoteDeTest::Colis{5000}};
  close(c, "2024-04-05 12:00:00");
  NoteDeTest d;
  d.destinataireNom = "DROGUERIE";
  d.codePostal = "69007";
  d.colis = {NoteDeTest::Colis{6000}};
  close(d, "2024-02-01 12:00:00");

  TFHistorique* f = ouvre();
  struct Cas {
    char const* nom;
    std::function<void(TFHistorique*)> regle;
    V attendus;
  };
  // A period covering all of March 2024: BRASSERIE (20 March) and L'ATELIER (10 March), not
  // CARTONNERIE (5 April) or DROGUERIE (1 February).
  auto const mars = [](TFHistorique* h) {
    h->periodeChoisie(zyl::datetime(zyl::date(1, zyl::date::Mars, 2024), zyl::time(0, 0, 0)),
                      zyl::datetime(zyl::date(31, zyl::date::Mars, 2024), zyl::time(23, 59, 59)));
  };
  // Text criteria match ignoring case and on part of the value, as "o'brien", "l'atel" and
  // "grenob" show; "6900" in the city field matches the postal codes 69002 and 69007 but not 01000
  // or 38100.
  std::vector<Cas> const cas = {
      {"aucun critère", [](TFHistorique*) {}, {L"BRASSERIE", L"CARTONNERIE", L"DROGUERIE", L"L'ATELIER"}},
      {"poids minimal 2",
       [](TFHistorique* h) { h->PoidsMinimal->SetValue(2); },
       {L"BRASSERIE", L"CARTONNERIE", L"DROGUERIE"}},
      {"poids 2 à 5",
       [](TFHistorique* h) {
         h->PoidsMinimal->SetValue(2);
         h->PoidsMaximal->SetValue(5);
       },
       {L"BRASSERIE", L"CARTONNERIE"}},
      {"poids maximal 2", [](TFHistorique* h) { h->PoidsMaximal->SetValue(2); }, {L"L'ATELIER"}},
      {"poids maximal 2,5", [](TFHistorique* h) { h->PoidsMaximal->SetValue(2.5); }, {L"BRASSERIE", L"L'ATELIER"}},
      {"départements 01;69",
       [](TFHistorique* h) { h->DepartementLivraison->SetText(L"01;69"); },
       {L"BRASSERIE", L"DROGUERIE", L"L'ATELIER"}},
      {"mars 2024", mars, {L"BRASSERIE", L"L'ATELIER"}},
      {"avec CR", [](TFHistorique* h) { h->avecCR->SetChecked(true); }, {L"BRASSERIE"}},
      {"avec VD", [](TFHistorique* h) { h->avecVD->SetChecked(true); }, {L"CARTONNERIE"}},
      {"référence de commande", [](TFHistorique* h) { h->Reference->SetText(L"o'brien"); }, {L"L'ATELIER"}},
      {"destinataire", [](TFHistorique* h) { h->Destinataire->SetText(L"l'atel"); }, {L"L'ATELIER"}},
      {"marchandise", [](TFHistorique* h) { h->Marchandise->SetText(L"\"INOX\""); }, {L"L'ATELIER"}},
      {"flux", [](TFHistorique* h) { h->Flux->SetText(L"Express"); }, {L"BRASSERIE"}},
      {"ville", [](TFHistorique* h) { h->VilleLivraison->SetText(L"grenob"); }, {L"CARTONNERIE"}},
      {"code postal", [](TFHistorique* h) { h->VilleLivraison->SetText(L"6900"); }, {L"BRASSERIE", L"DROGUERIE"}},
  };
  for (Cas const& c : cas) {
    // Back to no criterion.
    for (SEdit* e : {f->Destinataire, f->Reference, f->Marchandise, f->VilleLivraison}) e->Clear();
    f->Flux->SetText(L"");
    f->DepartementLivraison->SetText(L"");
    f->PoidsMinimal->SetText(L"");
    f->PoidsMaximal->SetText(L"");
    f->avecCR->SetChecked(false);
    f->avecVD->SetChecked(false);
    clique(f->RAZ);
    c.regle(f);
    clique(f->Filtrer);
    EXPECT_EQ(noms(f), c.attendus) << c.nom;
  }
  // Sets the period again after the loop, so the period label and the Enter key can be checked.
  mars(f);
  EXPECT_EQ(f->Periode->Text(), L"Du 01/03/2024 00:00:00 au 31/03/2024 23:59:59");
  // Enter in a filter with the key handler reloads from the first page.
  f->Destinataire->SetText(L"droguerie");
  // 13 is the character code of the Enter key; the handler takes it by reference.
  wchar_t entree = 13;
  f->FiltresKeyPress(f->Destinataire, entree);
  // DROGUERIE closed on 1 February, outside the March period, so no row remains.
  EXPECT_EQ(noms(f), V{}) << "February is outside the period";
  // RAZ clears the consignee and the period; the city of the last case
  // stays.
  clique(f->RAZ);
  EXPECT_EQ(f->Periode->Text(), L"");
  EXPECT_EQ(f->Destinataire->Text(), L"");
  // The last case left "6900" in the city field, which RAZ keeps, so the reload lists the two
  // notes with a 69 postal code.
  EXPECT_EQ(noms(f), (V{L"BRASSERIE", L"DROGUERIE"}));
  f->Close();
}

TEST_F(FenHistoriqueTest, ExportCSVRelu) {
  NoteDeTest a;
  // A semicolon and accents inside the name test both the quoting of the separator and the UTF-8
  // output.
  a.destinataireNom = "HÉLÈNE; FILS";
  a.colis = {NoteDeTest::Colis{1500}};
  int const ida = close(a, "2024-06-01 10:00:00");
  NoteDeTest b;
  b.destinataireNom = "Zoé";
  int const idb = close(b, "2024-06-02 10:00:00");
  close(NoteDeTest{}, "2024-06-03 10:00:00");
  // The stored fields include "inconnu", which the dialog does not tick: only numero and
  // destinataire_nom come back ticked.
  regle(L"historique", L"champsExport", L"numero,destinataire_nom,inconnu");
  zyl::test::DossierTemporaire sortie("export");
  fs::path const fichier = sortie.chemin() / "lettresdevoiture.csv";

  TFHistorique* f = ouvre();
  // The row of each note depends on the sort, so its index is looked up by id rather than assumed.
  f->Tri->SetText(L"Destinataire");
  clique(f->TriASC);
  ASSERT_EQ(ids(f).size(), 3u);
  std::vector<int> const ordre = ids(f);
  int const ia = static_cast<int>(std::find(ordre.begin(), ordre.end(), ida) - ordre.begin());
  int const ib = static_cast<int>(std::find(ordre.begin(), ordre.end(), idb) - ordre.begin());
  f->Liste->SetChecked(ia, true);
  f->Liste->SetChecked(ib, true);
  // Answers the next file question with the given path without showing a chooser.
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16(fichier.string()));
  clique(f->Exporter);
  ASSERT_EQ(choix.Demandes().size(), 1u);
  // On a desktop, the dialog the layer shows for it speaks French.
  vcl::test::VueSelecteur const selecteur = vcl::test::VueDuSelecteur(choix.Demandes()[0]);
  EXPECT_EQ(selecteur.titre, L"Exporte des utilisateurs");
  EXPECT_EQ(selecteur.voirDans, L"Voir dans :");
  EXPECT_EQ(selecteur.boutons, (V{L"Enregistrer", L"Annuler"}));
  auto* champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  std::set<std::wstring> coches;
  for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i) {
    std::wstring const champ = champs->Champs->GetItems()->Strings(i);
    if (champs->Champs->GetChecked(i)) coches.insert(champ);
    // Ticked in another order: the columns keep the names' order.
    champs->Champs->SetChecked(i, champ == L"poidstotal" || champ == L"numero" || champ == L"destinataire_nom");
  }
  EXPECT_EQ(coches, (std::set<std::wstring>{L"destinataire_nom", L"numero"}));
  champs->validate();
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Export lettres de voiture"), std::wstring(L"L'export est terminé.")));
  EXPECT_EQ(zyl::params::chargeur::champsExportHistorique(), L"destinataire_nom,numero,poidstotal");

  std::string const octets = zyl::test::litFichier(fichier);
  std::string const debut = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n";
  EXPECT_EQ(octets.substr(0, debut.size()), debut);
  // After the format header, the table name lv, then the header row ending in a separator.
  EXPECT_NE(octets.find("\r\nlv\r\ndestinataire_nom;numero;poidstotal;\r\n"), std::string::npos) << octets;
  EXPECT_NE(octets.find("\"HÉLÈNE; FILS\";"), std::string::npos) << "quoted, in UTF-8";
  auto const python = zyl::test::cellulesLuesParPython(fichier, 6);
  ASSERT_EQ(python.size(), 3u);
  // The trailing ";" of each line gives Python a fourth, empty cell.
  EXPECT_EQ(python[0], (V{L"destinataire_nom", L"numero", L"poidstotal", L""}));
  // Read back by the framework's own CSV reader: its 2 data rows must match Python's rows 1 and 2
  // cell by cell.
  zyl::bd::VueCSV const relue(zyl::toUtf16(fichier.string()), L';');
  ASSERT_EQ(relue.NombreLignes(), 2);
  for (int l = 0; l < 2; ++l) {
    relue.DeplaceSur(l);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(relue.ValeurColonne(c).Chaine(), python[l + 1][c]) << l << c;
  }
  std::set<std::wstring> const relus{python[1][0], python[2][0]};
  EXPECT_EQ(relus, (std::set<std::wstring>{L"HÉLÈNE; FILS", L"Zoé"}));
  // Rows follow the list's order, so note a's row is 1 if it came before b; its weight is 1500.
  EXPECT_EQ(python[ia < ib ? 1 : 2][2], L"1500");

  // A path through a regular file: the error, not the completion; the
  // choice is kept all the same.
  fs::path const impossible = sortie.ecrit("fichier", "x") / "lettresdevoiture.csv";
  choix.Puis(zyl::toUtf16(impossible.string()));
  clique(f->Exporter);
  champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i)
    champs->Champs->SetChecked(i, champs->Champs->GetItems()->Strings(i) == L"numero");
  champs->validate();
  vcl::test::Traite();
  auto const [titre, texte] = fermeMessage();
  EXPECT_EQ(titre, L"Erreur");
  EXPECT_NE(texte.find(L"Impossible d'écrire le fichier"), std::wstring::npos) << zyl::toUtf8(texte);
  EXPECT_FALSE(fs::exists(impossible));
  // The field choice is saved even though the file could not be written.
  EXPECT_EQ(zyl::params::chargeur::champsExportHistorique(), L"numero");
  f->Close();
}

// The export proposes "lettresdevoiture" each time, in the user's
// documents: the second export replaced the first without a word. Through
// the chooser a user meets (its own dialog, offscreen), the file is
// replaced only after "oui" to its question; "non" goes back to the
// chooser, and the chooser cancelled leaves the file as it was.
TEST_F(FenHistoriqueTest, UnExportNeRemplaceLeFichierQuApresOui) {
  // The chooser proposes the user's Documents folder under HOME, so the folder must exist and the
  // file is removed to start with nothing to replace.
  fs::path const documents = fs::path(std::getenv("HOME")) / "Documents";
  fs::create_directories(documents);
  fs::path const fichier = documents / "lettresdevoiture.csv";
  fs::remove(fichier);
  TFHistorique* f = ouvreSurUneNote("PREMIER");
  // The fields dialog: that field alone, then the end of the export.
  auto const exporte = [&](std::wstring const& champ) {
    auto* champs = vcl::test::Derniere<TFSelChaines>();
    ASSERT_NE(champs, nullptr);
    for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i)
      champs->Champs->SetChecked(i, champs->Champs->GetItems()->Strings(i) == champ);
    champs->validate();
    vcl::test::Traite();
    EXPECT_EQ(fermeMessage().second, L"L'export est terminé.");
  };
  std::vector<std::wstring> questions;
  // Scripts the chooser's own dialog: each Puis adds the next action, in the order they are used.
  vcl::test::SelecteurPilote pilote;

  pilote.Puis(vcl::test::Valide());
  clique(f->Exporter);
  exporte(L"numero");
  std::string const premier = zyl::test::litFichier(fichier);
  EXPECT_NE(premier.find("\r\nnumero;\r\n"), std::string::npos) << premier;
  EXPECT_TRUE(questions.empty()) << "nothing to replace";

  // Second export: accept the name, answer "non" to the replace question, then cancel the chooser
  // that comes back.
  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"non", &questions)).Puis(vcl::test::Echappe());
  clique(f->Exporter);
  // A cancelled chooser opens no field dialog and the first file is left as it was.
  EXPECT_EQ(vcl::test::Derniere<TFSelChaines>(), nullptr) << "no field to choose: nothing chosen";
  EXPECT_EQ(zyl::test::litFichier(fichier), premier);

  // Third export: accept the name and answer "oui".
  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"oui", &questions));
  clique(f->Exporter);
  exporte(L"destinataire_nom");
  std::string const second = zyl::test::litFichier(fichier);
  EXPECT_NE(second.find("\r\ndestinataire_nom;\r\n"), std::string::npos) << second;
  EXPECT_NE(second.find("PREMIER"), std::string::npos) << second;

  std::wstring const question = L"lettresdevoiture.csv existe déjà. Voulez-vous le remplacer ?";
  // The question came once in each of the two rounds that found the file already there.
  EXPECT_EQ(questions, (std::vector<std::wstring>{question, question}));
  EXPECT_TRUE(pilote.Epuise());
  // One chooser request per click on Exporter; the name proposed carries no extension.
  ASSERT_EQ(pilote.Demandes().size(), 3u);
  EXPECT_EQ(pilote.Demandes()[0].fileName, L"lettresdevoiture");
  f->Close();
}

TEST_F(FenHistoriqueTest, SansSelectionOnDemandeAvantDeToutExporter) {
  close(NoteDeTest{}, "2024-06-01 10:00:00");
  close(NoteDeTest{}, "2024-06-02 10:00:00");
  zyl::test::DossierTemporaire sortie("export");
  fs::path const fichier = sortie.chemin() / "tout.csv";
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  vcl::test::ChoixScriptes choix;
  clique(f->Exporter);
  // With no row checked, the export asks first.
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Tout sélectionner ?");
  EXPECT_EQ(q->LblMessage->Caption(), L"Aucune sélection. Doit-on exporter toutes les lettres de voiture ?");
  clique(q->Non);
  // "Non" ends the export before any file is asked for.
  EXPECT_TRUE(choix.Demandes().empty());
  choix.Puis(zyl::toUtf16(fichier.string()));
  clique(f->Exporter);
  clique(vcl::test::Derniere<TFQuestion>()->Oui);
  ASSERT_EQ(choix.Demandes().size(), 1u);
  auto* champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  // No field ticked exports every field and saves an empty setting.
  for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i) champs->Champs->SetChecked(i, false);
  champs->validate();
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage().second, L"L'export est terminé.");
  // "Oui" checked both rows of the list.
  EXPECT_EQ(f->Liste->SelectedCount(), 2);
  // A header row plus one row for each of the two notes.
  EXPECT_EQ(zyl::test::cellulesLuesParPython(fichier, 6).size(), 3u) << "every field of both notes";
  EXPECT_EQ(zyl::params::chargeur::champsExportHistorique(), L"");
  f->Close();
}

// The export's fields offered as the settings hold them ("numero,flux", in
// that order) and validated as offered while another window stored other
// fields: the other window's choice stays, the setting is not written.
TEST_F(FenHistoriqueTest, UnChoixDeChampsValideTelQuelNEcritRien) {
  close(NoteDeTest{}, "2024-06-01 10:00:00");
  regle(L"historique", L"champsExport", L"numero,flux");
  // Saved so the file on disk holds "numero,flux" before another reader loads it.
  zyl::params::Parametres::save();
  zyl::test::DossierTemporaire sortie("export");
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  ASSERT_EQ(ids(f).size(), 1u);
  f->Liste->SetChecked(0, true);
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16((sortie.chemin() / "lettres.csv").string()));
  clique(f->Exporter);
  auto* champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  {
    // Another writer changes the settings file while the field dialog is still open.
    zyl::params::ParamXml autre;
    autre.Load(zyl::params::chargeur::fichier());
    autre.AddValue(L"historique", L"champsExport", L"numero,poidstotal");
    autre.Save();
  }
  // Validated with the ticks as offered, so nothing is written over the other writer's value.
  champs->validate();
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage().second, L"L'export est terminé.");
  // Released so the next read of the setting comes from the file.
  zyl::params::Parametres::release();
  EXPECT_EQ(zyl::params::chargeur::champsExportHistorique(), L"numero,poidstotal");
  f->Close();
}

TEST_F(FenHistoriqueTest, ApercusImprimesEnPdf) {
  // PDF text is read by external tools, which must be installed.
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  NoteDeTest n;
  n.destinataireNom = "MAISON TESTU";
  n.colis = {NoteDeTest::Colis{1000}, NoteDeTest::Colis{2000}};
  int const id = close(n, "2024-06-01 10:00:00");
  // One tracking row per parcel of the note, copied from conteneur, then one for the note itself,
  // so both tracking previews have a "LIV" line.
  execute(
      "INSERT INTO trace (idconteneur, date, situation, justification) SELECT id, timestamp '2024-06-02 09:00', "
      "'LIV', 'CFM' FROM conteneur WHERE idlv = " +
      std::to_string(id));
  execute("INSERT INTO tracereport (idlv, date, situation, justification) VALUES (" + std::to_string(id) +
          ", timestamp '2024-06-02 09:30', 'LIV', 'CFM')");
  std::string const numero = valeur("SELECT numero FROM lv WHERE id = " + std::to_string(id));
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  ASSERT_EQ(ids(f), std::vector<int>{id});
  choisit(f, 0);
  // Details is enabled with a single note checked; with two it is not, as
  // DemandeDeSuppressionUneFoisParNote checks.
  EXPECT_TRUE(f->Details->Enabled());

  clique(f->Details);
  std::string texte = imprimeApercu();
  EXPECT_NE(texte.find("Détails de la lettre de voiture"), std::string::npos) << texte;
  EXPECT_NE(texte.find("MAISON TESTU"), std::string::npos) << texte;
  EXPECT_NE(texte.find(numero), std::string::npos) << texte;

  clique(f->SuiviLV);
  texte = imprimeApercu();
  EXPECT_NE(texte.find("Suivi de la lettre de voiture"), std::string::npos) << texte;
  EXPECT_NE(texte.find("LIV"), std::string::npos) << texte;

  clique(f->SuiviColis);
  texte = imprimeApercu();
  EXPECT_NE(texte.find("Suivi des colis"), std::string::npos) << texte;
  // The lowest and the highest parcel numbers of the note must both be in the parcels preview.
  for (std::string const& colis : {valeur("SELECT min(numero) FROM conteneur WHERE idlv = " + std::to_string(id)),
                                   valeur("SELECT max(numero) FROM conteneur WHERE idlv = " + std::to_string(id))})
    EXPECT_NE(texte.find(colis), std::string::npos) << colis << "\n" << texte;

  // The reprint's template comes from the settings; none: "Etat inexistant".
  regle(L"etats", L"lv", L"");
  f->imprimerLVClick(nullptr);
  EXPECT_EQ(fermeMessage().first, L"Etat inexistant");
  regle(L"etats", L"lv", L"lvdetailschargeur.xml");
  f->imprimerLVClick(nullptr);
  texte = imprimeApercu();
  EXPECT_NE(texte.find("MAISON TESTU"), std::string::npos) << texte;
  f->Close();
}

// The reprint's template named in mixed case in the settings, its file in
// lower case (as a system that ignores case let it be): the preview opens,
// a folder at the exact name or not. A name that leaves the reports folder
// is refused by the lookup, even where a file lies.
TEST_F(FenHistoriqueTest, LeModeleDeReimpressionEnCasseMixteTrouveSonFichier) {
  ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
  fs::path const etats = zyl::toUtf8(zyl::chemins::get(L"etats"));
  TFHistorique* f = ouvreSurUneNote("MAISON CASSE");
  regle(L"etats", L"lv", L"LvDetailsChargeur.XML");
  // On the second pass a folder bears the exact mixed-case name; the lookup must still reach the
  // lower-case file.
  for (bool const dossier : {false, true}) {
    SCOPED_TRACE(dossier);
    if (dossier) fs::create_directories(etats / "LvDetailsChargeur.XML");
    f->imprimerLVClick(nullptr);
    std::string const texte = imprimeApercu();
    EXPECT_NE(texte.find("MAISON CASSE"), std::string::npos) << texte;
  }
  // The folder is removed so only the lower-case file is left for the checks below.
  fs::remove(etats / "LvDetailsChargeur.XML");
  fs::create_directories(etats / "a");
  // A real template file under a subfolder: the name "a/b.xml" is refused even so, as is a name
  // going through "..".
  fs::copy_file(etats / "lvdetailschargeur.xml", etats / "a" / "b.xml", fs::copy_options::overwrite_existing);
  for (std::wstring const nom : {L"../etats/lvdetailschargeur.xml", L"a/b.xml"}) {
    regle(L"etats", L"lv", nom);
    f->imprimerLVClick(nullptr);
    EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Erreur"), L"Nom d'état invalide : " + nom));
  }
  fs::remove_all(etats / "a");
  f->Close();
}

// "Détails" opened its preview with Imprimer greyed until a printer was
// picked, although the main parameter file names the general printer: the
// details report names no printer, and prints on the general one, which
// the preview now shows chosen.
TEST_F(FenHistoriqueTest, LesDetailsSOuvrentSurLImprimanteGenerale) {
  // The main parameter file names "Bureau" as the general printer, released before the form opens.
  zyl::params::param* p = zyl::params::Parametres::get(zyl::chemins::fichierParams());
  p->StartSection(L"General");
  p->AddValue(L"Imprimante", L"Bureau");
  p->EndSection();
  zyl::params::Parametres::release();
  TFHistorique* f = ouvreSurUneNote("MAISON TESTU");
  clique(f->Details);
  auto* a = vcl::test::Derniere<TFApercu>();
  ASSERT_NE(a, nullptr);
  // The details preview opens with "Bureau" chosen and Imprimer usable.
  EXPECT_EQ(a->Imprimantes->Text(), L"Bureau");
  EXPECT_TRUE(a->Imprimer->Enabled());
  png(a, "chargeur_historique_details.png");
  // Closed without printing.
  a->cancel();
  vcl::test::Traite();
  f->Close();
}

TEST_F(FenHistoriqueTest, LeNavigateurSeulementPourLesAdressesWeb) {
  // Records the addresses given to the browser instead of opening them.
  zyl::test::OuvreurEnregistreur ouvreur;
  int const id = close(NoteDeTest{}, "2024-06-01 10:00:00");
  TFHistorique* f = ouvre();
  // Stores the note's address (NULL when given none, text otherwise), reloads, selects the note,
  // clicks Emarge and returns the message shown, empty when none.
  auto const emarge = [&](char const* url) {
    execute(std::string("UPDATE lv SET url = ") + (url ? "'" + std::string(url) + "'" : "NULL") +
            " WHERE id = " + std::to_string(id));
    clique(f->Filtrer);
    choisit(f, 0);
    clique(f->Emarge);
    return fermeMessage();
  };
  auto const indisponible = std::make_pair(std::wstring(L"Émargé non disponible"),
                                           std::wstring(L"L'émargé de cette lettre de voiture n'est pas encore "
                                                        L"disponible !"));
  EXPECT_EQ(emarge(nullptr), indisponible);
  EXPECT_EQ(emarge(""), indisponible);
  // A file URL or a program path is treated like a missing address: only web addresses reach the
  // browser.
  EXPECT_EQ(emarge("file:///bin/sh"), indisponible);
  EXPECT_EQ(emarge("/usr/bin/xterm"), indisponible);
  EXPECT_EQ(emarge("https://x/y").first, L"");

  ::setenv("ZYL_CARTOGRAPHIE_BASEURL", "https://carte.test", 1);
  clique(f->Localiser);
  EXPECT_EQ(ouvreur.recues(2),
            (std::vector<std::string>{"https://x/y", "https://carte.test/lv/id/" + std::to_string(id)}));
  EXPECT_TRUE(journal.contient(L"DEBUG https://carte.test/lv/id/" + std::to_wstring(id)));
  ::setenv("ZYL_CARTOGRAPHIE_BASEURL", "/usr/bin/xterm", 1);
  clique(f->Localiser);
  EXPECT_EQ(fermeMessage().first, L"Erreur");
  ::setenv("ZYL_CARTOGRAPHIE_BASEURL", "http://carte.test", 1);
  clique(f->Localiser);
  // The last address received is the http one: nothing was recorded for the refused base.
  EXPECT_EQ(ouvreur.recues(3).back(), "http://carte.test/lv/id/" + std::to_string(id)) << "nothing opened between";

  // The parcels, without deletion nor printing.
  clique(f->Conteneurs);
  auto* colis = vcl::test::Derniere<TFListeColis>();
  ASSERT_NE(colis, nullptr);
  EXPECT_EQ(colis->idlv, id);
  EXPECT_FALSE(colis->Supprimer->Visible());
  EXPECT_FALSE(colis->Imprimer->Visible());
  // The history form is disabled while the parcel list is open and enabled again when it closes.
  EXPECT_FALSE(f->Enabled());
  clique(colis->BnClose);
  EXPECT_TRUE(f->Enabled());
  f->Close();
}

TEST_F(FenHistoriqueTest, DemandeDeSuppressionUneFoisParNote) {
  int const a = close(NoteDeTest{}, "2024-06-01 10:00:00");
  int const b = close(NoteDeTest{}, "2024-06-02 10:00:00");
  TFHistorique* f = ouvre();
  clique(f->Filtrer);
  // Tous checks every row, here both notes.
  clique(f->Tous);
  EXPECT_FALSE(f->Details->Enabled()) << "two notes checked";
  clique(f->Supprimer);
  auto* s = vcl::test::Derniere<TFSaisie>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Titre->Caption(), L"Demande de suppression");
  EXPECT_EQ(s->LblMessage->Caption(),
            L"Une fois cloturée, une lettre de voiture n'est plus supprimable par l'expéditeur. Vous pouvez par contre "
            L"demander sa suppression au transporteur. Pour quel motif souhaitez-vous que cette lettre de voiture "
            L"soit supprimée ?");
  // 18 characters followed by 120 make 138; only the first 100 are stored.
  std::wstring const motif = L"Doublon d'O'Brien " + std::wstring(120, L'x');
  s->Saisie->SetText(motif);
  s->validate();
  vcl::test::Traite();
  // One request row per checked note.
  EXPECT_EQ(valeur("SELECT count(*) FROM demandesuppressionlv WHERE idlv IN (" + std::to_string(a) + ", " +
                   std::to_string(b) + ")"),
            "2");
  EXPECT_EQ(zyl::toUtf16(valeur("SELECT min(motif) FROM demandesuppressionlv")), motif.substr(0, 100));

  // A second request for the same notes records nothing new.
  clique(f->Tous);
  clique(f->Supprimer);
  s = vcl::test::Derniere<TFSaisie>();
  ASSERT_NE(s, nullptr);
  s->Saisie->SetText(L"encore");
  s->validate();
  vcl::test::Traite();
  EXPECT_EQ(valeur("SELECT count(*) FROM demandesuppressionlv"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM demandesuppressionlv WHERE motif = 'encore'"), "0");
  // After the request the list is reloaded on the same page, still with both notes.
  EXPECT_EQ(ids(f).size(), 2u) << "reloaded on the same page";
  f->Close();
}

}  // namespace
