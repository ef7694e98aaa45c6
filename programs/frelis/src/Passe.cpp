#include "zyl/frelis/Passe.h"

#include <cstdio>
#include <exception>
#include <string>

#include "zyl/cadre/Cadre.h"
#include "zyl/except.h"
#include "zyl/frelis/Documents.h"
#include "zyl/frelis/Reglages.h"
#include "zyl/log.h"
#include "zyl/textes.h"
#include "zyl/time.h"

namespace frelis {

namespace {

// In the log once it has started (the frame copies the line on standard
// error); before, on standard error alone.
void signale(bool journal, std::wstring const& texte) {
  if (journal) {
    zyl::log::error(texte);
  } else {
    std::string const ligne = zyl::toUtf8(std::wstring(zyl::log::texteNiveau(zyl::log::Erreur)) + L" " + texte) + "\n";
    std::fwrite(ligne.data(), 1, ligne.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

int lance(std::wstring const& ligneCommande, std::wstring const& cheminProgramme, Arret const& arret) {
  zyl::cadre::Cadre cadre({L"frelis", L"Frelis "}, ligneCommande, cheminProgramme);
  bool journal = false;
  try {
    cadre.prepare();
    journal = true;
    cadre.abonneJournal();
    chargeParametres();
    cadre.annonceDemarrage();
    cadre.connecte();

    bool complet = true;
    if (dansPlage(plagesPause, zyl::time())) {
      zyl::log::info(L"Impression automatique des lettres de voiture en pause");
    } else {
      complet = imprimeLv(arret);
    }
    // The journals do not wait for the end of a pause.
    if (complet && !litImpressionDepot(L"EtatJournalSoustraitance").empty())
      complet = imprimeJournalSoustraitance(arret);
    if (!complet) zyl::log::info(L"Arrêt demandé par le système.");

    cadre.termine(true);
    return 0;
  } catch (zyl::except::ZYLException const&) {
    // Its line was written when it was built.
  } catch (std::exception const& e) {
    // Any other failure says what it was.
    signale(journal, L"Erreur lors de l'impression automatique : " + zyl::toUtf16(e.what()));
  } catch (...) {
    signale(journal, L"Erreur inconnue lors de l'impression automatique");
  }
  return 1;
}

}  // namespace frelis
