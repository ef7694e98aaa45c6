// The address book over the test database: loading, filters, sort choices
// and direction, search, deletion of the selection (another sender's book
// untouched), the consignee form opened for a new or the current
// consignee, and the CSV export and import (an earlier export replaced only
// once the chooser's question is answered "oui").
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/magiclist.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/chargeur/FenCarnet.h"
#include "zyl/chargeur/FenTiers.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/Listes.h"
#include "zyl/params/chargeur.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/LecturePython.h"
#include "hurnet/checklistbox.h"
#include "vcl/testing/Doubles.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;

class FenCarnetTest : public zyl::test::AvecFichesChargeur<FenCarnetTest> {
 public:
  static void SetUpTestSuite() {
    AvecFichesChargeur::SetUpTestSuite();
    // The demo book holds DEST001 (DUPONT, Lyon 69002) and DEST002 (the
    // workshop, Grenoble 38100); three more, and one of another sender.
    ajoute("C010", "Zinc et Cie", "75011", "PARIS", "fr", "demo");
    ajoute("A120", "Alpha Transports", "69007", "LYON", "fr", "demo");
    ajoute("B12", "Brasserie du Port", "1000", "BRUXELLES", "be", "demo");
    zyl::test::creeExpediteur(base(), "autre", L"secret");
    ajoute("X1", "Autre Client", "69001", "LYON", "fr", "autre");
  }

 protected:
  void SetUp() override {
    AvecFichesChargeur::SetUp();
    fs::path const listes = zyl::toUtf8(zyl::chemins::get(L"listes"));
    fs::create_directories(listes);
    fs::copy_file(fs::path(std::getenv("ZYL_SOURCE_DIR")) / "modules/chargeur/donnees/listes/MagicUtilCarnet.xml",
                  listes / "MagicUtilCarnet.xml", fs::copy_options::overwrite_existing);
    zyl::test::ecritVilles({"75001 PARIS", "69002 LYON"});
  }

  static void ajoute(std::string const& reference, std::string const& raison, std::string const& cp,
                     std::string const& ville, std::string const& pays, std::string const& login) {
    execute("INSERT INTO tiers (reference) VALUES ('" + reference + "');"
            "INSERT INTO contact (idtiers, idexpediteur) VALUES (currval('cle_tiers'), "
            "(SELECT idtiers FROM expediteur WHERE login = '" + login + "'));"
            "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (currval('cle_tiers'), '" + raison + "');"
            "INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, pays) VALUES (currval('cle_tiers'), "
            "'Siège', '1 RUE A', '" + cp + "', '" + ville + "', '" + pays + "');");
  }

  TFCarnet* ouvre() {
    auto* f = new TFCarnet();
    f->Show();
    vcl::test::Traite();
    return f;
  }
  // The references of the rows, in list order.
  static std::vector<std::wstring> references(TFCarnet const* f) {
    std::vector<std::wstring> v;
    for (int i = 0; i < f->Carnet->GetItems()->Count(); ++i) {
      v.push_back(zyl::ObjetDe(f->Carnet->GetItems(), i)->get(L"reference").Chaine());
    }
    return v;
  }
  // Answers the text request of a search.
  void cherche(TFCarnet* f, vcl::TControl* lien, std::wstring const& texte) {
    clique(lien);
    auto* s = vcl::test::Derniere<TFSaisie>();
    ASSERT_NE(s, nullptr);
    s->Saisie->SetText(texte);
    s->validate();
    vcl::test::Traite();
  }
};

using V = std::vector<std::wstring>;

TEST_F(FenCarnetTest, ChargementFiltresEtTri) {
  TFCarnet* f = ouvre();
  EXPECT_EQ(f->GetCaption(), L"essai - 5 destinataires");
  EXPECT_EQ(f->Tri->Text(), L"Nom");
  EXPECT_EQ(f->Tri->GetItems()->Count(), 5);
  EXPECT_EQ(references(f), (V{L"A120", L"B12", L"DEST002", L"DEST001", L"C010"}))
      << "by full name: Alpha, Brasserie, L'Atelier, M. DUPONT, Zinc";
  EXPECT_EQ(f->Carnet->LineHeight(), 24);
  EXPECT_EQ(f->Carnet->LineHeightDropDowned(), 64);
  EXPECT_EQ(f->Ville->GetItems()->Count(), 4);
  png(f, "chargeur_carnet.png");

  clique(f->TriDESC);
  EXPECT_EQ(references(f), (V{L"C010", L"DEST001", L"DEST002", L"B12", L"A120"}));
  f->Tri->SetText(L"Référence");
  EXPECT_EQ(references(f), (V{L"DEST002", L"DEST001", L"C010", L"B12", L"A120"}));
  clique(f->TriASC);
  EXPECT_EQ(references(f), (V{L"A120", L"B12", L"C010", L"DEST001", L"DEST002"}));
  // A typed text that names no choice: the database's order, no failure.
  f->Tri->SetText(L"n'importe quoi");
  EXPECT_EQ(f->Carnet->GetItems()->Count(), 5);
  f->Tri->SetText(L"Référence");

  f->Departement->SetText(L"69");
  clique(f->Filtrer);
  EXPECT_EQ(references(f), (V{L"A120", L"DEST001"}));
  f->Departement->SetText(L"6");
  clique(f->Filtrer);
  EXPECT_TRUE(references(f).empty());
  EXPECT_EQ(f->GetCaption(), L"essai - 0 destinataire");
  f->Departement->Clear();
  // (The box completes a typed city from its list; without that, the case
  // of the text counts.)
  f->Ville->SetAutoComplete(false);
  f->Ville->SetText(L"lyon");
  clique(f->Filtrer);
  EXPECT_TRUE(references(f).empty()) << "the city must match exactly";
  f->Ville->SetText(L"LYON");
  wchar_t entree = 13;
  f->PaysKeyPress(f->Ville, entree);
  EXPECT_EQ(references(f), (V{L"A120", L"DEST001"}));
  f->Pays->SetText(L"be");
  f->Ville->Clear();
  f->PaysKeyPress(f->Pays, entree);
  EXPECT_EQ(references(f), (V{L"B12"}));
  EXPECT_EQ(f->GetCaption(), L"essai - 1 destinataire");
  clique(f->RAZ);
  EXPECT_EQ(f->Pays->Text(), L"");
  EXPECT_EQ(references(f).size(), 5u);

  // The department takes digits only.
  focus(f->Departement);
  f->Departement->Clear();
  vcl::test::Tape(L"a7-b5");
  vcl::test::Traite();
  EXPECT_EQ(f->Departement->Text(), L"75");
  f->Close();
}

// A sort choice of the layout whose field the server refuses: its line,
// and the book listed unsorted, no message (before, the book stayed empty
// under an error).
TEST_F(FenCarnetTest, UnChoixDeTriRefuseParLeServeurListeSansTri) {
  cleTriDisposition("MagicUtilCarnet.xml", "nomcomplett");
  TFCarnet* f = ouvre();
  EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
  EXPECT_EQ(journal.compte(L"ERREUR Clé de tri refusée par le serveur dans MagicUtilCarnet.xml ClesTri/champ : "
                           L"nomcomplett : column \"nomcomplett\" does not exist"),
            1)
      << journal.brut();
  EXPECT_EQ(references(f).size(), 5u);
  f->Close();
}

TEST_F(FenCarnetTest, RechercheParReferenceEtParNom) {
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  cherche(f, f->ChercherParRef, L"12");
  EXPECT_EQ(f->Carnet->ItemIndex(), 0) << "A120 comes before B12 and holds 12";
  EXPECT_EQ(f->Carnet->SelectedCount(), 1);
  EXPECT_TRUE(journal.contient(L"INFO Trouvé !"));
  cherche(f, f->ChercherParNom, L"Port");
  EXPECT_EQ(f->Carnet->ItemIndex(), 1);
  cherche(f, f->ChercherParRef, L"c010");
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Destinataire introuvable"),
                                          std::wstring(L"Le destinataire de référence c010 n'a pas été trouvé dans "
                                                       L"cette liste.")));
  EXPECT_EQ(f->Carnet->ItemIndex(), 1) << "the current row stays";
  cherche(f, f->ChercherParNom, L"");
  EXPECT_EQ(f->Carnet->ItemIndex(), 0);
  f->Close();
}

// A name or a reference pasted from a page or a mail, with a non-breaking
// space or a line break, was not found: both read as typed, blanks around
// it aside. A dash is not dropped: "C" + an en dash + "010" is not C010.
TEST_F(FenCarnetTest, UneRechercheColleeSeLitCommeTapee) {
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  struct Cas {
    bool parNom;
    std::wstring texte;
    int ligne;
  } const cas[] = {
      {true, L"du\u00A0Port\r\n", 1},
      {true, L"\u202FZinc et\u00A0Cie", 2},
      {false, L" A120\t", 0},
      {false, L"C\u2013010", -1},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.texte));
    f->Carnet->SetItemIndex(-1);
    clique(c.parNom ? f->ChercherParNom : f->ChercherParRef);
    auto* s = vcl::test::Derniere<TFSaisie>();
    ASSERT_NE(s, nullptr);
    focus(s->Saisie);
    colle(c.texte);
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
    if (c.ligne == -1) {
      EXPECT_EQ(fermeMessage().first, L"Destinataire introuvable");
    } else {
      EXPECT_EQ(vcl::test::Derniere<TFZYLMessage>(), nullptr) << zyl::toUtf8(fermeMessage().second);
      EXPECT_EQ(f->Carnet->ItemIndex(), c.ligne);
    }
  }
  f->Close();
}

TEST_F(FenCarnetTest, SuppressionDeLaSelectionSeulement) {
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  ASSERT_EQ(references(f), (V{L"A120", L"B12", L"C010", L"DEST001", L"DEST002"}));
  f->Carnet->SetChecked(0, true);
  f->Carnet->SetChecked(2, true);
  clique(f->Supprimer);
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Suppression");
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ces 2 destinataires ?");
  clique(q->Oui);
  EXPECT_EQ(references(f), (V{L"B12", L"DEST001", L"DEST002"}));
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference IN ('A120', 'C010')"), "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference = 'X1'"), "1") << "another sender's book";

  // Nothing selected: all are, and "non" keeps them.
  clique(f->Supprimer);
  q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ces 3 destinataires ?");
  clique(q->Non);
  EXPECT_EQ(f->Carnet->SelectedCount(), 3);
  EXPECT_EQ(references(f).size(), 3u);
  f->Close();
}

TEST_F(FenCarnetTest, NouveauEtModifierParLaFicheDestinataire) {
  TFCarnet* f = ouvre();
  std::size_t const avant = references(f).size();
  clique(f->Nouveau);
  auto* t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(f->Enabled());
  EXPECT_TRUE(t->pnlAdresse->Visible());
  t->reference->SetText(L"N1");
  t->raisonsociale->SetText(L"Nouvelle Société");
  t->ligne1->SetText(L"2 RUE B");
  t->ville->SetText(L"75001 PARIS");
  clique(t->Valider);
  EXPECT_TRUE(f->Enabled());
  EXPECT_EQ(references(f).size(), avant + 1);
  EXPECT_EQ(valeur("SELECT e.raisonsociale || '|' || a.ville FROM tiers t JOIN entreprise e ON e.idcontact = t.id "
                   "JOIN adresse a ON a.idtiers = t.id WHERE t.reference = 'N1'"),
            "Nouvelle Société|PARIS");

  // Without a current row Modifier does nothing; with one, its consignee.
  f->Carnet->SetItemIndex(-1);
  clique(f->Modifier);
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), nullptr);
  f->Tri->SetText(L"Référence");
  f->Carnet->SetItemIndex(0);
  clique(f->Modifier);
  t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->reference->Text(), references(f)[0]);
  t->siren->SetText(L"999888777");
  clique(t->Valider);
  EXPECT_EQ(valeur("SELECT siren FROM entreprise e JOIN tiers t ON t.id = e.idcontact WHERE t.reference = '" +
                   zyl::toUtf8(references(f)[0]) + "'"),
            "999888777");
  f->Close();
}

// The consignee form's save and the book's deletion while another
// workstation, cut off in the middle of its own save, holds the consignee:
// each waits at most the bound "zyl.attente_verrous" sets, then the clerk
// reads who holds it, with nothing changed or deleted and the form as it
// was (the consignee form open with what was typed); once the consignee is
// free the same click goes through at once. Before, each waited on the
// window's thread, without a word, for as long as the other session held
// the consignee (here until the watch ends it).
TEST_F(FenCarnetTest, LaFicheEtLaSuppressionAttendentUnTempsBorneLeDestinataireRetenu) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  auto const refus = [](std::wstring const& rien) {
    return std::make_pair(std::wstring(L"Attente dépassée"),
                          L"Un autre poste retient des coordonnées que cette opération attend (son lien avec le "
                          L"serveur est peut-être coupé) : rien n'a été " +
                              rien + L". Réessayez dans quelques minutes.");
  };
  auto const borne = [](std::function<void()> const& clic) {
    EXPECT_TRUE(rendLaMain(clic)) << "the window waited for the other session";
  };
  // A consignee of its own: the suite's tests share one base.
  ajoute("RETENU", "Retenue SA", "75001", "PARIS", "fr", "demo");
  auto const siren = [] {
    return valeur("SELECT COALESCE(siren, '') FROM entreprise e JOIN tiers t ON t.id = e.idcontact WHERE "
                  "t.reference = 'RETENU'");
  };
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  V const tous = references(f);
  auto const rang = [&] {
    V const refs = references(f);
    return static_cast<int>(std::find(refs.begin(), refs.end(), L"RETENU") - refs.begin());
  };
  ASSERT_LT(rang(), static_cast<int>(tous.size()));
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM tiers WHERE reference = 'RETENU' FOR UPDATE");

  f->Carnet->SetItemIndex(rang());
  clique(f->Modifier);
  auto* t = vcl::test::Derniere<TFTiers>();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->reference->Text(), L"RETENU");
  std::string const avant = siren();
  t->siren->SetText(L"111222333");
  borne([&] { clique(t->Valider); });
  EXPECT_EQ(fermeMessage(), refus(L"enregistré"));
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), t) << "the form stays open";
  EXPECT_EQ(t->siren->Text(), L"111222333") << "with what was typed";
  EXPECT_EQ(siren(), avant) << "nothing changed";
  poste.execute("COMMIT");
  clique(t->Valider);
  EXPECT_EQ(vcl::test::Derniere<TFTiers>(), nullptr) << "saved and closed";
  EXPECT_EQ(siren(), "111222333");

  poste.execute("BEGIN; SELECT 1 FROM tiers WHERE reference = 'RETENU' FOR UPDATE");
  auto const supprime = [&] {
    f->Carnet->SelectNone();
    f->Carnet->SetChecked(rang(), true);
    clique(f->Supprimer);
    auto* q = vcl::test::Derniere<TFQuestion>();
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->LblMessage->Caption(), L"Voulez-vous vraiment supprimer ce destinataire ?");
    borne([&] { clique(q->Oui); });
  };
  supprime();
  EXPECT_EQ(fermeMessage(), refus(L"supprimé"));
  EXPECT_EQ(references(f), tous);
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference = 'RETENU'"), "1") << "nothing deleted";
  poste.execute("COMMIT");
  supprime();
  EXPECT_EQ(fermeMessage().first, L"");
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference = 'RETENU'"), "0");
  EXPECT_EQ(references(f).size(), tous.size() - 1);
  f->Close();
}

TEST_F(FenCarnetTest, ModificationInterdite) {
  regle(L"carnet", L"modificationInterdite", L"1");
  TFCarnet* f = ouvre();
  for (SButton* b : {f->Nouveau, f->Modifier, f->Supprimer, f->Importer}) EXPECT_FALSE(b->Enabled()) << zyl::toUtf8(b->Name());
  EXPECT_TRUE(f->Exporter->Enabled());
  f->Close();
  regle(L"carnet", L"modificationInterdite", L"0");
}

// ------------------------------------------------------------ CSV exchange

TEST_F(FenCarnetTest, ExportDesLignesChoisiesAvecLesChampsChoisis) {
  {
    zyl::params::param* p = zyl::params::Parametres::get(zyl::params::chargeur::fichier());
    p->StartSection(L"carnet");
    p->StartSection(L"export");
    p->AddValue(L"champs", L"ville,reference,inexistant,nomcomplet");
  }
  zyl::test::DossierTemporaire sortie("export");
  fs::path const fichier = sortie.chemin() / "destinataires.csv";
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  auto const lignes = references(f);
  ASSERT_GE(lignes.size(), 4u);
  f->Carnet->SetChecked(0, true);
  f->Carnet->SetChecked(3, true);
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16(fichier.string()));
  clique(f->Exporter);
  ASSERT_EQ(choix.Demandes().size(), 1u);
  auto* champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  std::set<std::wstring> coches;
  for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i) {
    if (champs->Champs->GetChecked(i)) coches.insert(champs->Champs->GetItems()->Strings(i));
  }
  EXPECT_EQ(coches, (std::set<std::wstring>{L"nomcomplet", L"reference", L"ville"}));
  champs->validate();
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Export destinataire"), std::wstring(L"L'export est terminé.")));
  auto const cellules = zyl::test::cellulesLuesParPython(fichier, 6);
  ASSERT_EQ(cellules.size(), 3u);
  EXPECT_EQ(cellules[0], (std::vector<std::wstring>{L"nomcomplet", L"reference", L"ville", L""}));
  EXPECT_EQ(cellules[1][1], lignes[0]);
  EXPECT_EQ(cellules[2][1], lignes[3]);
  EXPECT_EQ(cellules[1][0], zyl::ObjetDe(f->Carnet->GetItems(), 0)->get(L"nomcomplet").Chaine());
  EXPECT_EQ(zyl::test::litFichier(fichier).substr(0, 17), "FORMAT CSV ZYL3\r\n");
  EXPECT_EQ(f->Carnet->SelectedCount(), 2) << "the selection stays";
  f->Close();
}

// The export proposes "destinataires" in the user's documents: a file of
// that name was replaced without a word. Through the chooser a user meets
// (its own dialog, offscreen), "non" to its question goes back to the
// chooser and leaves the file; "oui" replaces it with the export.
TEST_F(FenCarnetTest, UnExportNeRemplaceLeFichierQuApresOui) {
  fs::path const documents = fs::path(std::getenv("HOME")) / "Documents";
  fs::create_directories(documents);
  fs::path const fichier = documents / "destinataires.csv";
  std::ofstream(fichier, std::ios::binary) << "ancien";
  TFCarnet* f = ouvre();
  f->Tri->SetText(L"Référence");
  f->Carnet->SetChecked(0, true);
  std::vector<std::wstring> questions;
  vcl::test::SelecteurPilote pilote;
  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"non", &questions)).Puis(vcl::test::Echappe());
  clique(f->Exporter);
  EXPECT_EQ(vcl::test::Derniere<TFSelChaines>(), nullptr);
  EXPECT_EQ(zyl::test::litFichier(fichier), "ancien");

  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"oui", &questions));
  clique(f->Exporter);
  auto* champs = vcl::test::Derniere<TFSelChaines>();
  ASSERT_NE(champs, nullptr);
  for (int i = 0; i < champs->Champs->GetItems()->Count(); ++i)
    champs->Champs->SetChecked(i, champs->Champs->GetItems()->Strings(i) == L"reference");
  champs->validate();
  vcl::test::Traite();
  EXPECT_EQ(fermeMessage().second, L"L'export est terminé.");
  auto const cellules = zyl::test::cellulesLuesParPython(fichier, 6);
  ASSERT_EQ(cellules.size(), 2u);
  EXPECT_EQ(cellules[1][0], references(f)[0]);

  std::wstring const question = L"destinataires.csv existe déjà. Voulez-vous le remplacer ?";
  EXPECT_EQ(questions, (std::vector<std::wstring>{question, question}));
  EXPECT_TRUE(pilote.Epuise());
  f->Close();
}

TEST_F(FenCarnetTest, SansSelectionOnDemandeEtUnCarnetVideNEcritRien) {
  zyl::test::DossierTemporaire sortie("export");
  TFCarnet* f = ouvre();
  vcl::test::ChoixScriptes choix;
  clique(f->Exporter);
  auto* q = vcl::test::Derniere<TFQuestion>();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->Titre->Caption(), L"Tout sélectionner ?");
  EXPECT_EQ(q->LblMessage->Caption(), L"Aucune sélection. Doit-on exporter tous les destinataires ?");
  clique(q->Non);
  EXPECT_TRUE(choix.Demandes().empty());

  // A book filtered down to nothing: a message, no chooser, no file.
  f->Departement->SetText(L"00");
  clique(f->Filtrer);
  clique(f->Exporter);
  clique(vcl::test::Derniere<TFQuestion>()->Oui);
  EXPECT_EQ(fermeMessage().second, L"Aucun destinataire à exporter.");
  EXPECT_TRUE(choix.Demandes().empty());
  f->Close();
}

TEST_F(FenCarnetTest, ImportAvecRejetsReimportablesApresCorrection) {
  zyl::test::ecritVilles({"1000 BRUXELLES", "4000 LIEGE"}, "be.villes");
  zyl::test::DossierTemporaire entree("import");
  std::string octets = zyl::test::enTeteZYL3("", "reference;raisonsociale;codepostal;ville;pays;ligne1;");
  for (char const* ligne : {"I1;Un;1000;BRUXELLES;be;1 rue a;", "I2;Société Générale;1000;NULLEPART;be;2 rue b;",
                            "I3;Trois;4000;LIEGE;be;3 rue c;", "I4;Quatre;4000;AILLEURS;be;4 rue d;",
                            "I5;Cinq;1000;BRUXELLES;be;5 rue e;"}) {
    octets += std::string(ligne) + "\r\n";
  }
  fs::path const fichier = entree.ecrit("carnet.csv", octets);
  TFCarnet* f = ouvre();
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16(fichier.string()));
  clique(f->Importer);
  auto* m = vcl::test::Derniere<TFZYLMessage>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Titre->Caption(), L"Import");
  EXPECT_EQ(m->LblMessage->Caption(), L"Importation de destinataires terminé (Réussite(s) : 3, échec(s) : 2)");
  std::size_t const avant = references(f).size();
  m->validate();
  vcl::test::Traite();
  EXPECT_EQ(references(f).size(), avant + 3) << "the summary reloads the book";
  EXPECT_TRUE(journal.contient(L"INFO Début d'importation du fichier " + zyl::toUtf16(fichier.string())));

  fs::path const echecs = entree.chemin() / "carnet_echecs.csv";
  std::string const rejets = zyl::test::litFichier(echecs);
  EXPECT_EQ(rejets.substr(0, 17), "FORMAT CSV ZYL3\r\n");
  // Each row as the reader holds it: its cells, the empty one after the
  // last separator included, each followed by ";".
  EXPECT_NE(rejets.find("\r\n\r\nI2;Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale;1000;NULLEPART;be;2 rue b;;\r\n"
                        "I4;Quatre;4000;AILLEURS;be;4 rue d;;\r\n"),
            std::string::npos)
      << rejets;
  EXPECT_EQ(rejets.find("\n\n"), std::string::npos) << "every line ends with CR LF";
  // The column line, the empty line, then the rows.
  auto const cellules = zyl::test::cellulesLuesParPython(echecs, 6);
  ASSERT_EQ(cellules.size(), 4u);
  EXPECT_TRUE(cellules[1].empty());
  EXPECT_EQ(cellules[2][1], L"Société Générale");

  // Put right, the rejected rows import again, "é" intact.
  std::string corrige = rejets;
  for (auto const& [faux, juste] : {std::pair{"NULLEPART", "BRUXELLES"}, std::pair{"AILLEURS", "LIEGE"}}) {
    corrige.replace(corrige.find(faux), std::string(faux).size(), juste);
  }
  fs::path const refait = entree.ecrit("refait.csv", corrige);
  choix.Puis(zyl::toUtf16(refait.string()));
  clique(f->Importer);
  EXPECT_EQ(fermeMessage().second, L"Importation de destinataires terminé (Réussite(s) : 2, échec(s) : 0)");
  EXPECT_EQ(valeur("SELECT e.raisonsociale FROM entreprise e JOIN tiers t ON t.id = e.idcontact "
                   "WHERE t.reference = 'I2'"),
            "Société Générale");
  EXPECT_EQ(zyl::test::litFichier(entree.chemin() / "refait_echecs.csv").find("I2"), std::string::npos);
  f->Close();
}

// The book's import while another workstation holds the sender's record
// (its save cut off in the middle): each row waits at most the bound
// "zyl.attente_verrous", then is rejected, kept in "_echecs.csv" to be
// imported again, and the summary says who held what it waited for; once
// the record is free, the rejected rows import. Before, the "Attendre"
// window stayed up without a word, row after row, for as long as the other
// session held the record (here until the watch ends it).
TEST_F(FenCarnetTest, LImportAttendUnTempsBorneLaFicheDeLExpediteurRetenue) {
  sgbd_->ExecSQL(L"SET zyl.attente_verrous = '300ms'");
  zyl::test::ecritVilles({"1000 BRUXELLES"}, "be.villes");
  zyl::test::DossierTemporaire entree("import");
  fs::path const fichier =
      entree.ecrit("retenu.csv", zyl::test::enTeteZYL3("", "reference;raisonsociale;codepostal;ville;pays;ligne1;") +
                                     "RT1;Un;1000;BRUXELLES;be;1 rue a;\r\nRT2;Deux;1000;BRUXELLES;be;2 rue b;\r\n");
  TFCarnet* f = ouvre();
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16(fichier.string()));
  zyl::test::Connexion poste = base().connecte();
  poste.execute("BEGIN; SELECT 1 FROM expediteur WHERE login = 'demo' FOR UPDATE");
  EXPECT_TRUE(rendLaMain([&] { clique(f->Importer); })) << "the import waited for the other session";
  EXPECT_EQ(fermeMessage(),
            std::make_pair(std::wstring(L"Import"),
                           std::wstring(L"Importation de destinataires terminé (Réussite(s) : 0, échec(s) : 2)\n\n"
                                        L"Un autre poste retient la fiche de l'expéditeur que cette opération attend "
                                        L"(son lien avec le serveur est peut-être coupé) : la ligne n'a pas été "
                                        L"importée. Réessayez dans quelques minutes.")));
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference LIKE 'RT_'"), "0") << "nothing stored";
  fs::path const echecs = entree.chemin() / "retenu_echecs.csv";
  std::string const rejets = zyl::test::litFichier(echecs);
  EXPECT_NE(rejets.find("\r\n\r\nRT1;Un;1000;BRUXELLES;be;1 rue a;;\r\nRT2;Deux;1000;BRUXELLES;be;2 rue b;;\r\n"),
            std::string::npos)
      << rejets;

  poste.execute("COMMIT");
  choix.Puis(zyl::toUtf16(echecs.string()));
  clique(f->Importer);
  EXPECT_EQ(fermeMessage().second, L"Importation de destinataires terminé (Réussite(s) : 2, échec(s) : 0)");
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference LIKE 'RT_'"), "2");
  f->Close();
}

TEST_F(FenCarnetTest, UnFichierQuiNEstPasAuFormatNImporteRien) {
  zyl::test::DossierTemporaire entree("import");
  fs::path const fichier = entree.ecrit("texte.csv", "ceci n'est pas un fichier ZYL3\r\n");
  fs::path const manquante = entree.ecrit("manque.csv", zyl::test::enTeteZYL3("", "reference;raisonsociale;ville;") +
                                                            "R;X;PARIS;\r\n");
  TFCarnet* f = ouvre();
  vcl::test::ChoixScriptes choix;
  choix.Puis(zyl::toUtf16(fichier.string())).Puis(zyl::toUtf16(manquante.string()));
  clique(f->Importer);
  // The reader's error, then the summary.
  auto const resume = fermeMessage();
  EXPECT_EQ(resume.second, L"Importation de destinataires terminé (Réussite(s) : 0, échec(s) : 0)");
  EXPECT_EQ(fermeMessage().first, L"Mauvais format de données");
  EXPECT_FALSE(fs::exists(entree.chemin() / "texte_echecs.csv"));

  clique(f->Importer);
  EXPECT_EQ(fermeMessage().second, L"Importation de destinataires terminé (Réussite(s) : 0, échec(s) : 0)");
  EXPECT_EQ(fermeMessage(), std::make_pair(std::wstring(L"Erreur à l'importation"),
                                          std::wstring(L"Le champs obligatoire codepostal n'est pas présent")));
  EXPECT_EQ(zyl::test::litFichier(entree.chemin() / "manque_echecs.csv").find("R;X"), std::string::npos);
  f->Close();
}

}  // namespace
