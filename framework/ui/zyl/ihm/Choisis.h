// The folder and file choosers of the framework, over the layer's file
// dialog. Both are synchronous: the parent control (may be null) is
// disabled while the chooser is up and enabled again before the callback
// receives the chosen path; a cancelled chooser calls nothing.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vcl/system/Event.h"

namespace vcl {
class TWinControl;
}  // namespace vcl

namespace zyl::ihm {

// Takes the chosen path.
using RappelChemin = vcl::Event<std::wstring const&>;

namespace FiltresFichier {
// Display name and pattern ("Fichier texte", "*.txt"), in display order.
using Filtres = std::vector<std::pair<std::wstring, std::wstring>>;
}  // namespace FiltresFichier

// 0 opens a file; any other value (1 in every caller) saves one.
enum ModeOuverture : int { Ouverture = 0, Enregistrement = 1 };

// A file to open or to save. `indexExtension` names the filter whose
// pattern gives the default extension ("*.txt" gives "txt"); a starting
// folder that does not exist leaves the chooser's own. The saving variant
// asks, as the shell's does, before it hands over a file that exists
// ("<name> existe déjà. Voulez-vous le remplacer ?"): "Non" goes back to
// the chooser. A pattern "*.*" lists every file, those without an
// extension included.
void ChoisisFichier(vcl::TWinControl* parent, std::wstring const& titre, ModeOuverture mode,
                    FiltresFichier::Filtres const& filtres, RappelChemin rappel, std::wstring const& nomParDefaut,
                    std::wstring const& dossierDepart, int indexExtension);

namespace ChoisisDossier {
// A folder. The title is shown only when the starting folder exists; the
// choice is logged.
void choixDossier(vcl::TWinControl* parent, std::wstring const& titre, RappelChemin rappel,
                  std::wstring const& dossierDepart);
}  // namespace ChoisisDossier

}  // namespace zyl::ihm
