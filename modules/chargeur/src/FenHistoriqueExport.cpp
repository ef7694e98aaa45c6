// The history's CSV export: the checked notes of the page shown (all of
// them after a question when none is), with the fields the user ticks,
// offered ticked again at the next export.
#include <set>
#include <sstream>

#include "Garde.h"
#include "hurnet/magiclist.h"
#include "vcl/system/Strings.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chargeur/FenHistorique.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/metier/Objet.h"
#include "zyl/params/chargeur.h"

void TFHistorique::ExporterClick(vcl::TObject *) {
  // With rows checked, the export goes straight to the file choice; otherwise the question's oui
  // runs exporteTout and non does nothing.
  if (Liste->SelectedCount() != 0) {
    choisitFichierExport();
    return;
  }
  zyl::ihm::Dialogues::Question(
      this, L"Tout sélectionner ?", L"Aucune sélection. Doit-on exporter toutes les lettres de voiture ?",
      vcl::TNotifyEvent(this, &TFHistorique::exporteTout), vcl::TNotifyEvent(), L"oui", L"non");
}

void TFHistorique::exporteTout(vcl::TObject *) {
  zyl::chargeur::garde(this, [this] {
    // Checks every row of the page shown and redraws so the checks appear, then takes the same
    // path as a user selection.
    Liste->SelectAll();
    Liste->Invalidate();
    choisitFichierExport();
  });
}

void TFHistorique::choisitFichierExport() {
  zyl::chargeur::garde(this, [this] {
    // An empty page offers no field to choose from: nothing to write.
    if (Liste->SelectedCount() == 0) return;
    // The chosen path is passed on to choisitChampsExport, with lettresdevoiture as the default
    // name and a CSV filter.
    zyl::ihm::ChoisisFichier(this, L"Exporte des utilisateurs", zyl::ihm::Enregistrement, {{L"Fichiers CSV", L"*.csv"}},
                             zyl::ihm::RappelChemin(this, &TFHistorique::choisitChampsExport), L"lettresdevoiture", L"",
                             0);
  });
}

void TFHistorique::choisitChampsExport(std::wstring const &chemin) {
  zyl::chargeur::garde(this, [&] {
    zyl::ObjetsMetier notes;
    zyl::ListeObjetsSelectionnes(notes, Liste);
    if (notes.empty()) return;
    // The offered fields are those of the first selected note.
    std::set<std::wstring> const offerts = notes.front()->NomsChamps();
    std::set<std::wstring> coches;
    // The saved choice is a comma-separated list: numero,poids gives the ticks {numero, poids}.
    // champsCoches_ keeps only the saved names this page offers, and memoriseChamps compares
    // against it.
    std::wistringstream choix(zyl::params::chargeur::champsExportHistorique());
    for (std::wstring champ; std::getline(choix, champ, L',');) coches.insert(champ);
    champsCoches_.clear();
    for (std::wstring const &champ : coches)
      if (offerts.count(champ) != 0) champsCoches_.insert(champ);
    zyl::ihm::dialogues::selChaines(this, offerts, coches, zyl::ihm::RappelSelection(this, &TFHistorique::exporte),
                                    notes, chemin);
  });
}

void TFHistorique::exporte(std::set<std::wstring> const &champs, zyl::ObjetsMetier const &notes,
                           std::wstring const &chemin) {
  bool const ecrit = zyl::chargeur::garde(this, [&] {
    zyl::ihm::Attendre const attente(this, 0, 100);
    try {
      // Writes the selected notes with the chosen fields, separated by semicolons, under a waiting
      // window that lasts until the block ends.
      zyl::bd::VueCSV const vue(notes, chemin, champs, L';');
      vue.Sauve(chemin);
    } catch (...) {
      // The choice is kept even when the file could not be written.
      memoriseChamps(champs);
      throw;
    }
    memoriseChamps(champs);
  });
  // The end message shows only when garde returns true.
  if (ecrit) {
    zyl::ihm::Dialogues::Message(this, L"Export lettres de voiture", L"L'export est terminé.", vcl::TNotifyEvent());
  }
}

void TFHistorique::memoriseChamps(std::set<std::wstring> const &champs) const {
  // An unchanged choice writes nothing. Because champsCoches_ drops names the page lacks, keeping
  // the same ticks also leaves such names in the setting.
  if (champs == champsCoches_) return;
  std::wstring texte;
  // Joins in the set's sorted order: {poids, numero} is stored as numero,poids.
  for (std::wstring const &champ : champs) texte += (texte.empty() ? L"" : L",") + champ;
  zyl::params::chargeur::setChampsExportHistorique(texte);
}
