#include "zyl/frelis/Passe.h"

#include <exception>

#include "zyl/cadre/Cadre.h"
#include "zyl/except.h"
#include "zyl/frelis/Documents.h"
#include "zyl/frelis/Reglages.h"
#include "zyl/log.h"
#include "zyl/textes.h"
#include "zyl/time.h"

namespace frelis {

int lance(std::wstring const& ligneCommande, std::wstring const& cheminProgramme) {
  zyl::cadre::Cadre cadre({L"frelis", L"Frelis "}, ligneCommande, cheminProgramme);
  bool journal = false;
  try {
    cadre.prepare();
    journal = true;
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
  } catch (zyl::except::ZYLException const&) {
    // Its line was written when it was built.
  } catch (std::exception const& e) {
    // Any other failure says what it was, once the log has started.
    if (journal) zyl::log::error(L"Erreur lors de l'impression automatique : " + zyl::toUtf16(e.what()));
  } catch (...) {
    if (journal) zyl::log::error(L"Erreur inconnue lors de l'impression automatique");
  }
  return 1;
}

}  // namespace frelis
