#include "vcl/wingui/FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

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
  auto dialogue = std::make_unique<QFileDialog>(QApplication::activeWindow());
  dialogue->setOption(QFileDialog::DontUseNativeDialog);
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
