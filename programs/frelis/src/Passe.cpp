#include "zyl/frelis/Passe.h"

#include "zyl/cadre/Cadre.h"
#include "zyl/frelis/Documents.h"
#include "zyl/frelis/Reglages.h"
#include "zyl/log.h"
#include "zyl/time.h"

namespace frelis {

int lance(std::wstring const& ligneCommande, std::wstring const& cheminProgramme) {
  zyl::cadre::Cadre cadre({L"frelis", L"Frelis "}, ligneCommande, cheminProgramme);
  try {
    cadre.prepare();
    cadre.abonneJournal();
    chargeParametres();
    cadre.annonceDemarrage();
    cadre.connecte();

    if (dansPlage(plagesPause, zyl::time())) {
      zyl::log::info(L"Impression automatique des lettres de voiture en pause");
    } else {
      imprimeLv();
    }
    // The journals do not wait for the end of a pause.
    if (!litImpressionDepot(L"EtatJournalSoustraitance").empty()) imprimeJournalSoustraitance();

    cadre.termine(true);
    return 0;
  } catch (...) {
    // A failure of the framework has written its line when it was built.
    return 1;
  }
}

}  // namespace frelis
