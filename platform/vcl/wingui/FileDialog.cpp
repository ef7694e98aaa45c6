#include "vcl/wingui/FileDialog.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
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
      case kTaille:
        if (fichiers->isDir(source)) break;
        return QLocale().formattedDataSize(fichiers->size(source));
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
  cellule.text = QStringLiteral("document CSV");
  const int type = liste->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cellule, QSize(), liste).width();
  entetes->resizeSection(ColonnesEnFrancais::kType, std::max(entetes->sectionSize(ColonnesEnFrancais::kType), type));
}

// The dialog at the size Qt gives it, widened as it shows when its list's
// columns need more (a large desktop font), as far as the screen allows,
// so that none of them starts beyond the list's edge.
class SelecteurQt : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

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
};

std::optional<std::wstring> montreQt(const FileDialog::Request& d) {
  if (vcl::IsHeadless()) {
    vcl::TApplication::Log(vcl::llAttention, L"Sélecteur « " + d.title + L" » sans affichage : aucun choix");
    return std::nullopt;
  }
  vcl::Application->Initialize();
  const std::unique_ptr<QFileDialog> dialogue = FileDialog::QtDialog(d);
  if (dialogue->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList choisis = dialogue->selectedFiles();
  if (choisis.isEmpty()) return std::nullopt;
  return QDir::cleanPath(choisis.front()).toStdWString();
}

}  // namespace

FileDialog::FileDialog(Kind kind) { demande_.kind = kind; }

std::optional<std::wstring> FileDialog::Show() {
  if (executant()) return executant()(demande_);
  return montreQt(demande_);
}

FileDialog::Runner FileDialog::SetRunner(Runner runner) {
  Runner precedent = std::move(executant());
  executant() = std::move(runner);
  return precedent;
}

std::unique_ptr<QFileDialog> FileDialog::QtDialog(const Request& d) {
  std::unique_ptr<QFileDialog> dialogue = std::make_unique<SelecteurQt>(QApplication::activeWindow());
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
    if (d.kind == Kind::Save && (d.options & FOS_OVERWRITEPROMPT) == 0) {
      dialogue->setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList filtres;
    for (const COMDLG_FILTERSPEC& f : d.fileTypes) {
      QString motifs = QString::fromStdWString(f.pszSpec);
      motifs.replace(';', ' ');
      filtres << QString::fromStdWString(f.pszName) + " (" + motifs + ")";
    }
    if (!filtres.isEmpty()) {
      dialogue->setNameFilters(filtres);
      const int i = static_cast<int>(d.fileTypeIndex) - 1;
      if (i >= 0 && i < filtres.size()) dialogue->selectNameFilter(filtres[i]);
    }
    if (!d.defaultExtension.empty()) dialogue->setDefaultSuffix(QString::fromStdWString(d.defaultExtension));
    if (!d.fileName.empty()) dialogue->selectFile(QString::fromStdWString(d.fileName));
  }
  return dialogue;
}

}  // namespace zylwin
