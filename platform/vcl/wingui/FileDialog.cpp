#include "vcl/wingui/FileDialog.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Gui.h"

namespace zylwin {

namespace {

FileDialog::Runner& executant() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* r = new FileDialog::Runner();
  return *r;
}

// Where a chooser opens when the caller names no folder that exists: the
// user's documents, else the home folder.
QString dossierParDefaut() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

// The list's columns as the suite's locale writes them. Qt writes the
// sizes and dates of its file list in the system's locale ("16 Dec 2026",
// "4 bytes" on a machine in the C locale) and calls folders and drives
// "Folder" and "Drive" whatever its catalogue; a file's type is its MIME
// type's comment, which Qt already gives in the default locale's language.
class ColonnesEnFrancais : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const auto* fichiers = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || fichiers == nullptr) return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
      case kTaille: {
        if (fichiers->isDir(source)) break;
        const qint64 taille = fichiers->size(source);
        // Qt puts every count of bytes in the plural ("1 octets").
        if (taille == 1) return QStringLiteral("1 octet");
        return QLocale().formattedDataSize(taille);
      }
      case kType:
        if (fichiers->fileInfo(source).isRoot()) return QStringLiteral("Disque");
        if (fichiers->isDir(source)) return QStringLiteral("Dossier");
        break;
      case kModification: return QLocale().toString(fichiers->lastModified(source), QLocale::ShortFormat);
      default: break;
    }
    return QIdentityProxyModel::data(index, role);
  }

  // QFileSystemModel's columns after the name.
  static constexpr int kTaille = 1;
  static constexpr int kType = 2;
  static constexpr int kModification = 3;
};

// The detailed list in French, each column at least as wide as its header
// needs: Qt sizes them for its English headers, and "Dernière
// modification" is wider than the column it gets. The type column, which
// Qt sizes for a short English name, also holds a common French one.
void listeEnFrancais(QFileDialog& dialogue) {
  auto* liste = dialogue.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (liste == nullptr) return;
  QHeaderView* entetes = liste->header();
  // Giving the list a model resets its header: the widths and columns
  // Qt set up (or the user left last time) are kept.
  const QByteArray etat = entetes->saveState();
  dialogue.setProxyModel(new ColonnesEnFrancais(&dialogue));
  entetes->restoreState(etat);
  for (int i = 0; i < entetes->count(); ++i) {
    entetes->resizeSection(i, std::max(entetes->sectionSize(i), entetes->sectionSizeHint(i)));
  }
  // The width the list's style gives a cell holding that name.
  QStyleOptionViewItem cellule;
  cellule.initFrom(liste);
  cellule.font = liste->font();
  cellule.features = QStyleOptionViewItem::HasDisplay;
  // The type of a text file, the longest of the files the suite writes.
  cellule.text = QStringLiteral("document texte brut");
  const int type = liste->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cellule, QSize(), liste).width();
  entetes->resizeSection(ColonnesEnFrancais::kType, std::max(entetes->sectionSize(ColonnesEnFrancais::kType), type));
}

// The shell's question before a chosen file that exists is replaced, over
// the chooser, answered as the suite's own questions are. "non", the
// default button and the answer to Escape, keeps the file.
bool remplacementAccepte(QWidget* selecteur, const QString& nom) {
  QMessageBox question(QMessageBox::Warning, selecteur->windowTitle(),
                       nom + QStringLiteral(" existe déjà. Voulez-vous le remplacer ?"), QMessageBox::NoButton,
                       selecteur);
  question.setObjectName(QStringLiteral("remplacer"));
  // A file's name is never read as markup.
  question.setTextFormat(Qt::PlainText);
  const QPushButton* oui = question.addButton(QStringLiteral("oui"), QMessageBox::YesRole);
  QPushButton* non = question.addButton(QStringLiteral("non"), QMessageBox::NoRole);
  question.setDefaultButton(non);
  question.setEscapeButton(non);
  question.exec();
  return question.clickedButton() == oui;
}

// The dialog at the size Qt gives it, widened as it shows when its list's
// columns need more (a large desktop font), as far as the screen allows,
// so that none of them starts beyond the list's edge. A save dialog asked
// to (FOS_OVERWRITEPROMPT) asks its own question before a file that exists
// is replaced: Qt's, in its French catalogue, is not the shell's.
class SelecteurQt : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void demandeAvantDeRemplacer(bool demande) { demande_ = demande; }

  void accept() override {
    // Qt gives a typed name without extension the default one, also to
    // open: "envoi" typed beside a script "envoi" would open "envoi.bat", or
    // nothing. A name that is a file as typed is that file, as a click on
    // it is; any other name takes the extension.
    if (acceptMode() == AcceptOpen && !defaultSuffix().isEmpty()) {
      const auto* saisie = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      const QString tape = saisie != nullptr ? saisie->text() : QString();
      if (const QFileInfo fichier(directory(), tape); !tape.isEmpty() && fichier.isFile()) {
        // The list, which selects the names that start like the typed one
        // ("envoi.bat" too), holds that file alone; the extension is off
        // for good once accepted, since the chosen file is read afterwards
        // with the extension the dialog then has.
        selectFile(fichier.absoluteFilePath());
        const QString extension = defaultSuffix();
        setDefaultSuffix(QString());
        QFileDialog::accept();
        if (result() != Accepted) setDefaultSuffix(extension);
        return;
      }
    }
    if (demande_ && acceptMode() == AcceptSave) {
      // The file Qt would give back: the typed name with the default
      // extension it lacks. A folder is entered, not chosen.
      const QStringList choisis = selectedFiles();
      const QFileInfo fichier(choisis.isEmpty() ? QString() : choisis.front());
      if (!choisis.isEmpty() && fichier.exists() && !fichier.isDir() &&
          !remplacementAccepte(this, fichier.fileName())) {
        return;
      }
    }
    QFileDialog::accept();
  }

 protected:
  void showEvent(QShowEvent* evenement) override {
    QFileDialog::showEvent(evenement);
    const auto* liste = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (liste == nullptr) return;
    // Room for the scroll bar a long folder brings.
    const int barre = liste->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, liste);
    const int manque = liste->header()->length() + barre - liste->viewport()->width();
    if (manque <= 0) return;
    int largeur = width() + manque;
    if (const QScreen* ecran = screen()) largeur = std::min(largeur, ecran->availableGeometry().width());
    resize(largeur, height());
  }

 private:
  bool demande_ = false;
};

// The patterns of a file type ("*.jpg;*.jpeg") as the shell writes them,
// and as Qt's list filters them: the shell's "*.*" matches every name,
// where Qt's would leave out the names without a dot.
QStringList motifs(const std::wstring& spec) {
  QStringList liste = QString::fromStdWString(spec).split(';', Qt::SkipEmptyParts);
  for (QString& m : liste) m = m.trimmed();
  liste.removeAll(QString());
  return liste;
}
QStringList motifsQt(QStringList liste) {
  for (QString& m : liste)
    if (m == QLatin1String("*.*")) m = QStringLiteral("*");
  return liste;
}

}  // namespace

FileDialog::FileDialog(Kind kind) {
  demande_.kind = kind;
  // The shell's save dialog asks before it replaces a file unless told
  // not to; the other options it starts with change nothing here.
  if (kind == Kind::Save) demande_.options = FOS_OVERWRITEPROMPT;
}

std::optional<std::wstring> FileDialog::Show() {
  if (executant()) return executant()(demande_);
  if (vcl::IsHeadless()) {
    vcl::TApplication::Log(vcl::llAttention, L"Sélecteur « " + demande_.title + L" » sans affichage : aucun choix");
    return std::nullopt;
  }
  return RunQtDialog(demande_);
}

std::optional<std::wstring> FileDialog::RunQtDialog(const Request& request) {
  vcl::Application->Initialize();
  const std::unique_ptr<QFileDialog> dialogue = QtDialog(request);
  if (dialogue->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList choisis = dialogue->selectedFiles();
  if (choisis.isEmpty()) return std::nullopt;
  return QDir::cleanPath(choisis.front()).toStdWString();
}

FileDialog::Runner FileDialog::SetRunner(Runner runner) {
  Runner precedent = std::move(executant());
  executant() = std::move(runner);
  return precedent;
}

std::unique_ptr<QFileDialog> FileDialog::QtDialog(const Request& d) {
  auto selecteur = std::make_unique<SelecteurQt>(QApplication::activeWindow());
  selecteur->demandeAvantDeRemplacer((d.options & FOS_OVERWRITEPROMPT) != 0);
  std::unique_ptr<QFileDialog> dialogue = std::move(selecteur);
  dialogue->setOption(QFileDialog::DontUseNativeDialog);
  listeEnFrancais(*dialogue);
  if (!d.title.empty()) dialogue->setWindowTitle(QString::fromStdWString(d.title));
  const QString dossier = QString::fromStdWString(d.folder);
  dialogue->setDirectory(!dossier.isEmpty() && QDir(dossier).exists() ? dossier : dossierParDefaut());
  if ((d.options & FOS_PICKFOLDERS) != 0) {
    dialogue->setFileMode(QFileDialog::Directory);
    dialogue->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialogue->setAcceptMode(d.kind == Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogue->setFileMode(d.kind == Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The question, when asked for, is the dialog's own.
    dialogue->setOption(QFileDialog::DontConfirmOverwrite);
    // Qt filters by the patterns between the parentheses; the list shows
    // them as the caller wrote them.
    QStringList filtres;
    QStringList libelles;
    for (const COMDLG_FILTERSPEC& f : d.fileTypes) {
      const QString nom = QString::fromStdWString(f.pszName);
      const QStringList ecrits = motifs(f.pszSpec);
      filtres << nom + " (" + motifsQt(ecrits).join(' ') + ")";
      libelles << nom + " (" + ecrits.join(' ') + ")";
    }
    if (!filtres.isEmpty()) {
      dialogue->setNameFilters(filtres);
      const int i = static_cast<int>(d.fileTypeIndex) - 1;
      if (i >= 0 && i < filtres.size()) dialogue->selectNameFilter(filtres[i]);
      if (auto* types = dialogue->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
          types != nullptr && types->count() == libelles.size()) {
        for (int t = 0; t < types->count(); ++t) types->setItemText(t, libelles[t]);
      }
    }
    if (!d.defaultExtension.empty()) dialogue->setDefaultSuffix(QString::fromStdWString(d.defaultExtension));
    if (!d.fileName.empty()) dialogue->selectFile(QString::fromStdWString(d.fileName));
  }
  return dialogue;
}

}  // namespace zylwin
