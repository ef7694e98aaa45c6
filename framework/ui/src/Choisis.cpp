/*
 * File and folder choosers built on the system file dialog. Each one disables the caller's parent
 * window while the dialog is up and passes a chosen, non-empty path to a callback. A guard object
 * disables the parent when it is created and gives it back either explicitly, just before the
 * callback, or when it is destroyed.
 */
#include "zyl/ihm/Choisis.h"

#include <filesystem>
#include <optional>

#include "vcl/controls/WinControl.h"
#include "vcl/wingui/FileDialog.h"
#include "zyl/log.h"
#include "zylwin/text.h"

namespace zyl::ihm {

namespace {

// Disables the parent for the chooser's time; enabled again on every way
// out, before the callback runs.
class ParentDesactive {
 public:
  explicit ParentDesactive(vcl::TWinControl* parent) : parent_(parent) {
    if (parent_ != nullptr) parent_->SetEnabled(false);
  }
  ~ParentDesactive() { rend(); }
  ParentDesactive(ParentDesactive const&) = delete;
  ParentDesactive& operator=(ParentDesactive const&) = delete;
  void rend() {
    if (parent_ != nullptr) parent_->SetEnabled(true);
    // Cleared so that the destructor does not enable the parent a second time after an explicit
    // rend.
    parent_ = nullptr;
  }

 private:
  vcl::TWinControl* parent_;
};

bool estDossier(std::wstring const& dossier) {
  if (dossier.empty()) return false;
  std::error_code erreur;
  // The error_code form keeps a missing or unreadable folder from throwing; such a folder simply
  // gives false.
  return std::filesystem::is_directory(zylwin::wideVersNomSysteme(dossier), erreur);
}

// "*.txt" gives "txt"; the text after the last '.' of the pattern's name
// part, empty when there is none.
std::wstring extensionDuMotif(std::wstring const& motif) {
  const std::wstring::size_type separateur = motif.find_last_of(L"/\\");
  const std::wstring nom = separateur == std::wstring::npos ? motif : motif.substr(separateur + 1);
  const std::wstring::size_type point = nom.rfind(L'.');
  if (point == std::wstring::npos) return {};
  std::wstring extension = nom.substr(point + 1);
  // "*.jpg;*.jpeg": the first pattern only.
  if (const auto fin = extension.find(L';'); fin != std::wstring::npos) extension.erase(fin);
  // A wildcard extension such as "*.*" gives none, and so does a name with no dot at all.
  if (extension.find_first_of(L"*?") != std::wstring::npos) return {};
  return extension;
}

}  // namespace

void ChoisisFichier(vcl::TWinControl* parent, std::wstring const& titre, ModeOuverture mode,
                    FiltresFichier::Filtres const& filtres, RappelChemin rappel, std::wstring const& nomParDefaut,
                    std::wstring const& dossierDepart, int indexExtension) {
  const std::wstring nom = nomParDefaut;
  ParentDesactive garde(parent);
  zylwin::FileDialog dialogue(mode == Ouverture ? zylwin::FileDialog::Kind::Open : zylwin::FileDialog::Kind::Save);
  // A start folder that does not exist is not set on the dialog.
  if (estDossier(dossierDepart)) dialogue.SetFolder(dossierDepart);
  dialogue.SetTitle(titre);
  dialogue.SetFileName(nom);
  std::vector<zylwin::COMDLG_FILTERSPEC> types;
  types.reserve(filtres.size());
  for (auto const& [libelle, motif] : filtres) types.push_back({libelle, motif});
  dialogue.SetFileTypes(types);
  // The dialog's type index counts from 1, so the first filter is selected. indexExtension counts
  // from 0, and when it is negative or past the end no default extension is set.
  dialogue.SetFileTypeIndex(1);
  if (indexExtension >= 0 && static_cast<std::size_t>(indexExtension) < filtres.size()) {
    dialogue.SetDefaultExtension(extensionDuMotif(filtres[static_cast<std::size_t>(indexExtension)].second));
  }
  // Only file system paths can be returned.
  dialogue.SetOptions(dialogue.GetOptions() | zylwin::FOS_FORCEFILESYSTEM);
  const std::optional<std::wstring> choisi = dialogue.Show();
  garde.rend();
  // A cancelled dialog or an empty path calls nothing.
  if (choisi && !choisi->empty()) rappel(*choisi);
}

namespace ChoisisDossier {

void choixDossier(vcl::TWinControl* parent, std::wstring const& titre, RappelChemin rappel,
                  std::wstring const& dossierDepart) {
  ParentDesactive garde(parent);
  const std::wstring depart = dossierDepart;
  zylwin::FileDialog dialogue(zylwin::FileDialog::Kind::Open);
  if (estDossier(depart)) {
    dialogue.SetFolder(depart);
    // The title, like the folder, is set only when the start folder exists.
    dialogue.SetTitle(titre);
  }
  dialogue.SetOptions(dialogue.GetOptions() | zylwin::FOS_PICKFOLDERS);
  const std::optional<std::wstring> choisi = dialogue.Show();
  garde.rend();
  // No choice at all returns silently, while an empty path is logged as a cancel.
  if (!choisi) return;
  if (choisi->empty()) {
    log::info(L"L'utilisateur a annulé le choix d'un dossier");
    return;
  }
  log::info(L"L'utilisateur choisi le dossier : " + *choisi);
  rappel(*choisi);
}

}  // namespace ChoisisDossier

}  // namespace zyl::ihm
