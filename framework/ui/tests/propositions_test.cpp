// Proposal lists: the statements writeStrings sends and what a real table
// keeps, then the editor driven as a user would, with its text files.
#include <gmock/gmock.h>

#include <QtCore/Qt>

#include <filesystem>
#include <fstream>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/listbox.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Doubles.h"
#include "zyl/except.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FenDlgPropositionsIHM.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/VueMemoire.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

using zyl::ihm::Libelles;
using zyl::test::SgbdEnregistreur;
using zyl::test::VueMemoire;
namespace fs = std::filesystem;

// Every query on this recorder answers a single column "libelle" holding the given labels, so
// writeStrings takes them as the table's content.
boost::shared_ptr<SgbdEnregistreur> avecLibelles(std::vector<std::wstring> const& libelles) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  enregistreur->repondeur([libelles](std::wstring const&) {
    std::vector<VueMemoire::Ligne> lignes;
    for (auto const& l : libelles) lignes.push_back({zyl::Variant(l)});
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"libelle"}, lignes);
  });
  return enregistreur;
}

TEST(LibellesProposes, EqualSetsSendOnlyTheReadAndAnEmptyTransaction) {
  auto enregistreur = avecLibelles({L"B", L"A"});
  // The same set in another order needs no insert or delete, yet a transaction is still opened and
  // committed.
  zyl::ihm::writeStrings(L"marchandises", enregistreur, {L"A", L"B"});
  EXPECT_THAT(enregistreur->journal(),
              ::testing::ElementsAre(L"SELECT libelle FROM marchandises;", L"BEGIN", L"COMMIT"));
}

TEST(LibellesProposes, ChangesAreInsertedThenDeletedInAscendingOrder) {
  auto enregistreur = avecLibelles({L"A", L"C", L"E"});
  // Table {A, C, E}, new set {B, C, D'or}: B and D'or are inserted in ascending order, then A and
  // E are deleted. The quote in D'or is doubled inside the literal.
  zyl::ihm::writeStrings(L"marchandises", enregistreur, {L"C", L"D'or", L"B"});
  EXPECT_THAT(enregistreur->journal(),
              ::testing::ElementsAre(L"SELECT libelle FROM marchandises;", L"BEGIN",
                                     L"INSERT INTO marchandises(libelle) VALUES('B');",
                                     L"INSERT INTO marchandises(libelle) VALUES('D''or');",
                                     L"DELETE FROM marchandises WHERE libelle = 'A';",
                                     L"DELETE FROM marchandises WHERE libelle = 'E';", L"COMMIT"));
}

TEST(LibellesProposes, AnEmptySetSendsOneDeleteAndNoTransaction) {
  auto enregistreur = avecLibelles({L"A"});
  // An empty set clears the table in one statement, without reading it first and without a
  // transaction.
  zyl::ihm::writeStrings(L"marchandises", enregistreur, {});
  EXPECT_THAT(enregistreur->journal(), ::testing::ElementsAre(L"DELETE FROM marchandises;"));
}

TEST(LibellesProposes, AFailingStatementRollsBackBeforeItPassesOn) {
  auto enregistreur = avecLibelles({L"A"});
  // The insert of B comes before the delete of A. The failing delete must be rolled back before
  // the exception leaves writeStrings, and nothing may be committed.
  enregistreur->echec(L"DELETE");
  EXPECT_THROW(zyl::ihm::writeStrings(L"marchandises", enregistreur, {L"B"}), zyl::except::BDException);
  EXPECT_FALSE(enregistreur->EnTransaction());
  EXPECT_EQ(enregistreur->journal().back(), L"ROLLBACK");
  EXPECT_TRUE(enregistreur->validees().empty());
}

TEST(LibellesProposes, ATableNameThatIsNoIdentifierIsRefusedBeforeAnySql) {
  auto enregistreur = avecLibelles({});
  // Each name must be refused with the same message by all four functions. The journal check at
  // the end shows no statement was sent.
  for (std::wstring const table : {L"t; DROP TABLE t", L"", L"t where 1=1", L"a.b.c"}) {
    SCOPED_TRACE(zyl::toUtf8(table));
    for (auto const& appel : std::vector<std::function<void()>>{
             [&] { zyl::ihm::readStrings(table, enregistreur); },
             [&] { zyl::ihm::writeStrings(table, enregistreur, {L"x"}); },
             [&] { zyl::ihm::writeStrings(table, enregistreur, {}); },
             [&] { zyl::ihm::maxLengthStrings(table, enregistreur); }}) {
      zyl::test::Echec const e = zyl::test::echec(appel);
      EXPECT_EQ(e.message, L"Nom de table invalide : " + table);
    }
  }
  EXPECT_TRUE(enregistreur->journal().empty());
}

class LibellesEnBase : public zyl::test::AvecBase<LibellesEnBase> {
 protected:
  void SetUp() override {
    // The column width of 40 is what maxLengthStrings must report below.
    base().connecte().execute("DROP TABLE IF EXISTS propositions; CREATE TABLE propositions(libelle varchar(40))");
    // The connection is made per test, and TearDown disconnects only if it is still connected.
    sgbd_->Connecte(L"ihm_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }
  // Gives "<null>" when the query returns a null value.
  static std::string valeur(std::string const& sql) { return base().connecte().valeur(sql).value_or("<null>"); }

  zyl::test::Installation installation_;
  boost::shared_ptr<zyl::bd::Sgbd> sgbd_ = zyl::test::creePostgres(base());
};

TEST_F(LibellesEnBase, LabelsRoundTripAndAFailedWriteLeavesTheTableAndNoTransaction) {
  Libelles const premiers{L"L'équipe de nuit", L"Quai 2", L"Élagage"};
  zyl::ihm::writeStrings(L"propositions", sgbd_, premiers);
  // A quote and accented letters must survive the round trip unchanged.
  EXPECT_EQ(zyl::ihm::readStrings(L"propositions", sgbd_), premiers);
  EXPECT_EQ(zyl::ihm::maxLengthStrings(L"propositions", sgbd_), 40);

  Libelles trop = premiers;
  trop.insert(std::wstring(41, L'x'));
  trop.erase(L"Quai 2");
  // The set adds a 41-character label, wider than the column, and drops "Quai 2". The database
  // refuses the write, and after the rollback the table still holds premiers, "Quai 2" included.
  EXPECT_THROW(zyl::ihm::writeStrings(L"propositions", sgbd_, trop), zyl::except::BDException);
  EXPECT_FALSE(sgbd_->EnTransaction());
  EXPECT_EQ(zyl::ihm::readStrings(L"propositions", sgbd_), premiers);
  // No session on this database may stay idle inside a transaction once the failed write has
  // returned.
  EXPECT_EQ(valeur("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + base().nom() +
                   "' AND state LIKE 'idle in transaction%'"),
            "0");

  // An empty set leaves the real table with no rows.
  zyl::ihm::writeStrings(L"propositions", sgbd_, {});
  EXPECT_EQ(valeur("SELECT count(*) FROM propositions"), "0");
}

// ------------------------------------------------------------------ editor

class EditeurPropositions : public zyl::test::AvecFiches {
 protected:
  // Opens the editor on `libelles`; `agit` drives it; returns whether it
  // was validated, the edited set in `recus`.
  // `ensuite` answers the forms the editor opens.
  bool edite(Libelles const& libelles, std::function<void(TFPropositionsIHM&)> agit, int longueurMax = 40,
             std::vector<vcl::test::Reponse> const& ensuite = {}) {
    // Forms are answered in the order they open: first the editor through agit, then each answer
    // in ensuite.
    repondeur_.Puis([agit](vcl::TCustomForm* f) {
      agit(dynamic_cast<TFPropositionsIHM&>(*f));
      // A test that stopped half-way never leaves the editor waiting.
      if (f->FormState().Contains(vcl::fsModal) && f->ModalResult() == 0) {
        ADD_FAILURE() << "editor left open";
        f->SetModalResult(vcl::mrCancel);
      }
    });
    for (auto const& r : ensuite) repondeur_.Puis(r);
    // The callback stores the validated set and counts its calls, so a test can tell validation
    // (one call) from cancelling (none).
    return zyl::ihm::dialogues::propositionsIHM(
        libelles, longueurMax, L"Marchandises", L"marchandises.txt",
        zyl::ihm::RappelLibelles::Of([this](Libelles const& l) {
          recus = l;
          ++rappels;
        }));
  }
  static std::vector<std::wstring> liste(TFPropositionsIHM const& f) {
    std::vector<std::wstring> textes;
    for (int i = 0; i < f.listeLibelles->GetItems()->Count(); ++i)
      textes.push_back(f.listeLibelles->GetItems()->Strings(i));
    return textes;
  }
  // Events are processed between focusing, typing and Return so that each key reaches the entry.
  static void entree(TFPropositionsIHM& f, std::wstring const& texte) {
    f.libelle->SetFocus();
    vcl::test::Traite();
    vcl::test::Tape(texte);
    vcl::test::Touche(Qt::Key_Return);
    vcl::test::Traite();
  }

  vcl::test::RepondeurFiches repondeur_;
  Libelles recus;
  int rappels = 0;
  zyl::test::DossierTemporaire dossier_;
};

TEST_F(EditeurPropositions, EnterAddsTypedLabelsOnlyAndDuplicatesStayOnce) {
  bool const valide = edite({L"QUAI 1"}, [](TFPropositionsIHM& f) {
    // Ajouter is disabled while the entry is empty; exporter is enabled while the list has items.
    EXPECT_FALSE(f.ajouter->Enabled());
    EXPECT_TRUE(f.exporter->Enabled());
    // Return on an empty entry adds nothing.
    entree(f, L"");
    EXPECT_THAT(liste(f), ::testing::ElementsAre(L"QUAI 1"));
    // A typed label is upper-cased when added, and the entry is cleared.
    entree(f, L"quai 2");
    EXPECT_THAT(liste(f), ::testing::ElementsAre(L"QUAI 1", L"QUAI 2"));
    EXPECT_EQ(f.libelle->Text(), L"");
    // "quai 1" upper-cases to QUAI 1, which is already listed, so it stays once.
    entree(f, L"quai 1");
    EXPECT_THAT(liste(f), ::testing::ElementsAre(L"QUAI 1", L"QUAI 2"));

    // Replacing QUAI 2 by QUAI 1 leaves one copy; then removing it.
    f.listeLibelles->SetItemIndex(1);
    // Selecting an item copies its text into the entry.
    EXPECT_EQ(f.libelle->Text(), L"QUAI 2");
    EXPECT_TRUE(f.remplacer->Enabled());
    f.libelle->SetText(L"QUAI 1");
    f.remplacer->Click();
    EXPECT_THAT(liste(f), ::testing::ElementsAre(L"QUAI 1"));
    f.listeLibelles->SetItemIndex(0);
    f.enlever->Click();
    EXPECT_TRUE(liste(f).empty());
    // Exporter is disabled once the list is empty.
    EXPECT_FALSE(f.exporter->Enabled());
    entree(f, L"quai 3");
    entree(f, L"quai 4");
    f.listeLibelles->SetItemIndex(0);
    vcl::test::Traite();
    // A picture is saved only when ZYL_IHM_PNG names a folder.
    if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(&f, fs::path(d) / "propositions.png");
    // Validating opens a confirmation, answered "Oui" by the last argument.
    f.valider->Click();
    vcl::test::Traite();
  }, 40, {vcl::test::CliqueSur(L"Oui")});
  EXPECT_TRUE(valide);
  EXPECT_EQ(rappels, 1);
  EXPECT_EQ(recus, (Libelles{L"QUAI 3", L"QUAI 4"}));
  // Two forms opened: the editor, then its question.
  EXPECT_THAT(repondeur_.Noms(), ::testing::ElementsAre(L"FPropositionsIHM", L"FQuestion"));
}

TEST_F(EditeurPropositions, CancellingTheConfirmationKeepsTheEditorAndItsChanges) {
  bool const valide = edite({L"A"}, [](TFPropositionsIHM& f) {
    // The list is emptied and "b" added as B. Answering "Non" to the question keeps the editor
    // open and enabled with its changes, and annuler then closes it without calling back.
    f.vider->Click();
    entree(f, L"b");
    f.valider->Click();
    vcl::test::Traite();
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.Enabled());
    EXPECT_THAT(liste(f), ::testing::ElementsAre(L"B"));
    f.annuler->Click();
  }, 40, {vcl::test::CliqueSur(L"Non")});
  EXPECT_FALSE(valide);
  EXPECT_EQ(rappels, 0);
}

TEST_F(EditeurPropositions, ExportThenImportGivesTheSameSetInUtf8) {
  // The same path answers both file dialogs: the export, then the import.
  std::wstring const fichier = zyl::test::versWide(dossier_.chemin() / "liste.txt");
  Libelles const depart{L"Élagage", L"QUAI 2", L"L'ÉQUIPE"};
  vcl::test::ChoixScriptes choix;
  choix.Puis(fichier).Puis(fichier);
  edite(depart, [](TFPropositionsIHM& f) {
    f.exporter->Click();
    f.annuler->Click();
  });
  // Written one label per line, ending in \n, sorted by character code, so É comes after the plain
  // letters.
  EXPECT_EQ(zyl::test::litFichier(dossier_.chemin() / "liste.txt"), "L'ÉQUIPE\nQUAI 2\nÉlagage\n");
  int code = -1;
  // iconv exits with an error on an invalid UTF-8 sequence, so a 0 code shows the file is valid
  // UTF-8.
  zyl::test::lance({"iconv", "-f", "UTF-8", "-t", "UTF-8", (dossier_.chemin() / "liste.txt").string()}, &code);
  EXPECT_EQ(code, 0);

  // Importing into an empty editor and validating gives back the exported set.
  edite({}, [](TFPropositionsIHM& f) {
    f.importer->Click();
    f.valider->Click();
    vcl::test::Traite();
  }, 40, {vcl::test::CliqueSur(L"Oui")});
  EXPECT_EQ(recus, depart);

  ASSERT_EQ(choix.Demandes().size(), 2u);
  auto const& exportation = choix.Demandes()[0];
  EXPECT_EQ(exportation.kind, zylwin::FileDialog::Kind::Save);
  EXPECT_EQ(exportation.title, L"Exporter...");
  EXPECT_EQ(exportation.fileName, L"marchandises.txt");
  EXPECT_EQ(exportation.defaultExtension, L"txt");
  ASSERT_EQ(exportation.fileTypes.size(), 1u);
  EXPECT_EQ(exportation.fileTypes[0].pszName, L"Fichier texte");
  EXPECT_EQ(exportation.fileTypes[0].pszSpec, L"*.txt");
  EXPECT_NE(exportation.options & zylwin::FOS_FORCEFILESYSTEM, 0u);
  // The save dialog proposes the list's file name and asks before replacing; the open dialog below
  // proposes no name.
  EXPECT_NE(exportation.options & zylwin::FOS_OVERWRITEPROMPT, 0u) << "asks before it replaces a file";
  auto const& importation = choix.Demandes()[1];
  EXPECT_EQ(importation.kind, zylwin::FileDialog::Kind::Open);
  EXPECT_EQ(importation.title, L"Importer...");
  EXPECT_EQ(importation.fileName, L"");
}

TEST_F(EditeurPropositions, ALatin1FileWithCrLfImportsWholeLabelsCutToTheWidth) {
  fs::path const fichier = dossier_.chemin() / "latin1.txt";
  {
    std::ofstream f(fichier, std::ios::binary);
    // Written in binary, so the CR LF line ends, the empty line and the single-byte text reach the
    // file unchanged.
    f << "\xC9lagage\r\n\r\nD\xE9p\xF4t de Lyon\r\nABCDEFGHIJKL\r\n";
  }
  vcl::test::ChoixScriptes choix;
  choix.Puis(fichier.wstring());
  edite(
      {L"A"},
      [](TFPropositionsIHM& f) {
        f.importer->Click();
        f.valider->Click();
        vcl::test::Traite();
      },
      10, {vcl::test::CliqueSur(L"Oui")});
  // With a width of 10, each line is cut after its line end is removed: 12 letters become
  // ABCDEFGHIJ and "Dépôt de Lyon" becomes "Dépôt de L". The empty line adds nothing, and the A
  // already listed is kept.
  EXPECT_EQ(recus, (Libelles{L"A", L"ABCDEFGHIJ", L"Dépôt de L", L"Élagage"}));

  // Without a limit nothing is cut.
  choix.Puis(fichier.wstring());
  edite(
      {},
      [](TFPropositionsIHM& f) {
        // A limit of 0 means none: the entry takes 65535 as its maximum.
        EXPECT_EQ(f.libelle->MaxLength(), 65535);
        f.importer->Click();
        f.valider->Click();
        vcl::test::Traite();
      },
      0, {vcl::test::CliqueSur(L"Oui")});
  // Whole lines are kept, with no A since the editor started empty.
  EXPECT_EQ(recus, (Libelles{L"ABCDEFGHIJKL", L"Dépôt de Lyon", L"Élagage"}));
}

// The export proposes the list's file name: one already there was
// replaced without a word. Through the chooser a user meets (its own
// dialog, offscreen), "non" to its question goes back to the chooser and
// leaves the file; "oui" replaces it.
TEST_F(EditeurPropositions, AnExportReplacesAFileOnlyAfterYes) {
  // The file is created under HOME/Documents with the name the export proposes, so validating the
  // chooser as it stands meets an existing file.
  fs::path const documents = fs::path(std::getenv("HOME")) / "Documents";
  fs::create_directories(documents);
  fs::path const fichier = documents / "marchandises.txt";
  std::ofstream(fichier, std::ios::binary) << "ancien\n";
  std::vector<std::wstring> questions;
  vcl::test::SelecteurPilote pilote;
  // First export: validate, answer "non", then Escape, so nothing is written. Second export:
  // validate and answer "oui".
  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"non", &questions)).Puis(vcl::test::Echappe());
  pilote.Puis(vcl::test::Valide()).Puis(vcl::test::Repond(L"oui", &questions));
  std::string garde;
  edite({L"QUAI 1"}, [&](TFPropositionsIHM& f) {
    f.exporter->Click();
    // Read between the two exports, while only the first has run.
    garde = zyl::test::litFichier(fichier);
    f.exporter->Click();
    f.annuler->Click();
  });
  EXPECT_EQ(garde, "ancien\n");
  EXPECT_EQ(zyl::test::litFichier(fichier), "QUAI 1\n");
  std::wstring const question = L"marchandises.txt existe déjà. Voulez-vous le remplacer ?";
  EXPECT_EQ(questions, (std::vector<std::wstring>{question, question}));
  // Every scripted step has been used.
  EXPECT_TRUE(pilote.Epuise());
}

TEST_F(EditeurPropositions, AnExportThatCannotBeWrittenShowsAnError) {
  // A regular file used as a folder, so writing liste.txt beneath it has to fail.
  fs::path const fichierOrdinaire = dossier_.chemin() / "ordinaire";
  std::ofstream(fichierOrdinaire) << "x";
  vcl::test::ChoixScriptes choix;
  choix.Puis((fichierOrdinaire / "liste.txt").wstring());
  // The error form must be titled Erreur and name the failed export before it is closed.
  vcl::test::Reponse const erreur = [](vcl::TCustomForm* f) {
    auto& message = dynamic_cast<TFZYLMessage&>(*f);
    EXPECT_EQ(message.Titre->Caption(), L"Erreur");
    EXPECT_THAT(message.LblMessage->Caption(), ::testing::HasSubstr(L"L'export a échoué"));
    message.validate();
  };
  edite({L"A"}, [](TFPropositionsIHM& f) {
    f.exporter->Click();
    vcl::test::Traite();
    f.annuler->Click();
  }, 40, {erreur});
  EXPECT_THAT(repondeur_.Noms(), ::testing::ElementsAre(L"FPropositionsIHM", L"FZYLMessage"));
  // The failure is also written to the journal at error level.
  EXPECT_THAT(journal.lignes(), ::testing::Contains(::testing::HasSubstr(L"ERREUR L'export a échoué")));
}

class Choisisseurs : public zyl::test::AvecFiches {
 protected:
  zyl::test::DossierTemporaire dossier_;
};

TEST_F(Choisisseurs, ChoosersDisableTheirParentAndCallNothingWhenCancelled) {
  montreParent();
  vcl::test::ChoixScriptes choix;
  bool actifPendant = true;
  zylwin::FileDialog::Runner const precedent =
      zylwin::FileDialog::SetRunner([&](zylwin::FileDialog::Request const&) -> std::optional<std::wstring> {
        actifPendant = parent_->Enabled();
        return std::nullopt;
      });
  int appels = 0;
  auto rappel = zyl::ihm::RappelChemin::Of([&](std::wstring const&) { ++appels; });
  // Both choosers are cancelled: the callback is never called and no folder is logged.
  zyl::ihm::ChoisisFichier(parent_.get(), L"Ouvrir", zyl::ihm::Ouverture, {}, rappel, L"", L"", 0);
  zyl::ihm::ChoisisDossier::choixDossier(parent_.get(), L"Dossier", rappel, L"");
  zylwin::FileDialog::SetRunner(precedent);
  EXPECT_FALSE(actifPendant);
  EXPECT_TRUE(parent_->Enabled());
  EXPECT_EQ(appels, 0);
  EXPECT_THAT(journal.lignes(), ::testing::Not(::testing::Contains(::testing::HasSubstr(L"dossier"))));
}

TEST_F(Choisisseurs, TheFolderChooserLogsAndHandsBackTheFolder) {
  std::wstring const depart = zyl::test::versWide(dossier_.chemin());
  vcl::test::ChoixScriptes choix;
  // One answer for each of the two calls below.
  choix.Puis(L"/srv/exports").Puis(L"/srv/autre");
  std::vector<std::wstring> recus;
  auto rappel = zyl::ihm::RappelChemin::Of([&](std::wstring const& d) { recus.push_back(d); });
  // Given a starting folder, it is passed to the dialog along with the title.
  zyl::ihm::ChoisisDossier::choixDossier(nullptr, L"Dossier d'export", rappel, depart);
  zyl::ihm::ChoisisDossier::choixDossier(nullptr, L"Dossier d'export", rappel, L"");
  EXPECT_THAT(recus, ::testing::ElementsAre(L"/srv/exports", L"/srv/autre"));
  // The chosen folder is logged at info level.
  EXPECT_TRUE(journal.contient(L"INFO L'utilisateur choisi le dossier : /srv/exports"));
  ASSERT_EQ(choix.Demandes().size(), 2u);
  EXPECT_EQ(choix.Demandes()[0].title, L"Dossier d'export");
  EXPECT_EQ(choix.Demandes()[0].folder, depart);
  // The folder chooser sets FOS_PICKFOLDERS in its request.
  EXPECT_NE(choix.Demandes()[0].options & zylwin::FOS_PICKFOLDERS, 0u);
  // Without a starting folder the chooser keeps its own title.
  EXPECT_EQ(choix.Demandes()[1].title, L"");
}

}  // namespace
