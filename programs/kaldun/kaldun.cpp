// kaldun: the depot's unattended import. One pass over the named folder
// "imports", then the end. Exit code 0 after a complete pass, and after a
// pass stopped by SIGTERM or SIGINT (the file under way rolled back and
// left for the next run); 1 when anything failed, a file the pass could not
// take or had to keep in "ImportsRates" (changed after its import, no pass
// can import it, two runs died on it) included (the reason is in
// "kaldun.log", once, and on standard error).
#include "zyl/cadre/Arret.h"
#include "zyl/cadre/Cadre.h"
#include "zyl/chemins.h"
#include "zyl/dossan/importation.h"
#include "zyl/importcsv.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/importfichiers/Resume.h"
#include "zyl/log.h"
#include "zyl/params/param.h"

int main(int argc, char** argv) {
  using zyl::log;
  zyl::cadre::fermeDescripteursHerites();
  zyl::cadre::installeArret();
  return zyl::cadre::lanceSansFenetre(
      {L"kaldun", L"Kaldun "}, argc, argv, L"Erreur inconnue lors de l'importation du dossier",
      [](zyl::cadre::Cadre& cadre) {
        int correct = 0;
        int partiel = 0;
        int rate = 0;
        zyl::dossan::importation::Options options;
        options.delaiStabilite =
            zyl::importfichiers::delaiStabilite(*cadre.parametres());
        options.arret = zyl::cadre::arretDemande;
        int echecs = 0;
        options.echecs = &echecs;
        try {
          zyl::dossan::importation::importeDossier(zyl::chemins::get(L"imports"), log::get(), correct, partiel,
                                                   rate, options);
        } catch (zyl::importcsv::ArretDemande const&) {
          log::info(L"Arrêt demandé par le système.");
        } catch (zyl::importfichiers::DossierInvalide const&) {
          // Its line is in the log already.
          throw zyl::cadre::EchecJournalise();
        }
        log::info(zyl::importfichiers::resumeImport(correct, partiel, rate, L"\n", L"Rien n'a été importé.\n"));
        if (echecs > 0) cadre.codeSortie(1);
      });
}
