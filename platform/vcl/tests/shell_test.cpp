// The shell stand-ins: the notification-area icon (its right click reaches
// the window as the registered message with LParam 516), the file and
// folder choosers answered by the test double, and the web view that hands
// http(s) addresses to the desktop's opener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/forms/WebView.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"
#include "vcl/wingui/FileDialog.h"
#include "vcl/wingui/shellapi.h"
#include "vcl/wingui/user.h"
#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The automatic import window: a hidden form that lives in the
// notification area and hears its icon's mouse events.
class FenetreImport : public TForm {
 public:
  explicit FenetreImport(TComponent* owner) : TForm(owner) {
    messageIcone = zylwin::RegisterWindowMessageW(L"ZYL3TARVIKICONMESSAGE");
  }
  UINT messageIcone = 0;
  std::vector<std::pair<WPARAM, LPARAM>> recus;

  void WndProc(TMessage& m) override {
    TForm::WndProc(m);
    if (m.Msg == messageIcone) recus.emplace_back(m.WParam, m.LParam);
  }
};

zylwin::NOTIFYICONDATAW donnees(zylwin::HWND fenetre, UINT message, const std::wstring& bulle) {
  zylwin::NOTIFYICONDATAW d;
  d.cbSize = 976;
  d.hWnd = fenetre;
  d.uID = 0;
  d.uFlags = zylwin::NIF_MESSAGE | zylwin::NIF_ICON | zylwin::NIF_TIP;
  d.uCallbackMessage = message;
  bulle.copy(d.szTip, std::min<std::size_t>(bulle.size(), 127));
  return d;
}

class Coquille : public test::TestVcl {};

TEST_F(Coquille, TheIconsRightClickReachesTheWindowAsItsMessage) {
  test::ZoneFactice zone;
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"Tarvik");
  d.hIcon = fiche.Icon()->Handle();
  ASSERT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
  ASSERT_EQ(zone.Icones().size(), 1U);
  EXPECT_EQ(zone.Icones()[0].tip, L"Tarvik");
  EXPECT_EQ(zone.Icones()[0].callbackMessage, fiche.messageIcone);
  // Adding it twice fails.
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));

  zone.Clic(fiche.Handle(), 0, zylwin::WM_RBUTTONDOWN);
  EXPECT_TRUE(fiche.recus.empty());  // posted, not sent
  test::Traite();
  ASSERT_EQ(fiche.recus.size(), 1U);
  EXPECT_EQ(fiche.recus[0].first, 0U);
  EXPECT_EQ(fiche.recus[0].second, 516);

  // Removed once: a second removal (the holder's destructor after Cache)
  // fails quietly.
  EXPECT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  EXPECT_EQ(zone.Suppressions(), 1);
  EXPECT_TRUE(zone.Icones().empty());
}

TEST_F(Coquille, LongTooltipsKeep127Characters) {
  test::ZoneFactice zone;
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"");
  std::fill(std::begin(d.szTip), std::end(d.szTip), L'x');  // no terminating zero at all
  ASSERT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
  EXPECT_EQ(zone.Icones()[0].tip, std::wstring(127, L'x'));
  zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d);
}

TEST_F(Coquille, WithoutANotificationAreaNothingIsShown) {
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"Solmek");
  {
    test::ZoneFactice sansZone(false);
    EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
    EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  }
  // The desktop's own area, with no display here.
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
}

TEST_F(Coquille, TheChoosersAreAnsweredByTheDouble) {
  test::ChoixScriptes choix;
  choix.Puis(L"/tmp/emarge.jpg").Puis(std::nullopt).Puis(L"/tmp/exports");
  zylwin::FileDialog enregistrer(zylwin::FileDialog::Kind::Save);
  enregistrer.SetTitle(L"Enregistrer l'émargé");
  enregistrer.SetFileTypes({{L"Fichiers JPEG", L"*.jpg"}, {L"Tous", L"*.*"}});
  enregistrer.SetFileTypeIndex(1);
  enregistrer.SetDefaultExtension(L"jpg");
  enregistrer.SetOptions(enregistrer.GetOptions() | zylwin::FOS_FORCEFILESYSTEM);
  EXPECT_EQ(enregistrer.Show(), std::optional<std::wstring>(L"/tmp/emarge.jpg"));
  EXPECT_EQ(enregistrer.Show(), std::nullopt);
  zylwin::FileDialog dossier(zylwin::FileDialog::Kind::Open);
  dossier.SetOptions(zylwin::FOS_PICKFOLDERS);
  dossier.SetFolder(L"/tmp");
  EXPECT_EQ(dossier.Show(), std::optional<std::wstring>(L"/tmp/exports"));

  ASSERT_EQ(choix.Demandes().size(), 3U);
  const auto& d = choix.Demandes()[0];
  EXPECT_EQ(d.kind, zylwin::FileDialog::Kind::Save);
  EXPECT_EQ(d.title, L"Enregistrer l'émargé");
  ASSERT_EQ(d.fileTypes.size(), 2U);
  EXPECT_EQ(d.fileTypes[0].pszSpec, L"*.jpg");
  EXPECT_EQ(d.defaultExtension, L"jpg");
  // As the shell's, the save dialog asks before replacing unless told not to.
  EXPECT_EQ(d.options, zylwin::FOS_OVERWRITEPROMPT | zylwin::FOS_FORCEFILESYSTEM);
  EXPECT_EQ(choix.Demandes()[2].options, zylwin::FOS_PICKFOLDERS);
}

// The dialog the chooser shows on a desktop: Qt's own texts in French,
// and, with no folder given (or one that does not exist), the user's
// documents folder, else the home folder; never the program's working
// folder.
TEST_F(Coquille, TheChoosersDialogSpeaksFrenchAndOpensInTheDocuments) {
  const fs::path maison = zylwin::GetEnv(L"HOME").value();
  const fs::path documents = maison / "Documents";
  zyl::test::DossierTemporaire ailleurs("ailleurs");
  const fs::path ici = fs::current_path();
  fs::current_path(ailleurs.chemin());
  fs::create_directories(documents);

  zylwin::FileDialog::Request enregistrer;
  enregistrer.kind = zylwin::FileDialog::Kind::Save;
  enregistrer.title = L"Exporte des utilisateurs";
  enregistrer.fileName = L"lettresdevoiture";
  enregistrer.fileTypes = {{L"Fichiers CSV", L"*.csv"}};
  enregistrer.defaultExtension = L"csv";
  enregistrer.options = zylwin::FOS_FORCEFILESYSTEM;
  const test::VueSelecteur vue = test::VueDuSelecteur(enregistrer);
  EXPECT_EQ(vue.titre, L"Exporte des utilisateurs");
  EXPECT_EQ(vue.voirDans, L"Voir dans :");
  EXPECT_EQ(vue.nomDeFichier, L"Nom de fichier :");
  EXPECT_EQ(vue.typeDeFichier, L"Fichiers de type :");
  EXPECT_THAT(vue.boutons, ::testing::UnorderedElementsAre(L"Enregistrer", L"Annuler"));

  zylwin::FileDialog::Request ouvrir;
  EXPECT_THAT(test::VueDuSelecteur(ouvrir).boutons, ::testing::UnorderedElementsAre(L"Ouvrir", L"Annuler"));

  struct Cas {
    std::wstring dossierDonne;
    bool documentsExiste;
    fs::path attendu;
  };
  const Cas cas[] = {
      {L"", true, documents},
      {(ailleurs.chemin() / "absent").wstring(), true, documents},
      {L"/tmp", true, "/tmp"},
      {L"", false, maison},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.attendu.string());
    if (!c.documentsExiste) fs::remove(documents);
    enregistrer.folder = c.dossierDonne;
    EXPECT_EQ(test::VueDuSelecteur(enregistrer).dossier, c.attendu.wstring());
  }
  fs::current_path(ici);
}

// Every text the chooser shows: its title, labels, buttons, tooltips and
// accessible names, the items of its boxes, its menu, its list headers and
// every cell of its lists (the folder's files, the side bar's places), an
// accelerator's '&' left out.
std::vector<QString> textesDuSelecteur(const QFileDialog& dialogue) {
  std::vector<QString> textes{dialogue.windowTitle()};
  const auto ajoute = [&](QString t) {
    t.remove('&');
    if (!t.isEmpty()) textes.push_back(t);
  };
  for (const QWidget* w : dialogue.findChildren<QWidget*>()) {
    ajoute(w->toolTip());
    ajoute(w->accessibleName());
  }
  for (const QLabel* l : dialogue.findChildren<QLabel*>()) ajoute(l->text());
  for (const QAbstractButton* b : dialogue.findChildren<QAbstractButton*>()) ajoute(b->text());
  for (const QAction* a : dialogue.findChildren<QAction*>()) ajoute(a->text());
  for (const QComboBox* c : dialogue.findChildren<QComboBox*>()) {
    for (int i = 0; i < c->count(); ++i) ajoute(c->itemText(i));
  }
  for (const QAbstractItemView* vue : dialogue.findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* modele = vue->model();
    if (modele == nullptr) continue;
    if (const auto* entetes = qobject_cast<const QHeaderView*>(vue)) {
      for (int i = 0; i < entetes->count(); ++i) ajoute(modele->headerData(i, entetes->orientation()).toString());
      continue;
    }
    for (int ligne = 0; ligne < modele->rowCount(vue->rootIndex()); ++ligne) {
      for (int colonne = 0; colonne < modele->columnCount(vue->rootIndex()); ++colonne) {
        const QModelIndex cellule = modele->index(ligne, colonne, vue->rootIndex());
        ajoute(cellule.data(Qt::DisplayRole).toString());
        ajoute(cellule.data(Qt::ToolTipRole).toString());
      }
    }
  }
  return textes;
}

// The English words Qt's file dialog shows when a text of it is not
// translated (its labels, buttons, menu, headers, type names, sizes and
// the side bar's places), as whole words, case ignored. Dates are checked
// by their form.
std::vector<std::string> motsAnglais(const QString& texte) {
  static const QStringList anglais = {
      "all",    "alias",   "back",   "bytes",    "cancel", "computer", "create", "delete", "detail",
      "directory", "drive", "file",  "files",    "folder", "forward",  "hidden", "kib",    "kind",
      "list",   "look",    "mib",    "modified", "name",   "new",      "open",   "plain",
      "rename", "save",    "shortcut", "show",   "sidebar", "size",    "text",   "unknown", "view",
  };
  std::vector<std::string> trouves;
  for (const QString& mot : texte.split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts)) {
    if (anglais.contains(mot.toLower())) trouves.push_back(mot.toStdString());
  }
  return trouves;
}

// The chooser as a French user sees it, at the run's scale (1, and 1.5 in
// the program's second run) and with the desktop's font as it is and half
// as large again: no English word anywhere (a folder was "Folder", a size
// "4 bytes"), dates as France writes them (they read "16 Dec 2026"),
// every column header, label and button as wide as its text (the header
// "Dernière modification" was cut) and every column within the list's
// width, and the cells after the name within their columns (a CSV file's
// type was cut). Each dialog is written as a PNG into the folder ZYL_PNG
// names, when it is set.
TEST_F(Coquille, TheChoosersDialogIsWhollyFrenchAndNothingIsCut) {
  const char* echelle = std::getenv("ZYL_GEOMETRIE_ECHELLE");
  const double attendue = echelle != nullptr ? std::stod(echelle) : 1.0;
  ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), attendue) << "the run shows its windows at its scale";

  zyl::test::DossierTemporaire dossier("selecteur");
  const fs::path racine = dossier.chemin() / "exports";
  fs::create_directories(racine / "Archives");
  dossier.ecrit("exports/lettres.csv", "a;b\n");
  dossier.ecrit("exports/releve.csv", std::string(2048, 'x'));
  dossier.ecrit("exports/un.csv", "x");
  dossier.ecrit("exports/notes.txt", "abc");
  fs::create_directory_symlink(racine / "Archives", racine / "raccourci");
  // Changed on 5 March 2024 at 14:07, Paris time.
  const std::chrono::sys_seconds quand{
      std::chrono::seconds(QDateTime(QDate(2024, 3, 5), QTime(14, 7)).toSecsSinceEpoch())};
  for (const char* nom : {"Archives", "lettres.csv", "releve.csv", "un.csv", "notes.txt"}) {
    fs::last_write_time(racine / nom, std::chrono::file_clock::from_sys(quand));
  }

  struct Cas {
    const char* nom;
    zylwin::FileDialog::Request demande;
    // The list's rows: name, size, type.
    std::vector<std::array<std::string, 3>> lignes;
  };
  zylwin::FileDialog::Request ouvrir;
  ouvrir.folder = racine.wstring();
  zylwin::FileDialog::Request enregistrer = ouvrir;
  enregistrer.kind = zylwin::FileDialog::Kind::Save;
  enregistrer.title = L"Exporte des utilisateurs";
  enregistrer.fileName = L"lettresdevoiture";
  enregistrer.fileTypes = {{L"Fichiers CSV", L"*.csv"}};
  enregistrer.defaultExtension = L"csv";
  zylwin::FileDialog::Request choisirDossier = ouvrir;
  choisirDossier.options = zylwin::FOS_PICKFOLDERS;
  const std::array<std::string, 3> archives{"Archives", "", "Dossier"};
  const std::array<std::string, 3> raccourci{"raccourci", "", "Dossier"};
  // A file's type is its MIME type's comment, in French.
  const std::array<std::string, 3> lettres{"lettres.csv", "4 octets", "document CSV"};
  const std::array<std::string, 3> releve{"releve.csv", "2,00 Kio", "document CSV"};
  // Qt wrote "1 octets".
  const std::array<std::string, 3> un{"un.csv", "1 octet", "document CSV"};
  // The type of a text file was cut ("document…xte brut").
  const std::array<std::string, 3> notes{"notes.txt", "3 octets", "document texte brut"};
  const Cas cas[] = {
      {"ouvrir", ouvrir, {archives, raccourci, lettres, releve, un, notes}},
      {"enregistrer", enregistrer, {archives, raccourci, lettres, releve, un}},
      {"dossier", choisirDossier, {archives, raccourci}},
  };
  const std::regex dateFrancaise(R"(\d\d/\d\d/\d{4} \d\d:\d\d)");
  // The desktop's font comes back however the test ends.
  struct PoliceDuBureau {
    const QFont police = QApplication::font();
    ~PoliceDuBureau() { QApplication::setFont(police); }
  } const bureau;
  for (const double grossissement : {1.0, 1.5}) {
    QFont police = bureau.police;
    police.setPointSizeF(bureau.police.pointSizeF() * grossissement);
    QApplication::setFont(police);
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(c.nom) + " police x" + std::to_string(grossissement));
      const std::unique_ptr<QFileDialog> dialogue = zylwin::FileDialog::QtDialog(c.demande);
      dialogue->show();
      auto* liste = dialogue->findChild<QTreeView*>(QStringLiteral("treeView"));
      ASSERT_NE(liste, nullptr);
      const QAbstractItemModel* modele = liste->model();
      // The folder is read by a thread of Qt's, the types after the names.
      const auto cellule = [&](int i, int colonne) {
        return modele->index(i, colonne, liste->rootIndex()).data().toString().toStdString();
      };
      const auto ligne = [&](const std::string& nom) {
        for (int i = 0; i < modele->rowCount(liste->rootIndex()); ++i) {
          if (cellule(i, 0) == nom) return i;
        }
        return -1;
      };
      ASSERT_TRUE(test::Attends([&] {
        if (modele->rowCount(liste->rootIndex()) != static_cast<int>(c.lignes.size())) return false;
        for (const auto& l : c.lignes) {
          if (ligne(l[0]) < 0 || cellule(ligne(l[0]), 2).empty()) return false;
        }
        return true;
      })) << "the folder's rows";
      test::Traite();

      for (const auto& l : c.lignes) {
        SCOPED_TRACE(l[0]);
        const int i = ligne(l[0]);
        EXPECT_EQ(cellule(i, 1), l[1]);
        EXPECT_EQ(cellule(i, 2), l[2]);
        EXPECT_TRUE(std::regex_match(cellule(i, 3), dateFrancaise)) << cellule(i, 3);
      }
      EXPECT_EQ(cellule(ligne("Archives"), 3), "05/03/2024 14:07");

      const QString cheminDuDossier = QString::fromStdString(dossier.chemin().string());
      for (QString texte : textesDuSelecteur(*dialogue)) {
        texte.remove(cheminDuDossier);
        EXPECT_THAT(motsAnglais(texte), ::testing::IsEmpty()) << texte.toStdString();
      }

      const QHeaderView* entetes = liste->header();
      const int marges = 2 * entetes->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entetes);
      for (int i = 0; i < entetes->count(); ++i) {
        if (entetes->isSectionHidden(i)) continue;
        const QString texte = modele->headerData(i, Qt::Horizontal).toString();
        EXPECT_GE(entetes->sectionSize(i), entetes->fontMetrics().horizontalAdvance(texte) + marges)
            << texte.toStdString();
        // Unless the dialog is as wide as the screen.
        if (dialogue->width() < dialogue->screen()->availableGeometry().width()) {
          EXPECT_LE(entetes->sectionViewportPosition(i) + entetes->sectionSize(i), liste->viewport()->width())
              << texte.toStdString() << " ends within the list";
        }
      }
      // The cells after the name (a size, a type, a date), as wide as the
      // list measures them.
      const QAbstractItemView* vue = liste;
      for (int colonne = 1; colonne < entetes->count(); ++colonne) {
        EXPECT_GE(entetes->sectionSize(colonne), vue->sizeHintForColumn(colonne))
            << modele->headerData(colonne, Qt::Horizontal).toString().toStdString();
      }
      for (const QLabel* l : dialogue->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(QString(l->text()).remove('&')))
            << l->text().toStdString();
      }
      for (const QPushButton* b : dialogue->findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')))
            << b->text().toStdString();
      }

      if (const char* sortie = std::getenv("ZYL_PNG")) {
        std::ostringstream nom;
        nom << "selecteur_" << c.nom << "_police_x" << grossissement << "_echelle_x" << attendue << ".png";
        dialogue->grab().save(QString::fromStdString((fs::path(sortie) / nom.str()).string()));
      }
      dialogue->close();
    }
  }
}

// The list behind the French columns still sorts and selects as Qt's
// does (larger files first by size, a clicked file is the chosen one), and
// the computer's root is a drive, "Disque".
TEST_F(Coquille, TheChoosersFrenchListSortsSelectsAndNamesTheDrive) {
  zyl::test::DossierTemporaire dossier("liste");
  dossier.ecrit("petit.csv", "a");
  dossier.ecrit("grand.csv", std::string(100, 'x'));
  zylwin::FileDialog::Request ouvrir;
  ouvrir.folder = dossier.chemin().wstring();
  const std::unique_ptr<QFileDialog> dialogue = zylwin::FileDialog::QtDialog(ouvrir);
  dialogue->show();
  auto* liste = dialogue->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(liste, nullptr);
  const QAbstractItemModel* modele = liste->model();
  const auto noms = [&] {
    std::vector<std::string> n;
    for (int i = 0; i < modele->rowCount(liste->rootIndex()); ++i) {
      n.push_back(modele->index(i, 0, liste->rootIndex()).data().toString().toStdString());
    }
    return n;
  };
  ASSERT_TRUE(test::Attends([&] { return noms().size() == 2; })) << "the folder's rows";

  using Ordre = std::pair<Qt::SortOrder, std::vector<std::string>>;
  for (const auto& [ordre, attendus] : {Ordre{Qt::DescendingOrder, {"grand.csv", "petit.csv"}},
                                        Ordre{Qt::AscendingOrder, {"petit.csv", "grand.csv"}}}) {
    liste->sortByColumn(1, ordre);
    ASSERT_TRUE(test::Attends([&] { return noms() == attendus; })) << attendus.front() << " first";
  }

  liste->setCurrentIndex(modele->index(0, 0, liste->rootIndex()));
  EXPECT_EQ(dialogue->selectedFiles(), QStringList{QString::fromStdString((dossier.chemin() / "petit.csv").string())});

  dialogue->setDirectory(QString());
  ASSERT_TRUE(test::Attends([&] {
    return modele->rowCount(liste->rootIndex()) == 1 &&
           !modele->index(0, 2, liste->rootIndex()).data().toString().isEmpty();
  })) << "the computer's root";
  EXPECT_EQ(modele->index(0, 0, liste->rootIndex()).data().toString().toStdString(), "/");
  EXPECT_EQ(modele->index(0, 2, liste->rootIndex()).data().toString().toStdString(), "Disque");
  dialogue->close();
}

// The question a save dialog asks before it replaces a file, as the
// shell's: the chooser's title, "<name> existe déjà. Voulez-vous le
// remplacer ?", "oui" and "non", "non" the default. "non" goes back to the
// chooser, which still proposes the name; "oui" gives the file. The layer
// replaced the file without a word. At the run's scale (1, and 1.5 in the
// program's second run) the question shows its whole text and buttons
// within its window; it is written as a PNG into the folder ZYL_PNG names.
TEST_F(Coquille, ASaveDialogAsksBeforeReplacingAFile) {
  const char* echelle = std::getenv("ZYL_GEOMETRIE_ECHELLE");
  const double attendue = echelle != nullptr ? std::stod(echelle) : 1.0;
  ASSERT_DOUBLE_EQ(qGuiApp->devicePixelRatio(), attendue) << "the run shows its windows at its scale";
  zyl::test::DossierTemporaire dossier("remplacer");
  const fs::path existant = dossier.ecrit("lettresdevoiture.csv", "ancien");

  zylwin::FileDialog enregistrer(zylwin::FileDialog::Kind::Save);
  enregistrer.SetTitle(L"Exporte des utilisateurs");
  enregistrer.SetFolder(dossier.chemin().wstring());
  enregistrer.SetFileName(L"lettresdevoiture");
  enregistrer.SetFileTypes({{L"Fichiers CSV", L"*.csv"}});
  enregistrer.SetDefaultExtension(L"csv");
  enregistrer.SetOptions(enregistrer.GetOptions() | zylwin::FOS_FORCEFILESYSTEM);

  const std::wstring texte = L"lettresdevoiture.csv existe déjà. Voulez-vous le remplacer ?";
  std::vector<std::wstring> questions;
  int retoursAuSelecteur = 0;
  const auto question = [&](const std::wstring& reponse) {
    return [&, reponse](QWidget* fenetre) {
      auto* boite = qobject_cast<QMessageBox*>(fenetre);
      ASSERT_NE(boite, nullptr) << "a question over the chooser";
      questions.push_back(boite->text().toStdWString());
      EXPECT_EQ(boite->windowTitle().toStdWString(), L"Exporte des utilisateurs");
      std::vector<std::wstring> boutons;
      for (const QAbstractButton* b : boite->buttons()) {
        boutons.push_back(QString(b->text()).remove('&').toStdWString());
      }
      EXPECT_THAT(boutons, ::testing::UnorderedElementsAre(L"oui", L"non"));
      ASSERT_NE(boite->defaultButton(), nullptr);
      EXPECT_EQ(boite->defaultButton()->text().toStdWString(), L"non");
      // Everything within the window, the text whole and the buttons as
      // wide as their captions.
      const QRect dedans = boite->rect();
      for (const QWidget* w : boite->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != boite) continue;
        EXPECT_TRUE(dedans.contains(QRect(w->mapTo(boite, QPoint(0, 0)), w->size())))
            << w->metaObject()->className() << " " << w->objectName().toStdString();
      }
      for (const QLabel* l : boite->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text() != boite->text()) continue;
        const QRect besoin = l->fontMetrics().boundingRect(l->contentsRect(), Qt::TextWordWrap, l->text());
        EXPECT_LE(besoin.width(), l->contentsRect().width());
        EXPECT_LE(besoin.height(), l->contentsRect().height());
      }
      for (const QAbstractButton* b : boite->buttons()) {
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')))
            << b->text().toStdString();
      }
      if (const char* sortie = std::getenv("ZYL_PNG")) {
        std::ostringstream nom;
        nom << "selecteur_remplacer_echelle_x" << attendue << ".png";
        boite->grab().save(QString::fromStdString((fs::path(sortie) / nom.str()).string()));
      }
      test::CliqueSurBouton(fenetre, reponse);
    };
  };
  const auto valide = [&](QWidget* fenetre) {
    EXPECT_NE(qobject_cast<QFileDialog*>(fenetre), nullptr);
    ++retoursAuSelecteur;
    test::Touche(Qt::Key_Return);
  };
  test::SelecteurPilote pilote;
  pilote.Puis(valide).Puis(question(L"non")).Puis([&](QWidget* fenetre) {
    // Back in the chooser, which still proposes the file.
    auto* selecteur = qobject_cast<QFileDialog*>(fenetre);
    ASSERT_NE(selecteur, nullptr);
    EXPECT_EQ(selecteur->selectedFiles(), QStringList{QString::fromStdString(existant.string())});
    valide(fenetre);
  }).Puis(question(L"oui"));
  EXPECT_EQ(enregistrer.Show(), std::optional<std::wstring>(existant.wstring()));
  EXPECT_TRUE(pilote.Epuise());
  EXPECT_EQ(questions, (std::vector<std::wstring>{texte, texte}));
  EXPECT_EQ(retoursAuSelecteur, 2);
  EXPECT_EQ(zyl::test::litFichier(existant), "ancien") << "the chooser writes nothing";
}

// Where nothing is replaced, or the caller asked not to be asked, the
// chooser gives the file at the first Enter, without a question: a new
// name, a file to open, a save without FOS_OVERWRITEPROMPT.
TEST_F(Coquille, NoQuestionWhereNothingIsReplaced) {
  zyl::test::DossierTemporaire dossier("sansquestion");
  const fs::path existant = dossier.ecrit("destinataires.csv", "ancien");
  struct Cas {
    const char* nom;
    zylwin::FileDialog::Kind genre;
    bool sansQuestion;
    std::wstring nomPropose;
    fs::path attendu;
  };
  const Cas cas[] = {
      {"nouveau", zylwin::FileDialog::Kind::Save, false, L"nouveau", dossier.chemin() / "nouveau.csv"},
      {"ouvrir", zylwin::FileDialog::Kind::Open, false, L"destinataires.csv", existant},
      {"sans FOS_OVERWRITEPROMPT", zylwin::FileDialog::Kind::Save, true, L"destinataires", existant},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    zylwin::FileDialog d(c.genre);
    d.SetFolder(dossier.chemin().wstring());
    d.SetFileName(c.nomPropose);
    d.SetFileTypes({{L"Fichiers CSV", L"*.csv"}});
    d.SetDefaultExtension(L"csv");
    if (c.sansQuestion) d.SetOptions(d.GetOptions() & ~zylwin::FOS_OVERWRITEPROMPT);
    test::SelecteurPilote pilote;
    pilote.Puis([](QWidget*) { test::Touche(Qt::Key_Return); });
    EXPECT_EQ(d.Show(), std::optional<std::wstring>(c.attendu.wstring()));
  }
}

// "*.*" matches every name as the shell's does: a script without an
// extension (a Linux DISPOR command) is listed under "Tout fichier (*.*)",
// which the list of types still shows as written, and clicked there it is
// the chosen file; "*.bat" lists it not. Qt's "*.*" wanted a dot in the
// name. Written as a PNG into the folder ZYL_PNG names.
TEST_F(Coquille, AllFilesListsTheNamesWithoutAnExtension) {
  zyl::test::DossierTemporaire dossier("tousfichiers");
  dossier.ecrit("envoi", "#!/bin/sh\n");
  dossier.ecrit("envoi.bat", "@echo off\r\n");
  dossier.ecrit("notes.txt", "x");
  zylwin::FileDialog ouvrir(zylwin::FileDialog::Kind::Open);
  ouvrir.SetTitle(L"Choix du script à lancer après la génération du dispor");
  ouvrir.SetFolder(dossier.chemin().wstring());
  ouvrir.SetFileTypes({{L"Fichier bat", L"*.bat"}, {L"Tout fichier", L"*.*"}});
  ouvrir.SetDefaultExtension(L"bat");
  test::SelecteurPilote pilote;
  pilote.Puis([&](QWidget* fenetre) {
    auto* liste = fenetre->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* types = fenetre->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(liste, nullptr);
    ASSERT_NE(types, nullptr);
    const QAbstractItemModel* modele = liste->model();
    const auto ligne = [&](int i) { return modele->index(i, 0, liste->rootIndex()); };
    const auto noms = [&] {
      std::vector<std::string> n;
      for (int i = 0; i < modele->rowCount(liste->rootIndex()); ++i) {
        n.push_back(ligne(i).data().toString().toStdString());
      }
      std::sort(n.begin(), n.end());
      return n;
    };
    std::vector<std::wstring> libelles;
    for (int i = 0; i < types->count(); ++i) libelles.push_back(types->itemText(i).toStdWString());
    EXPECT_EQ(libelles, (std::vector<std::wstring>{L"Fichier bat (*.bat)", L"Tout fichier (*.*)"}));
    ASSERT_TRUE(test::Attends([&] { return noms() == std::vector<std::string>{"envoi.bat"}; }))
        << "*.bat: " << ::testing::PrintToString(noms());

    // The user picks the second type with the keyboard.
    types->setFocus();
    test::Touche(Qt::Key_Down);
    EXPECT_EQ(types->currentText().toStdWString(), L"Tout fichier (*.*)");
    ASSERT_TRUE(test::Attends([&] { return noms() == std::vector<std::string>{"envoi", "envoi.bat", "notes.txt"}; }))
        << "*.*: " << ::testing::PrintToString(noms());
    EXPECT_GE(types->width(), types->sizeHint().width()) << "the type's whole name";
    if (const char* sortie = std::getenv("ZYL_PNG")) {
      const char* echelle = std::getenv("ZYL_GEOMETRIE_ECHELLE");
      const std::string nom =
          std::string("selecteur_tout_fichier_echelle_x") + (echelle != nullptr ? echelle : "1") + ".png";
      fenetre->grab().save(QString::fromStdString((fs::path(sortie) / nom).string()));
    }

    // A click on the script, then Enter.
    int envoi = 0;
    while (envoi < modele->rowCount(liste->rootIndex()) && ligne(envoi).data().toString() != QStringLiteral("envoi")) {
      ++envoi;
    }
    const QPoint centre = liste->visualRect(ligne(envoi)).center();
    QTest::mouseClick(fenetre->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      liste->viewport()->mapTo(fenetre, centre));
    test::Touche(Qt::Key_Return);
  });
  EXPECT_EQ(ouvrir.Show(), std::optional<std::wstring>((dossier.chemin() / "envoi").wstring()));
  EXPECT_TRUE(pilote.Epuise());
}

// A name typed in an open chooser that has a default extension: a file of
// exactly that name is that file (a script without an extension, typed
// beside "envoi.bat"); a name that is no file takes the extension. Qt gave
// every typed name without a dot the extension.
TEST_F(Coquille, ANameTypedToOpenIsTheFileOfThatName) {
  zyl::test::DossierTemporaire dossier("nomtape");
  dossier.ecrit("envoi", "#!/bin/sh\n");
  dossier.ecrit("envoi.bat", "@echo off\r\n");
  dossier.ecrit("autre.bat", "@echo off\r\n");
  struct Cas {
    const char* tape;
    const char* attendu;
  };
  for (const Cas& c : {Cas{"envoi", "envoi"}, Cas{"autre", "autre.bat"}, Cas{"envoi.bat", "envoi.bat"}}) {
    SCOPED_TRACE(c.tape);
    zylwin::FileDialog ouvrir(zylwin::FileDialog::Kind::Open);
    ouvrir.SetFolder(dossier.chemin().wstring());
    ouvrir.SetFileTypes({{L"Fichier bat", L"*.bat"}, {L"Tout fichier", L"*.*"}});
    ouvrir.SetFileTypeIndex(2);
    ouvrir.SetDefaultExtension(L"bat");
    test::SelecteurPilote pilote;
    pilote.Puis([&](QWidget* fenetre) {
      auto* saisie = fenetre->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(saisie, nullptr);
      saisie->setFocus();
      saisie->clear();
      QTest::keyClicks(saisie, QString::fromUtf8(c.tape));
      test::Touche(Qt::Key_Return);
    });
    EXPECT_EQ(ouvrir.Show(), std::optional<std::wstring>((dossier.chemin() / c.attendu).wstring()));
    EXPECT_TRUE(pilote.Epuise());
  }
}

// A machine without Qt's translations package shows Qt's own texts in
// English: one ATTENTION line says so and names the package, where before
// nothing was said. With the catalogue back nothing is said.
TEST_F(Coquille, WithoutQtsFrenchCatalogueOneWarningNamesItsPackage) {
  const std::wstring traductions = QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdWString();
  std::vector<std::pair<TLogLevel, std::wstring>> journal;
  TApplication::SetLogSink([&](TLogLevel n, const std::wstring& t) { journal.emplace_back(n, t); });
  zyl::test::DossierTemporaire ailleurs("traductions");
  zylwin::FileDialog::Request ouvrir;

  EXPECT_FALSE(TApplication::LoadQtCatalogue(ailleurs.chemin().wstring()));
  const test::VueSelecteur sansCatalogue = test::VueDuSelecteur(ouvrir);
  const auto enAnglais = journal;
  journal.clear();
  EXPECT_TRUE(TApplication::LoadQtCatalogue(traductions));
  const test::VueSelecteur avecCatalogue = test::VueDuSelecteur(ouvrir);
  TApplication::SetLogSink(nullptr);

  ASSERT_EQ(enAnglais.size(), 1U);
  EXPECT_EQ(enAnglais[0].first, llAttention);
  EXPECT_EQ(enAnglais[0].second, L"Catalogue français de Qt absent de " + ailleurs.chemin().wstring() +
                                     L" : les sélecteurs de fichiers seront en partie en anglais ; installer le "
                                     L"paquet qt6-translations-l10n");
  EXPECT_THAT(sansCatalogue.boutons, ::testing::UnorderedElementsAre(L"Open", L"Cancel"));
  EXPECT_TRUE(journal.empty());
  EXPECT_THAT(avecCatalogue.boutons, ::testing::UnorderedElementsAre(L"Ouvrir", L"Annuler"));
}

TEST_F(Coquille, WithoutDisplayNorDoubleAChooserReturnsNothingAtOnce) {
  std::vector<std::wstring> journal;
  TApplication::SetLogSink([&](TLogLevel, const std::wstring& t) { journal.push_back(t); });
  zylwin::FileDialog d(zylwin::FileDialog::Kind::Open);
  d.SetTitle(L"Choix d'un dossier");
  EXPECT_EQ(d.Show(), std::nullopt);
  TApplication::SetLogSink(nullptr);
  ASSERT_EQ(journal.size(), 1U);
  EXPECT_NE(journal[0].find(L"Choix d'un dossier"), std::wstring::npos);
}

class VueWeb : public test::TestVcl {
 protected:
  void SetUp() override {
    script_ = dossier_.ecrit("ouvreur.sh",
                             "#!/bin/sh\n"
                             "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/ouverts.txt\"\n");
    fs::permissions(script_, fs::perms::owner_all);
    ASSERT_TRUE(zylwin::SetEnv(L"ZYL_OPENER", script_.wstring()));
  }
  void TearDown() override {
    zylwin::SetEnv(L"ZYL_OPENER", std::nullopt);
    test::TestVcl::TearDown();
  }
  std::vector<std::string> ouverts(std::size_t attendus) const {
    std::vector<std::string> lignes;
    const auto limite = std::chrono::steady_clock::now() + 20s;
    do {
      lignes.clear();
      std::ifstream f(dossier_.chemin() / "ouverts.txt");
      for (std::string l; std::getline(f, l);) lignes.push_back(l);
      if (lignes.size() >= attendus) break;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < limite);
    return lignes;
  }
  zyl::test::DossierTemporaire dossier_;
  fs::path script_;
};

TEST_F(VueWeb, NavigateOpensWebAddressesInTheBrowserAndRaisesBothEvents) {
  struct Cas {
    const wchar_t* adresse;
    bool ouvert;
  };
  const Cas cas[] = {
      {L"https://carte.exemple.fr/lv/id/12", true},
      {L"HTTP://exemple.fr", true},
      {L"file:///etc/passwd", false},
      {L"javascript:alert(1)", false},
      {L"/tmp/page.html", false},
  };
  TForm fiche(nullptr);
  auto* vue = new TEdgeBrowser(&fiche);
  vue->SetParent(&fiche);
  vue->SetUserDataFolder(L"/tmp/zyl/");
  std::vector<std::string> evenements;
  vue->OnContentLoading = TContentLoadingEvent::Of([&](TCustomEdgeBrowser*, bool, std::uint64_t) {
    evenements.push_back("chargement");
  });
  vue->OnNavigationCompleted = TNavigationCompletedEvent::Of([&](TCustomEdgeBrowser*, bool reussi, int) {
    evenements.push_back(reussi ? "reussie" : "echouee");
  });
  std::size_t ouvertures = 0;
  for (const Cas& c : cas) {
    evenements.clear();
    EXPECT_EQ(vue->Navigate(c.adresse), c.ouvert);
    EXPECT_TRUE(evenements.empty());  // raised from the event loop
    test::Traite();
    EXPECT_EQ(evenements, (std::vector<std::string>{"chargement", c.ouvert ? "reussie" : "echouee"}));
    EXPECT_EQ(vue->LocationURL(), c.adresse);
    if (c.ouvert) ++ouvertures;
  }
  // The openers run detached, in any order.
  EXPECT_THAT(ouverts(ouvertures),
              ::testing::UnorderedElementsAre("https://carte.exemple.fr/lv/id/12", "HTTP://exemple.fr"));
}

}  // namespace
}  // namespace vcl
