// kaldun: the depot's unattended import. One pass over the named folder
// "imports", then the end. Exit code 0 after a complete pass, 1 when
// anything failed (the reason is in "kaldun.log" and on standard error).
#include "zyl/cadre/Cadre.h"
#include "zyl/cadre/Resume.h"
#include "zyl/chemins.h"
#include "zyl/dossan/importation.h"
#include "zyl/log.h"

int main(int argc, char** argv) {
  using zyl::log;
  return zyl::cadre::lanceSansFenetre(
      {L"kaldun", L"Kaldun "}, argc, argv, L"Erreur inconnue lors de l'importation du dossier", [](zyl::cadre::Cadre&) {
        int correct = 0;
        int partiel = 0;
        int rate = 0;
        zyl::dossan::importation::importeDossier(zyl::chemins::get(L"imports"), log::get(), correct, partiel, rate);
        log::info(zyl::cadre::resumeImport(correct, partiel, rate, L"\n", L"Rien n'a été importé.\n"));
      });
}
