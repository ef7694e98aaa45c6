// The address book's CSV exchange: the selected consignees exported with
// the fields the user ticks, and consignee files imported row by row with
// their failed rows kept beside them in "<name>_echecs.csv".
#include <fstream>
#include <sstream>

#include "Garde.h"
#include "hurnet/magiclist.h"
#include "zyl/bavrin/destinataire.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chargeur/FenCarnet.h"
#include "zyl/fileutils.h"
#include "zyl/ihm/Choisis.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/DialoguesChoix.h"
#include "zyl/ihm/FenAttente.h"
#include "zyl/log.h"
#include "zyl/params/chargeur.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace {

zyl::ihm::FiltresFichier::Filtres const kFiltresCSV = {{L"Fichiers CSV", L"*.csv"}};

// The rejection file: the imported file's header block as read (one byte a
// character, as the reader takes it), an empty line, then the failed rows
// in UTF-8; every line ends with CR LF, so that the file, once its rows are
// put right, imports again.
void ecritEchecs(std::wstring const& chemin, std::wstring const& entete, std::wstring const& rejets) {
  auto const crlf = [](std::string const& texte) {
    std::string sortie;
    for (char c : texte) {
      if (c == '\n') sortie += '\r';
      sortie += c;
    }
    return sortie;
  };
  std::ofstream fichier(zylwin::nativePathUtf8(chemin), std::ios::binary | std::ios::trunc);
  fichier << crlf(zylwin::wideVersLatin1(entete)) << "\r\n" << crlf(zylwin::wideVersUtf8(rejets));
  fichier.close();
  if (!fichier) {
    throw zyl::except::ZYLException(L"Erreur à l'importation", L"Impossible d'écrire le fichier " + chemin, L"");
  }
}

}  // namespace

void TFCarnet::ExporterClick(vcl::TObject*) {
  if (Carnet->SelectedCount() != 0) {
    ChoisitFichierExport();
    return;
  }
  zyl::ihm::Dialogues::Question(this, L"Tout sélectionner ?",
                                L"Aucune sélection. Doit-on exporter tous les destinataires ?",
                                vcl::TNotifyEvent(this, &TFCarnet::ExporteTout), vcl::TNotifyEvent(), L"oui", L"non");
}

void TFCarnet::ExporteTout(vcl::TObject*) {
  Carnet->SelectAll();
  Carnet->Invalidate();
  ChoisitFichierExport();
}

void TFCarnet::ChoisitFichierExport() {
  zyl::chargeur::garde(this, [this] {
    // An empty book offers no field to choose from: nothing to write.
    if (Carnet->SelectedCount() == 0) {
      zyl::ihm::Dialogues::Message(this, L"Export destinataire", L"Aucun destinataire à exporter.",
                                   vcl::TNotifyEvent());
      return;
    }
    zyl::ihm::ChoisisFichier(this, L"Exporte des utilisateurs", zyl::ihm::Enregistrement, kFiltresCSV,
                             zyl::ihm::RappelChemin(this, &TFCarnet::ChoisitChampsExport), L"destinataires", L"", 0);
  });
}

void TFCarnet::ChoisitChampsExport(std::wstring const& chemin) {
  zyl::chargeur::garde(this, [&] {
    zyl::ObjetsMetier objets;
    zyl::ListeObjetsSelectionnes(objets, Carnet);
    if (objets.empty()) return;
    std::set<std::wstring> const offerts = objets.front()->NomsChamps();
    std::set<std::wstring> coches;
    for (auto const& champ : champsExport()) {
      if (offerts.count(champ) != 0) coches.insert(champ);
    }
    zyl::ihm::dialogues::selChaines(this, offerts, coches, zyl::ihm::RappelSelection(this, &TFCarnet::Exporte),
                                    objets, chemin);
  });
}

std::set<std::wstring> TFCarnet::champsExport() const {
  zyl::params::param* p = zyl::params::Parametres::get(zyl::params::chargeur::fichier());
  p->StartSection(L"carnet");
  p->StartSection(L"export");
  std::wstring const texte = p->ReadValue(L"champs");
  std::set<std::wstring> champs;
  if (texte.empty()) return champs;
  std::wistringstream flux(texte);
  for (std::wstring champ; std::getline(flux, champ, L',');) champs.insert(champ);
  return champs;
}

void TFCarnet::Exporte(std::set<std::wstring> const& champs, zyl::ObjetsMetier const& objets,
                       std::wstring const& chemin) {
  bool const fait = zyl::chargeur::garde(this, [&] {
    zyl::ihm::Attendre const attente(this, 0, 100);
    zyl::bd::VueCSV const vue(objets, chemin, champs, L';');
    vue.Sauve(chemin);
  });
  if (fait) {
    zyl::ihm::Dialogues::Message(this, L"Export destinataire", L"L'export est terminé.", vcl::TNotifyEvent());
  }
}

void TFCarnet::ImporterClick(vcl::TObject*) {
  zyl::ihm::ChoisisFichier(this, L"Choix d'un fichier d'import", zyl::ihm::Ouverture, kFiltresCSV,
                           zyl::ihm::RappelChemin(this, &TFCarnet::Importe), L"", L"", 0);
}

void TFCarnet::Importe(std::wstring const& chemin) {
  zyl::log::info(L"Début d'importation du fichier " + chemin);
  int reussites = 0;
  int echecs = 0;
  // Rows refused past their wait for another session: the first one's
  // sentence, who held what it waited for.
  std::wstring attenteDepassee;
  {
    zyl::ihm::Attendre attente(this, 0, 100);
    attente.Montre();
    zyl::chargeur::garde(this, [&] {
      zyl::bd::VueCSV const vue(chemin, L';');
      std::wstring const fichierEchecs =
          zyl::FileUtils::Chemin(chemin) + L"/" + zyl::FileUtils::NomSansExtension(chemin) + L"_echecs.csv";
      std::wostringstream rejets;
      try {
        attenteDepassee =
            zyl::bavrin::destinataire::importe(zyl::bd::Bdd::BD(), &vue, reussites, echecs, rejets, &attente);
      } catch (...) {
        ecritEchecs(fichierEchecs, vue.getEntete(), rejets.str());
        throw;
      }
      ecritEchecs(fichierEchecs, vue.getEntete(), rejets.str());
    });
  }
  std::wstring const bilan = L"Importation de destinataires terminé (Réussite(s) : " + std::to_wstring(reussites) +
                             L", échec(s) : " + std::to_wstring(echecs) + L")";
  zyl::log::info(bilan);
  zyl::ihm::Dialogues::Message(this, L"Import", attenteDepassee.empty() ? bilan : bilan + L"\n\n" + attenteDepassee,
                               vcl::TNotifyEvent(this, &TFCarnet::ChargeCarnet));
}
